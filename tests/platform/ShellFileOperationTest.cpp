#include "platform/ShellFileOperation.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace rendo {
namespace {

namespace fs = std::filesystem;

// A temporary tree to work on; paths in the helpers are relative to it.
class TempTree
{
public:
    std::string at(const std::string& relative) const { return m_dir.path().toStdString() + "/" + relative; }

    void write(const std::string& relative, const std::string& text) const
    {
        fs::create_directories(fs::path(at(relative)).parent_path());
        std::ofstream(at(relative), std::ios::binary | std::ios::trunc) << text;
    }

    std::optional<std::string> read(const std::string& relative) const
    {
        if (!fs::is_regular_file(fs::symlink_status(at(relative)))) {
            return std::nullopt;
        }
        std::ifstream in(at(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void folder(const std::string& relative) const { fs::create_directories(at(relative)); }

    void link(const std::string& relative, const std::string& target) const
    {
        fs::create_symlink(target, at(relative));
    }

    bool has(const std::string& relative) const { return fs::exists(fs::symlink_status(at(relative))); }

    // Every entry below a folder, relative to it, folders marked with a trailing "/".
    std::vector<std::string> listing(const std::string& relative = "") const
    {
        std::vector<std::string> names;
        const fs::path base = at(relative);
        for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator(); ++it) {
            std::string name = fs::relative(it->path(), base).string();
            if (it->is_directory() && !it->is_symlink()) {
                name += "/";
            }
            names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    QTemporaryDir m_dir;
};

// Sets an environment variable for the lifetime of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_old) {
            setenv(m_name.c_str(), m_old->c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

TEST(NormalizedPathTest, ResolvesDotsSeparatorsAndRelativePaths)
{
    const std::string cwd = fs::current_path().string();
    const struct
    {
        std::string path;
        std::string expected;
    } cases[] = {
        {"/", "/"},
        {"//", "/"},
        {"///", "/"},
        {"/./", "/"},
        {"/tmp/..", "/"},
        {"/..", "/"},
        {"/a//b/./c/", "/a/b/c"},
        {"/a/b/../../c", "/c"},
        {"", ""},
        {"x/y", cwd + "/x/y"},
        {".", cwd},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormalizedPath(c.path), c.expected) << "path: " << c.path;
    }
}

// The same tree for every delete case, so each case shows exactly what it takes away.
class ShellDeleteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* file : {"a.txt", "b.txt", "c.log", ".hidden.log", "noext", "sub/inner.txt", "data[1]", "data1",
                                 "logs.log/old.txt"}) {
            m_tree.write(std::string("work/") + file, file);
        }
    }

    TempTree m_tree;
};

TEST_F(ShellDeleteTest, RemovesFilesTreesAndWildcardMatches)
{
    const std::vector<std::string> all = {".hidden.log", "a.txt",   "b.txt",        "c.log",
                                          "data1",       "data[1]", "logs.log/",    "logs.log/old.txt",
                                          "noext",       "sub/",    "sub/inner.txt"};
    const auto without = [&all](std::vector<std::string> gone) {
        std::vector<std::string> left;
        std::copy_if(all.begin(), all.end(), std::back_inserter(left), [&gone](const std::string& name) {
            return std::find(gone.begin(), gone.end(), name) == gone.end();
        });
        return left;
    };
    const struct
    {
        std::string path;
        std::vector<std::string> left;
    } cases[] = {
        {"a.txt", without({"a.txt"})},
        {"sub", without({"sub/", "sub/inner.txt"})},
        {"sub/", without({"sub/", "sub/inner.txt"})},
        // Folders match too, and "*" takes names that begin with a dot.
        {"*.log", without({".hidden.log", "c.log", "logs.log/", "logs.log/old.txt"})},
        {"?.txt", without({"a.txt", "b.txt"})},
        {"[ab].txt", without({"a.txt", "b.txt"})},
        {"*.*", {}},
        {"*", {}},
        // An existing name is itself, even when it looks like a pattern.
        {"data[1]", without({"data[1]"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        SetUp();
        QString error;
        EXPECT_TRUE(ShellDelete(m_tree.at("work/" + c.path), false, &error)) << error.toStdString();
        EXPECT_EQ(m_tree.listing("work"), c.left);
        fs::remove_all(m_tree.at("work"));
    }
}

TEST_F(ShellDeleteTest, MissingNamesFailAndTouchNothing)
{
    for (const std::string path : {"missing.txt", "missing/*", "*.none", "sub/missing.txt"}) {
        SCOPED_TRACE(path);
        const std::vector<std::string> before = m_tree.listing("work");
        QString error;
        EXPECT_FALSE(ShellDelete(m_tree.at("work/" + path), false, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(m_tree.listing("work"), before);
    }
}

TEST_F(ShellDeleteTest, LinksAreRemovedNotFollowed)
{
    m_tree.write("outside/keep.txt", "keep");
    m_tree.link("work/sub/toOutside", m_tree.at("outside"));
    m_tree.link("work/direct", m_tree.at("outside"));

    QString error;
    ASSERT_TRUE(ShellDelete(m_tree.at("work/sub"), false, &error)) << error.toStdString();
    // With a trailing separator the system would resolve the link; the link itself goes.
    ASSERT_TRUE(ShellDelete(m_tree.at("work/direct/"), false, &error)) << error.toStdString();

    EXPECT_FALSE(m_tree.has("work/sub"));
    EXPECT_FALSE(m_tree.has("work/direct"));
    EXPECT_EQ(m_tree.read("outside/keep.txt"), "keep");
}

TEST_F(ShellDeleteTest, PathWithEmbeddedNulIsRefused)
{
    // The system call would see only the part before the NUL and delete "work".
    const std::string path = m_tree.at("work") + std::string(1, '\0') + "/a.txt";
    QString error;
    EXPECT_FALSE(ShellDelete(path, false, &error));
    EXPECT_TRUE(m_tree.has("work/a.txt"));
}

TEST_F(ShellDeleteTest, ToRecycleBinMovesIntoTheTrash)
{
    m_tree.folder("home");
    m_tree.folder("data");
    // The trash of the home's file system is the one under XDG_DATA_HOME.
    ScopedEnv home("HOME", m_tree.at("home"));
    ScopedEnv data("XDG_DATA_HOME", m_tree.at("data"));

    QString error;
    ASSERT_TRUE(ShellDelete(m_tree.at("work/a.txt"), true, &error)) << error.toStdString();
    ASSERT_TRUE(ShellDelete(m_tree.at("work/*.log"), true, &error)) << error.toStdString();

    EXPECT_FALSE(m_tree.has("work/a.txt"));
    EXPECT_FALSE(m_tree.has("work/c.log"));
    EXPECT_FALSE(m_tree.has("work/logs.log"));
    EXPECT_EQ(m_tree.read("data/Trash/files/a.txt"), "a.txt");
    EXPECT_EQ(m_tree.read("data/Trash/files/c.log"), "c.log");
    EXPECT_EQ(m_tree.read("data/Trash/files/logs.log/old.txt"), "logs.log/old.txt");
    EXPECT_TRUE(m_tree.has("data/Trash/info/a.txt.trashinfo"));
    EXPECT_TRUE(m_tree.has("work/b.txt"));
}

// Run in a child process shut into the temporary tree, so that a broken guard could only
// empty the tree, never the real disk.
TEST_F(ShellDeleteTest, TheFileSystemRootIsNeverDeleted)
{
    m_tree.write("jail/keep.txt", "keep");
    m_tree.folder("jail/tmp");
    m_tree.link("jail/rootlink", "/");
    const std::string jail = m_tree.at("jail");

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (chroot(jail.c_str()) != 0 || chdir("/") != 0) {
            _exit(77);
        }
        int refusedAll = 0;
        int bit = 1;
        for (const char* path : {"/", "//", "/./", "/tmp/..", "/*", "/rootlink/*", "tmp/../*"}) {
            QString error;
            if (!ShellDelete(path, false, &error) && !error.isEmpty()) {
                refusedAll |= bit;
            }
            bit <<= 1;
        }
        _exit(refusedAll == bit - 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "no permission to shut a process into a folder";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(m_tree.read("jail/keep.txt"), "keep");
    EXPECT_TRUE(m_tree.has("jail/rootlink"));
}

class ShellCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_tree.write("src/file.txt", "new");
        m_tree.write("src/folder/x.txt", "x");
        m_tree.write("src/folder/sub/y.txt", "y");
        m_tree.write("dest/file.txt", "old");
    }

    TempTree m_tree;
};

TEST_F(ShellCopyTest, PlacesCopiesAsTheShellDoes)
{
    const struct
    {
        std::string source;
        std::string destination;
        std::map<std::string, std::string> expected;
    } cases[] = {
        // A file into an existing folder, replacing the file there.
        {"src/file.txt", "dest", {{"dest/file.txt", "new"}}},
        // A file to a new name, its missing folders created.
        {"src/file.txt", "out/deep/renamed.txt", {{"out/deep/renamed.txt", "new"}}},
        // A file onto an existing file.
        {"src/file.txt", "dest/file.txt", {{"dest/file.txt", "new"}}},
        // A folder into an existing folder becomes a sub-folder.
        {"src/folder", "dest", {{"dest/folder/x.txt", "x"}, {"dest/folder/sub/y.txt", "y"}, {"dest/file.txt", "old"}}},
        // A folder to a new name becomes that folder.
        {"src/folder", "out/copy", {{"out/copy/x.txt", "x"}, {"out/copy/sub/y.txt", "y"}}},
        // Wildcard matches, files and folders, go into the folder, created when missing.
        {"src/*", "out/wild", {{"out/wild/file.txt", "new"}, {"out/wild/folder/sub/y.txt", "y"}}},
        {"src/*.txt", "dest", {{"dest/file.txt", "new"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.destination);
        QString error;
        EXPECT_TRUE(ShellCopy(m_tree.at(c.source), m_tree.at(c.destination), &error)) << error.toStdString();
        for (const auto& [path, text] : c.expected) {
            EXPECT_EQ(m_tree.read(path), text) << path;
        }
        EXPECT_EQ(m_tree.read("src/file.txt"), "new");
        fs::remove_all(m_tree.at("out"));
        m_tree.write("dest/file.txt", "old");
        fs::remove_all(m_tree.at("dest/folder"));
    }
}

TEST_F(ShellCopyTest, FolderCopyMergesIntoAnEarlierCopy)
{
    m_tree.write("dest/folder/x.txt", "stale");
    m_tree.write("dest/folder/own.txt", "own");
    QString error;
    ASSERT_TRUE(ShellCopy(m_tree.at("src/folder"), m_tree.at("dest"), &error)) << error.toStdString();
    EXPECT_EQ(m_tree.listing("dest/folder"), (std::vector<std::string>{"own.txt", "sub/", "sub/y.txt", "x.txt"}));
    EXPECT_EQ(m_tree.read("dest/folder/x.txt"), "x");
    EXPECT_EQ(m_tree.read("dest/folder/own.txt"), "own");
}

TEST_F(ShellCopyTest, KeepsLinksAsLinksAndNeverWritesThroughOne)
{
    m_tree.write("outside/target.txt", "outside");
    m_tree.link("src/folder/rel", "../file.txt");
    m_tree.link("dest/file.txt.link", m_tree.at("outside/target.txt"));
    fs::remove(m_tree.at("dest/file.txt"));
    fs::rename(m_tree.at("dest/file.txt.link"), m_tree.at("dest/file.txt"));

    QString error;
    ASSERT_TRUE(ShellCopy(m_tree.at("src/folder"), m_tree.at("dest"), &error)) << error.toStdString();
    ASSERT_TRUE(ShellCopy(m_tree.at("src/file.txt"), m_tree.at("dest"), &error)) << error.toStdString();

    EXPECT_TRUE(fs::is_symlink(m_tree.at("dest/folder/rel")));
    EXPECT_EQ(fs::read_symlink(m_tree.at("dest/folder/rel")), "../file.txt");
    // The link in the destination is replaced by the file, its target left alone.
    EXPECT_EQ(m_tree.read("dest/file.txt"), "new");
    EXPECT_EQ(m_tree.read("outside/target.txt"), "outside");
}

TEST_F(ShellCopyTest, KeepsTheModificationTime)
{
    const auto old = fs::last_write_time(m_tree.at("src/file.txt")) - std::chrono::hours(24 * 400);
    fs::last_write_time(m_tree.at("src/file.txt"), old);
    QString error;
    ASSERT_TRUE(ShellCopy(m_tree.at("src/file.txt"), m_tree.at("dest"), &error)) << error.toStdString();
    EXPECT_EQ(fs::last_write_time(m_tree.at("dest/file.txt")), old);
}

TEST_F(ShellCopyTest, RefusesWhatCannotBeDone)
{
    m_tree.write("plain.txt", "plain");
    const struct
    {
        const char* why;
        std::string source;
        std::string destination;
    } cases[] = {
        {"missing source", "src/missing.txt", "dest"},
        {"wildcard without matches", "src/*.none", "dest"},
        {"folder into itself", "src/folder", "src/folder/sub"},
        {"folder onto itself", "src/folder", "src"},
        {"file onto itself", "src/file.txt", "src"},
        {"folder onto a file", "src/folder", "plain.txt"},
        {"wildcard into a file", "src/*", "plain.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<std::string> before = m_tree.listing();
        QString error;
        EXPECT_FALSE(ShellCopy(m_tree.at(c.source), m_tree.at(c.destination), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(m_tree.listing(), before);
    }
    EXPECT_EQ(m_tree.read("src/file.txt"), "new");
    EXPECT_EQ(m_tree.read("plain.txt"), "plain");
}

TEST_F(ShellCopyTest, PartlyDoneCopyReportsFailure)
{
    // "sub" is a file in the earlier copy: the folder of that name cannot be merged.
    m_tree.write("dest/folder/sub", "in the way");
    QString error;
    EXPECT_FALSE(ShellCopy(m_tree.at("src/folder"), m_tree.at("dest"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("sub"))) << error.toStdString();
    EXPECT_EQ(m_tree.read("dest/folder/sub"), "in the way");
}

TEST(CopyOneFileTest, ReplacesOneFileAndNeedsItsFolder)
{
    TempTree tree;
    tree.write("a.txt", "a");
    tree.write("b.txt", "b");
    tree.folder("folder");
    QString error;
    EXPECT_TRUE(CopyOneFile(tree.at("a.txt"), tree.at("b.txt"), &error)) << error.toStdString();
    EXPECT_EQ(tree.read("b.txt"), "a");
    EXPECT_FALSE(CopyOneFile(tree.at("a.txt"), tree.at("missing/b.txt"), &error));
    EXPECT_FALSE(CopyOneFile(tree.at("a.txt"), tree.at("folder"), &error));
    EXPECT_FALSE(CopyOneFile(tree.at("missing.txt"), tree.at("b.txt"), &error));
    EXPECT_FALSE(CopyOneFile(tree.at("a.txt"), tree.at("a.txt"), &error));
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"a.txt", "b.txt", "folder/"}));
    EXPECT_EQ(tree.read("a.txt"), "a");
}

// A copy has the source's mode exactly, whatever the umask and whatever mode the file it
// replaces had; a source nobody may read is still copied whole (the copy is flushed through
// the descriptor that wrote it).
TEST(CopyOneFileTest, TheCopyHasTheSourcesModeExactly)
{
    for (const fs::perms mode : {fs::perms(0644), fs::perms(0755), fs::perms(0200), fs::perms(0000)}) {
        TempTree tree;
        tree.write("a.txt", "contents");
        tree.write("b.txt", "earlier");
        fs::permissions(tree.at("a.txt"), mode);
        fs::permissions(tree.at("b.txt"), fs::perms(0600));
        const mode_t saved = ::umask(077);
        QString error;
        const bool copied = CopyOneFile(tree.at("a.txt"), tree.at("b.txt"), &error);
        ::umask(saved);
        if (!copied && ::geteuid() != 0 && (mode & fs::perms::owner_read) == fs::perms::none) {
            continue; // only root reads a file without read permission
        }
        ASSERT_TRUE(copied) << error.toStdString();
        EXPECT_EQ(fs::status(tree.at("b.txt")).permissions(), mode) << static_cast<int>(mode);
        fs::permissions(tree.at("b.txt"), fs::perms(0600));
        EXPECT_EQ(tree.read("b.txt"), "contents");
        EXPECT_EQ(tree.listing(), (std::vector<std::string>{"a.txt", "b.txt"}));
    }
}

} // namespace
} // namespace rendo
