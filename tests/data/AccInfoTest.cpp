#include "data/AccInfo.h"
#include "SharedSettingsGuard.h"
#include "TestDatabase.h"
#include "data/AccountNames.h"
#include "data/DbErrorLog.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/firebird/TransactionScope.h"
#include "util/Cp932.h"
#include "util/EasyCode.h"
#include "util/RecordingMessageService.h"
#include "util/TextProtection.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace rendo {
namespace {

std::string J(const char* utf8)
{
    return ToCp932(QString::fromUtf8(utf8));
}

TDateTime D(int year, int month, int day)
{
    return EncodeDate(year, month, day);
}

// A scramble alphabet in an order of the test's own, with its key.
const EasyCodeSettings kEasyCode{"zyxwvutsrqponmlkjihgfedcba9876543210ZYXWVUTSRQPONMLKJIHGFEDCBA", "LedgerKey"};

// One empty company database per layout, made once; every test works on a copy of one.
class AccInfoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_templates = std::make_unique<TestDatabase>();
        const std::string schema = RENDO_SCHEMA_DIR;
        s_templates->create("current.fdb", schema + "/company.sql");
        s_templates->create("older.fdb", schema + "/company.sql", schema + "/company-older.sql");
    }
    static void TearDownTestSuite() { s_templates.reset(); }

    void SetUp() override
    {
        m_savedInfo = AccInfo();
        ASSERT_TRUE(m_appData.isValid());
        Shared().ConnectionMode = 0;
        Shared().DatabaseHost.clear();
        Shared().DatabaseUser = TestDatabase::options().user;
        Shared().DatabasePassword = TestDatabase::options().password;
        Shared().AppDataFolder = m_appData.path().toStdString();
        ResetDbErrorStateForTests();
        m_module = std::make_unique<ScopedDataModule>();
    }
    void TearDown() override
    {
        m_module.reset();
        ClearProtectionKey();
        m_settings.restore();
        AccInfo() = m_savedInfo;
    }

    // Copies the empty database of the layout into the data folder and connects it.
    void open(bool older = false)
    {
        std::filesystem::create_directories(m_db.folder() + "/DATA/1");
        std::filesystem::copy_file(s_templates->path(older ? "older.fdb" : "current.fdb"),
                                   m_db.path("DATA/1/vxacc.fdb"));
        Shared().CurrentDataPath = m_db.folder() + "/DATA/1";
        ASSERT_TRUE(DM().fnAccDatConnected("", Shared().CurrentDataPath, 0));
        if (DM().IBTransactionDAT.inTransaction()) {
            DM().IBTransactionDAT.commit();
        }
    }
    // A corporation, fiscal year April 2024 to March 2025, closing at the end of the month.
    void openCompany(int dataType = 1, int codeType = 1, bool older = false)
    {
        open(older);
        exec("INSERT INTO ACCDEF1 (REC, DATATYPE, CODETYPE, SHOUGOU, NENDO, KISHU, KIMATU, KAISI, SIME, KAISINO) "
             "VALUES (1, :DATATYPE, :CODETYPE, :SHOUGOU, 12, :KISHU, :KIMATU, :KISHU, 99, 1)",
             [&](FbStatement& s) {
                 s.param("DATATYPE").setInteger(dataType);
                 s.param("CODETYPE").setInteger(codeType);
                 s.param("SHOUGOU").setText(J("㈱テスト商事①"));
                 s.param("KISHU").setDate(D(2024, 4, 1));
                 s.param("KIMATU").setDate(D(2025, 3, 31));
             });
    }
    void exec(const std::string& sql, const std::function<void(FbStatement&)>& bind = {})
    {
        FbStatement statement(DM().IBDatabaseDAT, DM().IBTransactionDAT);
        TransactionScope scope(DM().IBTransactionDAT);
        statement.setSql(sql);
        if (bind) {
            bind(statement);
        }
        statement.execute();
        scope.commit();
    }
    void putReg(const char* group, const char* code, const char* type, const std::string& text)
    {
        exec("INSERT INTO ACCREG (AGROUP, ACODE, ATYPE, ATEXT) VALUES (:G, :C, :T, :X)", [&](FbStatement& s) {
            s.param("G").setText(J(group));
            s.param("C").setText(J(code));
            s.param("T").setText(J(type));
            s.param("X").setText(text);
        });
    }
    // The stored text of a registry row, "<none>" when there is no row.
    std::string regText(const char* group, const char* code)
    {
        FbStatement query(DM().IBDatabaseDAT, DM().IBTransactionDAT);
        TransactionScope scope(DM().IBTransactionDAT);
        query.setSql("SELECT ATEXT FROM ACCREG WHERE AGROUP=:G AND ACODE=:C");
        query.param("G").setText(J(group));
        query.param("C").setText(J(code));
        query.open();
        std::string text = query.eof() ? "<none>" : query.field("ATEXT").asText();
        query.close();
        scope.commit();
        return text;
    }
    void addAccount(const char* name, const std::string& kcode, const std::string& userCode)
    {
        exec("INSERT INTO KAMOKUMST (KCODE, KNAME, USERCODE) VALUES (:K, :N, :U)", [&](FbStatement& s) {
            s.param("K").setText(kcode);
            s.param("N").setText(J(name));
            s.param("U").setText(userCode);
        });
        exec("INSERT INTO ACCDEF2 (KNAME, KCODE) VALUES (:N, :K)", [&](FbStatement& s) {
            s.param("N").setText(J(name));
            s.param("K").setText(kcode);
        });
    }
    void writeEasyCodeSettings()
    {
        std::filesystem::create_directories(m_appData.path().toStdString() + "/ini");
        std::ofstream(DataPasswordSettingsPath(), std::ios::binary)
            << "[EASYCODE]\r\nALPHABET=" << kEasyCode.alphabet << "\r\nKEY=" << kEasyCode.key << "\r\n";
    }
    static std::string scramble(const std::string& plain)
    {
        TEasyCodeRec rec;
        rec.MaxLength = -1;
        rec.Key = kEasyCode.key;
        rec.Plain = plain;
        if (!EasyEncode(rec, kEasyCode.alphabet)) {
            throw std::runtime_error("cannot scramble " + plain);
        }
        return rec.Scrambled;
    }
    std::string logText() const
    {
        std::ifstream in(m_appData.path().toStdString() + "/log/ErrFbAccess.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static std::unique_ptr<TestDatabase> s_templates;
    TestDatabase m_db;
    QTemporaryDir m_appData;
    SharedSettingsGuard m_settings;
    TAccInfoRec m_savedInfo;
    std::unique_ptr<ScopedDataModule> m_module;
};

std::unique_ptr<TestDatabase> AccInfoTest::s_templates;

TEST(AccInfoTypeNamesTest, DataAndCodeTypesGiveTheirNamesOrRefuse)
{
    struct Case
    {
        int dataType;
        int codeType;
        const char* name;     // without the data type; nullptr when refused
        const char* withType; // with it
        const char* error;    // part of the refusal
    };
    const Case cases[] = {
        {1, 1, "", "法人", nullptr},
        {1, 2, nullptr, nullptr, "該当のデータタイプを処理することが出来ません。(CodeType=2)"},
        {1, 0, nullptr, nullptr, "該当のデータタイプを処理することが出来ません。(CodeType=0)"},
        {2, 1, "一般", "個人／一般", nullptr},
        {2, 2, "不動産", "個人／不動産", nullptr},
        {2, 3, "クリニック", "個人／クリニック", nullptr},
        {2, 4, "農業", "個人／農業", nullptr},
        {2, 5, nullptr, nullptr, "該当のコードタイプを処理することが出来ません。(CodeType=5)"},
        {3, 1, "", "医療法人", nullptr},
        {3, 2, nullptr, nullptr, "該当のコードタイプを処理することが出来ません。(CodeType=2)"},
        {4, 1, nullptr, nullptr, "該当のデータタイプを処理することが出来ません。(DataType=4)"},
        {0, 0, nullptr, nullptr, "該当のデータタイプを処理することが出来ません。(DataType=0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dataType << "/" << c.codeType);
        if (c.name) {
            EXPECT_EQ(GetCodeTypeName(c.dataType, c.codeType, false), J(c.name));
            EXPECT_EQ(GetCodeTypeName(c.dataType, c.codeType, true), J(c.withType));
            continue;
        }
        for (const bool withType : {false, true}) {
            try {
                GetCodeTypeName(c.dataType, c.codeType, withType);
                ADD_FAILURE() << "accepted";
            } catch (const std::runtime_error& error) {
                const QString text = QString::fromUtf8(error.what());
                EXPECT_TRUE(text.startsWith(QStringLiteral("このプログラムでは、"))) << error.what();
                EXPECT_TRUE(text.endsWith(QString::fromUtf8(c.error))) << error.what();
            }
        }
    }
    EXPECT_EQ(GetDataTypeName(2), J("個人"));
    EXPECT_THROW(GetDataTypeName(9), std::runtime_error);
}

TEST_F(AccInfoTest, ReadsTheCompanyRecordOfTheCurrentLayout)
{
    RecordingMessageService messages;
    openCompany();
    exec("UPDATE ACCDEF1 SET GROUPID=10000, ENTTEXT=:ENT, AO_YAGO=:YAGO, TAXDEFUH=2, TAXU_HASUU=1, TAXH_HASUU=2, "
         "SDAI_HASUU1=2, SDAI_HASUU3=1, SITEN=1, BUMON=1, FUMEI_KCODE='9999', GENKA_HWORD6=:HW6, "
         "WEB_HOLDER='web01', CLOUD_LINE=3, READ_ONLY=1, KURIKOSI1=5, KURIKOSI2=6, OLD_TAX_RATE2=0.05, "
         "NEW_TAX_RATE3=0.1, CHG_DAYS1=:CHG",
         [](FbStatement& s) {
             s.param("ENT").setText(J("テスト商事　本社"));
             s.param("YAGO").setText(J("屋号"));
             s.param("HW6").setText(J("補助六"));
             s.param("CHG").setDate(D(2019, 10, 1));
         });
    exec("UPDATE ACCVERSION SET MAJOR=15, MINOR1=2, MINOR2=0 WHERE REC=1");
    exec("INSERT INTO ACCVERSION (REC, MAJOR, MINOR1, MINOR2) VALUES (2, 15, 10, 1)");
    exec("INSERT INTO ACCVERSION (REC, MAJOR, MINOR1, MINOR2) VALUES (3, 14, 99, 9)");
    for (const char* code : {"01", "02", ""}) {
        exec(std::string("INSERT INTO BUMONMST (BCODE) VALUES ('") + code + "')");
    }
    exec("INSERT INTO ACCTOTALNAME (KGROUP, PLUSNAME) VALUES ('5680', :N)",
         [](FbStatement& s) { s.param("N").setText(J("販売費計")); });
    addAccount("現金", "1001", "100");
    addAccount("繰越利益剰余金", "3001", "300");
    addAccount("受取手形", "1101", "110");
    addAccount("事業主貸", "1201", "120");
    addAccount("不明", "9999", "999");
    exec("INSERT INTO TUSIN_ID (REC, HOLDER, PASWORD) VALUES (1, 'holder1', 'secret1')");
    putReg("基本設定", "合算データ数", "整数", "3");
    putReg("基本設定", "一括税抜処理", "整数", "1");
    putReg("基本設定", "使用税率3%", "論理", "TRUE");
    putReg("通信設定", "クラウド区分", "整数", "2");
    std::array<unsigned char, 32> key{};
    key[0] = 7;
    SetProtectionKey(key);
    putReg("基本設定", "＃KEY", "文字", ProtectText(J("個人番号キー")));

    // Values of a data set read before must not survive into this one.
    AccInfo().SystemCodes.JigyounusiKasi = {"old", "old"};

    ASSERT_TRUE(fnGetAccInfo());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(DM().IBTransactionDAT.inTransaction());
    const TAccInfoRec& info = AccInfo();
    EXPECT_EQ(info.GroupId, 10000);
    EXPECT_EQ(info.EntText, J("テスト商事　本社"));
    EXPECT_EQ(info.Shougou, J("㈱テスト商事①"));
    EXPECT_EQ(info.AoYago, J("屋号"));
    EXPECT_EQ(info.DataTypeName, J("法人"));
    EXPECT_EQ(info.CodeTypeName, "");
    EXPECT_FALSE(info.Medical);
    EXPECT_EQ(info.Nendo, 12);
    EXPECT_EQ(info.Kishu, D(2024, 4, 1));
    EXPECT_EQ(info.Kimatu, D(2025, 3, 31));
    EXPECT_EQ(info.TaxUHasuu, 1);
    EXPECT_EQ(info.TaxHHasuu, 2);
    EXPECT_EQ(info.SdaiHasuu1, 2);
    EXPECT_EQ(info.SdaiHasuu3, 1);
    EXPECT_EQ(info.OldTaxRate[1], 500);
    EXPECT_EQ(info.NewTaxRate[2], 1000);
    EXPECT_EQ(info.ChgDays[0], D(2019, 10, 1));
    EXPECT_EQ(info.GenkaHWord[5], J("補助六"));
    EXPECT_EQ(info.WebHolder, "web01");
    EXPECT_EQ(info.CloudLine, 3);
    EXPECT_TRUE(info.ReadOnly);
    EXPECT_EQ(info.Kurikosi1, 5);
    EXPECT_EQ(info.Kurikosi2, 6);
    EXPECT_EQ(info.Siten, 1);
    EXPECT_EQ(info.BumonCount, 2);
    EXPECT_EQ(info.VerMajor, 15);
    EXPECT_EQ(info.VerMinor1, 10);
    EXPECT_EQ(info.VerMinor2, 1);
    EXPECT_EQ(info.TotalNames[2], J("販売費計"));
    EXPECT_EQ(info.TotalNames[0], "");
    EXPECT_EQ(info.SystemCodes.Genkin.KCode, "1001");
    EXPECT_EQ(info.SystemCodes.Genkin.UserCode, "100");
    EXPECT_EQ(info.SystemCodes.KurikosiRieki.UserCode, "300");
    EXPECT_EQ(info.SystemCodes.UketoriTegata.KCode, "1101");
    EXPECT_EQ(info.SystemCodes.Shokuchi.KCode, "");
    EXPECT_EQ(info.SystemCodes.JigyounusiKasi.KCode, "");
    EXPECT_EQ(info.SystemCodes.JigyounusiKasi.UserCode, "");
    EXPECT_EQ(info.FumeiUserCode, "999");
    EXPECT_EQ(info.TusinHolder, "holder1");
    EXPECT_EQ(info.TusinPassword, "secret1");
    EXPECT_EQ(info.GassanDataCount, 3);
    EXPECT_EQ(info.IkkatuZeinuki, 0);
    EXPECT_EQ(info.CloudKbn, 2);
    EXPECT_EQ(info.KobetuGenkaName, J("個別原価"));
    EXPECT_EQ(info.MyNumberKey, J("個人番号キー"));
    EXPECT_EQ(info.MyNumberValue, "");
    EXPECT_TRUE(info.TaxRate3);
    EXPECT_FALSE(info.TaxRate5);
    EXPECT_TRUE(info.TaxRate8);
    EXPECT_EQ(info.DataPassword, "");
    // Reading with defaults leaves the rows behind, as the accounting product expects.
    EXPECT_EQ(regText("減価償却設定", "250%定率法で償却する経過措置"), "0");
    EXPECT_EQ(regText("基本設定", "個別原価別名"), J("個別原価"));
    EXPECT_EQ(regText("基本設定", "一括税抜処理"), "1");
}

// The accounts a data set names depend on its kind; the others are cleared.
TEST_F(AccInfoTest, SystemAccountsFollowTheDataType)
{
    openCompany();
    const char* names[] = {"現金",     "仮払消費税", "仮受消費税",       "繰越利益剰余金", "前期繰越利益", "諸口",
                           "受取手形", "割引手形",   "裏書手形",         "事業主貸",       "事業主借",     "元入金",
                           "給料",     "賞与",       "賞与引当金繰入額", "退職給付費用"};
    int n = 0;
    for (const char* name : names) {
        ++n;
        addAccount(name, "K" + std::to_string(n), "U" + std::to_string(n));
    }
    struct Case
    {
        int dataType;
        int codeType;
        const char* kurikosi; // user code of the carried-forward account
        bool bills;
        bool owner;
        bool medical;
    };
    const Case cases[] = {
        {1, 1, "U4", true, false, false},
        {2, 1, "U4", false, true, false},
        {3, 1, "U5", false, false, true},
        {2, 4, "U4", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dataType << "/" << c.codeType);
        exec("UPDATE ACCDEF1 SET DATATYPE=" + std::to_string(c.dataType) + ", CODETYPE=" + std::to_string(c.codeType));
        ASSERT_TRUE(fnGetAccInfo());
        const TSystemCodes& codes = AccInfo().SystemCodes;
        EXPECT_EQ(AccInfo().Medical, c.medical);
        EXPECT_EQ(codes.Genkin.UserCode, "U1");
        EXPECT_EQ(codes.KariukeShouhizei.KCode, "K3");
        EXPECT_EQ(codes.KurikosiRieki.UserCode, c.kurikosi);
        EXPECT_EQ(codes.Shokuchi.UserCode, "U6");
        EXPECT_EQ(codes.WaribikiTegata.UserCode, c.bills ? "U8" : "");
        EXPECT_EQ(codes.Motoirekin.UserCode, c.owner ? "U12" : "");
        EXPECT_EQ(codes.ShouyoHikiateKuriire.UserCode, c.medical ? "U15" : "");
        EXPECT_EQ(codes.TaishokuKyuhuHiyou.KCode, c.medical ? "K16" : "");
    }
}

TEST_F(AccInfoTest, UnsupportedCodeTypeFailsAndKeepsWhatWasRead)
{
    RecordingMessageService messages;
    openCompany(1, 2);
    AccInfo().DataType = 0;
    AccInfo().Shougou = "old";
    AccInfo().CodeTypeName = "old";

    EXPECT_FALSE(fnGetAccInfo());
    EXPECT_FALSE(DM().IBTransactionDAT.inTransaction());
    ASSERT_EQ(messages.shown().size(), 1u);
    const QString text = messages.shown()[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("基本情報の取得に失敗しました。\r"))) << text.toStdString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("このプログラムでは、該当のデータタイプを処理することが出来ません。(CodeType=2)")))
        << text.toStdString();
    EXPECT_EQ(AccInfo().DataType, 1);
    EXPECT_EQ(AccInfo().CodeType, 2);
    EXPECT_EQ(AccInfo().Shougou, J("㈱テスト商事①"));
    // The data type's name comes before the code type is judged.
    EXPECT_EQ(AccInfo().DataTypeName, J("法人"));
    EXPECT_EQ(AccInfo().CodeTypeName, "");
}

TEST_F(AccInfoTest, MissingRowOrRequiredColumnFails)
{
    RecordingMessageService messages;
    open();
    // A column that every layout has is missing; the row too, at first.
    exec("ALTER TABLE ACCDEF1 DROP AO_KANYU");
    EXPECT_FALSE(fnGetAccInfo());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(
        messages.shown()[0].text.contains(QStringLiteral("基本設定(ACCDEF1)のレコードが見つかりませんでした。")));
    EXPECT_EQ(logText(), "");

    // With the row, the missing column is a database error, reported and logged.
    exec("INSERT INTO ACCDEF1 (REC, DATATYPE, CODETYPE) VALUES (1, 1, 1)");
    messages.clear();
    EXPECT_FALSE(fnGetAccInfo());
    EXPECT_FALSE(messages.shown().empty());
    EXPECT_NE(logText().find("TDM.fnGetAccInfo"), std::string::npos);
    EXPECT_FALSE(DM().IBTransactionDAT.inTransaction());
}

TEST_F(AccInfoTest, OlderLayoutReadsWithoutTheOptionalColumns)
{
    openCompany(1, 1, true);
    exec("UPDATE ACCVERSION SET MAJOR=11, MINOR1=3 WHERE REC=1");
    // Older still: without the other optional columns either.
    exec("ALTER TABLE ACCDEF1 DROP KESSAN_KIKAN, DROP SDAI_HASUU3, DROP GENKA_HWORD6, DROP WEB_HOLDER, "
         "DROP KURIKOSI1, DROP KURIKOSI2");
    exec("UPDATE ACCDEF1 SET TAXDEFUH=4");
    AccInfo().SdaiHasuu3 = 2;
    AccInfo().WebHolder = "old";
    AccInfo().ReadOnly = true;
    AccInfo().CloudLine = 5;

    ASSERT_TRUE(fnGetAccInfo());
    EXPECT_FALSE(AccInfo().ReadOnly);
    EXPECT_EQ(AccInfo().CloudLine, 0);
    EXPECT_EQ(AccInfo().CloudTime, 0);
    EXPECT_EQ(AccInfo().SdaiHasuu3, 0);
    EXPECT_EQ(AccInfo().WebHolder, "");
    EXPECT_EQ(AccInfo().Kurikosi1, 4);
    EXPECT_EQ(AccInfo().Kurikosi2, 4);
    EXPECT_EQ(AccInfo().VerMajor, 11);
    EXPECT_EQ(AccInfo().VerMinor1, 3);
}

TEST_F(AccInfoTest, PreviousYearsComeFromTheRowOrTwelveMonthsBack)
{
    openCompany();
    struct Case
    {
        TDateTime kishu;
        TDateTime zKishu; // stored; 0 for none
        TDateTime zzKishu;
        TDateTime wantZ;
        TDateTime wantZZ;
    };
    const Case cases[] = {
        {D(2024, 4, 1), 0, 0, D(2023, 4, 1), D(2022, 4, 1)},
        {D(2024, 2, 29), 0, 0, D(2023, 2, 28), D(2022, 2, 28)},
        // A short previous year: the stored start wins, the year before is derived from it.
        {D(2024, 4, 1), D(2023, 10, 1), 0, D(2023, 10, 1), D(2022, 10, 1)},
        {D(2024, 4, 1), D(2023, 4, 1), D(2021, 1, 1), D(2023, 4, 1), D(2021, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kishu << " " << c.zKishu << " " << c.zzKishu);
        exec("UPDATE ACCDEF1 SET KISHU=:K, ZKISHU=:Z, ZZKISHU=:ZZ", [&](FbStatement& s) {
            s.param("K").setDate(c.kishu);
            c.zKishu == 0 ? s.param("Z").setNull() : s.param("Z").setDate(c.zKishu);
            c.zzKishu == 0 ? s.param("ZZ").setNull() : s.param("ZZ").setDate(c.zzKishu);
        });
        ASSERT_TRUE(fnGetAccInfo());
        EXPECT_EQ(AccInfo().ZKishu, c.wantZ);
        EXPECT_EQ(AccInfo().ZKimatu, AddDays(c.kishu, -1));
        EXPECT_EQ(AccInfo().ZZKishu, c.wantZZ);
        EXPECT_EQ(AccInfo().ZZKimatu, AddDays(c.wantZ, -1));
    }
}

TEST_F(AccInfoTest, MonthIndexesAndOffsetsOfAnAprilYear)
{
    openCompany();
    struct Case
    {
        int sime;
        TDateTime kishu, kimatu, kaisi;
        int kaisiNo;
        int startIndex, endIndex, startOffset, endOffset;
    };
    const Case cases[] = {
        {99, D(2024, 4, 1), D(2025, 3, 31), D(2024, 4, 1), 1, 0, 15, 0, 11},
        {99, D(2024, 4, 1), D(2025, 3, 31), D(2024, 10, 1), 7, 8, 15, 6, 11},
        // Closing on the 20th: the year of April starts on 21 March.
        {20, D(2024, 3, 21), D(2025, 3, 20), D(2024, 3, 21), 1, 0, 15, 0, 11},
        {20, D(2024, 3, 21), D(2025, 3, 20), D(2024, 7, 25), 5, 5, 15, 4, 11},
        // A first year of nine months ends on the third quarter's last month.
        {99, D(2024, 7, 1), D(2025, 3, 31), D(2024, 7, 1), 12, 14, 11, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sime << " " << c.kaisi);
        exec("UPDATE ACCDEF1 SET SIME=:S, KISHU=:K, KIMATU=:E, KAISI=:A, KAISINO=:N", [&](FbStatement& s) {
            s.param("S").setInteger(c.sime);
            s.param("K").setDate(c.kishu);
            s.param("E").setDate(c.kimatu);
            s.param("A").setDate(c.kaisi);
            s.param("N").setInteger(c.kaisiNo);
        });
        ASSERT_TRUE(fnGetAccInfo());
        EXPECT_EQ(AccInfo().StartMonthIndex, c.startIndex);
        EXPECT_EQ(AccInfo().EndMonthIndex, c.endIndex);
        EXPECT_EQ(AccInfo().StartOffset, c.startOffset);
        EXPECT_EQ(AccInfo().EndOffset, c.endOffset);
    }
}

TEST_F(AccInfoTest, DataPasswordByVersion)
{
    writeEasyCodeSettings();
    openCompany();
    struct Case
    {
        int major;
        const char* plain; // "データパスワード", nullptr for no row
        std::string v2;    // "データパスワードV2" as stored, empty for no row
        const char* want;
    };
    const Case cases[] = {
        {6, "  abc12  ", "", "abc12"},
        {6, "　pass　", scramble("other"), "pass"},
        {6, "   ", "", ""},
        {6, "　 ", "", ""},
        {6, nullptr, "", ""},
        // From version 7 only the scrambled value counts, even when it is missing.
        {7, "abc12", "", ""},
        {7, "abc12", scramble("Zy09ab"), "Zy09ab"},
        {15, nullptr, " " + scramble("pw") + J("　"), "pw"},
        {15, nullptr, scramble("abcdefghij"), "abcdefgh"},
        {15, nullptr, "#!?", ""},
        {15, nullptr, J("あいう"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << " [" << (c.plain ? c.plain : "-") << "] [" << c.v2 << "]");
        exec("DELETE FROM ACCREG");
        exec("UPDATE ACCVERSION SET MAJOR=" + std::to_string(c.major) + " WHERE REC=1");
        if (c.plain) {
            putReg("基本設定", "データパスワード", "文字", J(c.plain));
        }
        if (!c.v2.empty()) {
            putReg("基本設定", "データパスワードV2", "文字", c.v2);
        }
        AccInfo().DataPassword = "stale";
        ASSERT_TRUE(fnGetAccInfo());
        EXPECT_EQ(AccInfo().DataPassword, c.want);
    }
}

// Without the scramble settings a protected data set must not pass for one without a password.
TEST_F(AccInfoTest, ScrambledPasswordWithoutSettingsFails)
{
    RecordingMessageService messages;
    openCompany();
    ASSERT_TRUE(fnGetAccInfo()); // no password: no settings needed
    EXPECT_EQ(AccInfo().DataPassword, "");

    exec("DELETE FROM ACCREG");
    putReg("基本設定", "データパスワードV2", "文字", scramble("secret"));
    EXPECT_FALSE(fnGetAccInfo());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(QStringLiteral("基本情報の取得に失敗しました。\r")));
    EXPECT_FALSE(DM().IBTransactionDAT.inTransaction());

    writeEasyCodeSettings();
    ASSERT_TRUE(fnGetAccInfo());
    EXPECT_EQ(AccInfo().DataPassword, "secret");
}

// The audit setting defaults to TRUE when the fixing date is a quarter end or the year end.
TEST_F(AccInfoTest, AuditDefaultFollowsTheFixingDate)
{
    openCompany();
    exec("UPDATE ACCDEF1 SET SIME=20, KISHU=:K, KIMATU=:E", [](FbStatement& s) {
        s.param("K").setDate(D(2024, 3, 21));
        s.param("E").setDate(D(2025, 3, 20));
    });
    struct Case
    {
        TDateTime fix;      // 0: null
        const char* stored; // existing row, nullptr for none
        bool want;
    };
    const Case cases[] = {
        {D(2024, 6, 20), nullptr, true},       {D(2024, 9, 20), nullptr, true},
        {D(2024, 12, 20), nullptr, true},      {D(2025, 3, 20), nullptr, true},
        {D(2024, 6, 20) + 0.5, nullptr, true}, {D(2024, 6, 30), nullptr, false},
        {D(2024, 5, 20), nullptr, false},      {0, nullptr, false},
        {D(2025, 3, 20), "FALSE", false},      {D(2024, 5, 20), "TRUE", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fix << " " << (c.stored ? c.stored : "-"));
        exec("DELETE FROM ACCREG");
        if (c.stored) {
            putReg("基本設定", "監査処理＿決算仕訳含む", "論理", c.stored);
        }
        exec("UPDATE ACCDEF1 SET KANSA_FIXDATE=:F",
             [&](FbStatement& s) { c.fix == 0 ? s.param("F").setNull() : s.param("F").setDate(c.fix); });
        ASSERT_TRUE(fnGetAccInfo());
        EXPECT_EQ(AccInfo().KansaKessanSiwake, c.want);
        EXPECT_EQ(regText("基本設定", "監査処理＿決算仕訳含む"), c.stored ? c.stored : (c.want ? "TRUE" : "FALSE"));
    }
    const std::array<TDateTime, 3> quarters{D(2024, 6, 20), D(2024, 9, 20), D(2024, 12, 20)};
    EXPECT_EQ(AccInfo().QuarterEnds, quarters);
}

TEST_F(AccInfoTest, LookUpsOfTotalNamesAndUserCodes)
{
    RecordingMessageService messages;
    open();
    exec("INSERT INTO ACCTOTALNAME (KGROUP, PLUSNAME) VALUES ('5880', :N)",
         [](FbStatement& s) { s.param("N").setText(J("合計①")); });
    exec("INSERT INTO KAMOKUMST (KCODE, KNAME, USERCODE) VALUES ('0100', 'x', '10')");

    EXPECT_EQ(fnGetAccTotalName("5880", "PLUSNAME"), J("合計①"));
    EXPECT_EQ(fnGetAccTotalName("5790", "PLUSNAME"), "");
    EXPECT_EQ(GetKamokuUserCode("0100"), "10");
    EXPECT_EQ(GetKamokuUserCode("0200"), "");
    EXPECT_EQ(GetKamokuUserCode(J("　 ")), "");
    EXPECT_EQ(SetSystemCode(J("現金")).KCode, "");
    EXPECT_TRUE(messages.shown().empty());

    // A column name is never taken into the SQL unless it is a plain name.
    EXPECT_EQ(fnGetAccTotalName("5880", "PLUSNAME FROM ACCTOTALNAME --"), "");
    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(logText(), "");
    // An unknown column is a database error, reported with the operation's name.
    EXPECT_EQ(fnGetAccTotalName("5880", "NOSUCHCOLUMN"), "");
    EXPECT_EQ(messages.shown().size(), 2u);
    EXPECT_NE(logText().find("TDM.fnGetAccTotalName"), std::string::npos);
    EXPECT_FALSE(DM().IBTransactionDAT.inTransaction());
}

} // namespace
} // namespace rendo
