// The information of a data folder in the client/server modes: the lock recorded in the
// system database's data list, otherwise the company database itself and whether somebody
// else has it attached on the server.

#include "ServerClientSetup.h"
#include "TestServer.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "data/firebird/FbStatement.h"
#include "util/Cp932.h"
#include "util/RecordingMessageService.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace rendo {
namespace {

namespace fs = std::filesystem;

std::string Sjis(const char* utf8)
{
    return ToCp932(QString::fromUtf8(utf8));
}

class DataInfoServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_client.start()) {
            GTEST_SKIP() << TestServer::kNotStarted;
        }
        m_companyPath = m_client.createCompany("DATA/0001");
        run("vxacc", "INSERT INTO ACCDEF1 (REC, SHOUGOU, NENDO, CLOUD_LINE, READ_ONLY) VALUES (1, :S, 8, 1, 1)",
            [](FbStatement& s) { s.param("S").setText(Sjis("本社商事")); });
        run("vxaccdef", "INSERT INTO OPERATOR (GROUPID, OPCODE, OPNAME) VALUES (10000, 5, :N)",
            [](FbStatement& s) { s.param("N").setText(Sjis("佐藤")); });
        run("vxaccdef", "INSERT INTO DATAPLACEMAN (REC, NAME, PATH) VALUES (1, 'extra', '/extra')");
    }

    // One statement on the system database ("vxaccdef") or the company database ("vxacc").
    void run(const std::string& database, const std::string& sql, const std::function<void(FbStatement&)>& bind = {})
    {
        m_client.run(database == "vxaccdef" ? m_db.path("vxaccdef.fdb") : m_companyPath + "/" + database + ".fdb", sql,
                     bind);
    }

    ServerClientSetup m_client;
    const std::string& m_server = m_client.server();
    const FbConnectOptions& m_options = m_client.options();
    const TestDatabase& m_db = m_client.db();
    std::string m_companyPath;
};

TEST_F(DataInfoServerTest, ALockedRowOfTheDataListGivesStatusThree)
{
    RecordingMessageService messages;
    ScopedDataModule module;
    // A standard slot (under a DATA folder) is in DATALIST, any other in DATALIST_EX; the
    // path compares without regard to the case of its letters.
    const std::string extraPath = m_db.path("extra/0002");
    run("vxaccdef",
        "INSERT INTO DATALIST (REC, GROUPID, ENTTEXT, SHOUGOU, PASNAME, DATATYPE, NENDO, KISHU, KIMATU, DATALOCK, "
        "VER_MAJOR, VER_MINOR1, VER_TEXT, DATACODE, CLOUD, READ_ONLY) VALUES (1, 10000, :E, :S, :P, 2, 9, "
        "'2024-01-01', '2024-12-31', 5, 15, 1, :V, 'C1', 1, 1)",
        [&](FbStatement& s) {
            s.param("E").setText(Sjis("一覧名"));
            s.param("S").setText(Sjis("一覧商号"));
            s.param("P").setText(m_companyPath);
            s.param("V").setText(Sjis("23版R1"));
        });
    run("vxaccdef",
        "INSERT INTO DATALIST_EX (DATAPLACEREC, REC, GROUPID, SHOUGOU, PASNAME, DATALOCK) "
        "VALUES (1, 1, 10000, :S, :P, 7)",
        [&](FbStatement& s) {
            s.param("S").setText(Sjis("別置き"));
            s.param("P").setText(extraPath);
        });
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        Shared().ConnectionMode = mode;
        TDataInfomation info;
        info.setMode(mode);
        TDataInfomationRec rec;
        EXPECT_EQ(info.ReadIniFile(m_server, m_companyPath, rec), 1);
        EXPECT_EQ(rec.Status, 3);
        EXPECT_EQ(rec.OpCode, 100000005);
        EXPECT_EQ(rec.OpName, Sjis("佐藤"));
        EXPECT_EQ(rec.DataListName, Sjis("一覧名"));
        EXPECT_EQ(rec.Shougou, Sjis("一覧商号"));
        EXPECT_EQ(rec.Code, "C1");
        EXPECT_EQ(rec.DataKbn, 2);
        EXPECT_EQ(rec.Nendo, 9);
        EXPECT_EQ(rec.Kishu, "2024/01/01");
        EXPECT_EQ(rec.Kimatu, "2024/12/31");
        EXPECT_EQ(std::make_tuple(rec.VerMajor, rec.VerMinor1, rec.VerName), std::make_tuple(15, 1, Sjis("23版R1")));
        EXPECT_EQ(std::make_tuple(int(rec.CloudShare), rec.ReadOnly), std::make_tuple(1, 1));

        // A slot of another place; its locking operator is not registered, so only the
        // group part of the code is left.
        TDataInfomationRec extra;
        fs::create_directories(extraPath);
        EXPECT_EQ(info.ReadIniFile(m_server, extraPath, extra), 1);
        EXPECT_EQ(extra.Status, 3);
        EXPECT_EQ(extra.OpCode, 100000000);
        EXPECT_EQ(extra.Shougou, Sjis("別置き"));
        // The lookup attaches the system database for itself only.
        EXPECT_FALSE(DM().IBDatabaseDEF.isConnected());
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DataInfoServerTest, WithoutALockTheDatabaseTellsTheStatus)
{
    RecordingMessageService messages;
    ScopedDataModule module;
    // Unlocked rows are no lock.
    run("vxaccdef", "INSERT INTO DATALIST (REC, GROUPID, SHOUGOU, PASNAME, DATALOCK) VALUES (1, 10000, 'x', :P, 0)",
        [&](FbStatement& s) { s.param("P").setText(m_companyPath); });
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        Shared().ConnectionMode = mode;
        TDataInfomation info;
        info.setMode(mode);
        TDataInfomationRec rec;

        // Attached by somebody else: in use.
        {
            FbAttachment other;
            other.attach(m_server + ":" + m_companyPath + "/vxacc.fdb", m_options);
            EXPECT_EQ(info.ReadIniFile(m_server, m_companyPath, rec), 1);
            EXPECT_EQ(rec.Status, 2);
            EXPECT_EQ(rec.Shougou, Sjis("本社商事"));
            EXPECT_EQ(rec.Nendo, 8);
            // Cloud sharing is not available in the third mode.
            EXPECT_EQ(rec.CloudShare, mode == 1 ? 1 : 0);
            EXPECT_EQ(rec.ReadOnly, 1);
        }
        // Not attached: not in use. The server may take a moment to let the file go after
        // the last detach, so a few looks are allowed.
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (attempt > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
            EXPECT_EQ(info.ReadIniFile(m_server, m_companyPath, rec), 1);
            if (rec.Status == 1) {
                break;
            }
        }
        EXPECT_EQ(rec.Status, 1);
        EXPECT_EQ(rec.OpCode, 0);
        EXPECT_FALSE(DM().IBDatabaseDAT.isConnected());
        // Nothing is written in these modes.
        EXPECT_FALSE(fs::exists(m_companyPath + "/vxacc.ini"));
    }
    EXPECT_TRUE(messages.shown().empty());

    // A folder whose database cannot be reached.
    TDataInfomation info;
    info.setMode(1);
    TDataInfomationRec rec;
    const std::string empty = m_db.path("DATA/0003");
    fs::create_directories(empty);
    EXPECT_EQ(info.ReadIniFile(m_server, empty, rec), 1);
    EXPECT_EQ(rec.Status, 0);
}

} // namespace
} // namespace rendo
