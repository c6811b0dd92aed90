// The folder checks of the data selection for a client of a real Firebird server (loopback): a data set
// that somebody else has open is "in use" there and may still be chosen.

#include "DataListTestSupport.h"
#include "TestDatabase.h"
#include "TestServer.h"
#include "data/DbErrorLog.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/firebird/FbAttachment.h"
#include "selection/DataFolderChecks.h"
#include "util/RecordingMessageService.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace rendo {
namespace {

class DataFolderChecksServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_server = TestServer::host();
        if (m_server.empty()) {
            GTEST_SKIP() << TestServer::kNotStarted;
        }
        m_options = TestServer::options();
        TestServer::create(m_server, m_db.path("vxaccdef.fdb"), {"system.sql", "system-udr.sql"});
        m_folder = m_db.path("DATA/0001");
        std::filesystem::create_directories(m_folder);
        TestServer::create(m_server, m_folder + "/vxacc.fdb", {"company.sql"});
        m_saved = Shared();
        Shared().ConnectionMode = 1;
        Shared().DatabaseHost = m_server;
        Shared().SystemDataFolder = m_db.folder();
        Shared().DatabaseUser = m_options.user;
        Shared().DatabasePassword = m_options.password;
        Shared().AppDataFolder = m_appData.path().toStdString();
        Shared().GroupId = 10000;
        Shared().OperatorCode = 100000010;
        Shared().DataDamageFound = false;
        ResetDbErrorStateForTests();
        m_module = std::make_unique<ScopedDataModule>();
        ASSERT_TRUE(DM().fnAccDefConnected("", 1));
        RunSql("INSERT INTO DATALIST (REC, GROUPID, ENTTEXT, SHOUGOU, PASNAME, DATATYPE, CODETYPE, NENDO, KISHU, "
               "KIMATU, DATALOCK, VER_MAJOR, VER_MINOR1, DATACODE) VALUES (1, 10000, 'A', 'A', :P, 1, 1, 9, "
               "'2024-01-01', '2024-12-31', 0, 15, 0, '0001')",
               [&](FbStatement& s) { s.param("P").setText(m_folder); });
    }
    void TearDown() override
    {
        if (!m_server.empty()) {
            m_module.reset();
            Shared() = m_saved;
        }
    }

    std::string m_server;
    FbConnectOptions m_options;
    TestDatabase m_db;
    QTemporaryDir m_appData;
    TSharedSettings m_saved;
    RecordingMessageService m_messages;
    std::unique_ptr<ScopedDataModule> m_module;
    std::string m_folder;
};

TEST_F(DataFolderChecksServerTest, AFolderInUseIsAcceptedOnTheServer)
{
    FbAttachment other; // somebody else has the data set open
    other.attach(m_server + ":" + m_folder + "/vxacc.fdb", m_options);
    EXPECT_EQ(CheckDataFolderState(m_folder, true, true), 2);
    EXPECT_EQ(CheckDataAtPath(m_folder), 1);
    for (const auto& message : m_messages.shown()) {
        ADD_FAILURE() << message.text.toStdString();
    }
}

} // namespace
} // namespace rendo
