#include "SharedSettingsGuard.h"
#include "TestDatabase.h"
#include "data/AccRegistry.h"
#include "data/DbErrorLog.h"
#include "data/SharedSettings.h"
#include "data/SysDef.h"
#include "data/SysRegistry.h"
#include "data/TDM.h"
#include "data/firebird/FbError.h"
#include "data/firebird/TransactionScope.h"
#include "util/Cp932.h"
#include "util/RecordingMessageService.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace rendo {
namespace {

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

// A system database and a company data set from the schema files, both connected, with
// the system transaction ended so that each operation starts its own unless a test opens one.
class RegistryStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedSysDef = SysDef();
        ASSERT_TRUE(m_appData.isValid());
        ASSERT_TRUE(m_temp.isValid());
        std::filesystem::create_directories(m_db.folder() + "/sys");
        std::filesystem::create_directories(m_db.folder() + "/DATA/1");
        m_db.create("sys/vxaccdef.fdb", Schema("system.sql"));
        m_db.create("DATA/1/vxacc.fdb", Schema("company.sql"));
        Shared().ConnectionMode = 0;
        Shared().DatabaseHost.clear();
        Shared().SystemDataFolder = m_db.folder() + "/sys";
        Shared().CurrentDataPath = m_db.folder() + "/DATA/1";
        Shared().DatabaseUser = TestDatabase::options().user;
        Shared().DatabasePassword = TestDatabase::options().password;
        Shared().AppDataFolder = m_appData.path().toStdString();
        Shared().TempFolder = m_temp.path().toStdString();
        Shared().GroupId = 10000;
        Shared().OperatorCode = 100000001;
        Shared().EditionKind = 0;
        ResetDbErrorStateForTests();
        m_module = std::make_unique<ScopedDataModule>();
        ASSERT_TRUE(DM().fnAccDefConnected("", 1));
        ASSERT_TRUE(DM().fnAccDatConnected("", m_db.folder() + "/DATA/1", 0));
        if (DM().IBTransactionDEF.inTransaction()) {
            DM().IBTransactionDEF.commit();
        }
        if (DM().IBTransactionDAT.inTransaction()) {
            DM().IBTransactionDAT.commit();
        }
    }
    void TearDown() override
    {
        m_module.reset();
        m_settings.restore();
        SysDef() = m_savedSysDef;
    }

    // Rows and values as another reader sees them after the operations committed.
    std::int64_t count(FbAttachment& database, FbTransaction& transaction, const std::string& sql,
                       const std::vector<std::pair<const char*, std::string>>& params = {})
    {
        FbStatement query(database, transaction);
        TransactionScope scope(transaction);
        query.setSql(sql);
        for (const auto& [name, value] : params) {
            query.param(name).setText(value);
        }
        query.open();
        const std::int64_t n = query.fieldAt(0).asInteger();
        query.close();
        scope.commit();
        return n;
    }
    std::string accText(const std::string& group, const std::string& code, const char* column = "ATEXT")
    {
        FbStatement query(DM().IBDatabaseDAT, DM().IBTransactionDAT);
        TransactionScope scope(DM().IBTransactionDAT);
        query.setSql(std::string("SELECT ") + column + " FROM ACCREG WHERE AGROUP=:G AND ACODE=:C");
        query.param("G").setText(group);
        query.param("C").setText(code);
        query.open();
        std::string text = query.eof() ? "<none>" : query.field(column).asText();
        query.close();
        scope.commit();
        return text;
    }
    void sysExec(const std::string& sql)
    {
        TransactionScope scope(DM().IBTransactionDEF);
        DM().IBSQLDEF.setSql(sql);
        DM().IBSQLDEF.execute();
        scope.commit();
    }
    std::string logText() const { return ReadAll(m_appData.path().toStdString() + "/log/ErrFbAccess.log"); }

    TestDatabase m_db;
    QTemporaryDir m_appData;
    QTemporaryDir m_temp;
    SharedSettingsGuard m_settings;
    TSysDefRec m_savedSysDef;
    std::unique_ptr<ScopedDataModule> m_module;
};

// How a stored text reads by the requested type, in both registries.
TEST_F(RegistryStoreTest, StoredTextsReadByTheRequestedType)
{
    struct Case
    {
        const char* type;
        const char* stored;
        TRegValue company;
        TRegValue system;
    };
    const std::string typeError = kDataTypeError;
    const Case cases[] = {
        {"文字", "あいう", TRegValue::Text(J("あいう")), TRegValue::Text(J("あいう"))},
        {"文字", "", TRegValue::Text(" "), TRegValue::Text(" ")},
        {"整数", "", TRegValue::Integer(0), TRegValue::Integer(0)},
        {"整数", "-42", TRegValue::Integer(-42), TRegValue::Integer(-42)},
        {"整数", "12x", TRegValue::Integer(0), TRegValue::Integer(0)},
        {"論理", "TRUE", TRegValue::Bool(true), TRegValue::Bool(true)},
        {"論理", "true", TRegValue::Bool(true), TRegValue::Bool(false)},
        {"論理", "True", TRegValue::Bool(true), TRegValue::Bool(false)},
        {"論理", "yes", TRegValue::Bool(false), TRegValue::Bool(false)},
        {"金額", "1234.5", TRegValue::Amount(12345000), TRegValue::Amount(12345000)},
        {"金額", "abc", TRegValue::Amount(0), TRegValue::Amount(0)},
        {"日付", "2024/02/29", TRegValue::Date(EncodeDate(2024, 2, 29)), TRegValue::Date(EncodeDate(2024, 2, 29))},
        {"日付", "", TRegValue::Date(0), TRegValue::Date(0)},
        {"実数", "2.5", TRegValue::Real(2.5), TRegValue::Text(typeError)},
        {"日時", "2024/03/01 10:20:30", TRegValue::Date(EncodeDate(2024, 3, 1) + (10 * 3600 + 20 * 60 + 30) / 86400.0),
         TRegValue::Text(typeError)},
        {"色", "1", TRegValue::Text(typeError), TRegValue::Text(typeError)},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string code = "K" + std::to_string(n++);
        const std::string type = J(c.type);
        // Stored under another type name: the requested type decides.
        PutAccReg("TEST", code, J("文字"), TRegValue::Text(J(c.stored)));
        const TRegValue company = GetAccReg("TEST", code, type, "ignored");
        ASSERT_TRUE(funcPutSysReg(code, J("文字"), TRegValue::Text(J(c.stored))));
        const auto system = funcGetSysReg(code, type, "ignored");
        ASSERT_TRUE(system.has_value());
        if (c.company.kind() == TRegValue::Kind::Date) {
            EXPECT_NEAR(company.asDate(), c.company.asDate(), 1e-6) << c.type << " " << c.stored;
        } else {
            EXPECT_EQ(company, c.company) << c.type << " '" << c.stored << "'";
        }
        if (c.system.kind() == TRegValue::Kind::Date) {
            EXPECT_NEAR(system->asDate(), c.system.asDate(), 1e-6) << c.type << " " << c.stored;
        } else {
            EXPECT_EQ(*system, c.system) << c.type << " '" << c.stored << "'";
        }
    }
}

// How values are written as texts by the type.
TEST_F(RegistryStoreTest, ValuesWrittenAsTextsOfTheType)
{
    struct Case
    {
        const char* type;
        TRegValue value;
        const char* text;
    };
    const Case cases[] = {
        {"論理", TRegValue::Bool(true), "TRUE"},
        {"論理", TRegValue::Bool(false), "FALSE"},
        {"日付", TRegValue::Date(EncodeDate(2023, 4, 1) + 0.5), "2023/04/01"},
        {"日付", TRegValue::Date(0), ""},
        {"整数", TRegValue::Integer(-7), "-7"},
        {"金額", TRegValue::Amount(-1), "-0.0001"},
        {"実数", TRegValue::Real(0.125), "0.125"},
        {"日時", TRegValue::Date(EncodeDate(2023, 4, 1) + 0.5), "2023/04/01 12:00:00"},
        {"文字", TRegValue::Integer(15), "15"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string code = "W" + std::to_string(n++);
        PutAccReg("TEST", code, J(c.type), c.value);
        EXPECT_EQ(accText("TEST", code), c.text) << c.type;
    }
}

TEST_F(RegistryStoreTest, MissingCompanyKeyInsertsOneRowWithTheDefault)
{
    const std::string group = J("会社");
    const std::string code = J("合算データ区分");
    const std::vector<std::pair<const char*, std::string>> key = {{"G", group}, {"C", code}};
    const std::string countSql = "SELECT COUNT(*) FROM ACCREG WHERE AGROUP=:G AND ACODE=:C";
    EXPECT_EQ(GetAccReg(group, code, J("整数"), "3").asInteger(), 3);
    EXPECT_EQ(count(DM().IBDatabaseDAT, DM().IBTransactionDAT, countSql, key), 1);
    EXPECT_EQ(accText(group, code, "ATYPE"), J("整数"));
    // The second read finds the row: no second insert, and the new default is not used.
    EXPECT_EQ(GetAccReg(group, code, J("整数"), "9").asInteger(), 3);
    EXPECT_EQ(count(DM().IBDatabaseDAT, DM().IBTransactionDAT, countSql, key), 1);
    EXPECT_FALSE(DM().IBTransactionDAT.inTransaction());

    // The system registry behaves the same way.
    EXPECT_EQ(funcGetSysReg("X", J("文字"), 5, J("既定"))->asText(), J("既定"));
    EXPECT_EQ(funcGetSysReg("X", J("文字"), 5, "other")->asText(), J("既定"));
    EXPECT_EQ(count(DM().IBDatabaseDEF, DM().IBTransactionDEF, "SELECT COUNT(*) FROM SYSREG WHERE SCODE='X'"), 1);
    EXPECT_FALSE(DM().IBTransactionDEF.inTransaction());
}

// Two clients opening a data set for the first time store the same keys at the same moment.
TEST_F(RegistryStoreTest, AKeyAnotherClientIsStoringAtTheSameMomentIsNotAnError)
{
    FbAttachment other;
    other.attach(m_db.path("DATA/1/vxacc.fdb"), TestDatabase::options());
    FbTransaction theirs(other);
    auto insertTheirs = [&](const char* code) {
        FbStatement insert(other, theirs);
        insert.setSql("INSERT INTO ACCREG(AGROUP,ACODE,ATYPE,ATEXT) VALUES('G',:C,:T,'7')");
        insert.param("C").setText(code);
        insert.param("T").setText(J("整数"));
        insert.execute();
    };

    // Their insert is not committed: the default is read, and no row is added twice.
    theirs.start();
    insertTheirs("read");
    EXPECT_EQ(GetAccReg("G", "read", J("整数"), "3").asInteger(), 3);
    theirs.commit();
    EXPECT_EQ(accText("G", "read"), "7");

    // Their insert commits while ours waits: ours is written over it, not lost.
    theirs.start();
    insertTheirs("write");
    std::thread committer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        theirs.commit();
    });
    EXPECT_NO_THROW(PutAccReg("G", "write", J("整数"), TRegValue::Integer(5)));
    committer.join();
    EXPECT_EQ(accText("G", "write"), "5");
    other.detach();
}

TEST_F(RegistryStoreTest, PutKeepsTheStoredTypeAndDeleteRemoves)
{
    PutAccReg("G", "C", J("整数"), TRegValue::Integer(5));
    PutAccReg("G", "C", J("文字"), TRegValue::Text("abc"));
    EXPECT_EQ(accText("G", "C", "ATYPE"), J("整数"));
    EXPECT_EQ(accText("G", "C"), "abc");
    DeleteAccReg("G", "C");
    EXPECT_EQ(accText("G", "C"), "<none>");
}

TEST_F(RegistryStoreTest, WritesJoinTheCallersTransaction)
{
    {
        TransactionScope caller(DM().IBTransactionDAT);
        PutAccReg("G", "joined", J("整数"), TRegValue::Integer(1));
        EXPECT_EQ(GetAccReg("G", "read", J("整数"), "2").asInteger(), 2);
        // Neither ended the caller's transaction.
        EXPECT_TRUE(DM().IBTransactionDAT.inTransaction());
    } // rolled back
    EXPECT_EQ(accText("G", "joined"), "<none>");
    EXPECT_EQ(accText("G", "read"), "<none>");

    {
        TransactionScope caller(DM().IBTransactionDEF);
        ASSERT_TRUE(funcPutSysReg("joined", J("整数"), TRegValue::Integer(1)));
        EXPECT_TRUE(DM().IBTransactionDEF.inTransaction());
    }
    EXPECT_EQ(count(DM().IBDatabaseDEF, DM().IBTransactionDEF, "SELECT COUNT(*) FROM SYSREG WHERE SCODE='joined'"), 0);
}

TEST_F(RegistryStoreTest, BlobRoundTrips)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    const std::string source = m_temp.path().toStdString() + "/source.bin";
    std::ofstream(source, std::ios::binary) << bytes;

    PutAccRegBlob("G", "jpg", "JPG", source);
    const auto first = GetAccRegBlob("G", "jpg");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(std::filesystem::path(*first).parent_path(), std::filesystem::path(Shared().TempFolder));
    EXPECT_EQ(std::filesystem::path(*first).extension(), ".jpg");
    EXPECT_EQ(std::filesystem::path(*first).filename().string().rfind("accreg-", 0), 0u);
    EXPECT_EQ(ReadAll(*first), bytes);
    // A second copy never overwrites the first, even within the same second.
    const auto second = GetAccRegBlob("G", "jpg");
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*first, *second);
    EXPECT_EQ(ReadAll(*second), bytes);

    // An existing key is updated, type included.
    PutAccRegBlob("G", "jpg", AccBlobTypePicture(), source);
    EXPECT_EQ(std::filesystem::path(*GetAccRegBlob("G", "jpg")).extension(), ".bmp");

    PutAccRegBlob("G", "memo", AccBlobTypeMemo(), J("一行目\n二行目"));
    EXPECT_EQ(GetAccRegBlob("G", "memo"), J("一行目\r\n二行目\r\n"));

    PutAccRegBlob("G", "other", "XYZ", "ignored");
    EXPECT_FALSE(GetAccRegBlob("G", "other").has_value());
    EXPECT_FALSE(GetAccRegBlob("G", "missing").has_value());

    // A picture file that cannot be read changes nothing.
    EXPECT_THROW(PutAccRegBlob("G", "jpg", "JPG", source + ".none"), std::runtime_error);
    EXPECT_EQ(std::filesystem::path(*GetAccRegBlob("G", "jpg")).extension(), ".bmp");
    EXPECT_FALSE(DM().IBTransactionDAT.inTransaction());
}

TEST_F(RegistryStoreTest, SysIniRowsReadZerosWhenMissingAndRoundTrip)
{
    TSystemIniRec rec;
    rec.RESERVE3 = 9;
    ASSERT_TRUE(GetSysIni(10, rec));
    EXPECT_EQ(rec, (TSystemIniRec{10, 0, 0, 0, 0, 0, ""}));
    const TSystemIniRec written{10, 1, 2, 3, 4, 5, J("NAME=事務所")};
    ASSERT_TRUE(SetSysIni(written));
    ASSERT_TRUE(SetSysIni(written)); // the second write updates
    ASSERT_TRUE(GetSysIni(10, rec));
    EXPECT_EQ(rec, written);
    EXPECT_EQ(count(DM().IBDatabaseDEF, DM().IBTransactionDEF, "SELECT COUNT(*) FROM SYSTEMINI"), 1);
}

TEST_F(RegistryStoreTest, DatabaseErrorsAreReportedOrPassedOn)
{
    RecordingMessageService messages;
    // Keys longer than the columns make the engine refuse the statements.
    const std::string longKey(200, 'k');

    EXPECT_FALSE(funcGetSysReg(longKey, J("整数"), "1").has_value());
    EXPECT_FALSE(DM().IBTransactionDEF.inTransaction());
    EXPECT_NE(logText().find("TDM.funcGetSysReg"), std::string::npos);
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_TRUE(messages.shown().back().text.startsWith(QStringLiteral("システム共通変数の取得に失敗しました。")));

    EXPECT_FALSE(funcPutSysReg(longKey, J("整数"), TRegValue::Integer(1)));
    EXPECT_NE(logText().find("TDM.funcPutSysReg"), std::string::npos);

    const TSystemIniRec tooLong{30, 0, 0, 0, 0, 0, std::string(9000, 'x')};
    EXPECT_FALSE(SetSysIni(tooLong));
    EXPECT_NE(logText().find("TDM.SetSysIni"), std::string::npos);
    EXPECT_FALSE(DM().IBTransactionDEF.inTransaction());
    {
        // Inside the caller's transaction the caller decides.
        TransactionScope caller(DM().IBTransactionDEF);
        EXPECT_THROW(SetSysIni(tooLong), EFirebirdError);
    }

    // The company registry always passes errors on, after ending what it started.
    EXPECT_THROW(GetAccReg(longKey, "C", J("整数"), "0"), EFirebirdError);
    EXPECT_THROW(PutAccReg(longKey, "C", J("整数"), TRegValue::Integer(1)), EFirebirdError);
    EXPECT_FALSE(DM().IBTransactionDAT.inTransaction());
}

TEST_F(RegistryStoreTest, SysDefForANewOperatorInsertsItsDefaults)
{
    Shared().CurrentDataPath = "/before";
    ASSERT_TRUE(fnGetSysDef());
    EXPECT_FALSE(DM().IBTransactionDEF.inTransaction());
    const TSysDefRec& rec = SysDef();
    EXPECT_EQ(rec.value("SANKAKUPLUS"), 1);
    EXPECT_EQ(rec.value("COLHEADERCOLOR"), 14408667);
    EXPECT_EQ(rec.value("COLHEADERGRADCOLOR1"), 16777215);
    EXPECT_EQ(rec.value("CLIENTCOLOR2"), 14807295);
    EXPECT_EQ(rec.value("TOTALCOLOR"), 9357311);
    EXPECT_EQ(rec.value("ACTIVECOLOR"), 2386943);
    EXPECT_EQ(rec.value("PLINECOLOR2"), 30976);
    EXPECT_EQ(rec.value("DICSWITCH"), 0);
    EXPECT_EQ(rec.value("DICTEKAUTO"), 1);
    EXPECT_EQ(rec.value("DICTORAUTO"), 1);
    // A null folder in the new row.
    EXPECT_EQ(Shared().CurrentDataPath, "");
    // The new operator's registry defaults, then the values read with theirs.
    EXPECT_EQ(rec.registryInteger("摘要＿自動開く区分"), 1);
    EXPECT_EQ(rec.registryInteger("試算表ＢＳ改ページ区"), 1);
    EXPECT_EQ(rec.registryText("全科目ＢＳタイトル"), J("資産・負債・純資産"));
    EXPECT_EQ(rec.registryInteger("消費税コード印刷区分"), 1);
    // The damage-check setting lives under the group's administrator.
    EXPECT_EQ(count(DM().IBDatabaseDEF, DM().IBTransactionDEF,
                    "SELECT COUNT(*) FROM SYSREG WHERE OPCODE=100009999 AND SCODE=:K",
                    {{"K", J("データ破損チェック区")}}),
              1);
    EXPECT_EQ(count(DM().IBDatabaseDEF, DM().IBTransactionDEF, "SELECT COUNT(*) FROM SYSDEF"), 1);

    // Loading again finds the row: nothing more is inserted.
    const std::int64_t regRows = count(DM().IBDatabaseDEF, DM().IBTransactionDEF, "SELECT COUNT(*) FROM SYSREG");
    ASSERT_TRUE(fnGetSysDef());
    EXPECT_EQ(count(DM().IBDatabaseDEF, DM().IBTransactionDEF, "SELECT COUNT(*) FROM SYSDEF"), 1);
    EXPECT_EQ(count(DM().IBDatabaseDEF, DM().IBTransactionDEF, "SELECT COUNT(*) FROM SYSREG"), regRows);
}

TEST_F(RegistryStoreTest, SysDefOfTheEditionUsesItsDefaults)
{
    Shared().EditionKind = 1;
    ASSERT_TRUE(fnGetSysDef());
    const TSysDefRec& rec = SysDef();
    EXPECT_EQ(rec.value("DICSWITCH"), 2);
    EXPECT_EQ(rec.value("DICTEKAUTO"), 2);
    EXPECT_EQ(rec.value("DICTORAUTO"), 0);
    // Read first with the edition's default, then found by the general read.
    EXPECT_EQ(rec.registryInteger("試算表ＢＳ改ページ区"), 0);
    EXPECT_EQ(rec.registryInteger("元帳タイトル出力区分"), 1);
    EXPECT_EQ(rec.registryInteger("部門コード桁数"), 1);
}

TEST_F(RegistryStoreTest, SysDefOfAnExistingOperatorAndItsFlags)
{
    // Reserve2 bits 1, 2; Reserve4 bits 1 (automatic shared transfer), 6 (choice 2), 7, 11 and 14.
    const std::int32_t reserve4 = (1 << 0) | (1 << 5) | (1 << 6) | (1 << 10) | (1 << 13);
    sysExec("INSERT INTO SYSDEF(OPCODE,DATADIR,FONTNAME,FONTSIZE,FONTSTYLE,FONTCHARSET,COLHEADERGRADCOLOR1,"
            "COLHEADERGRADCOLOR2,CLIENTCOLOR,RESERVE2,RESERVE4,SSTR) VALUES(100000001,'/data/DATA/7','IPAGothic',11,1,"
            "128,0,5,123,3," +
            std::to_string(reserve4) + ",'s')");
    sysExec("INSERT INTO SYSTEMINI(REC,RESERVE1,RESERVE2,RESERVE3,SSTR) VALUES(10,7,8,9,'NAME=N1' || ASCII_CHAR(13) "
            "|| ASCII_CHAR(10) || 'JYUSHO=J1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'TEL=03-1')");
    sysExec("INSERT INTO SYSTEMINI(REC,RESERVE1) VALUES(20,1)");
    ASSERT_TRUE(funcPutSysReg(J("サーバのデータの場所"), J("整数"), TRegValue::Integer(2)));
    Shared().AutoSharedTransfer = false;

    // The windows receive the dialog font.
    std::string fontName;
    int fontValues[3] = {};
    SetDialogFontReceiver([&](const std::string& name, int size, int style, int charSet) {
        fontName = name;
        fontValues[0] = size;
        fontValues[1] = style;
        fontValues[2] = charSet;
    });
    const bool loaded = fnGetSysDef();
    SetDialogFontReceiver(nullptr);
    ASSERT_TRUE(loaded);
    TSysDefRec& rec = SysDef();
    EXPECT_EQ(Shared().CurrentDataPath, "/data/DATA/7");
    EXPECT_EQ(rec.FontName, "IPAGothic");
    EXPECT_EQ(fontName, "IPAGothic");
    EXPECT_EQ(fontValues[0], 11);
    EXPECT_EQ(fontValues[1], 1);
    EXPECT_EQ(fontValues[2], 128);
    EXPECT_EQ(rec.value("CLIENTCOLOR"), 123);
    EXPECT_EQ(rec.value("COLHEADERGRADCOLOR1"), 16777215);
    EXPECT_EQ(rec.value("COLHEADERGRADCOLOR2"), 5);
    EXPECT_EQ(rec.value("SANKAKUPLUS"), 0);
    EXPECT_TRUE(Shared().AutoSharedTransfer);
    EXPECT_TRUE(rec.Reserve2Flags[0] && rec.Reserve2Flags[1]);
    EXPECT_EQ(rec.Reserve4Choice, 2);
    EXPECT_TRUE(rec.Reserve4Flags[6]);
    EXPECT_TRUE(rec.Reserve4Flags[10]);
    EXPECT_FALSE(rec.Reserve4Flags[1]);
    // The seventh flag is the default of the last-row balance setting.
    EXPECT_EQ(rec.registryInteger("元帳最終行残高出力区"), 1);
    EXPECT_EQ(rec.OfficeName, "N1");
    EXPECT_EQ(rec.OfficeAddress, "J1");
    EXPECT_EQ(rec.OfficeTel, "03-1");
    EXPECT_EQ(rec.OfficeReserve, (std::array<std::int32_t, 3>{7, 8, 9}));
    EXPECT_TRUE(rec.NoRightsCheck);
    EXPECT_EQ(Shared().CurrentDataPlace, 2);

    // Storing: flags back into their bits (other bits kept), columns and registry values.
    Shared().AutoSharedTransfer = false;
    rec.Reserve2Flags[1] = false;
    rec.Reserve4Choice = 1;
    rec.Reserve4Flags[2] = true;
    rec.Values["CLIENTCOLOR"] = 456;
    rec.Registry["試算表タイトル"] = TRegValue::Text(J("残高試算表"));
    Shared().CurrentDataPath = "/data/DATA/8";
    Shared().CurrentDataPlace = 1;
    ASSERT_TRUE(fnPutSysDef());
    EXPECT_FALSE(DM().IBTransactionDEF.inTransaction());
    EXPECT_EQ(rec.value("RESERVE2"), 1);
    EXPECT_EQ(rec.value("RESERVE4"), (1 << 2) | (1 << 4) | (1 << 6) | (1 << 10) | (1 << 13));

    SysDef() = TSysDefRec{};
    Shared().CurrentDataPath.clear();
    ASSERT_TRUE(fnGetSysDef());
    EXPECT_EQ(SysDef().value("CLIENTCOLOR"), 456);
    EXPECT_FALSE(Shared().AutoSharedTransfer);
    EXPECT_EQ(SysDef().Reserve4Choice, 1);
    EXPECT_EQ(Shared().CurrentDataPath, "/data/DATA/8");
    EXPECT_EQ(Shared().CurrentDataPlace, 1);
    EXPECT_EQ(SysDef().registryText("試算表タイトル"), J("残高試算表"));
}

TEST_F(RegistryStoreTest, SysDefReportsADatabaseError)
{
    RecordingMessageService messages;
    sysExec("DROP TABLE SYSDEF");
    EXPECT_FALSE(fnGetSysDef());
    EXPECT_FALSE(DM().IBTransactionDEF.inTransaction());
    EXPECT_NE(logText().find("TDM.fnGetSysDef"), std::string::npos);
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_TRUE(messages.shown().back().text.startsWith(QStringLiteral("システム情報の取得に失敗しました。\r")));
    EXPECT_FALSE(fnPutSysDef());
    EXPECT_NE(logText().find("TDM.fnPutSysDef"), std::string::npos);
}

} // namespace
} // namespace rendo
