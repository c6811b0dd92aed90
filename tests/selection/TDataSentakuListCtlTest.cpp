#include "selection/TDataSentakuListCtl.h"

#include "DataListTestSupport.h"
#include "SampleRecords.h"
#include "SharedSettingsGuard.h"
#include "TestDatabase.h"
#include "data/DbErrorLog.h"
#include "data/SharedSettings.h"
#include "data/firebird/FbAttachment.h"
#include "data/firebird/FbError.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"
#include "selection/DataListRefresh.h"
#include "util/Cp932.h"
#include "util/RecordingMessageService.h"
#include "util/Version.h"

#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace rendo {
namespace {

namespace fs = std::filesystem;

// Kept as raw bytes because paths and names in the records are CP932, not the encoding of this
// source file.
const std::string kCircled1 = "\x87\x40"; // ①, a CP932 extension character

// The session of this process with a group that has no rows.
TDataSession OtherGroupSession()
{
    TDataSession session = TDataSession::Current();
    session.GroupId = 30000;
    return session;
}

// Reduces a loaded list to its slot numbers in display order, so a whole sort result can be
// compared with one literal.
std::vector<int> Recs(const TDataSentakuListCtl& list)
{
    std::vector<int> recs;
    for (const TDataSentakuRec& row : list.Result()) {
        recs.push_back(row.Rec);
    }
    return recs;
}

// A stand-alone installation whose system database "vxaccdef.fdb" (schema/system.sql) sits
// in the system data folder ".../DATA", connected through the data module.
class DataListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_appData.isValid());
        fs::create_directories(m_db.folder() + "/DATA");
        m_db.create("DATA/vxaccdef.fdb", std::string(RENDO_SCHEMA_DIR) + "/system.sql");
        Shared().ConnectionMode = 0;
        Shared().DatabaseHost.clear();
        Shared().SystemDataFolder = sdf();
        Shared().DatabaseUser = TestDatabase::options().user;
        Shared().DatabasePassword = TestDatabase::options().password;
        Shared().AppDataFolder = m_appData.path().toStdString();
        Shared().GroupId = 10000;
        Shared().OperatorCode = 100000001;
        Shared().FixedSlotCount = 120;
        Shared().CurrentDataPlace = 0;
        SetEraDisplay(false);
        ResetDbErrorStateForTests();
        m_module = std::make_unique<ScopedDataModule>();
        ASSERT_TRUE(DM().fnAccDefConnected("", 1));
    }
    void TearDown() override
    {
        m_module.reset();
        m_saved.restore();
    }
    std::string sdf() const { return m_db.folder() + "/DATA"; }
    std::string logText() const
    {
        std::ifstream in(m_appData.path().toStdString() + "/log/ErrFbAccess.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string column(const std::string& sql) const
    {
        const std::vector<std::string> values = SqlColumn(sql);
        return values.empty() ? "<none>" : values.front();
    }

    // Named slots 1, 3, 4, 6 and free slots 2, 5, 7 of group 10000; slot 8 of another group;
    // two member rows under slot 1 and one under slot 8.
    void seedList()
    {
        // The values are spread so that the sort keys disagree with each other: slot 1 has the
        // lowest nendo, slot 6 the earliest start date and lowest version, slot 4 the lowest code.
        // Slots 3 and 6 share the name "Alpha" to produce a tie, and the folders mix upper and
        // lower case.
        SeedSlots({
            {.rec = 1,
             .ent = "Bravo",
             .pas = "/c/DATA/0001",
             .nendo = 10,
             .kishu = "2021/04/01",
             .major = 15,
             .code = "C02"},
            {.rec = 2, .pas = "/z/DATA/0002"},
            {.rec = 3,
             .ent = "Alpha",
             .pas = "/a/DATA/0003",
             .nendo = 12,
             .kishu = "2022/04/01",
             .major = 14,
             .minor1 = 2,
             .code = "C04"},
            {.rec = 4,
             .ent = "Delta",
             .pas = "/B/DATA/0004",
             .nendo = 13,
             .kishu = "2023/01/01",
             .major = 15,
             .minor1 = 1,
             .code = "C01"},
            {.rec = 5, .pas = "/m/DATA/0005"},
            {.rec = 6,
             .ent = "Alpha",
             .pas = "/D/" + kCircled1 + "/0006",
             .nendo = 11,
             .kishu = "2020/04/01",
             .major = 14,
             .minor2 = 5,
             .code = "C03"},
            {.rec = 7, .pas = "/q/DATA/0007"},
            {.rec = 8, .ent = "Other group", .pas = "/g/DATA/0008", .group = 20000},
        });
        // Row numbers run against folder order on purpose of the checks: row 1 lies in folder 02
        // and row 2 in folder 01, so sorting by row and sorting by folder give different results.
        SeedChild(1, 1, "Child B", "/c/DATA/0001/02");
        SeedChild(1, 2, "Child A", "/c/DATA/0001/01");
        SeedChild(8, 1, "Orphan", "/g/DATA/0008/01");
    }

    TestDatabase m_db;
    QTemporaryDir m_appData;
    SharedSettingsGuard m_saved;
    RecordingMessageService m_messages;
    std::unique_ptr<ScopedDataModule> m_module;
};

TEST_F(DataListTest, LoadsSortedByEveryOrderKind)
{
    seedList();
    struct Case
    {
        int kind;
        bool descending;
        std::vector<int> recs;
    };
    // Kinds 1 to 7 sort by slot, name, nendo, start date, folder, version and code. Apart from
    // kind 1, free slots follow the named ones in both directions; descending turns the order
    // round within each part. For example, kind 3 ascending gives nendo 10, 11, 12, 13 (slots 1,
    // 6, 3, 4) and then the free slots 2, 5, 7. The two "Alpha" rows stay in the order 3, 6 even
    // when names descend, because the tie is still settled by ascending slot.
    const Case cases[] = {
        {1, false, {1, 2, 3, 4, 5, 6, 7}},
        {1, true, {7, 6, 5, 4, 3, 2, 1}},
        {2, false, {3, 6, 1, 4, 2, 5, 7}},
        {2, true, {4, 1, 3, 6, 7, 5, 2}},
        {3, false, {1, 6, 3, 4, 2, 5, 7}},
        {3, true, {4, 3, 6, 1, 7, 5, 2}},
        {4, false, {6, 1, 3, 4, 2, 5, 7}},
        {4, true, {4, 3, 1, 6, 7, 5, 2}},
        // Folders without regard to case ("/a" before "/B"), free slots by their folder.
        {5, false, {3, 4, 1, 6, 5, 7, 2}},
        {5, true, {6, 1, 4, 3, 2, 7, 5}},
        {6, false, {6, 3, 1, 4, 2, 5, 7}},
        {6, true, {4, 1, 3, 6, 7, 5, 2}},
        {7, false, {4, 1, 6, 3, 2, 5, 7}},
        {7, true, {3, 6, 1, 4, 7, 5, 2}},
    };
    TDataSentakuListCtl list;
    for (const Case& c : cases) {
        // One list object serves all cases, so each load has to replace the previous result;
        // leftover rows would make the comparison fail.
        list.Execute(0, c.kind, "", c.descending);
        EXPECT_EQ(Recs(list), c.recs) << "kind " << c.kind << (c.descending ? " descending" : "");
    }
    EXPECT_TRUE(m_messages.shown().empty());

    // Kind 0 sorts by the caller's own text, which may start with "order by" and write column
    // names in either case. Nendo 13, 12, 11, 10 puts slots 4, 3, 6, 1 first.
    list.Execute(0, 0, "order by nendo desc, REC", false);
    EXPECT_EQ(Recs(list), (std::vector<int>{4, 3, 6, 1, 2, 5, 7}));
}

TEST_F(DataListTest, LoadedRowsCarryTheirColumnsAndChildren)
{
    seedList();
    TDataSentakuListCtl list;
    list.Execute(0, 1, "", false);
    ASSERT_EQ(list.ResultCount(), 7);

    const TDataSentakuRec& alpha = list.Result()[5];
    EXPECT_EQ(alpha.Rec, 6);
    EXPECT_EQ(alpha.RowNo, 0);
    EXPECT_EQ(alpha.GroupId, 10000);
    EXPECT_EQ(alpha.EntText, "Alpha");
    EXPECT_EQ(alpha.DispName, "Alpha");
    EXPECT_EQ(alpha.Shougou, "Alpha KK");
    EXPECT_EQ(alpha.PasName, "/D/" + kCircled1 + "/0006");
    EXPECT_EQ(alpha.LocalPath, alpha.PasName);
    EXPECT_EQ(alpha.Nendo, 11);
    EXPECT_EQ(FromCp932(alpha.PeriodText), QStringLiteral("2020/04/01 ～ 2021/03/31"));
    EXPECT_EQ(alpha.VerMinor2, 5);
    EXPECT_EQ(alpha.DataCode, "C03");

    // Children under their parent in folder order, numbered; the one whose parent belongs to
    // another group stays in the flat list only.
    const TDataSentakuRec& bravo = list.Result()[0];
    ASSERT_EQ(bravo.ChildCount(), 2);
    EXPECT_EQ(bravo.Children[0].DispName, "01 Child A");
    EXPECT_EQ(bravo.Children[0].RowNo, 2);
    EXPECT_EQ(bravo.Children[1].DispName, "02 Child B");
    EXPECT_EQ(bravo.Children[1].Gassan, 10);
    for (int i = 1; i < list.ResultCount(); ++i) {
        EXPECT_EQ(list.Result()[i].ChildCount(), 0) << i;
    }
    ASSERT_EQ(list.ChildResultCount(), 3);
    EXPECT_EQ(list.ChildResult()[2].EntText, "Orphan");

    // The session of another group sees nothing, whatever the process-wide group.
    TDataSentakuListCtl otherGroup(OtherGroupSession());
    otherGroup.Execute(0, 2, "", false);
    EXPECT_EQ(otherGroup.ResultCount(), 0);
    EXPECT_EQ(otherGroup.ChildResultCount(), 0);
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(DataListTest, ACallersSortTextNamesColumnsOnly)
{
    seedList();
    TDataSentakuListCtl list;
    // In turn: a second statement, a subquery, an unknown column and a trailing comma. Each makes
    // the load fail with one message and no rows.
    for (const char* text : {"REC; DELETE FROM DATALIST", "REC,(SELECT 1 FROM RDB$DATABASE)", "NOSUCH", "REC,"}) {
        m_messages.clear();
        list.Execute(0, 0, text, false);
        EXPECT_EQ(list.ResultCount(), 0) << text;
        ASSERT_EQ(m_messages.shown().size(), 1u) << text;
        EXPECT_TRUE(m_messages.shown()[0].text.startsWith(QStringLiteral("データリストの取得に失敗しました。")));
    }
    // The eight seeded rows are still there, so the DELETE in the first text was not carried out.
    EXPECT_EQ(column("SELECT COUNT(*) FROM DATALIST"), "8");
}

TEST_F(DataListTest, OlderSystemDatabasesLackCloudAndReadOnly)
{
    SeedSlots({{.rec = 2, .pas = "/z/DATA/0002"}});
    struct Case
    {
        const char* version;
        const char* dropColumn; // dropped before the case, as that version's layout lacks it
        bool cloud;
        bool readOnly;
    };
    // The order of the cases matters because dropped columns stay dropped: READ_ONLY goes at
    // 11.0.1, and 11.0.0 then loses CLOUD as well and has neither. The boundaries shown are CLOUD
    // from 11.0.1 and READ_ONLY somewhere above that, present at 12.0.0.
    const Case cases[] = {
        {"15.0.0", nullptr, true, true},
        {"12.0.0", nullptr, true, true},
        {"11.0.1", "READ_ONLY", true, false},
        {"11.0.0", "CLOUD", false, false},
    };
    for (const Case& c : cases) {
        if (c.dropColumn) {
            for (const char* table : {"DATALIST", "DATALIST_EX", "CHILD_DATALIST"}) {
                RunSql(std::string("ALTER TABLE ") + table + " DROP " + c.dropColumn);
            }
        }
        const VersionRec version = ParseVersion(c.version);
        RunSql("UPDATE SYSVERSION SET MAJOR=:A,MINOR1=:B,MINOR2=:C WHERE REC=1", [&](FbStatement& s) {
            s.param("A").setInteger(version.Major);
            s.param("B").setInteger(version.Minor);
            s.param("C").setInteger(version.Release);
        });
        // Clears the name written by the previous pass, so that finding "Named" below proves the
        // update of this pass.
        RunSql("UPDATE DATALIST SET ENTTEXT='' WHERE REC=2");

        // Created after the version row is written, because the column flags are asked for
        // straight after construction, before any load.
        TDataSentakuListCtl list;
        EXPECT_EQ(list.hasCloudColumn(), c.cloud) << c.version;
        EXPECT_EQ(list.hasReadOnlyColumn(), c.readOnly) << c.version;
        list.Execute(0, 1, "", false);
        ASSERT_EQ(list.ResultCount(), 1) << c.version;
        TDataListRec row = list.Result()[0];
        row.EntText = "Named";
        // Both flags are set even where the columns are missing. The update must then leave them
        // out of its SQL and still succeed, and the next load reports them as 0.
        row.Cloud = 1;
        row.ReadOnly = 1;
        EXPECT_TRUE(list.UpdateDataListRecord(row, 0, true)) << c.version;
        EXPECT_EQ(column("SELECT ENTTEXT FROM DATALIST WHERE REC=2"), "Named") << c.version;
        list.Execute(0, 1, "", false);
        EXPECT_EQ(list.Result()[0].Cloud, c.cloud ? 1 : 0) << c.version;
        EXPECT_EQ(list.Result()[0].ReadOnly, c.readOnly ? 1 : 0) << c.version;
        EXPECT_TRUE(m_messages.shown().empty()) << c.version;
    }
}

// Two computers closing the same data set refresh its row at the same moment.
TEST_F(DataListTest, AnUpdateWaitsForAnotherComputersUpdateOfTheSameRow)
{
    SeedSlots({{.rec = 2, .pas = "/z/DATA/0002"}});
    // A second attachment plays the other computer. Its update stays uncommitted and therefore
    // holds the row until the thread below commits.
    FbAttachment other;
    other.attach(m_db.path("DATA/vxaccdef.fdb"), TestDatabase::options());
    FbTransaction theirs(other);
    theirs.start();
    FbStatement update(other, theirs);
    update.setSql("UPDATE DATALIST SET ENTTEXT='Theirs' WHERE REC=2");
    update.execute();
    // Commits from another thread because the main thread is about to block in the update. The 150
    // ms give that update time to run into the held row.
    std::thread committer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        theirs.commit();
    });
    TDataListRec row;
    row.Rec = 2;
    row.PasName = "/z/DATA/0002";
    row.EntText = "Ours";
    TDataSentakuListCtl list;
    // Expected to wait for the other commit instead of failing on the conflict, and then to write
    // on top of it, so "Ours" is the value that remains.
    const bool updated = list.UpdateDataListRecord(row, 0, true);
    // Joined before the checks: destroying a thread that is still joinable ends the process, and
    // the transaction must be finished before its attachment is detached.
    committer.join();
    EXPECT_TRUE(updated);
    EXPECT_EQ(column("SELECT ENTTEXT FROM DATALIST WHERE REC=2"), "Ours");
    EXPECT_TRUE(m_messages.shown().empty());
    other.detach();
}

TEST_F(DataListTest, UpdateWritesEveryColumn)
{
    SeedSlots({{.rec = 2, .pas = "/z/DATA/0002"}});
    TDataListRec row;
    row.Rec = 2;
    row.PasName = "/mnt/" + kCircled1 + "/co";
    // Both ① here and ㈱ in the next field are CP932 extension characters, so the round trip
    // through the database covers them in names as well as in the path.
    row.EntText = ToCp932(QStringLiteral("株式会社テスト①"));
    row.Shougou = ToCp932(QStringLiteral("㈱テスト商事"));
    row.NetDrive = 1;
    row.DataType = 2;
    row.CodeType = 3;
    row.Nendo = 7;
    row.Kishu = TextToDate("2024/04/01");
    row.Kimatu = TextToDate("2025/03/31");
    row.DataLock = 12;
    row.KyoyuLock = 1;
    row.Tantou = 34;
    row.VerMajor = 15;
    row.VerMinor1 = 2;
    row.VerMinor2 = 1;
    row.VerText = "15.2.1";
    row.UpdateLock = 1;
    row.Gassan = 2;
    row.DataCode = "K-001";
    row.DataStatus = 1;
    row.Yobi1 = "y1";
    row.Yobi2 = "y2";
    row.Yobi3 = "y3";
    row.Cloud = 1;
    row.ReadOnly = 1;
    TDataSentakuListCtl list;
    ASSERT_TRUE(list.UpdateDataListRecord(row, 0, true));

    // Read back with plain SQL rather than through the list, so a mistake shared by its writing
    // and reading code cannot hide. GROUPID is expected although the record does not set it.
    const std::pair<const char*, std::string> expected[] = {
        {"PASNAME", row.PasName}, {"ENTTEXT", row.EntText}, {"SHOUGOU", row.Shougou}, {"NETDRIVE", "1"},
        {"DATATYPE", "2"},        {"CODETYPE", "3"},        {"NENDO", "7"},           {"KISHU", "2024/04/01"},
        {"KIMATU", "2025/03/31"}, {"DATALOCK", "12"},       {"KYOYULOCK", "1"},       {"TANTOU", "34"},
        {"VER_MAJOR", "15"},      {"VER_MINOR1", "2"},      {"VER_MINOR2", "1"},      {"VER_TEXT", "15.2.1"},
        {"UPDATE_LOCK", "1"},     {"GASSAN", "2"},          {"DATACODE", "K-001"},    {"DATA_STATUS", "1"},
        {"YOBI1", "y1"},          {"YOBI2", "y2"},          {"YOBI3", "y3"},          {"CLOUD", "1"},
        {"READ_ONLY", "1"},       {"GROUPID", "10000"},
    };
    for (const auto& [name, value] : expected) {
        EXPECT_EQ(column(std::string("SELECT ") + name + " FROM DATALIST WHERE REC=2"), value) << name;
    }
    // An update that opened the transaction itself also has to end it; otherwise later reads would
    // run inside it.
    EXPECT_FALSE(DM().IBTransactionDEF.inTransaction());

    // Read back through the list, the shared row keeps its working copy.
    TDataListRec back;
    back.Rec = 2;
    list.GetDataListRecord(TDataSentakuListCtl::ByRec, back, true);
    EXPECT_EQ(back.Shougou, row.Shougou);
    EXPECT_EQ(back.NetDrive, 1);
    // The working copy is found from the slot number, written with four digits below the system
    // data folder: slot 2 gives ".../DATA/0002", whatever the shared folder is called.
    EXPECT_EQ(back.LocalPath, sdf() + "/0002");
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(DataListTest, AnEmptiedSlotLosesItsChildren)
{
    seedList();
    struct Case
    {
        std::string shougou;
        const char* kishu;
        int childrenLeft;
    };
    // Member rows are removed only when the slot has neither a Shougou nor a start date. Either
    // one alone keeps both members. The name plays no part, as the record still carries "Bravo" in
    // each case.
    const Case cases[] = {
        {"", nullptr, 0},
        {"Bravo KK", nullptr, 2},
        {"", "2024/04/01", 2},
    };
    TDataSentakuListCtl list;
    for (const Case& c : cases) {
        // Restores the two members, since the first case deletes them.
        RunSql("DELETE FROM CHILD_DATALIST WHERE REC=1");
        SeedChild(1, 1, "Child B", "/c/DATA/0001/02");
        SeedChild(1, 2, "Child A", "/c/DATA/0001/01");
        TDataListRec row;
        row.Rec = 1;
        // Starts from the stored row, so the update changes just the fields set below and keeps
        // the folder, without which it would be refused.
        list.GetDataListRecord(TDataSentakuListCtl::ByRec, row, true);
        ASSERT_EQ(row.Rec, 1);
        row.Shougou = c.shougou;
        row.Kishu = c.kishu ? TextToDate(c.kishu) : 0;
        row.Kimatu = row.Kishu;
        ASSERT_TRUE(list.UpdateDataListRecord(row, 0, true));
        EXPECT_EQ(column("SELECT COUNT(*) FROM CHILD_DATALIST WHERE REC=1"), std::to_string(c.childrenLeft))
            << c.shougou << " " << (c.kishu ? c.kishu : "");
        // The member under slot 8 shows that the deletion is limited to the slot being updated.
        EXPECT_EQ(column("SELECT COUNT(*) FROM CHILD_DATALIST WHERE REC=8"), "1");
    }
}

TEST_F(DataListTest, UpdateRefusesARowWithoutSlotOrFolder)
{
    seedList();
    TDataSentakuListCtl list;
    struct Case
    {
        std::int32_t rec;
        std::string pasName;
    };
    // A slot number of 0, a folder of blanks and an empty folder are each refused. A refusal is a
    // plain false: no message appears even though reporting is switched on.
    for (const Case& c : {Case{0, "/z/DATA/0002"}, Case{2, "  "}, Case{2, ""}}) {
        TDataListRec row;
        row.Rec = c.rec;
        row.PasName = c.pasName;
        row.EntText = "Written";
        EXPECT_FALSE(list.UpdateDataListRecord(row, 0, true)) << c.rec << " '" << c.pasName << "'";
    }
    EXPECT_EQ(column("SELECT COUNT(*) FROM DATALIST WHERE ENTTEXT='Written'"), "0");
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(DataListTest, MemberRowsAreInsertedThenUpdated)
{
    seedList();
    TDataSentakuListCtl list;
    TDataListRec member;
    member.Rec = 3;
    // A row number above 0 sends the record to CHILD_DATALIST instead of DATALIST, where slot and
    // row number together identify it.
    member.RowNo = 1;
    member.Gassan = 10;
    member.EntText = "Member";
    member.PasName = "/a/DATA/0003/01";
    ASSERT_TRUE(list.UpdateDataListRecord(member, 0, true));
    member.EntText = "Member renamed";
    // The same slot and row number again must rename the existing row, not add a second one; the
    // query below expects exactly one name.
    ASSERT_TRUE(list.UpdateDataListRecord(member, 0, true));
    EXPECT_EQ(SqlColumn("SELECT ENTTEXT FROM CHILD_DATALIST WHERE REC=3"),
              (std::vector<std::string>{"Member renamed"}));
    EXPECT_EQ(column("SELECT ENTTEXT FROM DATALIST WHERE REC=3"), "Alpha");

    TDataListRec found;
    // The lookup by path ignores both case and a trailing slash, and reaches member rows too.
    found.PasName = "/A/data/0003/01/";
    list.GetDataListRecord(TDataSentakuListCtl::ByPath, found, true);
    EXPECT_EQ(found.Rec, 3);
    EXPECT_EQ(found.RowNo, 1);
    EXPECT_EQ(found.EntText, "Member renamed");
}

TEST_F(DataListTest, PathQueriesIgnoreCaseAndSurviveExtensionCharacters)
{
    seedList();
    TDataSentakuListCtl list;
    EXPECT_TRUE(list.IsDataPathToroku("/d/" + kCircled1 + "/0006"));
    EXPECT_TRUE(list.IsDataPathToroku("/A/data/0003"));
    EXPECT_FALSE(list.IsDataPathToroku("/g/DATA/0008")); // another group's
    EXPECT_FALSE(list.IsDataPathToroku("/a/DATA/0009"));
    EXPECT_EQ(list.FindRecByPath("/B/DATA/0004"), 4);
    EXPECT_EQ(list.FindRecByPath("/b/DATA/0004"), 0); // exactly as stored
    EXPECT_EQ(list.GetDataFolderName(1), 8);
    EXPECT_FALSE(list.HasNoNamedData());
    EXPECT_TRUE(TDataSentakuListCtl(OtherGroupSession()).HasNoNamedData());
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(DataListTest, LocalWorkingCopiesLeadToTheirSharedFolder)
{
    // The second byte of ソ in CP932 is 0x5C, the same as a backslash, so code that looks for
    // separators byte by byte would cut this folder name in two.
    const std::string share = "/mnt/share/" + ToCp932(QStringLiteral("ソフト社"));
    SeedSlots({
        {.rec = 1, .ent = "Local", .pas = sdf() + "/0001"},
        {.rec = 4, .ent = "Shared", .pas = share, .netDrive = 1, .kyoyuLock = 1},
    });
    SeedChild(4, 1, "m1", share + "/01", 10000, 1);
    SeedChild(4, 2, "m2", share + "/02", 10000, 1);
    TDataSentakuListCtl list;

    struct ConvCase
    {
        std::string local;
        bool ok;
        std::string sharePath;
        std::int32_t kyoyuLock;
        std::int32_t netDrive;
    };
    // A path that is itself registered, or that belongs to no slot, comes back unchanged with both
    // flags 0. A path below the data folder is traced by its number: ".../DATA/0004/02" leads to
    // slot 4, whose share plus "/02" is returned with that slot's flags.
    const ConvCase convCases[] = {
        {sdf() + "/0001", true, sdf() + "/0001", 0, 0},
        // Registered folders are compared without regard to case.
        {"/MNT" + share.substr(4) + "/01", true, "/MNT" + share.substr(4) + "/01", 0, 0},
        {sdf() + "/0004", true, share, 1, 1},
        {sdf() + "/0004/02", true, share + "/02", 1, 1},
        {sdf() + "/0099", true, sdf() + "/0099", 0, 0},
        // A copy outside the installation's data folder is not the working copy of slot 4.
        {m_db.folder() + "/backup/DATA/0004", true, m_db.folder() + "/backup/DATA/0004", 0, 0},
        {"  ", false, "  ", 0, 0},
    };
    for (const ConvCase& c : convCases) {
        // Start values that no case expects show that the three outputs are written each time,
        // even when the call returns false for a blank path.
        std::string sharePath = "x";
        std::int32_t kyoyuLock = -1;
        std::int32_t netDrive = -1;
        EXPECT_EQ(list.ConvLocalPathToSharePath(c.local, sharePath, kyoyuLock, netDrive), c.ok) << c.local;
        EXPECT_EQ(sharePath, c.sharePath) << c.local;
        EXPECT_EQ(kyoyuLock, c.kyoyuLock) << c.local;
        EXPECT_EQ(netDrive, c.netDrive) << c.local;
    }

    struct DataCase
    {
        std::string path;
        std::uint8_t gassan;
        std::string pasName;
        std::string localPath;
    };
    // Whether the working copy or the shared folder is passed in, the record ends up with both.
    // The third case goes from the share back to ".../DATA/0004" by way of Rec, which the loop
    // sets to 4.
    const DataCase dataCases[] = {
        {sdf() + "/0004", 0, share, sdf() + "/0004"},
        {sdf() + "/0004/02", 10, share + "/02", sdf() + "/0004/02"},
        {share, 0, share, sdf() + "/0004"},
    };
    for (const DataCase& c : dataCases) {
        TDataListRec row;
        row.Rec = 4;
        row.NetDrive = 1;
        row.Gassan = c.gassan;
        EXPECT_TRUE(list.GetLocalPathToData(c.path, row)) << c.path;
        EXPECT_EQ(row.PasName, c.pasName) << c.path;
        EXPECT_EQ(row.LocalPath, c.localPath) << c.path;
    }
    TDataListRec blank;
    EXPECT_FALSE(list.GetLocalPathToData("", blank));

    // The loaded shared rows point at their working copies.
    list.Execute(0, 1, "", false);
    ASSERT_EQ(list.ResultCount(), 2);
    EXPECT_EQ(list.Result()[1].LocalPath, sdf() + "/0004");
    EXPECT_EQ(list.Result()[1].NetDrive, 1);
    ASSERT_EQ(list.Result()[1].ChildCount(), 2);
    EXPECT_EQ(list.Result()[1].Children[1].LocalPath, sdf() + "/0004/02");

    // A client takes every path as it is.
    list.setConnectionMode(1);
    std::string sharePath;
    std::int32_t kyoyuLock = 0;
    std::int32_t netDrive = 0;
    EXPECT_TRUE(list.ConvLocalPathToSharePath(sdf() + "/0004", sharePath, kyoyuLock, netDrive));
    EXPECT_EQ(sharePath, sdf() + "/0004");
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(DataListTest, BlankRecordsAndRecordsFromDataInformation)
{
    TDataSentakuListCtl list;
    TDataListRec row;
    row.Rec = 9;
    row.EntText = "old";
    row.Gassan = 2;
    row.KyoyuLock = 1;
    list.InitBlankRecord(row, "/data/DATA/0009/");
    EXPECT_EQ(row.Rec, 0);
    EXPECT_EQ(row.EntText, "");
    EXPECT_EQ(row.Nendo, 1);
    EXPECT_EQ(row.Gassan, 0);
    EXPECT_EQ(row.KyoyuLock, 0);
    EXPECT_EQ(row.GroupId, 10000);
    EXPECT_EQ(row.PasName, "/data/DATA/0009/");
    EXPECT_EQ(row.LocalPath, "/data/DATA/0009");

    TDataInfomationRec info = SampleDataInfo();

    const std::string freeName = ToCp932(QStringLiteral("空き領域"));
    const std::string newName = ToCp932(QStringLiteral("新しい領域"));
    struct Case
    {
        const char* what;
        std::uint8_t status;
        std::int32_t opCode;
        std::uint8_t shareStatus;
        std::int32_t shareOpCode;
        std::int32_t netDrive;
        std::int32_t rowNo;
        std::string entText;
        std::int32_t dataLock;
        std::int32_t kyoyuLock;
        std::uint8_t gassan;
        std::string newEntText;
    };
    const Case cases[] = {
        {"locked by operator 12", 3, 100000012, 1, 0, 0, 0, "", 12, 0, 0, "From info"},
        {"in use, not locked", 2, 100000012, 1, 0, 0, 0, "Named", 0, 0, 0, "Named"},
        {"taken out by us", 1, 0, 2, 100000001, 0, 0, freeName, 0, 1, 0, freeName},
        {"taken out by another", 1, 0, 2, 100000002, 1, 0, freeName, 0, 0, 0, "From info"},
        {"member row", 1, 0, 1, 0, 1, 3, newName, 0, 0, 10, "From info"},
    };
    for (const Case& c : cases) {
        info.Status = c.status;
        info.OpCode = c.opCode;
        info.ShareStatus = c.shareStatus;
        info.ShareOpCode = c.shareOpCode;
        TDataListRec target;
        target.Rec = 4;
        target.PasName = "/mnt/share/co";
        target.NetDrive = c.netDrive;
        target.RowNo = c.rowNo;
        target.EntText = c.entText;
        target.DataLock = 99;
        list.RecordFromDataInfo(info, target);
        EXPECT_EQ(target.DataLock, c.dataLock) << c.what;
        EXPECT_EQ(target.KyoyuLock, c.kyoyuLock) << c.what;
        EXPECT_EQ(target.Gassan, c.gassan) << c.what;
        EXPECT_EQ(target.EntText, c.newEntText) << c.what;
        EXPECT_EQ(target.DispName, c.newEntText) << c.what;
    }
    TDataListRec target;
    list.RecordFromDataInfo(info, target);
    EXPECT_EQ(target.DataCode, "A1");
    EXPECT_EQ(target.Shougou, "Info KK");
    EXPECT_EQ(target.Nendo, 5);
    EXPECT_EQ(FromCp932(target.PeriodText), QStringLiteral("2023/04/01 ～ 2024/03/31"));
    EXPECT_EQ(target.DataType, 2);
    EXPECT_EQ(target.CodeType, 4);
    EXPECT_EQ(target.Tantou, 8);
    EXPECT_EQ(target.VerMinor2, 2);
    EXPECT_EQ(target.VerText, "Ver");
    EXPECT_EQ(target.UpdateLock, 1);
    EXPECT_EQ(target.Cloud, 1);
    EXPECT_EQ(target.ReadOnly, 1);
    info.Kishu = "not a date";
    list.RecordFromDataInfo(info, target);
    EXPECT_EQ(target.Kishu, 0);
}

TEST_F(DataListTest, ChildNamesAreNumberedAndRemovable)
{
    TDataSentakuRec parent;
    for (const char* name : {"a", "b", "c"}) {
        parent.Children.push_back(TDataListRec{});
        parent.Children.back().EntText = name;
    }
    TDataSentakuListCtl::RemoveChild(parent, 1);
    // An index past the end is ignored. After "b" has gone, numbering follows the new positions,
    // so "c" becomes 02.
    TDataSentakuListCtl::RemoveChild(parent, 5);
    TDataSentakuListCtl::NumberChildNames(parent);
    ASSERT_EQ(parent.ChildCount(), 2);
    EXPECT_EQ(parent.Children[0].DispName, "01 a");
    EXPECT_EQ(parent.Children[1].DispName, "02 c");
}

// Every failing operation reports under its own name, or raises to a caller that asks for it,
// having rolled back what it started.
TEST_F(DataListTest, ErrorsAreReportedOrRaisedAfterTheRollback)
{
    seedList();
    RunSql("DROP TABLE CHILD_DATALIST");
    TDataSentakuListCtl list;
    TDataListRec overlong;
    overlong.Rec = 2;
    overlong.PasName = "/z/DATA/0002";
    overlong.Shougou = std::string(60, 'x');
    TDataListRec member = overlong;
    member.RowNo = 1;
    member.Shougou = "ok";

    struct Case
    {
        const char* where;
        QString message;
        std::function<void(bool)> run;
    };
    const Case cases[] = {
        {"TDataSentakuListCtl.GetDataListRecord", QStringLiteral("データリストの取得に失敗しました。"),
         [&](bool report) {
             TDataListRec row;
             row.PasName = "/nowhere";
             list.GetDataListRecord(TDataSentakuListCtl::ByPath, row, report);
         }},
        // A member row looked up by its keys is still the record's own lookup.
        {"TDataSentakuListCtl.GetDataListRecord", QStringLiteral("データリストの取得に失敗しました。"),
         [&](bool report) {
             TDataListRec row = member;
             list.GetDataListRecord(TDataSentakuListCtl::ByRec, row, report);
         }},
        {"TDataSentakuListCtl.GetDataListChildRecord", QStringLiteral("(子)データリストの取得に失敗しました。"),
         [&](bool report) {
             TDataListRec row = member;
             list.GetDataListChildRecord(row, report);
         }},
        {"TDataSentakuListCtl.UpdateDataListRecord", QStringLiteral("データリストの更新に失敗しました。"),
         [&](bool report) { EXPECT_FALSE(list.UpdateDataListRecord(overlong, 0, report)); }},
        {"TDataSentakuListCtl.UpdateDataListChildRecord", QStringLiteral("(子)データリストの更新に失敗しました。"),
         [&](bool report) { EXPECT_FALSE(list.UpdateDataListRecord(member, 0, report)); }},
        {"TDataSentakuListCtl.DeleteDataListRecord", QStringLiteral("データリストの削除に失敗しました。"),
         [&](bool report) { EXPECT_FALSE(list.DeleteDataListRecord(overlong, report)); }},
    };
    for (const Case& c : cases) {
        m_messages.clear();
        c.run(true);
        ASSERT_EQ(m_messages.shown().size(), 1u) << c.where;
        EXPECT_TRUE(m_messages.shown()[0].text.startsWith(c.message)) << c.where;
        EXPECT_NE(logText().find(std::string("Error=") + c.where + " "), std::string::npos) << c.where;
        EXPECT_FALSE(DM().IBTransactionDEF.inTransaction()) << c.where;

        m_messages.clear();
        EXPECT_THROW(c.run(false), EFirebirdError) << c.where;
        EXPECT_TRUE(m_messages.shown().empty()) << c.where;
        EXPECT_FALSE(DM().IBTransactionDEF.inTransaction()) << c.where;

        // A caller's transaction is left to the caller.
        DM().IBTransactionDEF.start();
        EXPECT_THROW(c.run(false), EFirebirdError) << c.where;
        EXPECT_TRUE(DM().IBTransactionDEF.inTransaction()) << c.where;
        DM().IBTransactionDEF.rollback();
    }
    EXPECT_EQ(column("SELECT SHOUGOU FROM DATALIST WHERE REC=2"), "");

    // The load keeps what it read before the member rows failed.
    m_messages.clear();
    list.Execute(0, 1, "", false);
    EXPECT_EQ(list.ResultCount(), 7);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_TRUE(m_messages.shown()[0].text.startsWith(QStringLiteral("データリストの取得に失敗しました。")));
    EXPECT_NE(logText().find("Error=TDataSentakuListCtl.Execute "), std::string::npos);
}

// The reads that answer with a value give their failure value; each reports as its own rule
// says (shown and logged, logged only, or not at all) and leaves no transaction of its own.
TEST_F(DataListTest, FailedReadsGiveTheirFailureValue)
{
    seedList();
    TDataSentakuListCtl list;
    for (const char* drop : {"DROP PROCEDURE SP_DATALIST_INSERT", "DROP TABLE CHILD_DATALIST", "DROP TABLE DATALIST"}) {
        RunSql(drop);
    }
    struct Case
    {
        const char* where;
        QString message; // empty: nothing shown
        bool logged;
        std::function<bool()> failed;
    };
    const Case cases[] = {
        {"TDataSentakuListCtl.GetDataFolderName", QStringLiteral("最大のレコー番号の取得に失敗しました。"), true,
         [&] { return list.GetDataFolderName(1) == 0; }},
        {"TDataSentakuListCtl.IsDataPathToroku", QStringLiteral("データリストの登録チェックに失敗しました。"), true,
         [&] { return !list.IsDataPathToroku("/a/DATA/0003"); }},
        {"TDataSentakuListCtl.ConvLocalPathToSharePath", QString(), true,
         [&] {
             std::string sharePath;
             std::int32_t kyoyuLock = 0;
             std::int32_t netDrive = 0;
             return !list.ConvLocalPathToSharePath(sdf() + "/0004", sharePath, kyoyuLock, netDrive);
         }},
        {"TDataSentakuListCtl.GetLocalPathToData", QString(), true,
         [&] {
             TDataListRec row;
             return !list.GetLocalPathToData(sdf() + "/0004", row);
         }},
        {"TDataSentakuListCtl.HasNoNamedData", QString(), true, [&] { return !list.HasNoNamedData(); }},
        {"TDataSentakuListCtl.FindRecByPath", QString(), false,
         [&] { return list.FindRecByPath("/a/DATA/0003") == 0; }},
    };
    for (const Case& c : cases) {
        m_messages.clear();
        EXPECT_TRUE(c.failed()) << c.where;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(m_messages.shown().empty()) << c.where;
        } else {
            ASSERT_EQ(m_messages.shown().size(), 1u) << c.where;
            EXPECT_TRUE(m_messages.shown()[0].text.startsWith(c.message)) << c.where;
        }
        EXPECT_EQ(logText().find(std::string("Error=") + c.where + " ") != std::string::npos, c.logged) << c.where;
        EXPECT_FALSE(DM().IBTransactionDEF.inTransaction()) << c.where;

        // A caller's transaction is left to the caller.
        DM().IBTransactionDEF.start();
        EXPECT_TRUE(c.failed()) << c.where;
        EXPECT_TRUE(DM().IBTransactionDEF.inTransaction()) << c.where;
        DM().IBTransactionDEF.rollback();
    }
}

TEST_F(DataListTest, ClosingRefreshesTheDataSetsRowButNotItsName)
{
    seedList();
    TDataInfomationRec info;
    info.DataListName = "Not copied";
    info.Code = "N9";
    info.Shougou = "Refreshed KK";
    info.Nendo = 21;
    info.Kishu = "2024/04/01";
    info.Kimatu = "2025/03/31";
    info.DataKbn = 3;
    info.CodeKbn = 1;
    info.Tanto = 4;
    info.VerMajor = 15;
    info.VerMinor1 = 3;
    info.VerMinor2 = 0;
    info.VerName = "15.3";
    info.GassanKbn = 1;
    info.CloudShare = 1;

    // Found by its folder in another spelling; the connection is made for the call.
    DM().IBDatabaseDEF.detach();
    RefreshDataListRow("/A/data/0003/", info);
    EXPECT_FALSE(DM().IBDatabaseDEF.isConnected());
    ASSERT_TRUE(DM().fnAccDefConnected("", 1));
    // In SQL a concatenation with NULL is NULL, so this one comparison also shows that none of the
    // joined columns is NULL. ENTTEXT stays "Alpha" instead of taking "Not copied".
    EXPECT_EQ(SqlColumn("SELECT ENTTEXT||'|'||SHOUGOU||'|'||DATACODE||'|'||NENDO||'|'||DATATYPE||'|'||CODETYPE||'|'||"
                        "TANTOU||'|'||VER_MAJOR||'.'||VER_MINOR1||'.'||VER_MINOR2||'|'||VER_TEXT||'|'||GASSAN||'|'||"
                        "CLOUD FROM DATALIST WHERE REC=3"),
              (std::vector<std::string>{"Alpha|Refreshed KK|N9|21|3|1|4|15.3.0|15.3|1|1"}));
    EXPECT_EQ(column("SELECT KISHU FROM DATALIST WHERE REC=3"), "2024/04/01");
    EXPECT_EQ(column("SELECT KIMATU FROM DATALIST WHERE REC=3"), "2025/03/31");

    // A member data set stays a member row.
    Shared().CurrentDataPath = "/c/DATA/0001/01";
    RefreshDataListRow("", info);
    EXPECT_EQ(column("SELECT SHOUGOU||'|'||GASSAN FROM CHILD_DATALIST WHERE REC=1 AND ROWNO=2"), "Refreshed KK|10");

    // A folder without a row changes nothing.
    RefreshDataListRow("/nowhere", info);
    // The single match is slot 3 from the first refresh; the member's new text lies in
    // CHILD_DATALIST and is not counted here.
    EXPECT_EQ(column("SELECT COUNT(*) FROM DATALIST WHERE SHOUGOU='Refreshed KK'"), "1");
    EXPECT_TRUE(m_messages.shown().empty());
}

} // namespace
} // namespace rendo
