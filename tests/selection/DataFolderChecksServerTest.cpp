// The folder checks of the data selection for a client of a real Firebird server (loopback): a data set
// that somebody else has open is "in use" there and may still be chosen.

#include "SampleRecords.h"
#include "ServerClientSetup.h"
#include "TestServer.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/firebird/FbAttachment.h"
#include "selection/DataFolderChecks.h"
#include "util/RecordingMessageService.h"

#include <gtest/gtest.h>
#include <memory>

namespace rendo {
namespace {

class DataFolderChecksServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_client.start()) {
            GTEST_SKIP() << TestServer::kNotStarted;
        }
        m_folder = m_client.createCompany("DATA/0001");
        Shared().OperatorCode = 100000010;
        Shared().DataDamageFound = false;
        m_module = std::make_unique<ScopedDataModule>();
        ASSERT_TRUE(DM().fnAccDefConnected("", 1));
        InsertDataListRow({.rec = 1, .entText = "A", .pasName = m_folder, .dataCode = "0001"});
    }
    void TearDown() override { m_module.reset(); }

    ServerClientSetup m_client;
    const std::string& m_server = m_client.server();
    const FbConnectOptions& m_options = m_client.options();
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
