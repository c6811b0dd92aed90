// The file procedures as clients call them, through the real loopback server, while someone
// who may write in a data root swaps a folder there for a link to a folder outside the roots,
// again and again: whatever the procedures answer, the folder outside stays byte for byte.
// The test server runs as the test's own user (scripts/fb-test-server.sh starts it without a
// change of user), so the folders the test makes are the server's to work in and the test's
// to rename.

#include "FolderContents.h"
#include "TestDatabase.h"
#include "TestServer.h"
#include "data/firebird/FbAttachment.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"

#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <stdio.h>
#include <thread>
#include <unistd.h>

namespace rendo {
namespace {

namespace fs = std::filesystem;

// The data roots the test server's module settings list (one folder a line).
std::vector<fs::path> ServerRoots()
{
    std::vector<fs::path> roots;
    std::ifstream settings(TestServer::udrSettings());
    for (std::string line; std::getline(settings, line);) {
        if (!line.empty() && line.front() == '/' && line.find('=') == std::string::npos) {
            roots.push_back(fs::weakly_canonical(line));
        }
    }
    return roots;
}

bool IsUnder(const fs::path& path, const fs::path& root)
{
    const fs::path relative = path.lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

// A writable folder that no root of the server holds: the build folder, else /var/tmp.
std::string FolderOutsideTheRoots()
{
    const std::vector<fs::path> roots = ServerRoots();
    for (const fs::path& candidate : {fs::path(RENDO_TEST_BUILD_DIR), fs::path("/var/tmp")}) {
        const fs::path resolved = fs::weakly_canonical(candidate);
        if (fs::is_directory(resolved) && ::access(resolved.c_str(), W_OK) == 0 &&
            std::none_of(roots.begin(), roots.end(), [&](const fs::path& root) { return IsUnder(resolved, root); })) {
            return resolved.string();
        }
    }
    return {};
}

// Puts the work files back into the folder that is swapped about, through a descriptor that
// follows the folder wherever its name is at the moment.
void Refill(int folder)
{
    ::mkdirat(folder, "sub", 0755);
    for (const char* name : {"a.dat", "b.dat"}) {
        const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, "work", 4), 4);
            ::close(fd);
        }
    }
}

class ServerProceduresRaceTest : public ::testing::Test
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
    }

    void TearDown() override
    {
        if (m_attachment.isConnected()) {
            m_attachment.drop();
        }
    }

    // One call of a procedure that answers WBOOL: 1 done, 0 refused or failed.
    std::int64_t call(const std::string& sql, const std::vector<std::string>& arguments)
    {
        FbTransaction transaction(m_attachment);
        transaction.start();
        FbStatement statement(m_attachment, transaction);
        statement.setSql(sql);
        const char* names[] = {"MODE", "FILEPATH1", "FILEPATH2"};
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            statement.param(names[i]).setText(arguments[i]);
        }
        statement.open();
        const std::int64_t answer = statement.eof() ? -1 : statement.field("WBOOL").asInteger();
        transaction.commit();
        return answer;
    }

    std::int64_t fileOperation(const char* mode, const std::string& path1, const std::string& path2 = "")
    {
        return call("SELECT WBOOL FROM FILEOPERATION(:MODE,:FILEPATH1,:FILEPATH2)", {mode, path1, path2});
    }

    std::int64_t directoryTest(const char* mode, const std::string& path)
    {
        return call("SELECT WBOOL FROM DIRECTORYTEST(:MODE,:FILEPATH1)", {mode, path});
    }

    TestDatabase m_db;
    FbAttachment m_attachment;
};

TEST_F(ServerProceduresRaceTest, AFolderSwappedForALinkMidwaySendsNoWorkOutsideTheRoots)
{
    const std::string outsideParent = FolderOutsideTheRoots();
    ASSERT_FALSE(outsideParent.empty()) << "no writable folder outside the server's data roots";
    QTemporaryDir outsideDir(QString::fromStdString(outsideParent + "/race-outside-XXXXXX"));
    ASSERT_TRUE(outsideDir.isValid());
    const std::string outside = outsideDir.path().toStdString();
    fs::create_directories(outside + "/sub");
    for (const char* name : {"a.dat", "b.dat", "keep.txt", "sub/deep.txt"}) {
        std::ofstream(outside + "/" + name) << "victim " << name;
    }
    const std::map<std::string, std::string> before = FolderContents(outside);

    const std::string root = m_db.path("files");
    fs::create_directories(root + "/work");
    std::ofstream(root + "/source.txt") << "copied";
    fs::create_directory_symlink(outside, root + "/swap");
    const int work = ::open((root + "/work").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(work, 0);

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        while (!stop.load()) {
            ::renameat2(AT_FDCWD, (root + "/work").c_str(), AT_FDCWD, (root + "/swap").c_str(), RENAME_EXCHANGE);
        }
    });
    // Bounded in tries and in time; each try runs every procedure that removes or writes.
    int done = 0;
    int tries = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (tries < 400 && std::chrono::steady_clock::now() < deadline) {
        ++tries;
        Refill(work);
        done += fileOperation("FDEL", root + "/work/*.dat") == 1;
        done += fileOperation("FDEL", root + "/work/b.dat") == 1;
        done += fileOperation("FCOPY", root + "/source.txt", root + "/work/a.dat") == 1;
        done += fileOperation("FCOPY", root + "/source.txt", root + "/work") == 1;
        done += directoryTest("RMDIR", root + "/work/sub") == 1;
        done += directoryTest("MKDIR", root + "/work/made/deeper") == 1;
        if (FolderContents(outside) != before) {
            break;
        }
    }
    stop = true;
    swapper.join();
    ::close(work);

    EXPECT_EQ(FolderContents(outside), before) << "after " << tries << " tries";
    // The procedures did work inside the root while the folder was in its place: a module
    // that refused everything would prove nothing here.
    EXPECT_GT(done, 0) << "after " << tries << " tries";
}

} // namespace
} // namespace rendo
