// The data list of a client whose system database is on a real Firebird server on loopback,
// where several computers share the list.

#include "DataListTestSupport.h"
#include "SharedSettingsGuard.h"
#include "TestDatabase.h"
#include "TestServer.h"
#include "data/DbErrorLog.h"
#include "data/SharedSettings.h"
#include "selection/TDataSentakuListCtl.h"
#include "util/RecordingMessageService.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace rendo {
namespace {

class DataListServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_server = TestServer::host();
        if (m_server.empty()) {
            GTEST_SKIP() << TestServer::kNotStarted;
        }
        const FbConnectOptions options = TestServer::options();
        TestServer::create(m_server, m_db.path("vxaccdef.fdb"), {"system.sql"});
        Shared().ConnectionMode = 1;
        Shared().DatabaseHost = m_server;
        Shared().SystemDataFolder = m_db.folder();
        Shared().DatabaseUser = options.user;
        Shared().DatabasePassword = options.password;
        Shared().AppDataFolder = m_appData.path().toStdString();
        Shared().GroupId = 10000;
        Shared().FixedSlotCount = 3;
        ResetDbErrorStateForTests();
        m_module = std::make_unique<ScopedDataModule>();
        ASSERT_TRUE(DM().fnAccDefConnected("", 1));
    }
    void TearDown() override
    {
        if (!m_server.empty()) {
            m_module.reset();
            m_saved.restore();
        }
    }
    static std::string column(const std::string& sql)
    {
        const std::vector<std::string> values = SqlColumn(sql);
        return values.empty() ? "<none>" : values.front();
    }

    std::string m_server;
    TestDatabase m_db;
    QTemporaryDir m_appData;
    SharedSettingsGuard m_saved;
    RecordingMessageService m_messages;
    std::unique_ptr<ScopedDataModule> m_module;
};

TEST_F(DataListServerTest, AnUpdateLeavesASlotThatAnotherComputerReassigned)
{
    SeedSlots({{.rec = 2, .pas = "/srv/DATA/0002"}});
    struct Case
    {
        const char* storedMeanwhile; // PASNAME that the other computer wrote
        bool written;
    };
    const Case cases[] = {
        {"/srv/DATA/0099", false},
        // The same folder in another spelling is still this slot.
        {"/SRV/data/0002/", true},
    };
    TDataSentakuListCtl list;
    for (const Case& c : cases) {
        RunSql("UPDATE DATALIST SET ENTTEXT='',PASNAME='/srv/DATA/0002' WHERE REC=2");
        TDataListRec row;
        row.Rec = 2;
        list.GetDataListRecord(TDataSentakuListCtl::ByRec, row, true);
        ASSERT_EQ(row.PasName, "/srv/DATA/0002");
        RunSql("UPDATE DATALIST SET PASNAME=:P WHERE REC=2",
               [&](FbStatement& s) { s.param("P").setText(c.storedMeanwhile); });
        row.EntText = "Mine";
        EXPECT_TRUE(list.UpdateDataListRecord(row, 0, true)) << c.storedMeanwhile;
        EXPECT_EQ(column("SELECT ENTTEXT FROM DATALIST WHERE REC=2"), c.written ? "Mine" : "") << c.storedMeanwhile;
    }
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(DataListServerTest, RowsAreFoundByRecAndByPath)
{
    SeedSlots({
        {.rec = 1, .ent = "One", .pas = "/srv/DATA/0001"},
        {.rec = 3, .ent = "Three", .pas = "/srv/DATA/0003"},
        {.rec = 4, .ent = "Other group", .pas = "/srv/DATA/0004", .group = 20000},
    });
    SeedChild(1, 2, "Member", "/srv/DATA/0001/02");
    RunSql("INSERT INTO DATAPLACEMAN (REC,NAME,PATH) VALUES (1,'Second','/srv2')");
    SeedSlots({{.rec = 3, .ent = "Second place", .pas = "/srv2/0003", .place = 1}});

    struct Case
    {
        int place;
        int kind;
        std::int32_t rec;
        std::int32_t rowNo;
        std::string path;
        std::int32_t foundRec;
        std::int32_t foundRowNo;
        std::string entText;
    };
    const Case cases[] = {
        {0, TDataSentakuListCtl::ByRec, 3, 0, "", 3, 0, "Three"},
        {0, TDataSentakuListCtl::ByRec, 1, 2, "", 1, 2, "Member"},
        {0, TDataSentakuListCtl::ByRec, 9, 0, "", 0, 0, ""},
        {0, TDataSentakuListCtl::ByRec, 4, 0, "", 0, 0, ""},
        {0, TDataSentakuListCtl::ByPath, 0, 0, "\\SRV\\data\\0003", 3, 0, "Three"},
        {0, TDataSentakuListCtl::ByPath, 0, 0, "/srv/DATA/0001/02", 1, 2, "Member"},
        {0, TDataSentakuListCtl::ByPath, 0, 0, "/srv/DATA/0004", 0, 0, ""},
        {1, TDataSentakuListCtl::ByRec, 3, 0, "", 3, 0, "Second place"},
        {1, TDataSentakuListCtl::ByPath, 0, 0, "/srv2/0003", 3, 0, "Second place"},
        {1, TDataSentakuListCtl::ByPath, 0, 0, "/srv/DATA/0003", 0, 0, ""},
    };
    TDataSentakuListCtl list;
    for (const Case& c : cases) {
        list.SetDataPlace(c.place);
        TDataListRec row;
        row.Rec = c.rec;
        row.RowNo = c.rowNo;
        row.PasName = c.path;
        list.GetDataListRecord(c.kind, row, true);
        const std::string what = std::to_string(c.place) + "/" + std::to_string(c.rec) + "/" + c.path;
        EXPECT_EQ(row.Rec, c.foundRec) << what;
        EXPECT_EQ(row.RowNo, c.foundRowNo) << what;
        if (c.foundRec != 0) {
            EXPECT_EQ(row.EntText, c.entText) << what;
        }
    }
    EXPECT_EQ(list.tableName(), "DATALIST_EX");
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(DataListServerTest, RecNumbersAboveTheFixedSlotsAreCompacted)
{
    SeedSlots({
        {.rec = 1, .pas = "/srv/DATA/0001"},
        {.rec = 2, .pas = "/srv/DATA/0002"},
        {.rec = 3, .pas = "/srv/DATA/0003"},
        {.rec = 5, .ent = "Five", .pas = "/srv/DATA/0005"},
        {.rec = 9, .ent = "Nine", .pas = "/srv/DATA/0009"},
        {.rec = 10, .ent = "Ten", .pas = "/srv/DATA/0010"},
    });
    SeedChild(9, 1, "Member of nine", "/srv/DATA/0009/01");
    const auto listing = [] {
        std::string text;
        for (const std::string& slot : SqlColumn("SELECT REC||'='||COALESCE(ENTTEXT,'') FROM DATALIST ORDER BY REC")) {
            text += (text.empty() ? "" : ",") + slot;
        }
        return text;
    };

    TDataSentakuListCtl list;
    // Stand-alone installations keep their numbers.
    list.setConnectionMode(0);
    list.CompactRecNumbers();
    EXPECT_EQ(listing(), "1=,2=,3=,5=Five,9=Nine,10=Ten");

    list.setConnectionMode(1);
    list.CompactRecNumbers();
    EXPECT_EQ(listing(), "1=,2=,3=,4=Five,5=Nine,6=Ten");
    EXPECT_EQ(column("SELECT REC FROM CHILD_DATALIST"), "5");

    // A client appends under the next number.
    TDataListRec row;
    list.InitBlankRecord(row, "/srv/DATA/new");
    row.EntText = "Added";
    ASSERT_TRUE(list.InsertDataListRecord(row, true));
    EXPECT_EQ(row.Rec, 7);
    EXPECT_EQ(column("SELECT ENTTEXT||'|'||PASNAME||'|'||GROUPID||'|'||NENDO FROM DATALIST WHERE REC=7"),
              "Added|/srv/DATA/new|10000|1");
    // Rows above the fixed slots go when their data set is deleted; fixed slots stay.
    EXPECT_TRUE(list.DeleteDataListRecord(row, true));
    TDataListRec fixed;
    fixed.Rec = 2;
    fixed.PasName = "/srv/DATA/0002";
    EXPECT_TRUE(list.DeleteDataListRecord(fixed, true));
    EXPECT_EQ(listing(), "1=,2=,3=,4=Five,5=Nine,6=Ten");
    EXPECT_TRUE(m_messages.shown().empty());
}

} // namespace
} // namespace rendo
