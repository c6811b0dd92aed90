// The file procedures of the system database (DIRECTORYTEST, FILEOPERATION,
// LONGTOSHORTFILENAME) as clients in client/server mode call them: through a real
// Firebird server on loopback whose UDR engine runs the rendo_udr module, on real files
// in a temporary folder.

#include "TestDatabase.h"
#include "TestServer.h"
#include "data/firebird/FbAttachment.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace rendo {
namespace {

namespace fs = std::filesystem;

void WriteFile(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Each test gets a fresh system database on the server, in its own temporary folder,
// with the layout and the file procedures; the files the procedures work on are in
// the folder "files" beside it.
class ServerProceduresTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string server = TestServer::host();
        if (server.empty()) {
            GTEST_SKIP() << TestServer::kNotStarted;
        }
        TestServer::allowSystemDatabase(m_db.path("vxaccdef.fdb"));
        TestServer::create(m_attachment, server, m_db.path("vxaccdef.fdb"), {"system.sql", "system-udr.sql"});
        m_files = m_db.path("files");
        fs::create_directory(m_files);
    }

    void TearDown() override
    {
        if (m_attachment.isConnected()) {
            m_attachment.drop();
        }
    }

    std::string file(const std::string& name) const { return m_files + "/" + name; }

    // The program's calls, each in its own transaction; a null argument is passed as NULL.
    std::int64_t directoryTest(const std::optional<std::string>& mode, const std::optional<std::string>& path)
    {
        return callWbool("SELECT WBOOL FROM DIRECTORYTEST(:MODE,:FILEPATH1)", {{"MODE", mode}, {"FILEPATH1", path}});
    }

    std::int64_t fileOperation(const std::optional<std::string>& mode, const std::optional<std::string>& path1,
                               const std::optional<std::string>& path2 = std::nullopt)
    {
        return callWbool("SELECT WBOOL FROM FILEOPERATION(:MODE,:FILEPATH1,:FILEPATH2)",
                         {{"MODE", mode}, {"FILEPATH1", path1}, {"FILEPATH2", path2}});
    }

    std::string shortName(const std::optional<std::string>& path)
    {
        FbTransaction transaction(m_attachment);
        transaction.start();
        FbStatement call(m_attachment, transaction);
        call.setSql("SELECT SHORTNAME FROM LONGTOSHORTFILENAME(:LONGNAME)");
        bind(call, "LONGNAME", path);
        call.open();
        EXPECT_FALSE(call.eof());
        EXPECT_FALSE(call.field("SHORTNAME").isNull());
        const std::string answer = call.field("SHORTNAME").asText();
        transaction.commit();
        return answer;
    }

    TestDatabase m_db;
    FbAttachment m_attachment;
    std::string m_files;

private:
    static void bind(FbStatement& call, const char* name, const std::optional<std::string>& value)
    {
        if (value) {
            call.param(name).setText(*value);
        } else {
            call.param(name).setNull();
        }
    }

    std::int64_t callWbool(const std::string& sql,
                           const std::vector<std::pair<const char*, std::optional<std::string>>>& arguments)
    {
        FbTransaction transaction(m_attachment);
        transaction.start();
        FbStatement call(m_attachment, transaction);
        call.setSql(sql);
        for (const auto& [name, value] : arguments) {
            bind(call, name, value);
        }
        call.open();
        EXPECT_FALSE(call.eof());
        EXPECT_FALSE(call.field("WBOOL").isNull());
        const std::int64_t answer = call.field("WBOOL").asInteger();
        call.next();
        EXPECT_TRUE(call.eof()) << "one row per call";
        transaction.commit();
        return answer;
    }
};

TEST_F(ServerProceduresTest, DirectoryTestMakesTestsAndRemovesRealFolders)
{
    const std::string nested = file("a/b/c");
    EXPECT_EQ(directoryTest("DEXIST", nested), 0);
    EXPECT_EQ(directoryTest("MKDIR", nested), 1);
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_EQ(directoryTest("DEXIST", nested), 1);
    EXPECT_EQ(directoryTest("MKDIR", nested), 1) << "an existing folder is no failure";

    WriteFile(file("a/b/c/vxacc.fdb"), "data");
    WriteFile(file("a/top.txt"), "top");
    EXPECT_EQ(directoryTest("DEXIST", file("a/top.txt")), 0) << "a file is not a folder";
    EXPECT_EQ(directoryTest("MKDIR", file("a/top.txt/sub")), 0);
    EXPECT_EQ(directoryTest("RMDIR", file("a/top.txt")), 0);
    EXPECT_TRUE(fs::exists(file("a/top.txt")));

    EXPECT_EQ(directoryTest("RMDIR", file("a")), 1);
    EXPECT_FALSE(fs::exists(file("a")));
    EXPECT_EQ(directoryTest("RMDIR", file("a")), 0) << "nothing left to remove";

    // A folder name in Shift_JIS whose second byte is the backslash arrives byte for byte.
    const std::string kanji = file("\x95\x5c");
    EXPECT_EQ(directoryTest("MKDIR", kanji), 1);
    EXPECT_TRUE(fs::is_directory(kanji));
    EXPECT_FALSE(fs::exists(file("\x95")));
    EXPECT_EQ(directoryTest("DEXIST", kanji), 1);

    EXPECT_EQ(directoryTest("FEXIST", kanji), 0) << "not a folder operation";
}

TEST_F(ServerProceduresTest, RemovingALinkToAFolderKeepsTheFolder)
{
    WriteFile(file("kept/vxacc.fdb"), "data");
    fs::create_directory_symlink(file("kept"), file("link"));
    EXPECT_EQ(directoryTest("RMDIR", file("link")), 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(file("link"))));
    EXPECT_EQ(ReadFile(file("kept/vxacc.fdb")), "data");
}

TEST_F(ServerProceduresTest, FileCopyCreatesFoldersAndReplacesFiles)
{
    WriteFile(file("src/vxacc.fdb"), "first");
    EXPECT_EQ(fileOperation("FEXIST", file("src/vxacc.fdb")), 1);
    EXPECT_EQ(fileOperation("FEXIST", file("src")), 0) << "a folder is not a file";
    EXPECT_EQ(fileOperation("FEXIST", file("src/none.fdb")), 0);

    // To a name that does not exist: the file becomes that name, its folders are made.
    EXPECT_EQ(fileOperation("FCOPY", file("src/vxacc.fdb"), file("dst/0001/vxacc.fdb")), 1);
    EXPECT_EQ(ReadFile(file("dst/0001/vxacc.fdb")), "first");

    // An existing file is replaced.
    WriteFile(file("src/vxacc.fdb"), "second, longer");
    EXPECT_EQ(fileOperation("FCOPY", file("src/vxacc.fdb"), file("dst/0001/vxacc.fdb")), 1);
    EXPECT_EQ(ReadFile(file("dst/0001/vxacc.fdb")), "second, longer");

    // Into an existing folder: the file goes inside under its own name.
    EXPECT_EQ(fileOperation("FCOPY", file("src/vxacc.fdb"), file("dst")), 1);
    EXPECT_EQ(ReadFile(file("dst/vxacc.fdb")), "second, longer");
    EXPECT_EQ(ReadFile(file("src/vxacc.fdb")), "second, longer") << "the source stays";

    EXPECT_EQ(fileOperation("FCOPY", file("src/none.fdb"), file("dst/none.fdb")), 0);
    EXPECT_FALSE(fs::exists(file("dst/none.fdb")));
    EXPECT_EQ(fileOperation("FCOPY", file("src/vxacc.fdb"), std::nullopt), 0);
}

TEST_F(ServerProceduresTest, FileCopyTakesFolderTreesAndWildcards)
{
    WriteFile(file("data/0001/vxacc.fdb"), "db");
    WriteFile(file("data/0001/vxacc.ini"), "ini");
    WriteFile(file("data/0001/sub/memo.txt"), "memo");

    EXPECT_EQ(fileOperation("FCOPY", file("data/0001"), file("copy/0002")), 1);
    EXPECT_EQ(ReadFile(file("copy/0002/vxacc.fdb")), "db");
    EXPECT_EQ(ReadFile(file("copy/0002/sub/memo.txt")), "memo");

    // The data files of a set by a wildcard, into a folder that is made for them.
    EXPECT_EQ(fileOperation("FCOPY", file("data/0001/vxacc.*"), file("share/0001")), 1);
    EXPECT_EQ(ReadFile(file("share/0001/vxacc.fdb")), "db");
    EXPECT_EQ(ReadFile(file("share/0001/vxacc.ini")), "ini");
    EXPECT_FALSE(fs::exists(file("share/0001/sub")));

    EXPECT_EQ(fileOperation("FCOPY", file("data/0001/*.*"), file("all")), 1);
    EXPECT_EQ(ReadFile(file("all/sub/memo.txt")), "memo");

    EXPECT_EQ(fileOperation("FCOPY", file("data/0001/*.bak"), file("none")), 0) << "no match";
    EXPECT_EQ(fileOperation("FCOPY", file("data"), file("data/0001/inside")), 0) << "a folder into itself";
}

TEST_F(ServerProceduresTest, FileDeleteRemovesFilesAndWildcardMatchesButNoFolders)
{
    WriteFile(file("0001/vxacc.fdb"), "db");
    WriteFile(file("0001/vxacc.ini"), "ini");
    WriteFile(file("0001/other.txt"), "other");
    fs::create_directory(file("0001/vxacc.old"));

    EXPECT_EQ(fileOperation("FDEL", file("0001/vxacc.*")), 1);
    EXPECT_FALSE(fs::exists(file("0001/vxacc.fdb")));
    EXPECT_FALSE(fs::exists(file("0001/vxacc.ini")));
    EXPECT_TRUE(fs::is_directory(file("0001/vxacc.old"))) << "folders are RMDIR's";
    EXPECT_TRUE(fs::exists(file("0001/other.txt")));

    EXPECT_EQ(fileOperation("FDEL", file("0001/vxacc.*")), 0) << "only a folder matches";
    EXPECT_EQ(fileOperation("FDEL", file("0001")), 0);
    EXPECT_TRUE(fs::exists(file("0001/other.txt")));

    EXPECT_EQ(fileOperation("FDEL", file("0001/other.txt")), 1);
    EXPECT_FALSE(fs::exists(file("0001/other.txt")));
    EXPECT_EQ(fileOperation("FDEL", file("0001/other.txt")), 0) << "already gone";
}

TEST_F(ServerProceduresTest, ShortNameIsThePathItselfWhenItExists)
{
    WriteFile(file("0001/vxacc.fdb"), "db");
    EXPECT_EQ(shortName(file("0001/vxacc.fdb")), file("0001/vxacc.fdb"));
    EXPECT_EQ(shortName(file("0001")), file("0001"));
    EXPECT_EQ(shortName(file("0002/vxacc.fdb")), "");
    EXPECT_EQ(shortName("files/0001"), "") << "relative to nothing";
    EXPECT_EQ(shortName(std::nullopt), "");
}

TEST_F(ServerProceduresTest, RootAndMalformedPathsAreRefused)
{
    WriteFile(file("probe.txt"), "probe");
    fs::create_directory_symlink("/", file("root"));

    // The root itself is never named here: the server runs with our rights, and a broken
    // guard would take the machine with it. The guard is tested on "/" inside a chroot
    // (udr_tests); here only a link to the root, which ends in the same refusal.
    EXPECT_EQ(fileOperation("FCOPY", file("probe.txt"), file("root")), 0);
    EXPECT_EQ(fileOperation("FCOPY", file("probe.txt"), file("root/.")), 0);
    EXPECT_TRUE(fs::is_directory("/tmp"));

    // A NUL byte would cut the path short at the system call: "a" would be made or removed.
    const std::string withNul = file("a") + std::string(1, '\0') + "b";
    EXPECT_EQ(directoryTest("MKDIR", withNul), 0);
    EXPECT_FALSE(fs::exists(file("a")));
    WriteFile(file("a"), "kept");
    EXPECT_EQ(fileOperation("FDEL", withNul), 0);
    EXPECT_EQ(fileOperation("FCOPY", file("probe.txt"), withNul), 0);
    EXPECT_EQ(ReadFile(file("a")), "kept");

    // Relative paths would depend on the server's working folder.
    EXPECT_EQ(directoryTest("MKDIR", "relative/folder"), 0);
    EXPECT_EQ(fileOperation("FEXIST", "probe.txt"), 0);

    // Missing arguments and unknown words.
    EXPECT_EQ(directoryTest(std::nullopt, m_files), 0);
    EXPECT_EQ(directoryTest("DEXIST", std::nullopt), 0);
    EXPECT_EQ(fileOperation("FEXIST", std::nullopt), 0);
    EXPECT_EQ(fileOperation("FMOVE", file("probe.txt"), file("moved.txt")), 0);
    EXPECT_FALSE(fs::exists(file("moved.txt")));
    EXPECT_EQ(ReadFile(file("probe.txt")), "probe");
}

TEST_F(ServerProceduresTest, PathsOutsideTheServersDataRootsAreRefused)
{
    // The test server's roots are the temporary folders; these system files are outside,
    // and every call here would only read them or copy them into the test's folder.
    EXPECT_EQ(fileOperation("FEXIST", "/etc/passwd"), 0);
    EXPECT_EQ(directoryTest("DEXIST", "/usr"), 0);
    EXPECT_EQ(shortName("/etc/passwd"), "");
    EXPECT_EQ(fileOperation("FCOPY", "/etc/passwd", file("passwd")), 0);
    EXPECT_EQ(fileOperation("FCOPY", file("../../../../../../../etc/passwd"), file("passwd")), 0);
    EXPECT_FALSE(fs::exists(file("passwd")));

    // Nor through a link in the test's own folder.
    fs::create_directory_symlink("/etc", file("etc"));
    EXPECT_EQ(fileOperation("FEXIST", file("etc/passwd")), 0);
    EXPECT_EQ(fileOperation("FCOPY", file("etc/passwd"), file("passwd")), 0);
    EXPECT_EQ(directoryTest("RMDIR", file("etc")), 0);
    EXPECT_TRUE(fs::is_symlink(file("etc")));
    EXPECT_FALSE(fs::exists(file("passwd")));

    // The module's own work under the roots is unchanged.
    WriteFile(file("0001/vxacc.fdb"), "db");
    EXPECT_EQ(fileOperation("FEXIST", file("0001/vxacc.fdb")), 1);
}

TEST_F(ServerProceduresTest, ExecuteIsGrantedToTheRoleAndNotToPublic)
{
    FbTransaction transaction(m_attachment);
    transaction.start();
    FbStatement query(m_attachment, transaction);
    query.setSql("SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$USER), RDB$USER_TYPE FROM RDB$USER_PRIVILEGES "
                 "WHERE RDB$PRIVILEGE='X' AND RDB$RELATION_NAME IN "
                 "('DIRECTORYTEST','FILEOPERATION','LONGTOSHORTFILENAME') ORDER BY 1, 2");
    query.open();
    std::vector<std::string> grants;
    for (; !query.eof(); query.next()) {
        if (query.fieldAt(1).asText() != TestServer::options().user) {
            grants.push_back(query.fieldAt(0).asText() + " " + query.fieldAt(1).asText() + " " +
                             std::to_string(query.fieldAt(2).asInteger()));
        }
    }
    transaction.commit();
    // 13: a role. The owner's own entries are left out above.
    EXPECT_EQ(grants,
              (std::vector<std::string>{"DIRECTORYTEST RENDO_SERVER_FILES 13", "FILEOPERATION RENDO_SERVER_FILES 13",
                                        "LONGTOSHORTFILENAME RENDO_SERVER_FILES 13"}));
}

} // namespace
} // namespace rendo
