// The information of a data folder: its "vxacc.ini" as the opening and closing bookkeeping
// writes it, reading it back, the summary read from a company database, the update of the
// data name, the copies to and from a shared folder, and the product versions.

#include "SharedSettingsGuard.h"
#include "TestDatabase.h"
#include "data/DbErrorLog.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "data/TDataSetBookkeeping.h"
#include "data/TSeihinVersionList.h"
#include "data/firebird/FbError.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"
#include "data/firebird/SqlScript.h"
#include "platform/MachineRegistry.h"
#include "util/Cp932.h"
#include "util/RecordingInputService.h"
#include "util/RecordingMessageService.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace rendo {
namespace {

namespace fs = std::filesystem;

std::string Sjis(const char* utf8)
{
    return ToCp932(QString::fromUtf8(utf8));
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs one statement on a database of the test folder in its own transaction.
void Exec(TestDatabase& db, const std::string& file, const std::string& sql,
          const std::function<void(FbStatement&)>& bind = {})
{
    TestDatabase::run(db.path(file), sql, TestDatabase::options(), bind);
}

std::string QueryText(TestDatabase& db, const std::string& file, const std::string& sql)
{
    FbAttachment attachment = db.attach(file);
    FbTransaction transaction(attachment);
    transaction.start();
    FbStatement statement(attachment, transaction);
    statement.setSql(sql);
    statement.open();
    const std::string text = statement.eof() ? std::string("<none>") : statement.fieldAt(0).asText();
    statement.close();
    transaction.commit();
    return text;
}

// The version 15 layout with versions 1..15 known and no installed products.
TSeihinVersionList Versions()
{
    return TSeihinVersionList(0, 15, std::string(), std::string());
}

// A stand-alone installation with company data sets made from the schema, a data module
// with the bookkeeping installed, and a logged-on operator.
class DataInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_appData.isValid());
        Shared() = TSharedSettings{};
        Shared().ConnectionMode = 0;
        Shared().DatabaseUser = TestDatabase::options().user;
        Shared().DatabasePassword = TestDatabase::options().password;
        Shared().AppDataFolder = m_appData.path().toStdString();
        Shared().GroupId = 10000;
        Shared().OperatorCode = 100000003;
        Shared().OperatorName = Sjis("山田太郎");
        ResetDbErrorStateForTests();
        DM().setBookkeeping(&m_bookkeeping);
    }
    void TearDown() override
    {
        DM().setBookkeeping(nullptr);
        m_saved.restore();
    }

    // A company data set in folder (relative to the test folder) of the given version, with
    // basic settings, two branches, two departments and a few journal entries.
    std::string makeCompany(const std::string& folder, int major = 15, int minor1 = 0, int minor2 = 0,
                            bool olderLayout = false)
    {
        fs::create_directories(m_db.path(folder));
        const std::string file = folder + "/vxacc.fdb";
        std::vector<std::string> scripts{std::string(RENDO_SCHEMA_DIR) + "/company.sql"};
        if (olderLayout) {
            scripts.push_back(std::string(RENDO_SCHEMA_DIR) + "/company-older.sql");
        }
        m_db.create(file, scripts);
        Exec(m_db, file,
             "INSERT INTO ACCDEF1 (REC, ENTTEXT, DATATYPE, CODETYPE, SCODE1, SKANA, SHOUGOU, TANTOU, NENDO, KISHU, "
             "KIMATU, SITEN, BUMON, DATALOCK) VALUES (1, :ENTTEXT, 1, 1, '0001', :SKANA, :SHOUGOU, 3, 12, "
             "'2023-04-01', '2024-03-31', 1, 1, 0)",
             [](FbStatement& s) {
                 s.param("ENTTEXT").setText(Sjis("テスト用データ"));
                 s.param("SKANA").setText(Sjis("ﾃｽﾄ"));
                 s.param("SHOUGOU").setText(Sjis("株式会社テスト①"));
             });
        if (!olderLayout) {
            Exec(m_db, file, "UPDATE ACCDEF1 SET CLOUD_LINE=1, READ_ONLY=1 WHERE REC=1");
        }
        Exec(m_db, file,
             "UPDATE ACCVERSION SET MAJOR=" + std::to_string(major) + ", MINOR1=" + std::to_string(minor1) +
                 ", MINOR2=" + std::to_string(minor2) + " WHERE REC=1");
        // The whole-company row ' ' is no branch; journal counts add up over all rows.
        Exec(m_db, file, "INSERT INTO SISETUMST (SCODE, SIWAKECOUNT) VALUES (' ', 5)");
        Exec(m_db, file, "INSERT INTO SISETUMST (SCODE, SIWAKECOUNT) VALUES ('001', 7)");
        Exec(m_db, file, "INSERT INTO BUMONMST (BCODE) VALUES ('01')");
        Exec(m_db, file, "INSERT INTO BUMONMST (BCODE) VALUES ('02')");
        // Deleted or changed entries count once, on their debit side only.
        Exec(m_db, file,
             "INSERT INTO SIWAKE (REC, TAISHAKU, DELFLG) SELECT 1, 1, 1 FROM RDB$DATABASE UNION ALL "
             "SELECT 1, 2, 1 FROM RDB$DATABASE UNION ALL SELECT 2, 1, 0 FROM RDB$DATABASE UNION ALL "
             "SELECT 3, 1, 2 FROM RDB$DATABASE");
        const auto reg = [&](const char* code, const char* value) {
            Exec(m_db, file, "INSERT INTO ACCREG (AGROUP, ACODE, ATYPE, ATEXT) VALUES (:G, :C, :T, :V)",
                 [&](FbStatement& s) {
                     s.param("G").setText(Sjis("基本設定"));
                     s.param("C").setText(Sjis(code));
                     s.param("T").setText(Sjis("整数"));
                     s.param("V").setText(value);
                 });
        };
        reg("合算データ区分", "1");
        reg("＃USE", "1");
        return m_db.path(folder);
    }

    std::string iniOf(const std::string& folder) const { return ReadBytes(folder + "/vxacc.ini"); }

    RecordingMessageService m_messages;
    TestDatabase m_db;
    QTemporaryDir m_appData;
    SharedSettingsGuard m_saved;
    ScopedDataModule m_module;
    TDataSetBookkeeping m_bookkeeping{Versions()};
};

// The information file of the data set made by makeCompany, with the status keys given.
std::string ExpectedIni(const char* statusLines)
{
    return Sjis((std::string("[DATASTS]\r\n") + statusLines +
                 "SHARE_STATUS=1\r\n"
                 "UPDATE_LOCK=0\r\n"
                 "READ_ONLY=1\r\n"
                 "\r\n"
                 "[DATAINFO]\r\n"
                 "DATALISTNAME=テスト用データ\r\n"
                 "CODE=0001\r\n"
                 "DATAKBN=1\r\n"
                 "CODEKBN=1\r\n"
                 "SHOUGOU=株式会社テスト①\r\n"
                 "KANA=ﾃｽﾄ\r\n"
                 "NENDO=12\r\n"
                 "KISHU=2023/04/01\r\n"
                 "KIMATU=2024/03/31\r\n"
                 "TANTO=3\r\n"
                 "SITEN=1\r\n"
                 "SITENCNT=1\r\n"
                 "BUMON=1\r\n"
                 "BUMONCNT=2\r\n"
                 "SIWAKE=12\r\n"
                 "TOTALSIWAKE=14\r\n"
                 "VERSION1=15.0.0\r\n"
                 "VERSION2=23版\r\n"
                 "GASSANKBN=1\r\n"
                 "USEMYNUMBER=1\r\n"
                 "CLOUD_SHARE=1\r\n")
                    .c_str());
}

TEST_F(DataInfoTest, OpeningAndClosingWriteTheFileInStandAloneMode)
{
    const std::string path = makeCompany("DATA/0001");
    ASSERT_TRUE(DM().fnAccDatConnected("", path, 1));
    EXPECT_EQ(iniOf(path), ExpectedIni("STATUS=2\r\nOPCODE=100000003\r\nOPERATOR=山田太郎\r\n"));
    DM().fnAccDatClose(path, 1, 0);
    EXPECT_EQ(iniOf(path), ExpectedIni("STATUS=1\r\n"));
    EXPECT_TRUE(m_messages.shown().empty());

    // In the other modes nothing is written.
    fs::remove(path + "/vxacc.ini");
    Shared().ConnectionMode = 1;
    ASSERT_TRUE(DM().fnAccDatConnected("", path, 1));
    DM().fnAccDatClose(path, 1, 0);
    EXPECT_FALSE(fs::exists(path + "/vxacc.ini"));
}

// The bookkeeping is made before the log-on and outlives it: each opening marks the data set
// for the operator logged on at that time, also when only the status keys can be written.
TEST_F(DataInfoTest, AnOpeningMarksTheDataSetForTheOperatorOfItsTime)
{
    // A version 15 data set on the older layout: its information cannot be read.
    const std::string path = makeCompany("DATA/0001", 15, 0, 0, true);
    struct Case
    {
        std::int32_t opCode;
        const char* opName;
    };
    for (const Case& c : {Case{100000003, "山田太郎"}, Case{100000004, "鈴木花子"}}) {
        Shared().OperatorCode = c.opCode;
        Shared().OperatorName = Sjis(c.opName);
        ASSERT_TRUE(DM().fnAccDatConnected("", path, 1));
        EXPECT_EQ(iniOf(path), Sjis(("[DATASTS]\r\nSTATUS=2\r\nOPCODE=" + std::to_string(c.opCode) +
                                     "\r\nOPERATOR=" + c.opName + "\r\n")
                                        .c_str()));
        DM().fnAccDatClose(path, 1, 0);
        EXPECT_EQ(iniOf(path), Sjis("[DATASTS]\r\nSTATUS=1\r\n"));
    }
    // The missing column is on record, and the engine's words are not shown to the operator.
    EXPECT_TRUE(m_messages.shown().empty());
    EXPECT_NE(ReadBytes(m_appData.path().toStdString() + "/log/ErrFbAccess.log").find("335544569"), std::string::npos);
}

TEST_F(DataInfoTest, ClosingRefreshesTheDataListOnlyThroughTheInstalledRefresh)
{
    const std::string path = makeCompany("DATA/0001");
    ASSERT_TRUE(DM().fnAccDatConnected("", path, 1));
    // Without a refresh installed, asking for one changes nothing.
    DM().fnAccDatClose(path, 0, 1);
    EXPECT_EQ(iniOf(path), ExpectedIni("STATUS=2\r\nOPCODE=100000003\r\nOPERATOR=山田太郎\r\n"));

    std::vector<std::pair<std::string, TDataInfomationRec>> refreshed;
    m_bookkeeping.setDataListRefresh(
        [&](const std::string& p, const TDataInfomationRec& rec) { refreshed.emplace_back(p, rec); });
    ASSERT_TRUE(DM().fnAccDatConnected("", path, 0));
    DM().fnAccDatClose(path, 0, 1);
    ASSERT_EQ(refreshed.size(), 1u);
    EXPECT_EQ(refreshed[0].first, path);
    EXPECT_EQ(refreshed[0].second.Status, 1);
    EXPECT_EQ(refreshed[0].second.Shougou, Sjis("株式会社テスト①"));
    EXPECT_EQ(refreshed[0].second.Kishu, "2023/04/01");
    // Refresh without update leaves the file as the opening wrote it.
    EXPECT_EQ(iniOf(path), ExpectedIni("STATUS=2\r\nOPCODE=100000003\r\nOPERATOR=山田太郎\r\n"));
}

TEST_F(DataInfoTest, ReadIniFileInStandAloneMode)
{
    TDataInfomation info(Versions());
    TDataInfomationRec rec;
    // A folder without data.
    fs::create_directories(m_db.path("DATA/0009"));
    EXPECT_EQ(info.ReadIniFile("", m_db.path("DATA/0009"), rec), 0);
    EXPECT_EQ(info.ReadIniFile("", m_db.path("DATA/missing"), rec), 0);
    EXPECT_EQ(info.ReadIniFile("", "", rec), 1);

    // A database without its file: the file is made by an opening and a closing.
    const std::string path = makeCompany("DATA/0001");
    EXPECT_EQ(info.ReadIniFile("", path, rec), 1);
    EXPECT_EQ(iniOf(path), ExpectedIni("STATUS=1\r\n"));
    EXPECT_EQ(rec.Status, 1);
    EXPECT_EQ(rec.OpCode, 0);
    EXPECT_EQ(rec.DataListName, Sjis("テスト用データ"));
    EXPECT_EQ(rec.TotalSiwake, 14);
    EXPECT_EQ(rec.VerMajor, 15);
    EXPECT_EQ(rec.VerName, Sjis("23版"));
    EXPECT_EQ(rec.CloudShare, 1);
    EXPECT_FALSE(DM().IBDatabaseDAT.isConnected());
}

TEST_F(DataInfoTest, FileValuesThatAreNotNumbersReadAsDefaults)
{
    TDataInfomation info(Versions());
    const std::string folder = m_db.path("DATA/0002");
    fs::create_directories(folder);
    struct Case
    {
        const char* file;
        std::function<void(const TDataInfomationRec&)> check;
    };
    const Case cases[] = {
        {"[DATASTS]\r\nSTATUS=abc\r\nOPCODE=12x\r\nSHARE_STATUS=300\r\nUPDATE_LOCK=0x10\r\nREAD_ONLY=\r\n"
         "[DATAINFO]\r\nNENDO= 7 \r\nSITEN=-2\r\nSIWAKE=99999999999\r\nGASSANKBN=-1\r\nVERSION1=15\r\n"
         "SHOUGOU=商号\r\n",
         [](const TDataInfomationRec& r) {
             EXPECT_EQ(r.Status, 1);
             EXPECT_EQ(r.OpCode, 0);
             EXPECT_EQ(r.ShareStatus, 1);
             EXPECT_EQ(r.UpdateLock, 0);
             EXPECT_EQ(r.ReadOnly, 0);
             EXPECT_EQ(r.Nendo, 7);
             EXPECT_EQ(r.Siten, -2);
             EXPECT_EQ(r.Siwake, 0);
             EXPECT_EQ(r.GassanKbn, 0);
             EXPECT_EQ(std::make_tuple(r.VerMajor, r.VerMinor1, r.VerMinor2), std::make_tuple(15, 0, 0));
             // No data name: the company name stands for it.
             EXPECT_EQ(r.DataListName, Sjis("商号"));
         }},
        {"[datasts]\r\nstatus=10\r\nOPCODE=5\r\nOPERATOR=op\r\n[DATAINFO]\r\nDATALISTNAME=名前\r\n"
         "SHOUGOU=商号\r\nVERSION1=12.x.3.9\r\nCLOUD_SHARE=1\r\n",
         [](const TDataInfomationRec& r) {
             EXPECT_EQ(r.Status, 10);
             EXPECT_EQ(r.OpCode, 5);
             EXPECT_EQ(r.OpName, "op");
             EXPECT_EQ(r.DataListName, Sjis("名前"));
             EXPECT_EQ(std::make_tuple(r.VerMajor, r.VerMinor1, r.VerMinor2), std::make_tuple(12, 0, 3));
             EXPECT_EQ(r.CloudShare, 1);
         }},
    };
    for (const Case& c : cases) {
        WriteBytes(folder + "/vxacc.ini", Sjis(c.file));
        TDataInfomationRec rec;
        rec.Status = 77;
        EXPECT_EQ(info.ReadIniFile("", folder, rec), 1);
        c.check(rec);
    }
    // Modes other than 0, 1 and 2 leave the defaults.
    info.setMode(3);
    TDataInfomationRec rec;
    EXPECT_EQ(info.ReadIniFile("", folder, rec), 1);
    EXPECT_EQ(rec.Status, 1);
    EXPECT_TRUE(rec.Shougou.empty());
}

TEST_F(DataInfoTest, GetDataInfoRecReadsTheOptionalColumnsByVersion)
{
    struct Case
    {
        int major, minor1, minor2;
        bool olderLayout;
        bool throws;
        int cloud, readOnly;
    };
    const Case cases[] = {
        // 11.0.0 reads neither optional column, so an older layout is fine.
        {11, 0, 0, true, false, 0, 0},
        {11, 0, 0, false, false, 0, 0},
        {11, 0, 1, false, false, 1, 0},
        {12, 0, 0, false, false, 1, 1},
        // Newer versions on the older layout: the dynamic SQL error reaches the caller.
        {11, 0, 1, true, true, 0, 0},
        {15, 0, 0, true, true, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor1) + "." + std::to_string(c.minor2) +
                     (c.olderLayout ? " older" : ""));
        const std::string path =
            makeCompany("DATA/v" + std::to_string(++n), c.major, c.minor1, c.minor2, c.olderLayout);
        ASSERT_TRUE(DM().fnAccDatConnected("", path, 0));
        TDataInfomation info(Versions());
        TDataInfomationRec rec;
        if (c.throws) {
            try {
                info.GetDataInfoRec(rec);
                ADD_FAILURE() << "no error";
            } catch (const EFirebirdError& error) {
                EXPECT_EQ(error.errorCode(), 335544569);
            }
            // What was read before the error stays.
            EXPECT_EQ(rec.Shougou, Sjis("株式会社テスト①"));
        } else {
            EXPECT_TRUE(info.GetDataInfoRec(rec));
            EXPECT_EQ(rec.CloudShare, c.cloud);
            EXPECT_EQ(rec.ReadOnly, c.readOnly);
            EXPECT_EQ(rec.VerMajor, c.major);
        }
        // A connection it found stays; the transaction it started is ended.
        EXPECT_TRUE(DM().IBDatabaseDAT.isConnected());
        EXPECT_FALSE(DM().IBTransactionDAT.inTransaction());
        DM().fnAccDatClose(path, 0, 0);
    }
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(DataInfoTest, GetDataInfoRecConnectsForItselfAndLetsGoAgain)
{
    const std::string path = makeCompany("DATA/0001");
    ASSERT_TRUE(DM().fnAccDatConnected("", path, 0));
    DM().IBDatabaseDAT.detach();
    TDataInfomation info(Versions());
    TDataInfomationRec rec;
    EXPECT_TRUE(info.GetDataInfoRec(rec));
    EXPECT_EQ(rec.SitenCnt, 1);
    EXPECT_EQ(rec.BumonCnt, 2);
    EXPECT_FALSE(DM().IBDatabaseDAT.isConnected());
    // Other editions have no cloud sharing.
    Shared().EditionKind = 1;
    EXPECT_TRUE(info.GetDataInfoRec(rec));
    EXPECT_EQ(rec.CloudShare, 0);
    EXPECT_EQ(rec.ReadOnly, 1);
}

TEST_F(DataInfoTest, FileWritesOnlyInStandAloneModes)
{
    const std::string folder = m_db.path("DATA/0003");
    fs::create_directories(folder);
    TDataInfomation info(Versions());
    TDataInfomationRec rec;
    rec.Shougou = "x";
    for (const int mode : {1, 2}) {
        info.setMode(mode);
        EXPECT_FALSE(info.WriteIniFile(folder, "", rec)) << mode;
        EXPECT_FALSE(info.SetDataStatus(folder, 2)) << mode;
        EXPECT_FALSE(info.WriteIniValue(folder, "DATASTS", false, "1", "STATUS")) << mode;
        EXPECT_FALSE(fs::exists(folder + "/vxacc.ini")) << mode;
    }
    info.setMode(3);
    EXPECT_TRUE(info.WriteIniFile(folder, "DATAINFO", rec));
    EXPECT_EQ(ReadBytes(folder + "/vxacc.ini").rfind("[DATAINFO]\r\nDATALISTNAME=\r\nCODE=\r\n", 0), 0u);
    EXPECT_EQ(info.record().Shougou, "x");
}

// A write that fails halfway (here the file size limit of a child process) leaves the
// earlier file and nothing beside it.
TEST_F(DataInfoTest, AFailedWriteLeavesTheEarlierFile)
{
    const std::string folder = m_db.path("DATA/0004");
    fs::create_directories(folder);
    TDataInfomation info(Versions());
    TDataInfomationRec rec;
    ASSERT_TRUE(info.WriteIniFile(folder, "", rec));
    const std::string before = ReadBytes(folder + "/vxacc.ini");

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        TDataInfomationRec big;
        big.Status = 2;
        big.Shougou = std::string(100000, 'x');
        ::_exit(info.WriteIniFile(folder, "", big) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write reported success";
    EXPECT_EQ(ReadBytes(folder + "/vxacc.ini"), before);
    // Nor is a staging copy or a lock file left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// A line break in a name cannot be held by the file: it is stored as a space, and the
// other keys of the write are kept.
TEST_F(DataInfoTest, LineBreaksInNamesAreStoredAsSpaces)
{
    const std::string folder = m_db.path("DATA/0004");
    fs::create_directories(folder);
    TDataInfomation info(Versions());
    TDataInfomationRec rec;
    rec.Status = 2;
    rec.OpCode = 5;
    rec.OpName = "a\r\n[DATAINFO]";
    rec.Shougou = Sjis("株式会社\nテスト");
    rec.Code = "0042";
    ASSERT_TRUE(info.WriteIniFile(folder, "", rec));
    TDataInfomationRec back;
    ASSERT_EQ(info.ReadIniFile("", folder, back), 1);
    EXPECT_EQ(back.Status, 2);
    EXPECT_EQ(back.OpName, "a [DATAINFO]");
    EXPECT_EQ(back.Shougou, Sjis("株式会社 テスト"));
    EXPECT_EQ(back.Code, "0042");
}

// A co-worker who can write to a data folder must not be able to make this program read
// or rewrite another file through a link, nor stall it with a FIFO.
TEST_F(DataInfoTest, LinksAndSpecialFilesInTheDataFolderAreNeverFollowed)
{
    const std::string folder = m_db.path("DATA/0006");
    fs::create_directories(folder);
    const std::string victim = m_db.path("victim.ini");
    const std::string original = "[DATASTS]\r\nSTATUS=1\r\n[DATAINFO]\r\nSHOUGOU=private\r\n";
    WriteBytes(victim, original);
    const std::string ini = folder + "/vxacc.ini";
    fs::create_symlink(victim, ini);

    TDataInfomation info(Versions());
    TDataInfomationRec rec;
    // A link is no information file, and without a database there is no data set.
    EXPECT_EQ(info.ReadIniFile("", folder, rec), 0);
    EXPECT_TRUE(rec.Shougou.empty());
    // A write replaces the link itself.
    ASSERT_TRUE(info.SetDataStatus(folder, 2));
    EXPECT_EQ(ReadBytes(victim), original);
    EXPECT_FALSE(fs::is_symlink(ini));
    ASSERT_EQ(info.ReadIniFile("", folder, rec), 1);
    EXPECT_EQ(rec.Status, 2);
    EXPECT_TRUE(rec.Shougou.empty());

    // A FIFO is neither waited on nor copied; a write replaces it as well.
    fs::remove(ini);
    ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
    EXPECT_EQ(info.ReadIniFile("", folder, rec), 0);
    ASSERT_TRUE(info.WriteIniValue(folder, "DATASTS", false, "1", "STATUS"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(ini)));
    EXPECT_EQ(ReadBytes(ini), "[DATASTS]\r\nSTATUS=1\r\n");

    // Nor is a link to the company database, or to the information file, copied to a share.
    const std::string outside = m_db.path("outside.fdb");
    WriteBytes(outside, "not ours");
    const std::string work = m_db.path("work/0006");
    fs::create_directories(work);
    fs::create_symlink(outside, work + "/vxacc.fdb");
    const std::string shared = m_db.path("share/0006");
    fs::create_directories(shared);
    EXPECT_EQ(info.CopyDataToShare(shared, work, true), 0);
    EXPECT_FALSE(fs::exists(shared + "/vxacc.fdb"));
}

// A new information file gets the usual mode less the umask; a replaced one keeps its mode.
TEST_F(DataInfoTest, InformationFileModeFollowsTheUmask)
{
    const std::string folder = m_db.path("DATA/0008");
    fs::create_directories(folder);
    const std::string ini = folder + "/vxacc.ini";
    TDataInfomation info(Versions());
    const mode_t saved = ::umask(007);
    const bool written = info.SetDataStatus(folder, 2);
    const fs::perms created = fs::status(ini).permissions();
    ::chmod(ini.c_str(), 0640);
    const bool rewritten = info.SetDataStatus(folder, 1);
    ::umask(saved);
    ASSERT_TRUE(written && rewritten);
    EXPECT_EQ(created, static_cast<fs::perms>(0660));
    EXPECT_EQ(fs::status(ini).permissions(), static_cast<fs::perms>(0640));
}

// Operators writing the same data folder's file at the same time each keep their keys.
TEST_F(DataInfoTest, ConcurrentEditsOfOneFileLoseNothing)
{
    const std::string folder = m_db.path("DATA/0007");
    fs::create_directories(folder);
    constexpr int kWrites = 40;
    const auto writer = [&](const char* prefix) {
        TDataInfomation info(Versions());
        for (int i = 0; i < kWrites; ++i) {
            EXPECT_TRUE(info.WriteIniValue(folder, "KEYS", false, "1", prefix + std::to_string(i)));
        }
    };
    std::thread first(writer, "A");
    std::thread second(writer, "B");
    first.join();
    second.join();
    const std::string text = ReadBytes(folder + "/vxacc.ini");
    int found = 0;
    for (const char* prefix : {"A", "B"}) {
        for (int i = 0; i < kWrites; ++i) {
            found += text.find("\n" + std::string(prefix) + std::to_string(i) + "=1\r") != std::string::npos;
        }
    }
    EXPECT_EQ(found, 2 * kWrites) << text;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(DataInfoTest, StatusKeysCarryTheOperatorWhileNotFree)
{
    const std::string folder = m_db.path("DATA/0005");
    fs::create_directories(folder);
    TDataInfomation info(Versions());
    ASSERT_TRUE(info.WriteIniFile(folder, "", TDataInfomationRec{}));

    EXPECT_TRUE(info.SetShareState(folder, 2));
    EXPECT_FALSE(info.SetShareState(folder, 2));
    TDataInfomationRec rec;
    info.ReadIniFile("", folder, rec);
    EXPECT_EQ(rec.ShareStatus, 2);
    EXPECT_EQ(rec.ShareOpCode, 100000003);
    EXPECT_EQ(rec.ShareOpName, Sjis("山田太郎"));
    EXPECT_EQ(rec.Status, 1);
    EXPECT_EQ(rec.OpCode, 0);

    EXPECT_TRUE(info.SetShareState(folder, 1));
    EXPECT_TRUE(info.SetDataStatus(folder, 10));
    info.ReadIniFile("", folder, rec);
    EXPECT_EQ(rec.ShareStatus, 1);
    EXPECT_EQ(rec.ShareOpCode, 0);
    EXPECT_TRUE(rec.ShareOpName.empty());
    EXPECT_EQ(rec.Status, 10);
    EXPECT_EQ(rec.OpCode, 100000003);
    EXPECT_EQ(ReadBytes(folder + "/vxacc.ini").find("SHARE_OPCODE"), std::string::npos);

    // The operator is the one of the session the object works for, not the process's now.
    TDataSession other = TDataSession::Current();
    other.OperatorCode = 100000007;
    other.OperatorName = Sjis("鈴木");
    TDataInfomation forOther(other, Versions());
    EXPECT_TRUE(forOther.SetDataStatus(folder, 2));
    info.ReadIniFile("", folder, rec);
    EXPECT_EQ(rec.Status, 2);
    EXPECT_EQ(rec.OpCode, 100000007);
    EXPECT_EQ(rec.OpName, Sjis("鈴木"));
}

TEST_F(DataInfoTest, UpdateDataInfomationWritesNameLockAndReadOnly)
{
    struct Case
    {
        int major;
        bool olderLayout;
        const char* name;
        const char* stored;
        const char* readOnly;
    };
    const Case cases[] = {
        // 41 bytes: the cut at 40 would split the last あ, which goes as a whole.
        {15, false, "Aあいうえおかきくけこさしすせそたちつてと", "Aあいうえおかきくけこさしすせそたちつて", "1"},
        // A blank name keeps the stored one; before version 12 READ_ONLY is left alone.
        {11, true, "　 ", "テスト用データ", "<none>"},
        {12, false, " 名前　", "名前", "1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::string path = makeCompany("DATA/u" + std::to_string(++n), c.major, 0, 0, c.olderLayout);
        if (!c.olderLayout) {
            Exec(m_db, "DATA/u" + std::to_string(n) + "/vxacc.fdb", "UPDATE ACCDEF1 SET READ_ONLY=0");
        }
        TDataInfomation info(Versions());
        TDataInfomationRec rec;
        rec.DataListName = Sjis(c.name);
        rec.UpdateLock = 4;
        rec.ReadOnly = 1;
        info.UpdateDataInfomation("", path, rec);
        const std::string file = "DATA/u" + std::to_string(n) + "/vxacc.fdb";
        EXPECT_EQ(QueryText(m_db, file, "SELECT ENTTEXT FROM ACCDEF1"), Sjis(c.stored));
        EXPECT_EQ(QueryText(m_db, file, "SELECT DATALOCK FROM ACCDEF1"), "4");
        if (!c.olderLayout) {
            EXPECT_EQ(QueryText(m_db, file, "SELECT READ_ONLY FROM ACCDEF1"), c.readOnly);
        }
        EXPECT_FALSE(DM().IBDatabaseDAT.isConnected());
    }
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(DataInfoTest, UseRightsNeedALicensedBranchOrAnUnrestrictedOperator)
{
    const std::string folder = makeCompany("DATA/0001");
    TDataInfomation info;
    info.setMode(0);
    const std::string file = "DATA/0001/vxacc.fdb";
    const QString refusal = QStringLiteral("このデータを扱う権限がありません、他のデータを選択して下さい。\r"
                                           "権限を付与するには管理者でログインし、「オペレータ登録」より[選択中の"
                                           "データを処理します]にチェックを入れて下さい。");

    EXPECT_FALSE(info.IsDataSiyouKengen(""));
    EXPECT_FALSE(info.IsDataSiyouKengen(folder));
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].text, refusal);
    EXPECT_FALSE(DM().IBDatabaseDAT.isConnected()) << "the check closes what it opened";

    // Licensed for the company's one branch: allowed.
    Exec(m_db, file, "INSERT INTO OPDEFSISETU (OPCODE, SCODE) VALUES (100000003, '001')");
    Exec(m_db, file, "INSERT INTO OPLICENSE (OPCODE, SCODE) VALUES (100000003, '001')");
    EXPECT_TRUE(info.IsDataSiyouKengen(folder));
    // A second branch the operator holds no licence for: refused again.
    Exec(m_db, file, "INSERT INTO SISETUMST (SCODE, SIWAKECOUNT) VALUES ('002', 0)");
    m_messages.clear();
    EXPECT_FALSE(info.IsDataSiyouKengen(folder));
    EXPECT_EQ(m_messages.shown().size(), 1u);

    // An administrator needs no licence; a folder without data is nobody's to refuse.
    Shared().OperatorJobLevel = 9;
    EXPECT_TRUE(info.IsDataSiyouKengen(folder));
    Shared().OperatorJobLevel = 0;
    EXPECT_TRUE(info.IsDataSiyouKengen(m_db.path("DATA/0099")));
}

TEST_F(DataInfoTest, PasswordAuthenticationAsksForTheDataPassword)
{
    // A version 6 data set keeps its password in plain text.
    const std::string folder = makeCompany("DATA/0002", 6);
    Exec(m_db, "DATA/0002/vxacc.fdb", "INSERT INTO ACCREG (AGROUP, ACODE, ATYPE, ATEXT) VALUES (:G, :C, :T, 'abc')",
         [](FbStatement& s) {
             s.param("G").setText(Sjis("基本設定"));
             s.param("C").setText(Sjis("データパスワード"));
             s.param("T").setText(Sjis("文字"));
         });
    TDataInfomation info;
    RecordingInputService input;

    input.answerOk(QStringLiteral("abc"));
    EXPECT_TRUE(info.IsDataPasswordAuth(folder));
    EXPECT_TRUE(m_messages.shown().empty());

    // A cancel is told as a cancel, three wrong answers as a mismatch.
    input.answerCancel();
    EXPECT_FALSE(info.IsDataPasswordAuth(folder));
    for (const char* wrong : {"x", "y", "z"}) {
        input.answerOk(QString::fromUtf8(wrong));
    }
    EXPECT_FALSE(info.IsDataPasswordAuth(folder));
    ASSERT_EQ(m_messages.shown().size(), 2u);
    EXPECT_EQ(m_messages.shown()[0].text,
              QStringLiteral("パスワードの入力がキャンセルされました。\r他のデータを選択して下さい。"));
    EXPECT_EQ(m_messages.shown()[1].text,
              QStringLiteral("このデータに設定されている「パスワード」と一致しませんでした。\r"
                             "他のデータを選択して下さい。"));
    EXPECT_EQ(input.requests().size(), 5u);
    EXPECT_FALSE(DM().IBDatabaseDAT.isConnected());
}

TEST_F(DataInfoTest, CopiesFromAndToTheSharedFolder)
{
    const std::string shared = makeCompany("share/0001");
    const std::string work = m_db.path("work/0001");
    TDataInfomation info(Versions());
    TDataInfomationRec rec;
    ASSERT_EQ(info.ReadIniFile("", shared, rec), 1);
    const std::string database = ReadBytes(shared + "/vxacc.fdb");

    // Taken out: the working folder is made and gets the data; both know it is out.
    EXPECT_EQ(info.CopyDataFromShare(shared, work, false), 1);
    EXPECT_EQ(ReadBytes(work + "/vxacc.fdb"), database);
    info.ReadIniFile("", work, rec);
    EXPECT_EQ(std::make_tuple(int(rec.Status), int(rec.ShareStatus), rec.ShareOpCode),
              std::make_tuple(1, 2, 100000003));
    info.ReadIniFile("", shared, rec);
    EXPECT_EQ(std::make_tuple(int(rec.Status), int(rec.ShareStatus)), std::make_tuple(1, 2));

    // Taken out already: copied again, nothing else to do.
    fs::remove(work + "/vxacc.fdb");
    EXPECT_EQ(info.CopyDataFromShare(shared, work, false), 255);
    EXPECT_TRUE(fs::exists(work + "/vxacc.fdb"));

    // Back to the share, which is recreated when it went missing.
    fs::remove_all(shared);
    WriteBytes(work + "/vxacc.fdb", "changed");
    EXPECT_EQ(info.CopyDataToShare(shared, work, true), 1);
    EXPECT_EQ(ReadBytes(shared + "/vxacc.fdb"), "changed");
    info.ReadIniFile("", shared, rec);
    EXPECT_EQ(std::make_tuple(int(rec.Status), int(rec.ShareStatus), rec.ShareOpCode), std::make_tuple(1, 1, 0));
    info.ReadIniFile("", work, rec);
    EXPECT_EQ(std::make_tuple(int(rec.Status), int(rec.ShareStatus)), std::make_tuple(1, 1));
    EXPECT_TRUE(m_messages.shown().empty());

    // Without a database in the working folder (its information file alone does not
    // count) the copy fails and the data stays out: no share status changes.
    const std::string emptyWork = m_db.path("work/empty");
    fs::create_directories(emptyWork);
    ASSERT_TRUE(info.SetShareState(shared, 2));
    EXPECT_EQ(info.CopyDataToShare(shared, emptyWork, true), 0);
    info.ReadIniFile("", shared, rec);
    EXPECT_EQ(rec.ShareStatus, 2);
    EXPECT_EQ(rec.Status, 1);
    EXPECT_EQ(info.CopyDataToShare("", work, true), 0);
}

TEST_F(DataInfoTest, CopyFromShareRefusesDamagedOrMissingData)
{
    const std::string shared = m_db.path("share/0002");
    const std::string work = m_db.path("work/0002");
    fs::create_directories(shared);
    WriteBytes(shared + "/vxacc.ini", "[DATASTS]\r\nSTATUS=10\r\n");
    TDataInfomation info(Versions());
    struct Case
    {
        std::string shared;
        bool quiet;
        int result;
        const char* message;
    };
    const Case cases[] = {
        {shared, true, 255, nullptr},
        {shared, false, 0,
         "共有サーバー上のデータが破損しているため、共有データの取得を中止します。\r"
         "データのバックアップを行っている場合は、適正な方法で破損前の状態へ戻して下さい。"},
        {m_db.path("share/none"), true, 0, nullptr},
        {m_db.path("share/none"), false, 0,
         "共有サーバーが起動していない、接続が切断されている \rまたは "
         "共有サーバー上のデータ領域が削除された可能性があります。\r処理を中止します。"},
    };
    for (const Case& c : cases) {
        m_messages.clear();
        EXPECT_EQ(info.CopyDataFromShare(c.shared, work, c.quiet), c.result) << c.shared << c.quiet;
        if (c.message) {
            ASSERT_EQ(m_messages.shown().size(), 1u);
            EXPECT_EQ(m_messages.shown()[0].text, QString::fromUtf8(c.message));
        } else {
            EXPECT_TRUE(m_messages.shown().empty());
        }
        EXPECT_FALSE(fs::exists(work + "/vxacc.ini"));
    }
    EXPECT_EQ(info.CopyDataFromShare(shared, "", false), 0);
}

// A take-out whose copy fails is not recorded as done: the share statuses stay as they
// were and the status "being copied" is cleared again.
TEST_F(DataInfoTest, AFailedTakeOutLeavesTheShareStatuses)
{
    const std::string shared = m_db.path("share/0003");
    const std::string work = m_db.path("work/0003");
    fs::create_directories(shared);
    // Information file but no database: nothing that could be taken out.
    WriteBytes(shared + "/vxacc.ini", "[DATASTS]\r\nSTATUS=1\r\nSHARE_STATUS=1\r\n");
    TDataInfomation info(Versions());
    EXPECT_EQ(info.CopyDataFromShare(shared, work, true), 0);
    TDataInfomationRec rec;
    info.ReadIniFile("", shared, rec);
    EXPECT_EQ(std::make_tuple(int(rec.Status), int(rec.ShareStatus)), std::make_tuple(1, 1));
    rec = TDataInfomationRec{};
    info.ReadIniFile("", work, rec);
    EXPECT_EQ(int(rec.ShareStatus), 1);

    // Taken out already, but the working copy cannot be brought up to date: a failure,
    // not "nothing to do".
    WriteBytes(shared + "/vxacc.ini", "[DATASTS]\r\nSTATUS=1\r\nSHARE_STATUS=2\r\n");
    EXPECT_EQ(info.CopyDataFromShare(shared, work, true), 0);
}

TEST(DataInfoVersionsTest, BuiltInRowsAndInstalledProducts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string registryFile = dir.path().toStdString() + "/registry.ini";
    WriteBytes(registryFile, Sjis("[SOFTWARE\\Maker\\QZaimu15R1]\r\nVersion=15.1.0\r\nType=23版R1\r\n"
                                  "[SOFTWARE\\Maker\\qzaimu16]\r\nVersion=16.0.2\r\nType=24版\r\n"
                                  "[SOFTWARE\\Maker\\QZaimu15]\r\nVersion=15.0.0\r\nType=重複\r\n"
                                  "[SOFTWARE\\Maker\\Other17]\r\nVersion=17.0.0\r\nType=他\r\n"
                                  "[SOFTWARE\\Maker\\QZaimu18]\r\nVersion=18.0\r\nType=二つ\r\n"
                                  "[SOFTWARE\\Maker\\QZaimu19]\r\nVersion=19.a.0\r\nType=文字\r\n"));
    const MachineRegistry registry(registryFile);

    TSeihinVersionList full(0, 15, "SOFTWARE\\Maker", "QZAIMU", registry);
    std::vector<std::string> expected;
    for (const char* name : {"09版", "10版", "11版", "12版", "13版", "14版", "15版", "16版", "17版", "18版", "19版",
                             "20版", "21版", "22版", "23版", "23版R1", "24版"}) {
        expected.push_back(Sjis(name));
    }
    EXPECT_EQ(full.names(), expected);
    EXPECT_EQ(full.rows()[15].Major, 15);
    EXPECT_EQ(full.rows()[15].Minor1, 1);
    full.Sort(false);
    EXPECT_EQ(full.rows().front().Name, Sjis("24版"));
    EXPECT_EQ(full.rows().back().Name, Sjis("09版"));

    // The other edition has no rows before 4; no key or word, no installed products.
    TSeihinVersionList other(1, 5, "SOFTWARE\\Maker", "", registry);
    EXPECT_EQ(other.names(), (std::vector<std::string>{Sjis("12版"), Sjis("13版")}));

    TDataInfomation info(TSeihinVersionList(0, 15, "SOFTWARE\\Maker", "qzaimu", registry));
    TDataInfomation otherInfo(TSeihinVersionList(1, 15, "", "", registry));
    struct Case
    {
        TDataInfomation* info;
        int major, minor1;
        const char* name;
    };
    const Case cases[] = {
        {&info, 0, 1, "評価版"},      {&info, 0, 0, "0.0"},        {&info, 1, 0, "09版"},
        {&info, 15, 0, "23版"},       {&info, 15, 1, "23版R1"},    {&info, 16, 0, "24版"},
        {&info, 99, 3, "99.3"},       {&otherInfo, 1, 0, "1.0"},   {&otherInfo, 4, 0, "12版"},
        {&otherInfo, 0, 2, "評価版"}, {&otherInfo, 16, 0, "16.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.info->GetSeihinVersionName(c.major, c.minor1), Sjis(c.name)) << c.major << "." << c.minor1;
    }
}

} // namespace
} // namespace rendo
