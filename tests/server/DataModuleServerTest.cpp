// The data module in client/server mode against a real Firebird server on loopback: the
// location-aware file operations go through the server's procedures, and the server's
// list of attached databases answers AccDatInConnection.

#include "ServerClientSetup.h"
#include "TestServer.h"
#include "data/TDM.h"
#include "util/RecordingMessageService.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace rendo {
namespace {

namespace fs = std::filesystem;

class DataModuleServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_client.start()) {
            GTEST_SKIP() << TestServer::kNotStarted;
        }
    }

    ServerClientSetup m_client;
    const std::string& m_server = m_client.server();
    const TestDatabase& m_db = m_client.db();
};

TEST_F(DataModuleServerTest, FileOperationsGoThroughTheServer)
{
    RecordingMessageService messages;
    ScopedDataModule module;
    const std::string folder = m_db.path("DATA/7");
    // The system database is connected for each call and let go afterwards.
    EXPECT_TRUE(DM().DataForceDir(folder, 1));
    EXPECT_FALSE(DM().IBDatabaseDEF.isConnected());
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(DM().DataDirExists(folder, 2));

    std::ofstream(folder + "/a.txt") << "a";
    EXPECT_TRUE(DM().DataFileExists(folder + "/a.txt", 1));
    EXPECT_TRUE(DM().DataCopyFile(folder + "/a.txt", m_db.path("DATA/8/b.txt"), 1));
    EXPECT_TRUE(fs::exists(m_db.path("DATA/8/b.txt")));
    EXPECT_TRUE(DM().DataMoveFile(m_db.path("DATA/8/b.txt"), m_db.path("DATA/8/c.txt"), 1));
    EXPECT_FALSE(fs::exists(m_db.path("DATA/8/b.txt")));
    EXPECT_EQ(DM().DataShortFileName(folder, 1), folder);
    EXPECT_TRUE(DM().DataDeleteFile(m_db.path("DATA/8/c.txt"), 1, false));
    EXPECT_TRUE(DM().DataRemoveDir(m_db.path("DATA/8"), 1, false));
    EXPECT_FALSE(fs::exists(m_db.path("DATA/8")));
    EXPECT_FALSE(DM().DataFileExists(folder + "/missing.txt", 1));
    EXPECT_TRUE(messages.shown().empty());

    // With the system database already connected, it stays connected.
    ASSERT_TRUE(DM().fnAccDefConnected("", 1));
    EXPECT_TRUE(DM().DataDirExists(folder, 1));
    EXPECT_TRUE(DM().IBDatabaseDEF.isConnected());
}

TEST_F(DataModuleServerTest, TheServerListsTheSystemDatabaseAsAttached)
{
    ScopedDataModule module;
    ASSERT_TRUE(DM().fnAccDefConnected("", 1));
    EXPECT_EQ(DM().IBDatabaseDEF.databaseName(), m_server + ":" + m_db.path("vxaccdef.fdb"));
    // Kept, the program's own attachment is seen by the server.
    EXPECT_TRUE(DM().AccDatInConnection(0, "", 1, m_db.folder()));
    // Another database attached on the server, in a folder whose name has capitals, is
    // not taken for ours.
    fs::create_directories(m_db.path("Other"));
    FbAttachment other;
    other.create(m_server + ":" + m_db.path("Other/vxacc.fdb"), m_client.options(), 8192, false);
    // Let go, it is not; and it is back afterwards. The server may take a moment to close
    // the file after the last detach, so a few looks are allowed.
    bool seen = true;
    for (int attempt = 0; attempt < 20 && seen; ++attempt) {
        if (attempt > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        seen = DM().AccDatInConnection(0, "", 0, m_db.folder());
    }
    EXPECT_FALSE(seen);
    EXPECT_TRUE(DM().IBDatabaseDEF.isConnected());
}

} // namespace
} // namespace rendo
