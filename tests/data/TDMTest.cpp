#include "data/TDM.h"
#include "SharedSettingsGuard.h"
#include "TestDatabase.h"
#include "calendar/EraTable.h"
#include "calendar/Wareki.h"
#include "data/AccDatValidation.h"
#include "data/DbErrorLog.h"
#include "data/EraTableLoader.h"
#include "data/SharedSettings.h"
#include "data/firebird/TransactionScope.h"
#include "util/RecordingMessageService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace rendo {
namespace {

// Stands for a dialog that asks to be closed.
class ClosableObject : public QObject
{
    Q_OBJECT
public:
    int closed = 0;
public slots:
    void close() { ++closed; }
};

std::string WriteScript(const std::string& folder, const std::string& name, const std::string& text)
{
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A system folder with "vxaccdef.fdb" and a data folder with "vxacc.fdb", both tiny, and
// the shared settings of a stand-alone installation pointing at them.
class TDMTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_appData.isValid());
        const std::string scripts = m_db.folder();
        const std::string systemScript =
            WriteScript(scripts, "system.sql",
                        "CREATE TABLE GENGO (GNAME VARCHAR(10) CHARACTER SET SJIS_0208, GSIGN CHAR(2) "
                        "CHARACTER SET SJIS_0208, STARTDATE TIMESTAMP, YEAROFFSET INTEGER);\n");
        const std::string companyScript = WriteScript(
            scripts, "company.sql", "CREATE TABLE ACCDEF1 (DATATYPE INTEGER, CODETYPE INTEGER);\nCOMMIT;\n");
        std::filesystem::create_directories(m_db.folder() + "/sys");
        std::filesystem::create_directories(m_db.folder() + "/DATA/1");
        m_db.create("sys/vxaccdef.fdb", systemScript);
        m_db.create("DATA/1/vxacc.fdb", companyScript);

        Shared().ConnectionMode = 0;
        Shared().DatabaseHost.clear();
        Shared().SystemDataFolder = m_db.folder() + "/sys";
        Shared().CurrentDataPath = m_db.folder() + "/DATA/1";
        Shared().DatabaseUser = TestDatabase::options().user;
        Shared().DatabasePassword = TestDatabase::options().password;
        Shared().AppDataFolder = m_appData.path().toStdString();
        ResetDbErrorStateForTests();
    }
    void TearDown() override
    {
        TDM::SetDataCheckHook(nullptr);
        TDM::SetSyoriKidouHook(nullptr);
        m_settings.restore();
    }
    std::string dataPath() const { return m_db.folder() + "/DATA/1"; }
    std::string logText() const
    {
        std::ifstream in(m_appData.path().toStdString() + "/log/ErrFbAccess.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TestDatabase m_db;
    QTemporaryDir m_appData;
    SharedSettingsGuard m_settings;
};

TEST(TDMDatabaseNameTest, FollowsModeAndHost)
{
    SharedSettingsGuard settings;
    struct Case
    {
        int mode;
        const char* host;
        const char* folder;
        bool drop;
        const char* name;
    };
    const Case cases[] = {
        {0, "srv", "/data/DATA/1", false, "/data/DATA/1/vxacc.fdb"},
        {0, "", "/data/DATA/1/", false, "/data/DATA/1/vxacc.fdb"},
        {1, "127.0.0.1", "/data/DATA/1", false, "/data/DATA/1/vxacc.fdb"},
        {1, "srv", "/data/DATA/1", false, "srv:/data/DATA/1/vxacc.fdb"},
        {2, "localhost/3055", "/srv/DATA/2", false, "localhost/3055:/srv/DATA/2/vxacc.fdb"},
        // A Windows server's folder is passed on as it is, with its own separator.
        {1, "srv", "C:\\DATA\\1", false, "srv:C:\\DATA\\1\\vxacc.fdb"},
        {1, "127.0.0.1", "/data/DATA/1", true, "127.0.0.1:/data/DATA/1/vxacc.fdb"},
        {0, "127.0.0.1", "/data/DATA/1", true, "/data/DATA/1/vxacc.fdb"},
    };
    for (const auto& c : cases) {
        Shared().ConnectionMode = c.mode;
        EXPECT_EQ(TDM::DatabaseName(c.host, c.folder, "vxacc.fdb", c.drop), c.name) << c.mode << " " << c.host;
    }
}

TEST_F(TDMTest, SystemDatabaseConnectsOnceAndStaysAsItWas)
{
    ScopedDataModule module;
    ASSERT_TRUE(DM().fnAccDefConnected("", 1));
    const std::string name = DM().IBDatabaseDEF.databaseName();
    EXPECT_EQ(name, m_db.folder() + "/sys/vxaccdef.fdb");
    // A second call neither reconnects nor looks at the (now wrong) folder.
    Shared().SystemDataFolder = "/nonexistent";
    DM().IBTransactionDEF.start();
    EXPECT_TRUE(DM().fnAccDefConnected("", 1));
    EXPECT_TRUE(DM().IBTransactionDEF.inTransaction());
    EXPECT_EQ(DM().IBDatabaseDEF.databaseName(), name);
}

TEST_F(TDMTest, CompanyDatabaseReconnectsEvenToTheSameDataSet)
{
    ScopedDataModule module;
    ASSERT_TRUE(DM().fnAccDatConnected("", dataPath(), 0));
    EXPECT_TRUE(DM().hasOpenDataSet());
    DM().IBTransactionDAT.start();
    ASSERT_TRUE(DM().fnAccDatConnected("", "", 0));
    // The reconnect ended the old attachment and with it the transaction.
    EXPECT_FALSE(DM().IBTransactionDAT.inTransaction());
    EXPECT_TRUE(DM().IBDatabaseDAT.isConnected());
    EXPECT_TRUE(DM().fnAccDatClose("", 0, 0));
    EXPECT_FALSE(DM().IBDatabaseDAT.isConnected());
    EXPECT_FALSE(DM().hasOpenDataSet());
}

TEST_F(TDMTest, AFailedConnectReportsAndChecksTheDataUnlessTheFileIsMissing)
{
    RecordingMessageService messages;
    std::vector<std::string> checked;
    TDM::SetDataCheckHook([&checked](const std::string&, const std::string& path, int quiet) {
        EXPECT_EQ(quiet, 1);
        checked.push_back(path);
        return 0;
    });
    ScopedDataModule module;

    // A missing file is an I/O error: reported, no data check.
    EXPECT_FALSE(DM().fnAccDatConnected("", m_db.folder() + "/DATA/9", 0));
    EXPECT_TRUE(checked.empty());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(
        messages.shown()[0].text.startsWith(QStringLiteral("ユーザーデータベースの接続処理に失敗しました。\r")));
    EXPECT_NE(logText().find("Error=TDM.fnAccDatConnected [335544344]"), std::string::npos);

    // A file that is not a database: reported, then checked quietly.
    std::filesystem::create_directories(m_db.folder() + "/DATA/8");
    std::ofstream(m_db.folder() + "/DATA/8/vxacc.fdb") << std::string(8192, 'x');
    EXPECT_FALSE(DM().fnAccDatConnected("", m_db.folder() + "/DATA/8", 0));
    ASSERT_EQ(checked.size(), 1u);
    EXPECT_EQ(checked[0], m_db.folder() + "/DATA/8");
    EXPECT_FALSE(DM().hasOpenDataSet());
}

TEST_F(TDMTest, ExistenceChecksJoinTheCallersTransaction)
{
    ScopedDataModule module;
    ASSERT_TRUE(DM().fnAccDatConnected("", dataPath(), 0));
    EXPECT_TRUE(DM().fnExistence_Table("ACCDEF1"));
    EXPECT_FALSE(DM().fnExistence_Table("NOSUCHTABLE"));
    EXPECT_TRUE(DM().fnExistence_Field("ACCDEF1", "CODETYPE"));
    EXPECT_FALSE(DM().fnExistence_Field("ACCDEF1", "READ_ONLY"));
    // Started and ended here when none was active ...
    EXPECT_FALSE(DM().IBTransactionDAT.inTransaction());
    // ... joined and left running when the caller had one.
    DM().IBTransactionDAT.start();
    EXPECT_TRUE(DM().fnExistence_Table("ACCDEF1"));
    EXPECT_TRUE(DM().IBTransactionDAT.inTransaction());
    EXPECT_FALSE(DM().IBQACC1.isOpen());
    DM().IBTransactionDAT.commit();
}

TEST_F(TDMTest, AttachedDatabasesCountOthersButNotTheProgramsOwn)
{
    ScopedDataModule module;
    ASSERT_TRUE(DM().fnAccDatConnected("", dataPath(), 0));
    // Only our own attachment: not counted, and restored afterwards.
    EXPECT_FALSE(DM().AccDatInConnection(1, "", 0, dataPath()));
    EXPECT_TRUE(DM().IBDatabaseDAT.isConnected());
    // Kept, our own attachment counts.
    EXPECT_TRUE(DM().AccDatInConnection(1, "", 1, dataPath()));
    // Another attachment counts.
    FbAttachment other = m_db.attach("DATA/1/vxacc.fdb");
    EXPECT_TRUE(DM().AccDatInConnection(1, "", 0, dataPath()));
    EXPECT_TRUE(DM().IBDatabaseDAT.isConnected());
    EXPECT_FALSE(DM().AccDatInConnection(1, "", 0, "  "));
}

TEST_F(TDMTest, DropDatabaseRemovesTheCompanyFile)
{
    ScopedDataModule module;
    EXPECT_FALSE(DM().AccDatDropDatabase("", ""));
    ASSERT_TRUE(DM().AccDatDropDatabase("", dataPath()));
    EXPECT_FALSE(std::filesystem::exists(dataPath() + "/vxacc.fdb"));
}

TEST_F(TDMTest, ServerFileOperationRefusesWithoutTouchingTheServer)
{
    RecordingMessageService messages;
    ScopedDataModule module;
    Shared().ConnectionMode = 1;
    Shared().DatabaseHost = "localhost/1"; // nothing listens there
    EXPECT_FALSE(DM().ServerFileOperation("FMove", "/a", "/b"));
    EXPECT_FALSE(DM().ServerFileOperation("FExist", "   ", ""));
    EXPECT_FALSE(DM().ServerFileOperation("fcopy", "/a", " "));
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(DM().IBDatabaseDEF.isConnected());
    // Other modes give false at once.
    EXPECT_FALSE(DM().DataFileExists("/etc/hostname", 3));
    EXPECT_EQ(DM().DataShortFileName("/etc", 7), "");
}

TEST_F(TDMTest, LocalFileOperationsInStandAloneMode)
{
    RecordingMessageService messages;
    ScopedDataModule module;
    const std::string base = m_appData.path().toStdString();
    EXPECT_TRUE(DM().DataForceDir(base + "/a/b", 0));
    EXPECT_TRUE(DM().DataDirExists(base + "/a/b", 0));
    std::ofstream(base + "/a/b/f.txt") << "x";
    EXPECT_TRUE(DM().DataFileExists(base + "/a/b/f.txt", 0));
    EXPECT_TRUE(DM().DataCopyFile(base + "/a/b/f.txt", base + "/c/g.txt", 0));
    EXPECT_TRUE(DM().DataMoveFile(base + "/c/g.txt", base + "/c/h.txt", 0));
    EXPECT_TRUE(DM().DataFileExists(base + "/c/h.txt", 0));
    EXPECT_TRUE(DM().DataDeleteFile(base + "/c/h.txt", 0, false));
    EXPECT_TRUE(DM().DataRemoveDir(base + "/a", 0, false));
    EXPECT_FALSE(DM().DataDirExists(base + "/a", 0));
    EXPECT_EQ(DM().DataShortFileName(base + "/missing", 0), base + "/missing");
    EXPECT_FALSE(DM().DataRemoveDir("/", 0, false));
    EXPECT_TRUE(messages.shown().size() == 1u);
}

TEST_F(TDMTest, QueriesGoToTheDatabaseTheirNameSays)
{
    ScopedDataModule module;
    ASSERT_TRUE(DM().fnAccDefConnected("", 1));
    ASSERT_TRUE(DM().fnAccDatConnected("", dataPath(), 0));
    auto def = DM().CreateAccQuery("ACCDEF", false);
    auto dat = DM().CreateAccQuery("accdef", false); // the comparison is exact
    auto snap = DM().CreateAccSql("ACCDAT", 1);
    ASSERT_TRUE(def && dat && snap);
    EXPECT_EQ(def->transaction(), &DM().IBTransactionDEF);
    EXPECT_EQ(dat->transaction(), &DM().IBTransactionDAT);
    EXPECT_EQ(snap->transaction(), &DM().IBTransactionDATSS);
}

TEST_F(TDMTest, TimersRunTheirWorkOnceTheEventLoopRuns)
{
    int argc = 1;
    char name[] = "tdm_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ScopedDataModule module;
    std::vector<std::string> launched;
    TDM::SetSyoriKidouHook([&launched](const std::string& process, int number, const std::string& parameters) {
        launched.push_back(process + "|" + std::to_string(number) + "|" + parameters);
    });
    ClosableObject dialog;
    DM().requestSyoriKidou("QmDataSenkaku", 3, "KEY=1");
    DM().requestFormClose(&dialog);
    EXPECT_TRUE(launched.empty());
    QElapsedTimer timer;
    timer.start();
    while ((launched.empty() || dialog.closed == 0) && timer.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], "QmDataSenkaku|3|KEY=1");
    EXPECT_EQ(dialog.closed, 1);
    EXPECT_FALSE(DM().TimerSyoriKidou.isActive());
    EXPECT_FALSE(DM().TimerFormClose.isActive());
}

TEST_F(TDMTest, EraTableComesFromGengoOrTheBuiltInEras)
{
    ScopedDataModule module;
    ASSERT_TRUE(DM().fnAccDefConnected("", 1));

    // An empty table leaves the built-in eras.
    LoadEraTable(DM());
    ASSERT_EQ(EraTable().size(), 5u);
    EXPECT_EQ(EraTable()[0].Sign, "R");

    // Rows replace them entirely, newest first whatever order they were stored in.
    {
        TransactionScope scope(DM().IBTransactionDEF);
        FbStatement insert(DM().IBDatabaseDEF, DM().IBTransactionDEF);
        insert.setSql("INSERT INTO GENGO (GNAME,GSIGN,STARTDATE,YEAROFFSET) VALUES (:N,:S,:D,:Y)");
        const struct
        {
            const char* name;
            const char* sign;
            int y, m, d;
        } rows[] = {{"\x95\xBD\x90\xAC", "H", 1989, 1, 8}, {"\x97\xDF\x98\x61", "R", 2019, 5, 1}};
        for (const auto& row : rows) {
            insert.param("N").setText(row.name);
            insert.param("S").setText(row.sign);
            insert.param("D").setDate(EncodeDate(row.y, row.m, row.d));
            insert.param("Y").setInteger(row.y);
            insert.execute();
        }
        scope.commit();
    }
    LoadEraTable(DM());
    ASSERT_EQ(EraTable().size(), 2u);
    EXPECT_EQ(EraTable()[0].Name, "\x97\xDF\x98\x61");
    EXPECT_EQ(EraTable()[0].Sign, "R");
    EXPECT_EQ(EraTable()[1].StartYear, 1989);
    EXPECT_EQ(ToWareki(EncodeDate(2019, 4, 30)).Year, 31);
    EXPECT_FALSE(DM().IBTransactionDEF.inTransaction());

    // Without the table the built-in eras are back.
    DM().IBDatabaseDEF.detach();
    {
        FbAttachment owner = m_db.attach("sys/vxaccdef.fdb");
        FbTransaction transaction(owner);
        transaction.start();
        FbStatement drop(owner, transaction);
        drop.setSql("DROP TABLE GENGO");
        drop.execute();
        transaction.commit();
    }
    ASSERT_TRUE(DM().fnAccDefConnected("", 1));
    LoadEraTable(DM());
    EXPECT_EQ(EraTable().size(), 5u);
    ClearEraTable();
}

// Overwrites one data page of the first table a script created with junk.
void DamageFirstTable(const std::string& file)
{
    constexpr std::streamoff kPageSize = 8192;
    std::fstream data(file, std::ios::in | std::ios::out | std::ios::binary);
    const auto pages = static_cast<std::streamoff>(std::filesystem::file_size(file)) / kPageSize;
    for (std::streamoff page = 0; page < pages; ++page) {
        unsigned char header[22] = {};
        data.seekg(page * kPageSize);
        data.read(reinterpret_cast<char*>(header), sizeof header);
        // Page type 5 is a data page; its table id sits at offset 20; 128 is the first user table.
        if (header[0] == 5 && (header[20] | header[21] << 8) == 128) {
            const std::string junk(kPageSize, '\xA5');
            data.seekp(page * kPageSize);
            data.write(junk.data(), kPageSize);
            return;
        }
    }
    FAIL() << "no data page found";
}

TEST_F(TDMTest, ValidationPassesASoundFileAndFindsADamagedCopy)
{
    ScopedDataModule module;
    ASSERT_TRUE(DM().fnAccDatConnected("", dataPath(), 0));
    {
        TransactionScope scope(DM().IBTransactionDAT);
        FbStatement insert(DM().IBDatabaseDAT, DM().IBTransactionDAT);
        insert.setSql("INSERT INTO ACCDEF1 (DATATYPE, CODETYPE) VALUES (1, 0)");
        for (int i = 0; i < 50; ++i) {
            insert.execute();
        }
        scope.commit();
    }
    const std::string file = dataPath() + "/vxacc.fdb";
    EXPECT_TRUE(ValidateAccDat(DM(), ServiceProtocol::Local, "", file));
    // The company connection was let go for the run and is back.
    EXPECT_TRUE(DM().IBDatabaseDAT.isConnected());
    EXPECT_EQ(DM().IBDatabaseDAT.databaseName(), file);

    DM().fnAccDatClose("", 0, 0);
    const std::string copy = m_db.folder() + "/damaged.fdb";
    std::filesystem::copy_file(file, copy);
    DamageFirstTable(copy);
    EXPECT_FALSE(ValidateAccDat(DM(), ServiceProtocol::Local, "", copy));
    // A file that is not there cannot be checked: no proof of damage.
    EXPECT_TRUE(ValidateAccDat(DM(), ServiceProtocol::Local, "", m_db.folder() + "/missing.fdb"));
}

TEST_F(TDMTest, FileManagerDatabaseConnectsOnlyWhenItsFileExists)
{
    RecordingMessageService messages;
    ScopedDataModule module;
    EXPECT_FALSE(DM().fnFileManConnected(""));
    const std::string script = WriteScript(m_db.folder(), "fileman.sql", "CREATE TABLE FILEMAN (ID INTEGER);\n");
    m_db.create("sys/vxfileman.fdb", script);
    EXPECT_TRUE(DM().fnFileManConnected(""));
    EXPECT_TRUE(DM().fnFileManConnected(""));
    EXPECT_TRUE(DM().IBFileMan.isConnected());
    // Failures stay silent.
    DM().IBFileMan.detach();
    std::ofstream(m_db.folder() + "/sys/vxfileman.fdb", std::ios::trunc) << "not a database";
    EXPECT_FALSE(DM().fnFileManConnected(""));
    EXPECT_TRUE(messages.shown().empty());
}

} // namespace
} // namespace rendo

#include "TDMTest.moc"
