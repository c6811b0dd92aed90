#include "platform/SystemFolders.h"

#include "platform/MachineLayout.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace rendo {
namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for the lifetime of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        set(value);
    }
    ~ScopedEnv() { set(m_old); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const std::optional<std::string>& value) const
    {
        if (value) {
            setenv(m_name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }

    std::string m_name;
    std::optional<std::string> m_old;
};

std::string firstLineOf(const char* command)
{
    std::string line;
    if (FILE* pipe = popen(command, "r")) {
        char buffer[512];
        if (fgets(buffer, sizeof buffer, pipe)) {
            line = buffer;
        }
        pclose(pipe);
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    return line;
}

class SystemFoldersTest : public ::testing::Test
{
protected:
    std::string at(const std::string& relative) const { return m_dir.path().toStdString() + "/" + relative; }

    QTemporaryDir m_dir;
};

TEST_F(SystemFoldersTest, EnsureFolderCreatesMissingFoldersButNoDrive)
{
    std::ofstream(at("file.txt")) << "x";
    const struct
    {
        std::string path;
        bool expected;
    } cases[] = {
        {at(""), true},
        {at("new/deeper/deepest"), true},
        {at("slash/"), true},
        {at("file.txt"), false},
        {at("file.txt/below"), false},
        {"", false},
        {"C:", false},
        {"c:\\", false},
        {"Z:/", false},
    };
    const fs::path cwd = fs::current_path();
    fs::current_path(at(""));
    for (const auto& c : cases) {
        EXPECT_EQ(EnsureFolder(c.path), c.expected) << "path: " << c.path;
        if (c.expected) {
            EXPECT_TRUE(fs::is_directory(c.path)) << "path: " << c.path;
        }
    }
    // A bare drive is never made into a folder of that name.
    EXPECT_FALSE(fs::exists(at("C:")));
    EXPECT_FALSE(fs::exists(at("c:\\")));
    fs::current_path(cwd);
}

TEST_F(SystemFoldersTest, FoldersOfTheLayoutAndTheKeywords)
{
    QString error;
    const std::optional<MachineLayout> layout = MachineLayout::underRoot(at("") + "/", &error);
    ASSERT_TRUE(layout) << error.toStdString();
    const std::string root = m_dir.path().toStdString();
    EXPECT_EQ(SystemFolder(*layout), root + "/Windows/System32");
    EXPECT_EQ(DocumentsFolder(*layout), root + "/Documents");
    EXPECT_EQ(AppDataFolder(true, *layout), root + "/ProgramData");
    EXPECT_EQ(AppDataFolder(false, *layout), root + "/AppData");
    const struct
    {
        std::string keyword;
        std::string expected;
    } cases[] = {
        {"desktop", root + "/Desktop"},
        {"DeskTop", root + "/Desktop"},
        {"mydocument", root + "/Documents"},
        {"MYDOCUMENT", root + "/Documents"},
        {"programfiles", root + "/Program Files"},
        {"ProgramFiles", root + "/Program Files"},
        {"", ProgramFolder()},
        {"favorites", ProgramFolder()},
        {"desktop ", ProgramFolder()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpecialFolder(c.keyword, *layout), c.expected) << "keyword: " << c.keyword;
    }
    EXPECT_EQ(SpecialFolder("other"), ProgramFolder());
    EXPECT_EQ(SystemFolder(), MachineLayout::current().systemFolder());
}

TEST_F(SystemFoldersTest, TempFolderTakesTempOnlyWhenItIsAPrivateFolderOfThisUser)
{
    std::ofstream(at("file.txt")) << "x";
    const auto folder = [this](const std::string& name, fs::perms mode) {
        fs::create_directory(at(name));
        fs::permissions(at(name), mode);
        return at(name);
    };
    const std::string own = folder("own", fs::perms::owner_all);
    fs::create_directory_symlink(own, at("link"));
    const std::string foreign = folder("foreign", fs::perms::owner_all);
    const bool chowned = ::geteuid() == 0 && ::chown(foreign.c_str(), 65534, 65534) == 0;
    const struct
    {
        std::optional<std::string> temp;
        std::string expected;
    } cases[] = {
        {at("") + "/", m_dir.path().toStdString()},
        {own, own},
        {at("missing"), "/fallback"},
        {at("file.txt"), "/fallback"},
        {std::string(), "/fallback"},
        {std::nullopt, "/fallback"},
        {at("link"), "/fallback"},
        {at("link") + "/", "/fallback"},
        {folder("group-read", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec), "/fallback"},
        {folder("group-all", fs::perms::owner_all | fs::perms::group_all), "/fallback"},
        {folder("open", fs::perms::all), "/fallback"},
        {chowned ? foreign : at("missing"), "/fallback"},
    };
    for (const auto& c : cases) {
        ScopedEnv temp("TEMP", c.temp);
        EXPECT_EQ(TempFolder("/fallback/"), c.expected) << "TEMP: " << c.temp.value_or("(unset)");
    }
}

TEST(MountInfoTest, NetworkNamesFromTheMountTable)
{
    const std::string text = "21 1 0:20 / / rw,relatime - ext4 /dev/vda rw\n"
                             "30 21 0:40 / /mnt/nfs rw,relatime shared:5 master:2 - nfs4 fileserver:/export/home/ rw\n"
                             "31 21 0:41 / /mnt/my\\040share rw,relatime - cifs //winbox/Public\\040Docs rw\n"
                             "32 21 0:42 /sub /mnt/bind rw - nfs nas:/vol rw\n"
                             "33 21 0:43 / /mnt/ssh rw - fuse.sshfs alice@devhost:/srv/data rw\n"
                             "34 21 0:44 / /mnt/v6 rw - nfs [fe80::1]:/export rw\n"
                             "35 30 0:45 / /mnt/nfs/local rw - ext4 /dev/vdb rw\n"
                             "36 21 0:46 / /mnt/nfsx rw - tmpfs tmpfs rw\n"
                             "37 21 0:47 / /mnt/over rw - nfs first:/one rw\n"
                             "38 37 0:48 / /mnt/over rw - ext4 /dev/vdc rw\n"
                             "39 21 0:49 / /mnt/smb rw - smb3 \\134\\134nt\\134share rw\n"
                             "not a mount line\n";
    const std::vector<MountEntry> mounts = ParseMountInfo(text);
    ASSERT_EQ(mounts.size(), 11u);
    EXPECT_EQ(mounts[2].mountPoint, "/mnt/my share");
    EXPECT_EQ(mounts[2].source, "//winbox/Public Docs");
    EXPECT_EQ(mounts[1].fsType, "nfs4");
    EXPECT_EQ(mounts[3].root, "/sub");

    const struct
    {
        std::string path;
        std::string expected;
    } cases[] = {
        {"/mnt/nfs/u/file.txt", "//fileserver/export/home/u/file.txt"},
        {"/mnt/nfs", "//fileserver/export/home"},
        {"/mnt/my share/a b.txt", "//winbox/Public Docs/a b.txt"},
        {"/mnt/bind/x", "//nas/vol/sub/x"},
        {"/mnt/ssh/f", "//devhost/srv/data/f"},
        {"/mnt/v6/f", "//[fe80::1]/export/f"},
        {"/mnt/smb/f", "//nt/share/f"},
        // A local file system mounted inside a network one is local.
        {"/mnt/nfs/local/f", ""},
        // "/mnt/nfsx" is not below "/mnt/nfs".
        {"/mnt/nfsx/f", ""},
        // The later mount on the same point hides the network one.
        {"/mnt/over/f", ""},
        {"/home/u", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NetworkName(c.path, mounts), c.expected) << "path: " << c.path;
    }
}

TEST_F(SystemFoldersTest, UncPathLeavesLocalPathsAndFailsWithoutATable)
{
    for (const std::string& path : {at("local.txt"), at("") + "/", std::string("relative/name"), std::string()}) {
        EXPECT_EQ(UncPath(path), path);
    }
    EXPECT_THROW(ReadMountInfo(at("no-mountinfo")), std::system_error);
    bool hasRoot = false;
    for (const MountEntry& mount : ReadMountInfo()) {
        hasRoot = hasRoot || mount.mountPoint == "/";
    }
    EXPECT_TRUE(hasRoot);
}

TEST_F(SystemFoldersTest, ShortPathIsThePathItselfOrAConversionError)
{
    std::ofstream(at("file.txt")) << "x";
    EXPECT_EQ(ShortPath(at("file.txt")), at("file.txt"));
    EXPECT_EQ(ShortPath(at("")), at(""));
    for (const std::string& missing : {at("missing.txt"), std::string()}) {
        try {
            ShortPath(missing);
            ADD_FAILURE() << "no error for " << missing;
        } catch (const ConversionError& e) {
            EXPECT_STREQ(e.what(), "ファイルが見つかりません。");
        }
    }
}

TEST_F(SystemFoldersTest, SubFoldersInTheOrderOfTheFileSystem)
{
    for (const char* name : {"beta", "alpha", "gamma", ".hidden", "delta"}) {
        fs::create_directory(at(name));
    }
    std::ofstream(at("file.txt")) << "x";

    std::vector<std::string> listed;
    DIR* dir = opendir(m_dir.path().toStdString().c_str());
    ASSERT_NE(dir, nullptr);
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name != "file.txt") {
            listed.push_back(name);
        }
    }
    closedir(dir);

    EXPECT_EQ(SubFolders(at(""), true), listed);
    std::vector<std::string> full;
    for (const std::string& name : listed) {
        full.push_back(m_dir.path().toStdString() + "/" + name);
    }
    EXPECT_EQ(SubFolders(at("") + "/", false), full);
    EXPECT_TRUE(SubFolders("", true).empty());
    EXPECT_TRUE(SubFolders(at("missing"), true).empty());
    EXPECT_TRUE(SubFolders(at("file.txt"), true).empty());
}

TEST(SystemNamesTest, UserComputerAndProgram)
{
    EXPECT_EQ(WindowsUserName(), firstLineOf("id -un"));
    EXPECT_EQ(ComputerName(), firstLineOf("uname -n"));

    const std::string program = ProgramFolder();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.front(), '/');
    EXPECT_NE(program.back(), '/');
    bool holdsThisProgram = false;
    for (const auto& entry : fs::directory_iterator(program)) {
        std::error_code ec;
        holdsThisProgram = holdsThisProgram || fs::equivalent(entry.path(), "/proc/self/exe", ec);
    }
    EXPECT_TRUE(holdsThisProgram);
}

} // namespace
} // namespace rendo
