#include "platform/NamedMutex.h"
#include "platform/MachineLayout.h"

#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace rendo {
namespace {

// A forked process running `body`, talking to the test through two pipes, one byte at a
// time. The body's result is the child's exit status.
class Child
{
public:
    using Body = std::function<int(Child&)>;

    explicit Child(const Body& body)
    {
        int toChild[2];
        int toParent[2];
        if (::pipe(toChild) != 0 || ::pipe(toParent) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        m_pid = ::fork();
        if (m_pid < 0) {
            ADD_FAILURE() << "fork failed";
            return;
        }
        if (m_pid == 0) {
            ::close(toChild[1]);
            ::close(toParent[0]);
            m_in = toChild[0];
            m_out = toParent[1];
            int status = 99;
            try {
                status = body(*this);
            } catch (...) {
            }
            ::_exit(status);
        }
        ::close(toChild[0]);
        ::close(toParent[1]);
        m_out = toChild[1];
        m_in = toParent[0];
    }
    ~Child()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
        ::close(m_in);
        ::close(m_out);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void send(char c) { ASSERT_EQ(::write(m_out, &c, 1), 1); }
    // The next byte from the other side; 0 when none came within ten seconds.
    char receive()
    {
        pollfd p{m_in, POLLIN, 0};
        char c = 0;
        if (::poll(&p, 1, 10000) != 1 || ::read(m_in, &c, 1) != 1) {
            return 0;
        }
        return c;
    }
    // The exit status, or -signal when killed.
    int wait()
    {
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    int killAndWait()
    {
        ::kill(m_pid, SIGKILL);
        return wait();
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
};

class NamedMutexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        auto layout = MachineLayout::underRoot(m_dir.path().toStdString(), &error);
        ASSERT_TRUE(layout) << error.toStdString();
        m_layout.emplace(*layout);
    }
    const MachineLayout& layout() const { return *m_layout; }

    QTemporaryDir m_dir;
    std::optional<MachineLayout> m_layout;
};

TEST_F(NamedMutexTest, OnlyPlainNamesAreAccepted)
{
    for (const std::string name : {"PEMAROL000", "PEMAROL_TOOLS", "MIRABOS_RENDO", "a.b-c"}) {
        NamedMutex mutex;
        EXPECT_TRUE(mutex.create(name, layout())) << name << ": " << mutex.errorString().toStdString();
        EXPECT_TRUE(std::filesystem::is_regular_file(layout().runFolder() + "/" + name + ".lock")) << name;
    }
    const std::string tooLong(201, 'A');
    for (const std::string name : {"", "../x", "a/b", "/tmp/x", "a b", "x\n", "名前", "a*", tooLong.c_str()}) {
        NamedMutex mutex;
        EXPECT_FALSE(mutex.create(name, layout())) << name;
        EXPECT_FALSE(mutex.errorString().isEmpty()) << name;
        EXPECT_FALSE(mutex.isHeld()) << name;
        EXPECT_FALSE(NamedMutex::exists(name, layout())) << name;
    }
    // Nothing but the accepted names' lock files was made, inside the run folder or beside it.
    std::set<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(layout().runFolder())) {
        made.insert(entry.path().filename().string());
    }
    EXPECT_EQ(made,
              (std::set<std::string>{"PEMAROL000.lock", "PEMAROL_TOOLS.lock", "MIRABOS_RENDO.lock", "a.b-c.lock"}));
    EXPECT_FALSE(std::filesystem::exists(m_dir.path().toStdString() + "/x.lock"));
}

TEST_F(NamedMutexTest, RunFolderIsMadePrivateWhenMissing)
{
    ASSERT_FALSE(std::filesystem::exists(layout().runFolder()));
    EXPECT_FALSE(NamedMutex::exists("MIRABOS_RENDO", layout()));
    EXPECT_FALSE(std::filesystem::exists(layout().runFolder())) << "looking must not create anything";

    NamedMutex mutex;
    ASSERT_TRUE(mutex.create("MIRABOS_RENDO", layout())) << mutex.errorString().toStdString();
    struct stat st = {};
    ASSERT_EQ(::stat(layout().runFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(NamedMutexTest, HolderInThisProcessCountsAndMovesWithTheObject)
{
    const std::string lockFile = layout().runFolder() + "/MIRABOS_RENDO.lock";
    NamedMutex second;
    {
        NamedMutex first;
        ASSERT_TRUE(first.create("MIRABOS_RENDO", layout()));
        EXPECT_TRUE(NamedMutex::exists("MIRABOS_RENDO", layout()));
        EXPECT_FALSE(second.create("MIRABOS_RENDO", layout()));
        EXPECT_TRUE(second.errorString().isEmpty()) << "held by another is not an error";
        EXPECT_FALSE(NamedMutex::exists("PEMAROL000", layout()));

        NamedMutex moved(std::move(first));
        EXPECT_FALSE(first.isHeld());
        {
            NamedMutex dropped(std::move(first)); // the emptied source must not let go of anything
        }
        EXPECT_TRUE(NamedMutex::exists("MIRABOS_RENDO", layout()));
        NamedMutex assigned;
        assigned = std::move(moved);
        EXPECT_TRUE(NamedMutex::exists("MIRABOS_RENDO", layout()));
    }
    EXPECT_FALSE(NamedMutex::exists("MIRABOS_RENDO", layout())) << "the destructor releases";
    EXPECT_TRUE(std::filesystem::exists(lockFile)) << "lock files stay";
    EXPECT_TRUE(second.create("MIRABOS_RENDO", layout()));
    second.release();
    EXPECT_FALSE(NamedMutex::exists("MIRABOS_RENDO", layout()));
}

TEST_F(NamedMutexTest, HolderInAnotherProcessIsSeenUntilItIsKilled)
{
    Child holder([this](Child& self) {
        NamedMutex mutex;
        if (!mutex.create("PEMAROL000", layout())) {
            return 1;
        }
        self.send('h');
        self.receive(); // until killed
        return 0;
    });
    ASSERT_EQ(holder.receive(), 'h');
    EXPECT_TRUE(NamedMutex::exists("PEMAROL000", layout()));
    NamedMutex mine;
    EXPECT_FALSE(mine.create("PEMAROL000", layout()));

    EXPECT_EQ(holder.killAndWait(), -SIGKILL);
    EXPECT_FALSE(NamedMutex::exists("PEMAROL000", layout())) << "a dead holder leaves no stale flag";
    EXPECT_TRUE(mine.create("PEMAROL000", layout()));
}

TEST_F(NamedMutexTest, ReleaseIsSeenByAnotherProcessAtOnce)
{
    NamedMutex mine;
    ASSERT_TRUE(mine.create("PEMAROL_TOOLS", layout()));

    // The other process sees our flag, then (after we release it) no flag, and can take it.
    Child other([this](Child& self) {
        const bool seenHeld = NamedMutex::exists("PEMAROL_TOOLS", layout());
        NamedMutex mutex;
        const bool refused = !mutex.create("PEMAROL_TOOLS", layout());
        self.send(seenHeld && refused ? 'y' : 'n');
        self.receive();
        const bool seenFree = !NamedMutex::exists("PEMAROL_TOOLS", layout());
        const bool taken = mutex.create("PEMAROL_TOOLS", layout());
        self.send(seenFree && taken ? 'y' : 'n');
        self.receive();
        mutex.release();
        self.send('r');
        self.receive(); // stays alive after its release
        return 0;
    });
    ASSERT_EQ(other.receive(), 'y');
    mine.release();
    other.send('g');
    ASSERT_EQ(other.receive(), 'y');
    EXPECT_TRUE(NamedMutex::exists("PEMAROL_TOOLS", layout()));
    other.send('g');
    ASSERT_EQ(other.receive(), 'r');
    EXPECT_FALSE(NamedMutex::exists("PEMAROL_TOOLS", layout())) << "released while its process still runs";
    EXPECT_TRUE(mine.create("PEMAROL_TOOLS", layout()));
}

TEST_F(NamedMutexTest, AnotherLookerIsNotTakenForAHolder)
{
    NamedMutex mutex;
    ASSERT_TRUE(mutex.create("MIRABOS_RENDO", layout()));
    mutex.release();

    // Stands for a second program in the middle of its own exists() check.
    const std::string path = layout().runFolder() + "/MIRABOS_RENDO.lock";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_SH | LOCK_NB), 0);
    EXPECT_FALSE(NamedMutex::exists("MIRABOS_RENDO", layout()));
    ::close(fd);
}

// A lock file elsewhere, held by this process through a descriptor of its own (flock locks
// of two descriptors conflict even in one process).
class HeldLockFile
{
public:
    explicit HeldLockFile(const std::string& path)
    {
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_GE(m_fd, 0) << path;
        EXPECT_EQ(::flock(m_fd, LOCK_EX | LOCK_NB), 0) << path;
    }
    ~HeldLockFile() { ::close(m_fd); }
    HeldLockFile(const HeldLockFile&) = delete;
    HeldLockFile& operator=(const HeldLockFile&) = delete;

private:
    int m_fd = -1;
};

TEST_F(NamedMutexTest, ALockFileLinkedToAHeldLockIsNeitherSeenNorTaken)
{
    const std::string elsewhere = m_dir.path().toStdString() + "/elsewhere.lock";
    HeldLockFile held(elsewhere);
    NamedMutex other;
    ASSERT_TRUE(other.create("PEMAROL000", layout())) << "makes the run folder";
    other.release();
    const std::string link = layout().runFolder() + "/MIRABOS_RENDO.lock";
    ASSERT_EQ(::symlink(elsewhere.c_str(), link.c_str()), 0);

    EXPECT_FALSE(NamedMutex::exists("MIRABOS_RENDO", layout()));
    NamedMutex mutex;
    EXPECT_FALSE(mutex.create("MIRABOS_RENDO", layout()));
    EXPECT_FALSE(mutex.errorString().isEmpty()) << "a link is an error, not a holder";
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "left as it was";
}

// Whoever can put files in the run folder could hold the program's flag for good.
TEST_F(NamedMutexTest, OnlyARealRunFolderOfThisUserThatOthersCannotEnterIsUsed)
{
    const std::string run = layout().runFolder();
    const std::string elsewhere = m_dir.path().toStdString() + "/elsewhere";
    ASSERT_TRUE(std::filesystem::create_directory(elsewhere));
    ::chmod(elsewhere.c_str(), 0700);
    HeldLockFile heldElsewhere(elsewhere + "/MIRABOS_RENDO.lock");

    struct Case
    {
        const char* what;
        bool needsRoot;
        std::function<void()> make;
    };
    const std::vector<Case> cases = {
        {"a link to a private folder", false, [&] { ASSERT_EQ(::symlink(elsewhere.c_str(), run.c_str()), 0); }},
        {"a folder others could write in, with another user's lock file", true,
         [&] {
             ASSERT_TRUE(std::filesystem::create_directory(run));
             ::chmod(run.c_str(), 0777);
             const std::string planted = run + "/MIRABOS_RENDO.lock";
             ASSERT_TRUE(QFile(QString::fromStdString(planted)).open(QIODevice::WriteOnly));
             ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
         }},
        {"a folder of another user", true,
         [&] {
             ASSERT_TRUE(std::filesystem::create_directory(run));
             ::chmod(run.c_str(), 0700);
             ASSERT_EQ(::chown(run.c_str(), 65534, 65534), 0);
         }},
        {"a file", false, [&] { ASSERT_TRUE(QFile(QString::fromStdString(run)).open(QIODevice::WriteOnly)); }},
    };
    for (const Case& c : cases) {
        if (c.needsRoot && ::geteuid() != 0) {
            continue; // only root can give a folder away
        }
        c.make();
        std::optional<HeldLockFile> heldInside;
        if (std::filesystem::is_directory(std::filesystem::symlink_status(run))) {
            heldInside.emplace(run + "/MIRABOS_RENDO.lock");
        }
        EXPECT_FALSE(NamedMutex::exists("MIRABOS_RENDO", layout())) << c.what;
        NamedMutex mutex;
        EXPECT_FALSE(mutex.create("MIRABOS_RENDO", layout())) << c.what;
        EXPECT_FALSE(mutex.errorString().isEmpty()) << c.what;
        heldInside.reset();
        std::filesystem::remove_all(run); // a link goes, not what it points at
    }
    EXPECT_TRUE(std::filesystem::exists(elsewhere + "/MIRABOS_RENDO.lock"));

    // A folder of this user that others, or only its group, could enter is narrowed and used.
    for (const mode_t mode : {0775, 0770, 0750, 0710}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        ASSERT_TRUE(std::filesystem::create_directory(run));
        ::chmod(run.c_str(), mode);
        {
            NamedMutex mutex;
            ASSERT_TRUE(mutex.create("MIRABOS_RENDO", layout())) << mutex.errorString().toStdString();
            EXPECT_TRUE(NamedMutex::exists("MIRABOS_RENDO", layout()));
            struct stat st = {};
            ASSERT_EQ(::lstat(run.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
        }
        std::filesystem::remove_all(run);
    }
}

} // namespace
} // namespace rendo
