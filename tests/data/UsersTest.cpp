#include "SharedSettingsGuard.h"
#include "TestDatabase.h"
#include "data/DbErrorLog.h"
#include "data/SharedSettings.h"
#include "data/TCodeTaikeiIO.h"
#include "data/TDM.h"
#include "data/TGamenKeyValue.h"
#include "data/TLoginUserListOnDef.h"
#include "data/TUserList.h"
#include "data/firebird/TransactionScope.h"
#include "util/Cp932.h"
#include "util/RecordingMessageService.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace rendo {
namespace {

std::string J(const char* utf8)
{
    return ToCp932(QString::fromUtf8(utf8));
}

std::string Schema(const std::string& file)
{
    return std::string(RENDO_SCHEMA_DIR) + "/" + file;
}

// A system database and a company data set from the schema, both connected, with the
// operators of group 10000 (and one of another group) and their job level names.
class UserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_appData.isValid());
        std::filesystem::create_directories(m_db.folder() + "/sys");
        std::filesystem::create_directories(m_db.folder() + "/DATA/1");
        m_db.create("sys/vxaccdef.fdb", Schema("system.sql"));
        m_db.create("DATA/1/vxacc.fdb", Schema("company.sql"));
        Shared().ConnectionMode = 0;
        Shared().DatabaseHost.clear();
        Shared().SystemDataFolder = m_db.folder() + "/sys";
        Shared().DatabaseUser = TestDatabase::options().user;
        Shared().DatabasePassword = TestDatabase::options().password;
        Shared().AppDataFolder = m_appData.path().toStdString();
        Shared().GroupId = 10000;
        Shared().OperatorCode = 100000010;
        ResetDbErrorStateForTests();
        m_module = std::make_unique<ScopedDataModule>();
        ASSERT_TRUE(DM().fnAccDefConnected("", 1));
        ASSERT_TRUE(DM().fnAccDatConnected("", m_db.folder() + "/DATA/1", 0));
        if (DM().IBTransactionDEF.inTransaction()) {
            DM().IBTransactionDEF.commit();
        }

        level(1, J("一般"));
        level(9, J("管理者"));
        // group, code, name, level, password, office, favourites, personal numbers, approver
        operatorRow(10000, 12, J("佐藤"), 1, "pw12", 0, 1, 1, 1);
        operatorRow(10000, 10, J("管理者"), 9, "pw10", 1, 0, 0, 0);
        operatorRow(10000, 11, J("鈴木"), 1, "pw11", 0, 0, 0, 0);
        operatorRow(10000, 5, J("予約"), 9, "pw5", 0, 0, 0, 0);   // codes below 10 are the system's
        operatorRow(10000, 13, J("高橋"), 7, "pw13", 0, 0, 0, 1); // a level without a name
        operatorRow(20000, 14, J("他社"), 1, "pw14", 0, 0, 0, 1); // another group
    }
    void TearDown() override
    {
        m_module.reset();
        m_settings.restore();
    }

    void execDef(const std::string& sql, const std::vector<std::pair<const char*, std::int64_t>>& numbers,
                 const std::vector<std::pair<const char*, std::string>>& texts = {})
    {
        FbStatement statement(DM().IBDatabaseDEF, DM().IBTransactionDEF);
        TransactionScope scope(DM().IBTransactionDEF);
        statement.setSql(sql);
        for (const auto& [name, value] : numbers) {
            statement.param(name).setInteger(value);
        }
        for (const auto& [name, value] : texts) {
            statement.param(name).setText(value);
        }
        statement.execute();
        scope.commit();
    }
    void level(std::int32_t number, const std::string& name)
    {
        execDef("INSERT INTO LEVELNAME (LEVELNO,NAME) VALUES (:N,:NAME)", {{"N", number}}, {{"NAME", name}});
    }
    void operatorRow(std::int32_t groupId, std::int32_t code, const std::string& name, std::int32_t jobLevel,
                     const std::string& password, std::int32_t jimusho, std::int32_t okiniiri, std::int32_t myNumber,
                     std::int32_t shonin)
    {
        execDef("INSERT INTO OPERATOR (GROUPID,OPCODE,OPNAME,JOBLEVEL,PASWORD,DATAPAS,JIMUSHO,OKINIIRI,KANSA,"
                "MYNUMBER_ADM,SHONIN) VALUES (:G,:C,:NAME,:L,:P,'',:J,:O,0,:M,:S)",
                {{"G", groupId},
                 {"C", code},
                 {"L", jobLevel},
                 {"J", jimusho},
                 {"O", okiniiri},
                 {"M", myNumber},
                 {"S", shonin}},
                {{"NAME", name}, {"P", password}});
    }
    void alterDef(const std::string& ddl)
    {
        FbStatement statement(DM().IBDatabaseDEF, DM().IBTransactionDEF);
        TransactionScope scope(DM().IBTransactionDEF);
        statement.setSql(ddl);
        statement.execute();
        scope.commit();
    }
    void dropCompanyTable(const std::string& table)
    {
        FbStatement statement(DM().IBDatabaseDAT, DM().IBTransactionDAT);
        TransactionScope scope(DM().IBTransactionDAT);
        statement.setSql("DROP TABLE " + table);
        statement.execute();
        scope.commit();
    }
    std::string logText() const
    {
        std::ifstream in(m_appData.path().toStdString() + "/log/ErrFbAccess.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TestDatabase m_db;
    QTemporaryDir m_appData;
    SharedSettingsGuard m_settings;
    std::unique_ptr<ScopedDataModule> m_module;
};

TEST_F(UserTest, ListsTheGroupsOperatorsWithANamedLevelByCode)
{
    struct Case
    {
        const char* leading;
        bool onlyApprovers;
        std::vector<std::string> texts;
    };
    const std::string all = J("全員");
    const Case cases[] = {
        {"", false, {"10:" + J("管理者"), "11:" + J("鈴木"), "12:" + J("佐藤")}},
        {"全員", false, {all, "10:" + J("管理者"), "11:" + J("鈴木"), "12:" + J("佐藤")}},
        {"", true, {"12:" + J("佐藤")}},
        {"全員", true, {all, "12:" + J("佐藤")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.leading << " " << c.onlyApprovers);
        TUserList list;
        list.SetLeadingText(J(c.leading));
        list.SetOnlyApprovers(c.onlyApprovers);
        ASSERT_TRUE(list.BuildUserList());
        EXPECT_EQ(list.Texts(), c.texts);
        EXPECT_EQ(list.Count(), static_cast<int>(c.texts.size()));
        const int first = std::string(c.leading).empty() ? 0 : 1;
        if (first == 1) {
            const TUserListRec& lead = list.Items()[0];
            EXPECT_EQ(lead.OpName, all);
            EXPECT_EQ(lead.JobLevel, 9);
            EXPECT_EQ(lead.OpCode, 0);
            EXPECT_EQ(list.GetOpCode(0), 0);
        }
        EXPECT_EQ(list.IndexOfOpCode(12), list.Count() - 1);
        EXPECT_EQ(list.GetOpCode(list.Count() - 1), 12);
    }

    TUserList list;
    ASSERT_TRUE(list.BuildUserList());
    ASSERT_EQ(list.Count(), 3);
    const TUserListRec& sato = list.Items()[2];
    EXPECT_EQ(sato.GroupId, 10000);
    EXPECT_EQ(sato.OpName, J("佐藤"));
    EXPECT_EQ(sato.Pasword, "pw12");
    EXPECT_EQ(sato.JobLevel, 1);
    EXPECT_EQ(sato.JobLevelName, J("一般"));
    EXPECT_EQ(sato.Okiniiri, 1);
    EXPECT_EQ(sato.MyNumberAdm, 1);
    EXPECT_EQ(sato.Shonin, 1);
    EXPECT_EQ(list.Items()[0].Jimusho, 1);
    EXPECT_EQ(list.Items()[0].JobLevelName, J("管理者"));
    EXPECT_EQ(list.Text(), "10:" + J("管理者") + "\r\n11:" + J("鈴木") + "\r\n12:" + J("佐藤"));
    EXPECT_EQ(list.GetOpCode(3), 0);
    EXPECT_EQ(list.GetOpCode(-1), 0);
    EXPECT_EQ(list.IndexOfOpCode(5), -1);

    list.SetGroupId(20000);
    ASSERT_TRUE(list.BuildUserList());
    EXPECT_EQ(list.Texts(), std::vector<std::string>{"14:" + J("他社")});
    list.SetGroupId(30000);
    ASSERT_TRUE(list.BuildUserList());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.Text().empty());
}

TEST_F(UserTest, OlderOperatorLayoutIsReadWithoutTheNewerFlags)
{
    RecordingMessageService messages;
    alterDef("ALTER TABLE OPERATOR DROP MYNUMBER_ADM, DROP SHONIN");
    for (const char* leading : {"", "全員"}) {
        TUserList list;
        list.SetLeadingText(J(leading));
        ASSERT_TRUE(list.BuildUserList()) << leading;
        const int first = std::string(leading).empty() ? 0 : 1;
        ASSERT_EQ(list.Count(), 3 + first);
        EXPECT_EQ(list.Texts()[static_cast<std::size_t>(first) + 2], "12:" + J("佐藤"));
        EXPECT_EQ(list.Items()[static_cast<std::size_t>(first) + 2].Pasword, "pw12");
        EXPECT_EQ(list.Items()[static_cast<std::size_t>(first) + 2].MyNumberAdm, 0);
        EXPECT_EQ(list.Items()[static_cast<std::size_t>(first) + 2].Shonin, 0);
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(UserTest, UserListRunsInTheTransactionItIsGiven)
{
    // An operator not yet committed is seen only through the transaction that added it.
    DM().IBTransactionDEF.start();
    FbStatement insert(DM().IBDatabaseDEF, DM().IBTransactionDEF);
    insert.setSql("INSERT INTO OPERATOR (GROUPID,OPCODE,OPNAME,JOBLEVEL) VALUES (10000,15,'N',1)");
    insert.execute();

    TUserList list;
    ASSERT_TRUE(list.BuildUserList());
    EXPECT_EQ(list.Count(), 3);
    list.SetTransaction(DM().IBTransactionDEF, 0);
    ASSERT_TRUE(list.BuildUserList());
    EXPECT_EQ(list.Count(), 4);
    EXPECT_TRUE(DM().IBTransactionDEF.inTransaction());
    list.SetTransaction(DM().IBTransactionDEF, -1);
    ASSERT_TRUE(list.BuildUserList());
    EXPECT_EQ(list.Count(), 3);
    DM().IBTransactionDEF.rollback();
}

TEST_F(UserTest, UserListErrorsAreReported)
{
    RecordingMessageService messages;
    // Both column lists fail: the retries give up with their own text.
    alterDef("ALTER TABLE OPERATOR DROP KANSA");
    TUserList list;
    list.SetLeadingText(J("全員"));
    EXPECT_FALSE(list.BuildUserList());
    EXPECT_EQ(list.Count(), 0);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(QStringLiteral("ユーザーリストの取得に失敗しました。")));
    EXPECT_TRUE(messages.shown()[0].text.endsWith(QStringLiteral("OPERATORテーブル参照クエリーの作成エラー")));

    messages.clear();
    alterDef("DROP TABLE LEVELNAME");
    EXPECT_FALSE(list.BuildUserList());
    EXPECT_NE(logText().find("Error=TUserList.Execute"), std::string::npos);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(QStringLiteral("ユーザーリストの取得に失敗しました。")));
}

TEST_F(UserTest, LoggedOnOperatorsOfTheGroup)
{
    const auto logon = [this](std::int32_t groupId, std::int32_t code, const char* pc) {
        execDef("INSERT INTO LOGONUSERLIST (OPCODE,GROUPID,OPERATORCODE,PCNAME) VALUES (:OPCODE,:G,:C,:PC)",
                {{"OPCODE", groupId * 10000LL + code}, {"G", groupId}, {"C", code}}, {{"PC", pc}});
    };
    logon(10000, 12, "PC-B");
    logon(10000, 10, "PC-A");
    logon(20000, 14, "PC-C");

    TLoginUserListOnDef list;
    ASSERT_TRUE(list.Execute(10000));
    EXPECT_EQ(list.Texts(), (std::vector<std::string>{"10:" + J("管理者"), "12:" + J("佐藤")}));
    EXPECT_EQ(list.Items()[1].PcName, "PC-B");
    ASSERT_TRUE(list.Execute(10000, 100000010));
    EXPECT_EQ(list.Texts(), std::vector<std::string>{"12:" + J("佐藤")});
    ASSERT_TRUE(list.Execute(20000));
    EXPECT_EQ(list.Texts(), std::vector<std::string>{"14:" + J("他社")});

    RecordingMessageService messages;
    // The log-on procedure holds on to the table, so the error comes from a lost attachment.
    DM().IBDatabaseDEF.detach();
    EXPECT_FALSE(list.Execute(10000));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_NE(logText().find("Error=TLoginUserListOnDef.Execute"), std::string::npos);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(QStringLiteral("ログインユーザーリストの取得に失敗しました。")));
    EXPECT_FALSE(DM().IBTransactionDEF.inTransaction());
}

TEST_F(UserTest, ScreenValuesAreKeptPerOperatorAndScreen)
{
    TGamenKeyValue store;
    TGamenKeyValueRec values;
    values.LineColor = {1, 2, 3, 4, 5};
    values.NetColor = {6, 7};
    values.SetValue("WIDTH", "640");
    values.SetValue(J("表示"), J("①全件"));
    ASSERT_TRUE(store.Save("FORM1", values));

    TGamenKeyValueRec read;
    ASSERT_TRUE(store.Load("FORM1", read));
    EXPECT_EQ(read.LineColor, values.LineColor);
    EXPECT_EQ(read.NetColor, values.NetColor);
    EXPECT_EQ(read.SStr, "WIDTH=640\r\n" + J("表示") + "=" + J("①全件"));
    EXPECT_EQ(read.Value("width"), "640");
    EXPECT_EQ(read.Value(J("表示")), J("①全件"));

    // Saving again replaces the row.
    read.SetValue("WIDTH", "800");
    read.NetColor[1] = 9;
    ASSERT_TRUE(store.Save("FORM1", read));
    TGamenKeyValueRec again;
    ASSERT_TRUE(store.Load("FORM1", again));
    EXPECT_EQ(again.Value("WIDTH"), "800");
    EXPECT_EQ(again.NetColor[1], 9);

    // Another screen, another operator: nothing saved; the values stay as they were.
    TGamenKeyValueRec untouched;
    untouched.SStr = "KEEP=1";
    EXPECT_FALSE(store.Load("FORM2", untouched));
    Shared().OperatorCode = 100000011;
    EXPECT_FALSE(store.Load("FORM1", untouched));
    EXPECT_EQ(untouched.SStr, "KEEP=1");
}

TEST_F(UserTest, ScreenValueLinesAreSetAndReadByKey)
{
    TGamenKeyValueRec values;
    values.SStr = "A=1\r\nB=two=2\nEMPTY=\r\nNOEQUALS";
    struct Case
    {
        const char* key;
        const char* value;
    };
    const Case cases[] = {{"A", "1"}, {"b", "two=2"}, {"EMPTY", ""}, {"NOEQUALS", ""}, {"C", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(values.Value(c.key), c.value) << c.key;
    }
    values.SetValue("B", "3");
    values.SetValue("C", "4");
    EXPECT_EQ(values.SStr, "A=1\r\nB=3\nEMPTY=\r\nNOEQUALS\r\nC=4");
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"", "x"}, {"K=1", "x"}, {"K\r", "x"}, {"K", "line\nbreak"}}) {
        EXPECT_THROW(values.SetValue(key, value), std::invalid_argument) << key;
    }
}

TEST_F(UserTest, CodeSystemRowsAreWrittenReadAndRepaired)
{
    TCodeTaikeiIO io;
    TCodeTaikeiRec second;
    second.RecNo = 2;
    second.Name = J("勘定科目");
    second.DataType = 2;
    second.CodeType = 1;
    second.IniDat[7] = J("末尾");
    TCodeTaikeiRec first;
    first.RecNo = 1;
    first.Name = "OLD";
    ASSERT_TRUE(io.Write(second));
    ASSERT_TRUE(io.Write(first));
    first.Name = J("補助科目");
    first.IniDat[0] = "X";
    ASSERT_TRUE(io.Write(first));

    std::vector<TCodeTaikeiRec> rows;
    ASSERT_TRUE(io.Read(rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].RecNo, 1);
    EXPECT_EQ(rows[0].Name, J("補助科目"));
    EXPECT_EQ(rows[0].IniDat[0], "X");
    EXPECT_EQ(rows[1].Name, J("勘定科目"));
    EXPECT_EQ(rows[1].IniDat[7], J("末尾"));
    EXPECT_EQ(rows[1].DataType, 2);

    ASSERT_TRUE(io.RepairKubun(3, 1));
    ASSERT_TRUE(io.Read(rows));
    for (const auto& row : rows) {
        EXPECT_EQ(row.DataType, 3) << row.RecNo;
        EXPECT_EQ(row.CodeType, 1) << row.RecNo;
    }
}

TEST_F(UserTest, CompanyTableErrorsAreReportedWithTheirWhereTexts)
{
    RecordingMessageService messages;
    dropCompanyTable("USERCODE");
    dropCompanyTable("STYLECOLOR");
    TCodeTaikeiIO io;
    TGamenKeyValue store;
    std::vector<TCodeTaikeiRec> rows(1);
    TGamenKeyValueRec values;
    struct Case
    {
        std::function<bool()> call;
        const char* where;
        const char* message;
    };
    const Case cases[] = {
        {[&] { return io.Read(rows); }, "TCodeTaikeiIO.Read", "コード体系の更新に失敗しました。"},
        {[&] { return io.Write(TCodeTaikeiRec{}); }, "TCodeTaikeiIO.Write", "コード体系の更新に失敗しました。"},
        {[&] { return io.RepairKubun(1, 1); }, "TCodeTaikeiIO.RepairKubun", "コード体系の区分修復に失敗しました。"},
        {[&] { return store.Save("FORM1", values); }, "TGamenKeyValue.Save", "画面値の保存に失敗しました。"},
        {[&] { return store.Load("FORM1", values); }, "TGamenKeyValue.Load", "前回の画面値の取得に失敗しました。"},
    };
    for (const auto& c : cases) {
        messages.clear();
        EXPECT_FALSE(c.call()) << c.where;
        EXPECT_NE(logText().find(std::string("Error=") + c.where + " "), std::string::npos) << c.where;
        ASSERT_EQ(messages.shown().size(), 1u) << c.where;
        EXPECT_TRUE(messages.shown()[0].text.startsWith(QString::fromUtf8(c.message))) << c.where;
        EXPECT_FALSE(DM().IBTransactionDAT.inTransaction()) << c.where;
    }
    EXPECT_EQ(rows.size(), 1u);
}

} // namespace
} // namespace rendo
