#include "SharedSettingsGuard.h"
#include "TestDatabase.h"
#include "data/AccInfo.h"
#include "data/DbErrorLog.h"
#include "data/OperatorRights.h"
#include "data/SharedSettings.h"
#include "data/SysDef.h"
#include "data/TDM.h"
#include "data/TSitenList.h"
#include "data/firebird/FbError.h"
#include "data/firebird/TransactionScope.h"
#include "util/Cp932.h"
#include "util/RecordingMessageService.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace rendo {
namespace {

std::string J(const char* utf8)
{
    return ToCp932(QString::fromUtf8(utf8));
}

constexpr std::int32_t kOperator = 100000011;
constexpr std::int32_t kOther = 100000012;

// A company data set from the schema, connected, of a company that keeps branches, with a
// log-on that is neither administrator nor office operator.
class BranchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedSysDef = SysDef();
        m_savedAccInfo = AccInfo();
        ASSERT_TRUE(m_appData.isValid());
        std::filesystem::create_directories(m_db.folder() + "/DATA/1");
        m_db.create("DATA/1/vxacc.fdb", std::string(RENDO_SCHEMA_DIR) + "/company.sql");
        Shared().ConnectionMode = 0;
        Shared().DatabaseHost.clear();
        Shared().DatabaseUser = TestDatabase::options().user;
        Shared().DatabasePassword = TestDatabase::options().password;
        Shared().AppDataFolder = m_appData.path().toStdString();
        Shared().OperatorCode = kOperator;
        Shared().OperatorJobLevel = 1;
        Shared().OperatorJimusho = false;
        SysDef().NoRightsCheck = false;
        ResetDbErrorStateForTests();
        m_module = std::make_unique<ScopedDataModule>();
        ASSERT_TRUE(DM().fnAccDatConnected("", m_db.folder() + "/DATA/1", 0));
        AccInfo() = TAccInfoRec{};
        AccInfo().Siten = 1;
        AccInfo().DataType = 1;
        AccInfo().Shougou = J("株式会社テスト");
    }
    void TearDown() override
    {
        m_module.reset();
        m_settings.restore();
        SysDef() = m_savedSysDef;
        AccInfo() = m_savedAccInfo;
    }

    // Runs a statement on the company database with integer and text parameters, committed.
    void exec(const std::string& sql, const std::vector<std::pair<const char*, std::int64_t>>& numbers,
              const std::vector<std::pair<const char*, std::string>>& texts = {})
    {
        FbStatement statement(DM().IBDatabaseDAT, DM().IBTransactionDAT);
        TransactionScope scope(DM().IBTransactionDAT);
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
    void branch(const std::string& code, const std::string& name, std::int32_t bumex = 0, std::int32_t jigyou = 0,
                const std::string& xstr = {})
    {
        exec("INSERT INTO SISETUMST (SCODE,SNAME,BUMEX,MB_JIGYOU,XSTR) VALUES (:SCODE,:SNAME,:BUMEX,:MB,:XSTR)",
             {{"BUMEX", bumex}, {"MB", jigyou}}, {{"SCODE", code}, {"SNAME", name}, {"XSTR", xstr}});
    }
    void license(std::int32_t opCode, const std::string& code)
    {
        exec("INSERT INTO OPLICENSE (OPCODE,SCODE) VALUES (:OPCODE,:SCODE)", {{"OPCODE", opCode}}, {{"SCODE", code}});
    }
    void group(const std::string& code, const std::string& name, const std::vector<std::string>& branches)
    {
        exec("INSERT INTO SISETUGROUP (GCODE,GNAME) VALUES (:GCODE,:GNAME)", {}, {{"GCODE", code}, {"GNAME", name}});
        for (const auto& member : branches) {
            exec("INSERT INTO SISETUGROUPLIST (GCODE,SCODE) VALUES (:GCODE,:SCODE)", {},
                 {{"GCODE", code}, {"SCODE", member}});
        }
    }
    void dropTable(const std::string& table)
    {
        TransactionScope scope(DM().IBTransactionDAT);
        FbStatement statement(DM().IBDatabaseDAT, DM().IBTransactionDAT);
        statement.setSql("DROP TABLE " + table);
        statement.execute();
        scope.commit();
    }
    // Branches A and B.
    void twoBranches()
    {
        branch("A", J("本店"));
        branch("B", J("大阪支店"));
    }
    static std::vector<std::string> texts(std::int32_t opCode, unsigned flags)
    {
        TSitenList list;
        list.SetSelectFlags(flags);
        list.BuildSitenList(opCode);
        return list.Texts();
    }
    std::string logText() const
    {
        std::ifstream in(m_appData.path().toStdString() + "/log/ErrFbAccess.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TestDatabase m_db;
    QTemporaryDir m_appData;
    SharedSettingsGuard m_settings;
    TSysDefRec m_savedSysDef;
    TAccInfoRec m_savedAccInfo;
    std::unique_ptr<ScopedDataModule> m_module;
};

TEST_F(BranchTest, OperatorListsOnlyLicensedBranchesAndNeedsEveryBranchForAllRights)
{
    twoBranches();
    license(kOther, "A");
    license(kOther, "B");
    // A repeated licence row lists the branch twice but does not make up for the missing one.
    license(kOperator, "A");
    license(kOperator, "A");

    EXPECT_EQ(texts(TSitenList::kAllOperators, TSitenList::kBranches),
              (std::vector<std::string>{"A:" + J("本店"), "B:" + J("大阪支店")}));
    EXPECT_EQ(texts(kOperator, TSitenList::kBranches), (std::vector<std::string>{"A:" + J("本店"), "A:" + J("本店")}));
    EXPECT_FALSE(HasAllSitenRights(kOperator));
    EXPECT_TRUE(HasAllSitenRights(kOther));

    TSitenList list;
    list.SetSelectFlags(TSitenList::kBranches);
    list.BuildSitenList(kOther);
    EXPECT_EQ(list.LastOperatorCode(), kOther);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetCode(1), "B");
    EXPECT_EQ(list.Items()[1].Kind, TSitenListRec::Branch);
    EXPECT_EQ(list.GetCode(2), "");
    EXPECT_EQ(list.GetCode(-1), "");
}

TEST_F(BranchTest, BlankBranchCodesAreNeverListed)
{
    twoBranches();
    // "" and "   " are one key to the engine.
    branch("   ", J("空白"));
    branch(J("　"), J("全角空白"));
    for (const std::string code : {"A", "   ", "", "\x81\x40"}) {
        license(kOperator, code);
    }
    EXPECT_EQ(texts(TSitenList::kAllOperators, TSitenList::kBranches),
              (std::vector<std::string>{"A:" + J("本店"), "B:" + J("大阪支店")}));
    EXPECT_EQ(texts(kOperator, TSitenList::kBranches), (std::vector<std::string>{"A:" + J("本店")}));
}

TEST_F(BranchTest, UnrestrictedOperatorIsTreatedAsAllOperators)
{
    twoBranches();
    struct Case
    {
        int jobLevel;
        bool jimusho;
        bool noRightsCheck;
        bool unrestricted;
    };
    const Case cases[] = {
        {9, false, false, true},
        {1, true, false, true},
        {1, false, true, true},
        {8, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.jobLevel << " " << c.jimusho << " " << c.noRightsCheck);
        Shared().OperatorJobLevel = c.jobLevel;
        Shared().OperatorJimusho = c.jimusho;
        SysDef().NoRightsCheck = c.noRightsCheck;
        EXPECT_EQ(IsUnrestrictedOperator(), c.unrestricted);
        // No OPDEFSISETU nor OPLICENSE row for the operator.
        EXPECT_EQ(fnGetExistsOpeDefSisetu(kOperator), c.unrestricted);
        EXPECT_EQ(HasAllSitenRights(kOperator), c.unrestricted);
        TSitenList list;
        list.SetSelectFlags(TSitenList::kWholeCompany | TSitenList::kBranches);
        list.BuildSitenList(kOperator);
        EXPECT_EQ(list.Count(), c.unrestricted ? 3 : 0);
        EXPECT_EQ(list.LastOperatorCode(), c.unrestricted ? TSitenList::kAllOperators : kOperator);
    }
}

TEST_F(BranchTest, DefaultDataNeedsAUsualBranchThatIsLicensed)
{
    twoBranches();
    exec("INSERT INTO OPDEFSISETU (OPCODE,SCODE) VALUES (:OPCODE,'A')", {{"OPCODE", kOperator}});
    EXPECT_FALSE(fnGetExistsOpeDefSisetu(kOperator));
    license(kOther, "A");
    EXPECT_FALSE(fnGetExistsOpeDefSisetu(kOperator));
    license(kOperator, "B");
    EXPECT_TRUE(fnGetExistsOpeDefSisetu(kOperator));
    // The operator asked about counts, not the one of the process.
    EXPECT_FALSE(fnGetExistsOpeDefSisetu(kOther));
    // Joins the caller's transaction and leaves it running.
    DM().IBTransactionDAT.start();
    EXPECT_TRUE(fnGetExistsOpeDefSisetu(kOperator));
    EXPECT_TRUE(DM().IBTransactionDAT.inTransaction());
    DM().IBTransactionDAT.commit();
}

TEST_F(BranchTest, CompanyWithoutBranchesIsOneWholeCompanyEntryForAnyone)
{
    AccInfo().Siten = 0;
    twoBranches();
    EXPECT_TRUE(HasAllSitenRights(kOperator));
    const std::vector<std::string> company{J("株式会社テスト")};
    const unsigned flagSets[] = {
        TSitenList::kBranches,
        TSitenList::kWholeCompany,
        TSitenList::kWholeCompany | TSitenList::kGroups | TSitenList::kBranches | TSitenList::kDepartmentBranches,
        TSitenList::kBranches | TSitenList::kDepartmentBranches,
    };
    for (const unsigned flags : flagSets) {
        TSitenList list;
        list.SetSelectFlags(flags);
        list.BuildSitenList(kOperator);
        EXPECT_EQ(list.Texts(), company) << flags;
        EXPECT_EQ(list.GetCode(0), " ") << flags;
        EXPECT_EQ(list.Items()[0].Kind, TSitenListRec::WholeCompany) << flags;
    }
    TSitenList groupsOnly;
    groupsOnly.SetSelectFlags(TSitenList::kGroups);
    groupsOnly.BuildSitenList(TSitenList::kAllOperators);
    EXPECT_EQ(groupsOnly.Count(), 0);
}

TEST_F(BranchTest, WholeCompanyEntryNeedsEveryBranchAndIsLabelledByDataType)
{
    twoBranches();
    license(kOperator, "A");
    license(kOther, "A");
    license(kOther, "B");
    struct Case
    {
        std::int32_t dataType;
        const char* label;
    };
    const Case cases[] = {{1, "法人全体"}, {2, "総体"}, {3, "法人全体"}};
    for (const auto& c : cases) {
        AccInfo().DataType = c.dataType;
        EXPECT_EQ(texts(TSitenList::kAllOperators, TSitenList::kWholeCompany), std::vector<std::string>{J(c.label)});
        EXPECT_EQ(texts(kOther, TSitenList::kWholeCompany), std::vector<std::string>{J(c.label)});
        EXPECT_TRUE(texts(kOperator, TSitenList::kWholeCompany).empty());
    }
    EXPECT_EQ(texts(kOther, TSitenList::kWholeCompany | TSitenList::kBranches),
              (std::vector<std::string>{J("法人全体"), "A:" + J("本店"), "B:" + J("大阪支店")}));
}

TEST_F(BranchTest, GroupsAreListedWhenTheOperatorHoldsAllTheirBranches)
{
    twoBranches();
    branch("C", J("京都支店"), 1);
    group("G1", J("関西"), {"B", "C"});
    group("G2", J("本部"), {"A"});
    group("G3", J("全店"), {"A", "B", "C"});
    license(kOperator, "A");
    license(kOperator, "B");
    license(kOperator, "C");
    license(kOther, "A");
    license(kOther, "B");

    const std::vector<std::string> allGroups{"(G1):" + J("関西"), "(G2):" + J("本部"), "(G3):" + J("全店")};
    EXPECT_EQ(texts(TSitenList::kAllOperators, TSitenList::kGroups), allGroups);
    EXPECT_EQ(texts(kOperator, TSitenList::kGroups), allGroups);
    EXPECT_EQ(texts(kOther, TSitenList::kGroups), std::vector<std::string>{"(G2):" + J("本部")});
    // Department-exclusive branches come after the branches, as kind 3.
    TSitenList list;
    list.SetSelectFlags(TSitenList::kGroups | TSitenList::kBranches | TSitenList::kDepartmentBranches);
    list.BuildSitenList(kOther);
    EXPECT_EQ(list.Texts(), (std::vector<std::string>{"(G2):" + J("本部"), "A:" + J("本店"), "B:" + J("大阪支店")}));
    list.BuildSitenList(kOperator);
    ASSERT_EQ(list.Count(), 7);
    EXPECT_EQ(list.Texts()[6], "C:" + J("京都支店"));
    EXPECT_EQ(list.Items()[6].Kind, TSitenListRec::DepartmentBranch);
    EXPECT_EQ(list.Items()[5].Bumex, 1);
    EXPECT_EQ(list.Items()[0].Kind, TSitenListRec::GroupOrBusiness);
}

TEST_F(BranchTest, MedicalDataListsBusinessKindsInTheirOrderAndBranch00UnlessSwitchedOff)
{
    AccInfo().DataType = 3;
    AccInfo().Medical = true;
    branch("00", J("本部"), 0, 8);
    branch("01", J("病院"), 0, 8);
    branch("02", J("診療所"), 0, 8);
    branch("03", J("老健"), 0, 4);
    branch("04", J("売店"), 0, 1);
    group("G1", J("病院群"), {"01", "02"});
    for (const char* code : {"00", "01", "01", "03"}) {
        license(kOperator, code);
    }

    const std::vector<std::string> kinds{J("病院・診療所"), J("老人保健施設"), J("その他の事業")};
    std::vector<std::string> kindsAndGroups = kinds;
    kindsAndGroups.push_back("(G1):" + J("病院群"));
    EXPECT_EQ(texts(TSitenList::kAllOperators, TSitenList::kGroups), kindsAndGroups);
    // The operator holds "01" twice but not "02": no hospital entry, no group.
    EXPECT_EQ(texts(kOperator, TSitenList::kGroups), std::vector<std::string>{J("老人保健施設")});

    TSitenList list;
    list.SetSelectFlags(TSitenList::kGroups);
    list.SetMedicalGroups(false);
    list.BuildSitenList(TSitenList::kAllOperators);
    EXPECT_EQ(list.Texts(), kinds);
    EXPECT_EQ(list.Items()[1].Jigyou, 4);
    EXPECT_EQ(list.GetCode(1), "4");

    struct Case
    {
        std::int32_t filter;
        bool include00;
        std::vector<std::string> codes;
    };
    const Case cases[] = {
        {0, true, {"00", "01", "02", "03", "04"}},
        {0, false, {"01", "02", "03", "04"}},
        {8, true, {"00", "01", "02"}},
        {8, false, {"01", "02"}},
        {4, true, {"03"}},
    };
    for (const auto& c : cases) {
        TSitenList branches;
        branches.SetSelectFlags(TSitenList::kBranches);
        branches.SetJigyouFilter(c.filter);
        branches.SetInclude00(c.include00);
        branches.BuildSitenList(TSitenList::kAllOperators);
        std::vector<std::string> codes;
        for (const auto& item : branches.Items()) {
            codes.push_back(item.Code);
        }
        EXPECT_EQ(codes, c.codes) << c.filter << " " << c.include00;
    }

    TSitenList hospitals;
    hospitals.SetSelectFlags(TSitenList::kGroups | TSitenList::kBranches);
    hospitals.SetJigyouFilter(8);
    hospitals.SetMedicalGroups(false);
    hospitals.BuildSitenList(TSitenList::kAllOperators);
    ASSERT_EQ(hospitals.Count(), 4);
    EXPECT_EQ(hospitals.Texts()[0], J("病院・診療所"));
    EXPECT_EQ(hospitals.Items()[3].Jigyou, 8);
}

TEST_F(BranchTest, BranchColourComesFromTheColorLine)
{
    struct Case
    {
        const char* xstr;
        std::int32_t color;
    };
    const Case cases[] = {
        {"", TSitenList::kDefaultColor},
        {"COLOR=255", 255},
        {"MEMO=x\r\nCOLOR=65280\r\nOTHER=1", 65280},
        {"color = 12 ", 12},
        {"COLOR=abc", TSitenList::kDefaultColor},
        {"COLOR=12abc", TSitenList::kDefaultColor},
        {"COLOR=0", TSitenList::kDefaultColor},
        {"COLOR=-5", TSitenList::kDefaultColor},
        {"COLOR=", TSitenList::kDefaultColor},
        {"COLOR=99999999999", TSitenList::kDefaultColor},
        {"COLORS=7\nXCOLOR=8", TSitenList::kDefaultColor},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TSitenList::ColorOf(c.xstr), c.color) << c.xstr;
    }
    branch("A", J("本店"), 0, 0, "COLOR=255");
    branch("B", J("大阪支店"));
    TSitenList list;
    list.SetSelectFlags(TSitenList::kBranches);
    list.BuildSitenList(TSitenList::kAllOperators);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items()[0].Color, 255);
    EXPECT_EQ(list.Items()[1].Color, TSitenList::kDefaultColor);
}

TEST_F(BranchTest, RunsInTheTransactionItIsGiven)
{
    twoBranches();
    // A branch not yet committed is seen only through the transaction that added it.
    FbTransaction other(DM().IBDatabaseDAT);
    other.start();
    FbStatement insert(DM().IBDatabaseDAT, other);
    insert.setSql("INSERT INTO SISETUMST (SCODE,SNAME) VALUES ('C','C')");
    insert.execute();
    TSitenList list;
    list.SetSelectFlags(TSitenList::kBranches);
    list.BuildSitenList(TSitenList::kAllOperators);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_FALSE(DM().IBTransactionDAT.inTransaction());
    list.SetTransaction(other);
    list.BuildSitenList(TSitenList::kAllOperators);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_TRUE(other.inTransaction());
    other.rollback();
}

TEST_F(BranchTest, DatabaseErrorsAreReportedWithTheirWhereTexts)
{
    RecordingMessageService messages;
    twoBranches();
    dropTable("OPLICENSE");

    TSitenList list;
    list.SetSelectFlags(TSitenList::kBranches);
    EXPECT_THROW(list.BuildSitenList(kOperator), EFirebirdError);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(DM().IBTransactionDAT.inTransaction());
    EXPECT_NE(logText().find("Error=TSitenList.Execute"), std::string::npos);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(QStringLiteral("支店リストの取得に失敗しました。")));

    // The rights check answers no once the list has reported its error.
    messages.clear();
    EXPECT_FALSE(HasAllSitenRights(kOperator));
    EXPECT_EQ(messages.shown().size(), 1u);

    messages.clear();
    EXPECT_FALSE(fnGetExistsOpeDefSisetu(kOperator));
    EXPECT_NE(logText().find("Error=TDM.fnGetExistsOpeDefSisetu"), std::string::npos);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(
        messages.shown()[0].text.startsWith(QStringLiteral("通常使用するデータ（本・支店）の取得に失敗しました。")));
    EXPECT_FALSE(DM().IBTransactionDAT.inTransaction());
}

} // namespace
} // namespace rendo
