#include "data/DataSetChecks.h"
#include "SharedSettingsGuard.h"
#include "TestDatabase.h"
#include "data/AccInfo.h"
#include "data/DataSetHolderLock.h"
#include "data/DbErrorLog.h"
#include "data/SharedSettings.h"
#include "data/SysDef.h"
#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "data/TDataStatus.h"
#include "data/firebird/TransactionScope.h"
#include "util/Cp932.h"
#include "util/IniFile.h"
#include "util/RecordingInputService.h"
#include "util/RecordingMessageService.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <tuple>

namespace rendo {
namespace {

constexpr std::int32_t kOperator = 100000001;
const char* const kDamageCheckKey = "データ破損チェック区";

std::string Schema(const std::string& file)
{
    return std::string(RENDO_SCHEMA_DIR) + "/" + file;
}

std::string J(const char* utf8)
{
    return ToCp932(QString::fromUtf8(utf8));
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs one statement with text parameters in its own transaction and gives the first column
// of the first row (0 when there is none).
std::int64_t Exec(FbAttachment& database, const std::string& sql,
                  const std::vector<std::pair<const char*, std::string>>& params = {})
{
    FbTransaction transaction(database);
    transaction.start();
    FbStatement statement(database, transaction);
    statement.setSql(sql);
    for (const auto& [name, value] : params) {
        statement.param(name).setText(value);
    }
    statement.execute();
    const std::int64_t value = statement.isOpen() && !statement.eof() ? statement.fieldAt(0).asInteger() : 0;
    statement.close();
    transaction.commit();
    return value;
}

// Overwrites a data page of the table with junk, as a disk failure would.
void DamageTable(const std::string& file, int relationId)
{
    constexpr std::streamoff kPageSize = 8192;
    std::fstream data(file, std::ios::in | std::ios::out | std::ios::binary);
    const auto pages = static_cast<std::streamoff>(std::filesystem::file_size(file)) / kPageSize;
    for (std::streamoff page = 0; page < pages; ++page) {
        unsigned char header[22] = {};
        data.seekg(page * kPageSize);
        data.read(reinterpret_cast<char*>(header), sizeof header);
        // Page type 5 is a data page; its table id sits at offset 20.
        if (header[0] == 5 && (header[20] | header[21] << 8) == relationId) {
            const std::string junk(kPageSize, '\xA5');
            data.seekp(page * kPageSize);
            data.write(junk.data(), kPageSize);
            ASSERT_TRUE(data.good());
            return;
        }
    }
    FAIL() << "no data page of relation " << relationId;
}

// A stand-alone installation: the system database in its data folder "sys" with the data
// list of slots 12 (a data set) and 13 (a consolidated one with member 3), and sound company
// data sets in sys/DATA/12 and sys/DATA/13/3 made from one template. The system database is
// connected.
class DataSetChecksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedSysDef = SysDef();
        m_savedAccInfo = AccInfo();
        ASSERT_TRUE(m_appData.isValid());
        std::filesystem::create_directories(m_db.folder() + "/sys");
        std::filesystem::create_directories(data("12"));
        std::filesystem::create_directories(data("13/3"));
        m_db.create("sys/vxaccdef.fdb", Schema("system.sql"));
        m_db.create("template.fdb", Schema("company.sql"));
        {
            // Enough rows for ACCREG to have data pages of its own.
            FbAttachment company = m_db.attach("template.fdb");
            for (int i = 0; i < 200; ++i) {
                Exec(company, "INSERT INTO ACCREG (AGROUP, ACODE, ATYPE, ATEXT) VALUES ('G', :C, 'T', :T)",
                     {{"C", "K" + std::to_string(i)}, {"T", std::string(100, 'x')}});
            }
            m_accregId = static_cast<int>(
                Exec(company, "SELECT RDB$RELATION_ID FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='ACCREG'"));
        }
        std::filesystem::copy_file(m_db.path("template.fdb"), data("12") + "/vxacc.fdb");
        std::filesystem::copy_file(m_db.path("template.fdb"), data("13/3") + "/vxacc.fdb");
        {
            FbAttachment system = m_db.attach("sys/vxaccdef.fdb");
            for (const char* rec : {"12", "13"}) {
                Exec(system,
                     "INSERT INTO DATALIST (REC, GROUPID, PASNAME) VALUES (" + std::string(rec) + ", 10000, :P)",
                     {{"P", data(rec)}});
            }
            Exec(system, "INSERT INTO CHILD_DATALIST (REC, ROWNO, GROUPID, PASNAME) VALUES (13, 3, 10000, :P)",
                 {{"P", data("13/3")}});
        }

        Shared().ConnectionMode = 0;
        Shared().DatabaseHost.clear();
        Shared().SystemDataFolder = m_db.folder() + "/sys";
        Shared().CurrentDataPath = data("12");
        Shared().DatabaseUser = TestDatabase::options().user;
        Shared().DatabasePassword = TestDatabase::options().password;
        Shared().AppDataFolder = m_appData.path().toStdString();
        Shared().GroupId = 10000;
        Shared().OperatorCode = kOperator;
        Shared().DataDamageFound = false;
        SysDef().Registry.erase(kDamageCheckKey);
        ResetDbErrorStateForTests();
        m_module = std::make_unique<ScopedDataModule>();
        ASSERT_TRUE(DM().fnAccDefConnected("", 1));
    }
    void TearDown() override
    {
        TDM::SetDataCheckHook(nullptr);
        m_module.reset();
        m_settings.restore();
        SysDef() = m_savedSysDef;
        AccInfo() = m_savedAccInfo;
    }

    std::string data(const std::string& rest) const { return m_db.folder() + "/sys/DATA/" + rest; }
    std::int64_t system(const std::string& sql) { return Exec(DM().IBDatabaseDEF, sql); }
    std::int64_t dataStatus(int rec, int rowNo = 0)
    {
        return rowNo == 0 ? system("SELECT DATA_STATUS FROM DATALIST WHERE REC=" + std::to_string(rec))
                          : system("SELECT DATA_STATUS FROM CHILD_DATALIST WHERE REC=" + std::to_string(rec) +
                                   " AND ROWNO=" + std::to_string(rowNo));
    }
    // The status in the folder's information file; "" when there is none.
    std::string fileStatus(const std::string& folder) const
    {
        return IniFile(folder + "/vxacc.ini").readString("DATASTS", "STATUS", "");
    }
    std::string logText() const { return ReadAll(m_appData.path().toStdString() + "/log/ErrFbAccess.log"); }
    void damage(const std::string& folder)
    {
        ASSERT_FALSE(DM().IBDatabaseDAT.isConnected());
        DamageTable(folder + "/vxacc.fdb", m_accregId);
    }

    TestDatabase m_db;
    QTemporaryDir m_appData;
    SharedSettingsGuard m_settings;
    TSysDefRec m_savedSysDef;
    TAccInfoRec m_savedAccInfo;
    std::unique_ptr<ScopedDataModule> m_module;
    int m_accregId = 0;
};

TEST_F(DataSetChecksTest, DataVersionReadsRowOneInAFreshTransaction)
{
    RecordingMessageService messages;
    ASSERT_TRUE(DM().fnAccDatConnected("", data("12"), 0));
    EXPECT_EQ(fnGetDataBaseVer(), "15.0.0");

    // A caller's running transaction is committed first, so its change is what is read.
    DM().IBTransactionDAT.start();
    FbStatement update(DM().IBDatabaseDAT, DM().IBTransactionDAT);
    update.setSql("UPDATE ACCVERSION SET MAJOR=14, MINOR1=2, MINOR2=17 WHERE REC=1");
    update.execute();
    EXPECT_EQ(fnGetDataBaseVer(), "14.2.17");
    EXPECT_FALSE(DM().IBTransactionDAT.inTransaction());
    EXPECT_FALSE(DM().IBQACC1.isOpen());

    // Only row 1 counts.
    Exec(DM().IBDatabaseDAT, "UPDATE ACCVERSION SET REC=2");
    EXPECT_EQ(fnGetDataBaseVer(), "0.0.0");
    EXPECT_TRUE(messages.shown().empty());

    // A database error is reported and leaves no transaction behind.
    DM().fnAccDatClose("", 0, 0);
    {
        FbAttachment owner = m_db.attach("sys/DATA/12/vxacc.fdb");
        Exec(owner, "DROP TABLE ACCVERSION");
    }
    ASSERT_TRUE(DM().fnAccDatConnected("", data("12"), 0));
    EXPECT_EQ(fnGetDataBaseVer(), "0.0.0");
    EXPECT_FALSE(DM().IBTransactionDAT.inTransaction());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(QStringLiteral("データベースのバージョンの取得に失敗しました。")));
    EXPECT_NE(logText().find("TDM.fnGetDataBaseVer"), std::string::npos);

    // Without a connection there is no version either.
    DM().fnAccDatClose("", 0, 0);
    EXPECT_EQ(fnGetDataBaseVer(), "0.0.0");
    EXPECT_EQ(messages.shown().size(), 2u);
}

TEST(DataSetCheckPasswordTest, ThreeTriesTrimmedAndExact)
{
    const TAccInfoRec saved = AccInfo();
    using Answer = std::optional<const char*>; // nullopt: the dialog is cancelled
    struct Case
    {
        const char* password;
        std::vector<Answer> answers;
        DataPasswordAnswer result;
        std::size_t asked;
    };
    constexpr auto M = DataPasswordAnswer::Matched;
    constexpr auto W = DataPasswordAnswer::Mismatched;
    constexpr auto C = DataPasswordAnswer::Cancelled;
    const Case cases[] = {
        {"", {}, M, 0},
        {"abc123", {"abc123"}, M, 1},
        {"abc123", {"x", "abc123"}, M, 2},
        {"abc123", {"x", "y", "abc123"}, M, 3},
        {"abc123", {"x", "y", "z", "abc123"}, W, 3},
        {"abc123", {std::nullopt, "abc123"}, C, 1},
        {"abc123", {"x", std::nullopt}, C, 2},
        {"abc123", {"　abc123　　"}, M, 1},
        {"abc123", {" abc123\t"}, M, 1},
        // Exact: neither case nor inner spaces are forgiven.
        {"abc123", {"ABC123", "abc 123", "abc1234"}, W, 3},
        // A character without a Shift_JIS form never stands in for '?'.
        {"ab?", {"ab€", std::nullopt}, C, 2},
    };
    for (const auto& c : cases) {
        AccInfo().DataPassword = c.password;
        RecordingInputService input;
        for (const Answer& answer : c.answers) {
            if (answer) {
                input.answerOk(QString::fromUtf8(*answer));
            } else {
                input.answerCancel();
            }
        }
        EXPECT_EQ(CheckDataPassword(), c.result) << c.password << " " << c.answers.size();
        EXPECT_EQ(input.requests().size(), c.asked) << c.password << " " << c.answers.size();
    }
    AccInfo() = saved;
}

TEST(DataSetCheckPasswordTest, LaterAttemptsAskInRedForTheRightPassword)
{
    const TAccInfoRec saved = AccInfo();
    AccInfo().DataPassword = "pw";
    RecordingInputService input;
    input.answerOk("a");
    input.answerOk("b");
    input.answerOk("c");
    EXPECT_EQ(CheckDataPassword(), DataPasswordAnswer::Mismatched);
    ASSERT_EQ(input.requests().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const InputRequest& request = input.requests()[i];
        EXPECT_EQ(request.caption, QStringLiteral("パスワードの確認"));
        EXPECT_EQ(request.prompt, i == 0 ? QStringLiteral("パスワードを入力して下さい。")
                                         : QStringLiteral("正しいパスワードを入力して下さい。"));
        EXPECT_EQ(request.promptColour, i == 0 ? PromptColour::Normal : PromptColour::Red);
        EXPECT_EQ(request.hint, QStringLiteral("パスワード(英数字8文字以内)を入力し、[OK]ボタンを押して下さい。"
                                               "3回続けて失敗すると、別のデータを選択するかどうかを確認します。"));
        EXPECT_EQ(request.maxLength, 8);
        EXPECT_TRUE(request.masked);
        EXPECT_TRUE(request.lettersAndDigitsOnly);
    }
    AccInfo() = saved;
}

TEST(DataSetCheckRunTest, SettingForceAndHookDecide)
{
    const TSysDefRec saved = SysDef();
    struct Case
    {
        std::optional<int> setting; // nullopt: not loaded
        int force;
        bool hook;
        int result;
        bool called;
    };
    const Case cases[] = {
        {0, 0, true, 1, false}, {0, 1, true, 0, true},   {1, 0, true, 0, true},  {std::nullopt, 0, true, 0, true},
        {2, 0, true, 0, true},  {1, 1, false, 1, false}, {0, 2, true, 1, false},
    };
    for (const auto& c : cases) {
        SysDef().Registry.erase(kDamageCheckKey);
        if (c.setting) {
            SysDef().Registry[kDamageCheckKey] = TRegValue::Integer(*c.setting);
        }
        std::vector<std::tuple<std::string, std::string, int>> calls;
        TDM::SetDataCheckHook(nullptr);
        if (c.hook) {
            TDM::SetDataCheckHook([&calls](const std::string& host, const std::string& path, int quiet) {
                calls.emplace_back(host, path, quiet);
                return 0;
            });
        }
        EXPECT_EQ(RunDataCheck("srv", "/d/DATA/1", c.force, 1), c.result) << c.setting.value_or(-1) << c.force;
        ASSERT_EQ(calls.size(), c.called ? 1u : 0u) << c.setting.value_or(-1) << c.force;
        if (c.called) {
            EXPECT_EQ(calls[0], std::make_tuple(std::string("srv"), std::string("/d/DATA/1"), 1));
        }
    }
    TDM::SetDataCheckHook(nullptr);
    SysDef() = saved;
}

TEST_F(DataSetChecksTest, DamageIsFoundShownAndMarkedInTheDataList)
{
    RecordingMessageService messages;
    // A sound data set: nothing found, nothing marked.
    Shared().DataDamageFound = true;
    EXPECT_EQ(CheckAccDatDamage("", data("12"), 0), 1);
    EXPECT_FALSE(Shared().DataDamageFound);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(dataStatus(12), 0);
    EXPECT_EQ(fileStatus(data("12")), "");

    damage(data("12"));
    EXPECT_EQ(CheckAccDatDamage("", data("12"), 0), 0);
    EXPECT_TRUE(Shared().DataDamageFound);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.shown()[0].buttons, static_cast<MessageButtons>(mbOK));
    EXPECT_EQ(messages.shown()[0].text,
              QStringLiteral("データ検証の結果、このデータは破損している恐れがあります。\r"
                             "データのバックアップを行っている場合は、適正な方法で破損前の状態へ戻して下さい。\r"
                             "ご不明な点がございましたら、お問い合わせ先をご確認の上ご連絡下さい。"));
    EXPECT_EQ(dataStatus(12), 1);
    EXPECT_EQ(dataStatus(13), 0);
    EXPECT_EQ(dataStatus(13, 3), 0);
    EXPECT_EQ(fileStatus(data("12")), "10");
    EXPECT_EQ(IniFile(data("12") + "/vxacc.ini").readString("DATASTS", "OPCODE", ""), std::to_string(kOperator));
    // The marks were committed, not left in a running transaction.
    EXPECT_FALSE(DM().IBTransactionDEF.inTransaction());

    // A member data set, quietly: its own row only.
    damage(data("13/3"));
    EXPECT_EQ(CheckAccDatDamage("", data("13/3"), 1), 0);
    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(dataStatus(13, 3), 1);
    EXPECT_EQ(dataStatus(13), 0);
    EXPECT_EQ(fileStatus(data("13/3")), "10");
    EXPECT_EQ(fileStatus(data("13")), "");
}

TEST_F(DataSetChecksTest, DamagedCopyOutsideTheDataFolderMarksNoSlot)
{
    RecordingMessageService messages;
    const std::string copy = m_db.folder() + "/backup/DATA/12";
    std::filesystem::create_directories(copy);
    std::filesystem::copy_file(m_db.path("template.fdb"), copy + "/vxacc.fdb");
    damage(copy);
    EXPECT_EQ(CheckAccDatDamage("", copy, 1), 0);
    EXPECT_TRUE(Shared().DataDamageFound);
    EXPECT_EQ(fileStatus(copy), "10");
    // The live slot the copy's folder names is left as it was.
    EXPECT_EQ(dataStatus(12), 0);
    EXPECT_EQ(fileStatus(data("12")), "");
}

TEST_F(DataSetChecksTest, ACheckThatCannotRunMarksNothingAndSaysWhy)
{
    RecordingMessageService messages;
    // Full validation needs the file to itself: another attachment keeps it from running.
    {
        FbAttachment other = m_db.attach("sys/DATA/12/vxacc.fdb");
        Shared().DataDamageFound = true;
        EXPECT_EQ(CheckAccDatDamage("", data("12"), 0), -1);
    }
    EXPECT_FALSE(Shared().DataDamageFound);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Warning);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(
        QStringLiteral("データ検証を実行できませんでした。データの破損は確認されていません。")))
        << messages.shown()[0].text.toStdString();
    EXPECT_TRUE(messages.shown()[0].text.contains(QStringLiteral("\r\r[詳細情報]\r"))) << "the reason follows";
    EXPECT_EQ(dataStatus(12), 0);
    EXPECT_EQ(fileStatus(data("12")), "");

    // A missing file, quietly: nothing shown, nothing marked.
    std::filesystem::remove(data("13/3") + "/vxacc.fdb");
    EXPECT_EQ(CheckAccDatDamage("", data("13/3"), 1), -1);
    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(dataStatus(13, 3), 0);
    EXPECT_EQ(fileStatus(data("13/3")), "");

    // Once the file is free, the same data set is checked and found sound.
    EXPECT_EQ(CheckAccDatDamage("", data("12"), 0), 1);
}

TEST_F(DataSetChecksTest, DamageInStandAloneModeIsCheckedLocallyWhateverTheHost)
{
    RecordingMessageService messages;
    // A host name left in the settings must not send the check to a server and call a sound
    // data set damaged.
    Shared().DatabaseHost = "no-such-host.invalid";
    EXPECT_EQ(CheckAccDatDamage("no-such-host.invalid", data("12"), 1), 1);
    EXPECT_EQ(dataStatus(12), 0);
    damage(data("12"));
    EXPECT_EQ(CheckAccDatDamage("no-such-host.invalid", data("12"), 1), 0);
}

TEST_F(DataSetChecksTest, FailedConnectionChecksQuietlyUnlessTheSettingIsOff)
{
    RecordingMessageService messages;
    TDM::SetDataCheckHook(CheckAccDatDamage);
    // Not a database at all: the connection fails with an error other than I/O.
    const std::string junk = data("12") + "/vxacc.fdb";
    std::filesystem::remove(junk);
    std::ofstream(junk, std::ios::binary) << std::string(16384, 'x');

    SysDef().Registry[kDamageCheckKey] = TRegValue::Integer(0);
    EXPECT_FALSE(DM().fnAccDatConnected("", data("12"), 0));
    EXPECT_FALSE(Shared().DataDamageFound);
    EXPECT_EQ(dataStatus(12), 0);

    SysDef().Registry[kDamageCheckKey] = TRegValue::Integer(1);
    EXPECT_FALSE(DM().fnAccDatConnected("", data("12"), 0));
    EXPECT_TRUE(Shared().DataDamageFound);
    EXPECT_EQ(dataStatus(12), 1);
    // The connection messages only: the check itself stayed quiet.
    ASSERT_EQ(messages.shown().size(), 2u);
    for (const auto& shown : messages.shown()) {
        EXPECT_TRUE(shown.text.startsWith(QStringLiteral("ユーザーデータベースの接続処理に失敗しました。")));
    }
}

TEST_F(DataSetChecksTest, DataListKeyFromThePathOrTheSystemDatabase)
{
    struct Case
    {
        int mode;
        std::string path;
        TDataListKey key;
    };
    // A row whose folder has double-byte characters: "ャ" ends in the byte of 'b', which must
    // not be taken for a letter and upper-cased.
    const std::string japanese = m_db.folder() + J("/データ/ャ/DATA/0021");
    Exec(DM().IBDatabaseDEF, "INSERT INTO DATALIST (REC, GROUPID, PASNAME) VALUES (21, 10000, :P)", {{"P", japanese}});
    Exec(DM().IBDatabaseDEF, "INSERT INTO DATALIST (REC, GROUPID, PASNAME) VALUES (30, 10001, '/other/DATA/0030')");
    const std::string fullWidth = m_db.folder() + J("/ｄａｔａ/DATA/0022");
    Exec(DM().IBDatabaseDEF, "INSERT INTO DATALIST (REC, GROUPID, PASNAME) VALUES (22, 10000, :P)", {{"P", fullWidth}});
    // A folder name with an extension character (①): the engine cannot upper-case it, and
    // one such row must not make every other look-up fail.
    const std::string extension = m_db.folder() + J("/①社/DATA/0023");
    Exec(DM().IBDatabaseDEF, "INSERT INTO DATALIST (REC, GROUPID, PASNAME) VALUES (23, 10000, :P)", {{"P", extension}});
    const Case cases[] = {
        {0, data("12"), {12, 0}},
        {0, m_db.folder() + "/sys/data/12/3", {12, 3}},
        // A copy outside the installation's data folder is no slot of the list.
        {0, m_db.folder() + "/backup/DATA/12", {0, 0}},
        {1, extension, {23, 0}},
        {0, "  ", {0, 0}},
        {0, "/x/y", {0, 0}},
        // From the list by the folder, whatever its case; a member has no ROWNO there.
        {1, data("12"), {12, 0}},
        {2, data("13"), {13, 0}},
        {1, m_db.folder() + "/sys/data/13", {13, 0}},
        {1, data("13/3"), {0, 0}},
        {1, japanese, {21, 0}},
        {1, m_db.folder() + J("/データ/ャ/data/0021"), {21, 0}},
        {1, m_db.folder() + J("/データ/ィ/DATA/0021"), {0, 0}},
        {1, fullWidth, {22, 0}},
        // Another group's row is not ours.
        {1, "/other/DATA/0030", {0, 0}},
        {1, "", {0, 0}},
    };
    for (const auto& c : cases) {
        Shared().ConnectionMode = c.mode;
        const TDataListKey key = GetDataListKey(c.path);
        EXPECT_EQ(key.Rec, c.key.Rec) << c.mode << " " << c.path;
        EXPECT_EQ(key.RowNo, c.key.RowNo) << c.mode << " " << c.path;
    }
    EXPECT_FALSE(DM().IBTransactionDEF.inTransaction());

    // Without the system database there is no key, and no message.
    RecordingMessageService messages;
    DM().IBDatabaseDEF.detach();
    Shared().ConnectionMode = 1;
    EXPECT_EQ(GetDataListKey(data("12")).Rec, 0);
    EXPECT_TRUE(messages.shown().empty());
}

// A stand-alone data set marked in use (status 2) while no program of ours holds it is taken back, but not
// while another program (the accounting product takes no lock of ours) has its company database attached.
TEST_F(DataSetChecksTest, AnInUseMarkIsTakenBackOnlyWhenNoProgramHasTheDatabaseOpen)
{
    RecordingMessageService messages;
    const std::string folder = data("12");
    TDataInfomation info;
    info.setMode(TConnectionMode::StandAlone);
    ASSERT_TRUE(info.SetDataStatus(folder, TDataStatus::InUse));
    {
        FbAttachment other = m_db.attach("sys/DATA/12/vxacc.fdb");
        EXPECT_EQ(RecoverAbandonedDataSet(folder), HolderState::InUse);
        EXPECT_EQ(fileStatus(folder), "2");
        EXPECT_TRUE(messages.shown().empty());
    }
    EXPECT_EQ(RecoverAbandonedDataSet(folder), HolderState::Recovered);
    EXPECT_EQ(fileStatus(folder), "1");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.shown()[0].text.contains(QStringLiteral("データの状態を回復しました。")));
}

TEST_F(DataSetChecksTest, LogonInfoOfTheOperatorOnlyIsRemoved)
{
    for (const std::int32_t code : {kOperator, kOperator + 1}) {
        Exec(DM().IBDatabaseDEF, "INSERT INTO LOGONUSERLIST (OPCODE, GROUPID, OPERATORCODE, PCNAME) VALUES (" +
                                     std::to_string(code) + ", 10000, " + std::to_string(code % 10000) + ", 'PC')");
    }
    EXPECT_TRUE(DeleteLogonInfo());
    EXPECT_EQ(system("SELECT COUNT(*) FROM LOGONUSERLIST WHERE OPCODE=" + std::to_string(kOperator)), 0);
    EXPECT_EQ(system("SELECT COUNT(*) FROM LOGONUSERLIST WHERE OPCODE=" + std::to_string(kOperator + 1)), 1);
    EXPECT_FALSE(DM().IBTransactionDEF.inTransaction());

    // Inside a caller's transaction it joins and leaves the ending to the caller.
    Exec(DM().IBDatabaseDEF, "INSERT INTO LOGONUSERLIST (OPCODE, GROUPID, OPERATORCODE) VALUES (100000001, 10000, 1)");
    DM().IBTransactionDEF.start();
    EXPECT_TRUE(DeleteLogonInfo());
    EXPECT_TRUE(DM().IBTransactionDEF.inTransaction());
    DM().IBTransactionDEF.rollback();
    EXPECT_EQ(system("SELECT COUNT(*) FROM LOGONUSERLIST WHERE OPCODE=" + std::to_string(kOperator)), 1);

    // Failures are reported.
    RecordingMessageService messages;
    DM().IBDatabaseDEF.detach();
    EXPECT_FALSE(DeleteLogonInfo());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(QStringLiteral("ログイン情報の削除に失敗しました。")));
}

} // namespace
} // namespace rendo
