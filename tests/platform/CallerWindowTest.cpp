#include "platform/CallerWindowClient.h"
#include "platform/CallerWindowListener.h"
#include "platform/MachineLayout.h"

#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace rendo {
namespace {

using Clock = std::chrono::steady_clock;

class CallerWindowTest : public ::testing::Test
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
    std::string folder() const { return layout().runFolder() + "/windows"; }

    // Makes the run folder and the socket folder with the given mode.
    void makeFolder(mode_t mode) const
    {
        std::filesystem::create_directories(folder());
        ASSERT_EQ(::chmod(folder().c_str(), mode), 0);
    }

    // Leaves a socket file that nobody listens on, as a killed listener does.
    void leaveStaleSocket(const std::string& handle) const
    {
        makeFolder(0700);
        const std::string path = folder() + "/" + handle + ".sock";
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(fd, 1), 0);
        ::close(fd);
        ASSERT_TRUE(std::filesystem::is_socket(path));
    }

    QTemporaryDir m_dir;
    std::optional<MachineLayout> m_layout;
};

TEST_F(CallerWindowTest, OperationsArriveInOrderAsOneLineEach)
{
    CallerWindowListener listener("1313", layout());
    ASSERT_TRUE(listener.isListening()) << listener.errorString().toStdString();
    struct stat st = {};
    ASSERT_EQ(::lstat(folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    CallerWindowClient client("1313", layout());
    ASSERT_TRUE(client.isValid());
    EXPECT_TRUE(client.exists());
    EXPECT_TRUE(client.enable(false));
    EXPECT_TRUE(client.foreground());
    EXPECT_TRUE(client.enable(true));
    EXPECT_TRUE(client.post(0x8001, -5, 2));
    EXPECT_TRUE(client.post(4294967295u, INT64_MIN, INT64_MAX));

    // The connection of exists() carries no line and is passed over.
    for (const char* expected : {"ENABLE 0", "FOREGROUND", "ENABLE 1", "POST 32769 -5 2",
                                 "POST 4294967295 -9223372036854775808 9223372036854775807"}) {
        EXPECT_EQ(listener.nextLine(5000).value_or("(nothing)"), expected);
    }
    const auto start = Clock::now();
    EXPECT_FALSE(listener.nextLine(200));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(150)) << "waits for its timeout";

    // Another listener of the same user on another handle is a different window.
    CallerWindowClient other("1314", layout());
    EXPECT_FALSE(other.foreground());
}

TEST_F(CallerWindowTest, MalformedHandlesAreRefused)
{
    const std::string twentyDigits = "18446744073709551615";
    CallerWindowListener valid(twentyDigits, layout());
    EXPECT_TRUE(valid.isListening()) << valid.errorString().toStdString();
    EXPECT_TRUE(CallerWindowClient(twentyDigits, layout()).exists());

    for (const std::string handle : {"", "../x", "12a", "-1", "+1", "1/2", " 1", "1 ", "0x10", "1.5", "１２",
                                     "123456789012345678901", "../../windows/1313"}) {
        CallerWindowClient client(handle, layout());
        EXPECT_FALSE(client.isValid()) << handle;
        EXPECT_TRUE(client.socketPath().empty()) << handle;
        EXPECT_FALSE(client.exists()) << handle;
        EXPECT_FALSE(client.enable(false)) << handle;
        EXPECT_FALSE(client.foreground()) << handle;
        EXPECT_FALSE(client.post(1, 2, 3)) << handle;
        CallerWindowListener listener(handle, layout());
        EXPECT_FALSE(listener.isListening()) << handle;
        EXPECT_FALSE(listener.errorString().isEmpty()) << handle;
    }
    // No socket was made anywhere but for the valid handle.
    std::vector<std::string> sockets;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir.path().toStdString())) {
        if (entry.is_socket()) {
            sockets.push_back(entry.path().lexically_relative(m_dir.path().toStdString()).string());
        }
    }
    EXPECT_EQ(sockets, std::vector<std::string>{"run/windows/" + twentyDigits + ".sock"});
}

TEST_F(CallerWindowTest, NobodyListeningFailsAtOnce)
{
    CallerWindowClient client("77", layout());
    ASSERT_TRUE(client.isValid());
    const auto start = Clock::now();
    EXPECT_FALSE(client.exists()) << "no folder";
    makeFolder(0700);
    EXPECT_FALSE(client.enable(false)) << "no socket";
    leaveStaleSocket("77");
    EXPECT_FALSE(client.exists()) << "a dead listener's socket";
    EXPECT_FALSE(client.post(1, 2, 3)) << "a dead listener's socket";
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
}

TEST_F(CallerWindowTest, SocketFolderOthersCouldEnterIsRefused)
{
    struct Case
    {
        const char* what;
        std::function<void()> prepare;
    };
    const std::string elsewhere = m_dir.path().toStdString() + "/elsewhere";
    const std::vector<Case> cases = {{"mode 0755", [&] { makeFolder(0755); }},
                                     {"mode 0710", [&] { makeFolder(0710); }},
                                     {"mode 0703", [&] { makeFolder(0703); }},
                                     {"link to a private folder",
                                      [&] {
                                          std::filesystem::create_directories(layout().runFolder());
                                          std::filesystem::create_directory(elsewhere);
                                          ::chmod(elsewhere.c_str(), 0700);
                                          std::filesystem::create_directory_symlink(elsewhere, folder());
                                      }},
                                     {"a file", [&] {
                                          std::filesystem::create_directories(layout().runFolder());
                                          ::close(::open(folder().c_str(), O_CREAT | O_WRONLY, 0600));
                                      }}};
    for (const Case& c : cases) {
        std::filesystem::remove_all(layout().runFolder());
        std::filesystem::remove_all(elsewhere);
        c.prepare();
        CallerWindowListener listener("5", layout());
        EXPECT_FALSE(listener.isListening()) << c.what;
        EXPECT_FALSE(listener.errorString().isEmpty()) << c.what;
        EXPECT_FALSE(std::filesystem::exists(elsewhere + "/5.sock")) << c.what;
    }

    // A folder loosened while a listener runs: the client no longer trusts it.
    std::filesystem::remove_all(layout().runFolder());
    CallerWindowListener listener("5", layout());
    ASSERT_TRUE(listener.isListening()) << listener.errorString().toStdString();
    CallerWindowClient client("5", layout());
    ASSERT_TRUE(client.foreground());
    ASSERT_EQ(::chmod(folder().c_str(), 0755), 0);
    EXPECT_FALSE(client.exists());
    EXPECT_FALSE(client.post(1, 2, 3));
    ASSERT_EQ(listener.nextLine(2000).value_or(""), "FOREGROUND");
    EXPECT_FALSE(listener.nextLine(100)) << "nothing was sent through the loosened folder";
}

TEST_F(CallerWindowTest, LiveListenerIsKeptAndStaleSocketReplaced)
{
    {
        CallerWindowListener first("42", layout());
        ASSERT_TRUE(first.isListening());
        CallerWindowListener second("42", layout());
        EXPECT_FALSE(second.isListening()) << "a live listener is not taken over";
        EXPECT_FALSE(second.errorString().isEmpty());
        EXPECT_TRUE(CallerWindowClient("42", layout()).foreground());
        EXPECT_EQ(first.nextLine(2000).value_or(""), "FOREGROUND");
    }
    EXPECT_FALSE(std::filesystem::exists(folder() + "/42.sock")) << "the listener removes its socket";

    leaveStaleSocket("42");
    CallerWindowListener replacing("42", layout());
    ASSERT_TRUE(replacing.isListening()) << replacing.errorString().toStdString();
    EXPECT_TRUE(CallerWindowClient("42", layout()).enable(true));
    EXPECT_EQ(replacing.nextLine(2000).value_or(""), "ENABLE 1");

    // A file that is not a socket is never removed to make room.
    const std::string plain = folder() + "/43.sock";
    ::close(::open(plain.c_str(), O_CREAT | O_WRONLY, 0600));
    CallerWindowListener onFile("43", layout());
    EXPECT_FALSE(onFile.isListening());
    EXPECT_TRUE(std::filesystem::is_regular_file(plain));
}

TEST_F(CallerWindowTest, DepartingListenerLeavesItsSuccessorsSocket)
{
    auto old = std::make_unique<CallerWindowListener>("9", layout());
    ASSERT_TRUE(old->isListening());
    // Its socket file disappears (cleaned away) and a new listener takes the name.
    ASSERT_TRUE(std::filesystem::remove(old->socketPath()));
    CallerWindowListener successor("9", layout());
    ASSERT_TRUE(successor.isListening()) << successor.errorString().toStdString();
    old.reset();
    EXPECT_TRUE(std::filesystem::is_socket(successor.socketPath()));
    EXPECT_TRUE(CallerWindowClient("9", layout()).post(1, 2, 3));
    EXPECT_EQ(successor.nextLine(2000).value_or(""), "POST 1 2 3");
}

TEST_F(CallerWindowTest, IncompleteAndUnprintableLinesArePassedOver)
{
    CallerWindowListener listener("8", layout());
    ASSERT_TRUE(listener.isListening());
    const auto sendRaw = [&](const std::string& bytes) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, listener.socketPath().c_str());
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    };
    sendRaw("POST 1 2");                   // cut off before its LF
    sendRaw("POST 1 2 3\x1b[2J\n");        // a terminal control sequence
    sendRaw(std::string(300, 'A') + "\n"); // longer than any operation
    sendRaw("\n");                         // empty
    sendRaw("FOREGROUND\nENABLE 0\n");     // one line per connection: the rest is dropped
    EXPECT_TRUE(CallerWindowClient("8", layout()).enable(true));
    EXPECT_EQ(listener.nextLine(3000).value_or(""), "FOREGROUND");
    EXPECT_EQ(listener.nextLine(3000).value_or(""), "ENABLE 1");
}

// Needs a second user id, so it runs only as root: a listener of another user ignores us.
TEST_F(CallerWindowTest, ConnectionsOfAnotherUserAreIgnored)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    const uid_t nobody = 65534;
    ASSERT_EQ(::chown(m_dir.path().toStdString().c_str(), nobody, nobody), 0);
    int toParent[2];
    ASSERT_EQ(::pipe(toParent), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(toParent[0]);
        int status = 1;
        if (::setgid(nobody) == 0 && ::setuid(nobody) == 0) {
            CallerWindowListener listener("21", layout());
            (void)!::write(toParent[1], listener.isListening() ? "l" : "x", 1);
            const std::optional<std::string> line = listener.nextLine(10000);
            const std::string report = line.value_or("(nothing)") + "\n";
            (void)!::write(toParent[1], report.data(), report.size());
            status = 0;
        }
        ::_exit(status);
    }
    ::close(toParent[1]);
    char ready = 0;
    pollfd p{toParent[0], POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1);
    ASSERT_EQ(::read(toParent[0], &ready, 1), 1);
    ASSERT_EQ(ready, 'l');

    // Root may connect to the other user's socket; its line must not count.
    const std::string path = folder() + "/21.sock";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // The listener may drop us before the line is even sent; either way it must not come out.
    (void)!::send(fd, "POST 6 6 6\n", 11, MSG_NOSIGNAL);
    ::close(fd);
    // ...while a client of the listener's own user gets through.
    const pid_t sender = ::fork();
    ASSERT_GE(sender, 0);
    if (sender == 0) {
        const bool sent =
            ::setgid(nobody) == 0 && ::setuid(nobody) == 0 && CallerWindowClient("21", layout()).post(1, 1, 1);
        ::_exit(sent ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(sender, &status, 0), sender);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::string report;
    char c = 0;
    while (::poll(&p, 1, 15000) == 1 && ::read(toParent[0], &c, 1) == 1 && c != '\n') {
        report += c;
    }
    ::close(toParent[0]);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(report, "POST 1 1 1");
}

class CallerWindowToolTest : public CallerWindowTest
{
protected:
    void start(QProcess& tool, const QStringList& arguments) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MBRENDO_ROOT"), m_dir.path());
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(RENDO_CALLER_TOOL), arguments);
        ASSERT_TRUE(tool.waitForStarted(10000)) << tool.errorString().toStdString();
    }
};

TEST_F(CallerWindowToolTest, PrintsWhatArrivesAndEndsAfterThePost)
{
    QProcess tool;
    start(tool,
          {QStringLiteral("--handle"), QStringLiteral("31337"), QStringLiteral("--timeout"), QStringLiteral("30")});
    CallerWindowClient client("31337", layout());
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!client.exists() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(client.exists()) << "the tool never listened: " << tool.readAllStandardError().toStdString();
    EXPECT_TRUE(client.foreground());
    EXPECT_TRUE(client.enable(true));
    EXPECT_TRUE(client.post(0x0401, 12345, 0));
    ASSERT_TRUE(tool.waitForFinished(10000));
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0);
    EXPECT_EQ(tool.readAllStandardOutput().toStdString(), "FOREGROUND\nENABLE 1\nPOST 1025 12345 0\n");
    EXPECT_FALSE(std::filesystem::exists(client.socketPath())) << "the tool removes its socket";
    EXPECT_FALSE(client.exists());
}

TEST_F(CallerWindowToolTest, ExitStatusTellsTimeoutAndBadArguments)
{
    struct Case
    {
        QStringList arguments;
        int status;
    };
    const std::vector<Case> cases = {
        {{}, 2},
        {{"--handle"}, 2},
        {{"--handle", "../x"}, 2},
        {{"--handle", "12a"}, 2},
        {{"--handle", "1", "--timeout", "soon"}, 2},
        {{"--handle", "1", "--timeout", "0"}, 2},
        {{"--handle", "1", "--handle", "2"}, 2},
        {{"--timeout", "5"}, 2},
        {{"--handle", "1", "--verbose", "1"}, 2},
        {{"--handle", "6", "--timeout", "1"}, 3},
    };
    for (const Case& c : cases) {
        QProcess tool;
        start(tool, c.arguments);
        ASSERT_TRUE(tool.waitForFinished(10000)) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(tool.exitCode(), c.status) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(tool.readAllStandardOutput().isEmpty());
    }
}

} // namespace
} // namespace rendo
