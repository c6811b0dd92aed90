// The confinement of the server-side file operations to the data roots, run in-process on
// temporary folders: a data root with work in it, and a folder beside it that stands for
// everything else the server's account can reach.

#include "ServerDataRoots.h"
#include "ServerFileOperations.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace rendo {
namespace {

namespace fs = std::filesystem;

void WriteFile(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

class ServerFileOperationsRootsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_base = fs::canonical(m_dir.path().toStdString()).string();
        fs::create_directories(root("DATA/0001"));
        WriteFile(root("DATA/0001/vxacc.fdb"), "db");
        WriteFile(outside("victim.txt"), "victim");
        m_roots = {m_base + "/root"};
    }

    std::string root(const std::string& rest) const { return m_base + "/root/" + rest; }
    std::string outside(const std::string& rest) const { return m_base + "/outside/" + rest; }

    bool directoryTest(const char* mode, const std::string& path) { return ServerDirectoryTest(mode, path, m_roots); }
    bool fileOperation(const char* mode, const std::string& path1, const std::string& path2 = {})
    {
        return ServerFileOperation(mode, path1, path2, m_roots);
    }

    QTemporaryDir m_dir;
    std::string m_base;
    std::vector<std::string> m_roots;
};

TEST_F(ServerFileOperationsRootsTest, WorkUnderTheRootGoesOn)
{
    EXPECT_TRUE(directoryTest("MKDIR", root("DATA/0002/sub")));
    EXPECT_TRUE(fileOperation("FCOPY", root("DATA/0001/vxacc.*"), root("DATA/0002")));
    EXPECT_EQ(ReadFile(root("DATA/0002/vxacc.fdb")), "db");
    EXPECT_TRUE(fileOperation("FEXIST", root("./DATA//0002/vxacc.fdb")));
    EXPECT_EQ(ServerShortFileName(root("DATA/0002"), m_roots), root("DATA/0002"));
    EXPECT_TRUE(fileOperation("FDEL", root("DATA/0002/vxacc.fdb")));
    EXPECT_TRUE(directoryTest("RMDIR", root("DATA/0002")));
    EXPECT_FALSE(fs::exists(root("DATA/0002")));

    // Links that stay under the roots are followed as before.
    fs::create_directory_symlink(root("DATA/0001"), root("current"));
    EXPECT_TRUE(directoryTest("DEXIST", root("current")));
    EXPECT_TRUE(fileOperation("FCOPY", root("current/vxacc.fdb"), root("copy.fdb")));
    EXPECT_EQ(ReadFile(root("copy.fdb")), "db");
    EXPECT_TRUE(directoryTest("RMDIR", root("current")));
    EXPECT_EQ(ReadFile(root("DATA/0001/vxacc.fdb")), "db");
}

TEST_F(ServerFileOperationsRootsTest, PathsOutsideTheRootsAreRefused)
{
    // A folder whose name only begins like the root is not under it.
    WriteFile(m_base + "/rootx/file.txt", "x");
    fs::create_directory_symlink(m_base + "/outside", root("link"));
    fs::create_symlink(outside("victim.txt"), root("victim-link.txt"));
    fs::create_directory_symlink(outside("made-by-link"), root("dangling"));
    const std::string spellings[] = {
        outside("victim.txt"),         m_base + "/rootx/file.txt",
        root("../outside/victim.txt"), root("DATA/0001/../../../outside/victim.txt"),
        root("link/victim.txt"),       root("victim-link.txt"),
    };
    for (const std::string& path : spellings) {
        EXPECT_FALSE(fileOperation("FEXIST", path)) << path;
        EXPECT_EQ(ServerShortFileName(path, m_roots), "") << path;
        EXPECT_FALSE(fileOperation("FDEL", path)) << path;
        EXPECT_FALSE(fileOperation("FCOPY", path, root("taken.txt"))) << path;
        EXPECT_FALSE(fileOperation("FCOPY", root("DATA/0001/vxacc.fdb"), path)) << path;
    }
    EXPECT_FALSE(fs::exists(root("taken.txt")));
    EXPECT_EQ(ReadFile(outside("victim.txt")), "victim");
    EXPECT_EQ(ReadFile(m_base + "/rootx/file.txt"), "x");

    for (const std::string& folder : {m_base + "/outside", root("link"), root("..")}) {
        EXPECT_FALSE(directoryTest("DEXIST", folder)) << folder;
        EXPECT_FALSE(directoryTest("MKDIR", folder + "/made")) << folder;
        EXPECT_FALSE(directoryTest("RMDIR", folder)) << folder;
        EXPECT_FALSE(fileOperation("FDEL", folder + "/*.*")) << folder;
        EXPECT_FALSE(fileOperation("FCOPY", root("DATA/0001"), folder)) << folder;
    }
    EXPECT_FALSE(fs::exists(outside("made")));
    EXPECT_FALSE(fs::exists(outside("0001")));
    EXPECT_TRUE(fs::is_symlink(root("link")));
    EXPECT_EQ(ReadFile(outside("victim.txt")), "victim");

    // A dangling link would make its target outside.
    EXPECT_FALSE(directoryTest("MKDIR", root("dangling/sub")));
    EXPECT_FALSE(directoryTest("MKDIR", root("dangling")));
    EXPECT_FALSE(fs::exists(outside("made-by-link")));
}

TEST_F(ServerFileOperationsRootsTest, TheRootItselfStaysAndNoRootsRefuseEverything)
{
    EXPECT_FALSE(directoryTest("RMDIR", m_base + "/root"));
    EXPECT_FALSE(directoryTest("RMDIR", m_base + "/root/."));
    EXPECT_TRUE(fs::exists(root("DATA/0001/vxacc.fdb")));
    EXPECT_TRUE(directoryTest("DEXIST", m_base + "/root"));

    m_roots.clear();
    EXPECT_FALSE(directoryTest("DEXIST", root("DATA")));
    EXPECT_FALSE(directoryTest("MKDIR", root("DATA/0003")));
    EXPECT_FALSE(fileOperation("FEXIST", root("DATA/0001/vxacc.fdb")));
    EXPECT_FALSE(fileOperation("FDEL", root("DATA/0001/vxacc.fdb")));
    EXPECT_TRUE(fs::exists(root("DATA/0001/vxacc.fdb")));
    EXPECT_FALSE(fs::exists(root("DATA/0003")));
}

TEST_F(ServerFileOperationsRootsTest, SettingsFileListsResolvedRoots)
{
    const std::string module = m_base + "/module";
    fs::create_directories(module);
    fs::create_directories(m_base + "/second");
    fs::create_directory_symlink(m_base + "/second", m_base + "/second-link");
    const std::string file = ServerDataRootsFile(module);
    EXPECT_EQ(file, module + "/rendo_udr.conf");
    WriteFile(file, "# data folders\r\n\n  " + m_base + "/root/  \r\n" + m_base + "/second-link\n" + m_base +
                        "/not-made-yet\n");
    ::chmod(file.c_str(), 0644);
    EXPECT_EQ(LoadServerDataRoots(module), (std::vector<std::string>{m_base + "/root", m_base + "/second"}));
    EXPECT_TRUE(LoadServerModuleSettings(module).systemDatabases.empty()) << "no line names a system database";

    WriteFile(file,
              m_base + "/root\nsystem-database = " + m_base + "/root/vxaccdef.fdb \nsystem-database=/srv/a.fdb\n");
    const ServerModuleSettings settings = LoadServerModuleSettings(module);
    EXPECT_EQ(settings.roots, std::vector<std::string>{m_base + "/root"});
    EXPECT_EQ(settings.systemDatabases, (std::vector<std::string>{m_base + "/root/vxaccdef.fdb", "/srv/a.fdb"}));

    // A list that cannot be trusted as a whole gives no roots, never a part of them.
    const std::pair<std::string, mode_t> refused[] = {
        {m_base + "/root\nrelative/folder\n", 0644},
        {m_base + "/root\n" + m_base + "/root/../outside\n", 0644},
        {m_base + "/root\n/\n", 0644},
        {m_base + "/root\n", 0646},
        {m_base + "/root\nsystem-database = vxaccdef.fdb\n", 0644},
        {m_base + "/root\nsystem-database " + m_base + "/root/vxaccdef.fdb\n", 0644},
        {m_base + "/root\nsystem-database = " + m_base + "/root/../vxaccdef.fdb\n", 0644},
    };
    for (const auto& [text, mode] : refused) {
        WriteFile(file, text);
        ::chmod(file.c_str(), mode);
        const ServerModuleSettings untrusted = LoadServerModuleSettings(module);
        EXPECT_TRUE(untrusted.roots.empty() && untrusted.systemDatabases.empty()) << text << " " << mode;
    }
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_TRUE(LoadServerDataRoots(module).empty()) << "a folder is no settings file";
}

} // namespace
} // namespace rendo
