// mirabos-rendo-demo, run as a program into temporary folders: what it prints, the machine
// registry and settings files it writes, the system database with operators and data dataSets,
// the company data sets and their asset registers, and that a seed always gives the same
// databases. The depreciation arithmetic is checked against figures worked out by hand.

#include "demo/DemoInstallation.h"
#include "TestDatabase.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"
#include "demo/DemoDepreciation.h"
#include "platform/MachineRegistry.h"
#include "util/Cp932.h"
#include "util/EasyCode.h"
#include "util/IniFile.h"
#include "util/ShiftJisText.h"
#include "util/TextProtection.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace rendo {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = RENDO_DEMO_PROGRAM;

std::string programFolder()
{
    return fs::path(kProgram).parent_path().string();
}

// The product description the demo program reads.
std::string appInfo(const char* section, const char* key)
{
    return IniFile(programFolder() + "/AppInfo.ini").readString(section, key, "");
}

std::string appDataOf(const std::string& root)
{
    return root + "/ProgramData/" + appInfo("Zaimu", "HomeDir");
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct RunResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the demo program (or a copy of it) as its own process. The child gets neither
// MBRENDO_ROOT nor this test's FIREBIRD_LOCK, so it must set up its places itself; `extra` adds
// NAME=value settings.
RunResult runDemo(const std::vector<std::string>& arguments, const std::vector<std::string>& extra = {},
                  const std::string& program = kProgram)
{
    TestDatabase scratch;
    const std::string outFile = scratch.path("out.txt");
    const std::string errFile = scratch.path("err.txt");
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string setting = *entry;
        if (setting.rfind("FIREBIRD_LOCK=", 0) != 0 && setting.rfind("MBRENDO_ROOT=", 0) != 0) {
            environment.push_back(setting);
        }
    }
    environment.insert(environment.end(), extra.begin(), extra.end());
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        std::vector<char*> args;
        for (std::string& a : argv) {
            args.push_back(a.data());
        }
        args.push_back(nullptr);
        std::vector<char*> env;
        for (std::string& e : environment) {
            env.push_back(e.data());
        }
        env.push_back(nullptr);
        ::execve(program.c_str(), args.data(), env.data());
        ::_exit(127);
    }
    RunResult result;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    result.out = readFile(outFile);
    result.err = readFile(errFile);
    return result;
}

struct PrintedOperator
{
    int code = 0;
    std::string password;
    int jobLevel = 0;
};

struct PrintedSlot
{
    int slot = 0;
    std::string folder;
    std::string kind; // UTF-8: 法人, 個人, 医療法人
    std::string dataPassword;
    int assets = 0;
    std::string edition; // UTF-8, as the data selection shows it: 23版
    std::string version; // 15.0.0
};

struct Printed
{
    std::string root;
    std::vector<PrintedOperator> operators;
    std::vector<PrintedSlot> dataSets;
};

Printed parse(const std::string& out)
{
    Printed printed;
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);
    if (line.rfind("MBRENDO_ROOT=", 0) == 0) {
        printed.root = line.substr(13);
    }
    // The report is Japanese; scripts read its first words by their places.
    const std::regex operatorLine(R"(^オペレータ (\d+) パスワード (\S+) .*（業務レベル (\d+)、)");
    const std::regex slotLine(R"(^データ (\d+) (\S+) (\S+) .*（(\S+)・(\d+\.\d+\.\d+)、.*、資産 (\d+) 件)");
    const std::regex password(R"(、データのパスワード (\w+))");
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_search(line, match, operatorLine)) {
            printed.operators.push_back({std::stoi(match[1]), match[2], std::stoi(match[3])});
        } else if (std::regex_search(line, match, slotLine)) {
            PrintedSlot slot{std::stoi(match[1]), match[2], match[3], "", std::stoi(match[6]), match[4], match[5]};
            if (std::regex_search(line, match, password)) {
                slot.dataPassword = match[1];
            }
            printed.dataSets.push_back(slot);
        }
    }
    return printed;
}

FbAttachment attachAs(const std::string& database)
{
    // The user the programs connect with: it must own what the demo created.
    FbAttachment attachment;
    attachment.attach(database, FbConnectOptions{"STELKO", "vorapt", "SJIS_0208"});
    return attachment;
}

// Every user table, rows as text sorted, with the root folder taken out of the paths.
std::string dump(const std::string& database, const std::string& root)
{
    FbAttachment attachment = attachAs(database);
    FbTransaction transaction(attachment);
    transaction.start();
    FbStatement tables(attachment, transaction);
    tables.setSql("SELECT TRIM(RDB$RELATION_NAME) AS NAME FROM RDB$RELATIONS "
                  "WHERE RDB$SYSTEM_FLAG=0 AND RDB$VIEW_BLR IS NULL ORDER BY 1");
    std::vector<std::string> names;
    for (tables.open(); !tables.eof(); tables.next()) {
        names.push_back(tables.field("NAME").asText());
    }
    std::string text;
    FbStatement rows(attachment, transaction);
    for (const std::string& name : names) {
        std::vector<std::string> lines;
        rows.setSql("SELECT * FROM " + name);
        for (rows.open(); !rows.eof(); rows.next()) {
            std::string line;
            for (int i = 0; i < rows.fieldCount(); ++i) {
                const FbStatement::Field field = rows.fieldAt(i);
                std::string value = field.isNull() ? "<null>" : field.asText();
                for (std::size_t at = value.find(root); at != std::string::npos; at = value.find(root)) {
                    value.replace(at, root.size(), "<ROOT>");
                }
                line += value + "|";
            }
            lines.push_back(line);
        }
        std::sort(lines.begin(), lines.end());
        text += "== " + name + "\n";
        for (const std::string& line : lines) {
            text += line + "\n";
        }
    }
    transaction.commit();
    return text;
}

std::string dumpInstallation(const Printed& printed)
{
    std::string text = dump(appDataOf(printed.root) + "/data/vxaccdef.fdb", printed.root);
    for (const PrintedSlot& slot : printed.dataSets) {
        text += dump(slot.folder + "/vxacc.fdb", printed.root);
    }
    return text;
}

std::set<std::string> entries(const std::string& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// One installation per test process, built once.
class DemoInstallationTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_scratch = std::make_unique<TestDatabase>();
        s_run = runDemo({"--root", s_scratch->path("install"), "--seed", "7", "--companies", "2"});
        s_printed = parse(s_run.out);
    }
    static void TearDownTestSuite() { s_scratch.reset(); }

    void SetUp() override
    {
        ASSERT_EQ(s_run.exitCode, 0) << s_run.err;
        ASSERT_EQ(s_printed.root, s_scratch->path("install"));
    }

    static std::string appData() { return appDataOf(s_printed.root); }
    static std::string systemDatabase() { return appData() + "/data/vxaccdef.fdb"; }
    static const PrintedSlot& slot(int number)
    {
        for (const PrintedSlot& s : s_printed.dataSets) {
            if (s.slot == number) {
                return s;
            }
        }
        throw std::runtime_error("slot " + std::to_string(number) + " was not printed");
    }

    static const PrintedOperator& ordinaryOperator()
    {
        for (const PrintedOperator& op : s_printed.operators) {
            if (op.jobLevel != 9) {
                return op;
            }
        }
        throw std::runtime_error("no ordinary operator was printed");
    }

    static std::unique_ptr<TestDatabase> s_scratch;
    static RunResult s_run;
    static Printed s_printed;
};

std::unique_ptr<TestDatabase> DemoInstallationTest::s_scratch;
RunResult DemoInstallationTest::s_run;
Printed DemoInstallationTest::s_printed;

TEST_F(DemoInstallationTest, PrintsTheOperatorsAndTheFilledSlots)
{
    ASSERT_EQ(s_printed.operators.size(), 2u);
    std::set<int> levels;
    for (const PrintedOperator& op : s_printed.operators) {
        levels.insert(op.jobLevel);
        EXPECT_FALSE(op.password.empty());
    }
    EXPECT_EQ(levels, (std::set<int>{1, 9}));
    // Seven data sets of their own and the two asked for, in dataSets 1 to 9.
    ASSERT_EQ(s_printed.dataSets.size(), 9u);
    for (std::size_t i = 0; i < s_printed.dataSets.size(); ++i) {
        EXPECT_EQ(s_printed.dataSets[i].slot, static_cast<int>(i) + 1);
    }
}

// The wizard finds the product as the export descriptor does: under the maker's key, the
// last sub-key whose name holds the stem followed by the major.
TEST_F(DemoInstallationTest, RegistryLookupFindsTheProductOfEachMajor)
{
    const IniFile appInfo(programFolder() + "/AppInfo.ini");
    const std::string makerKey = appInfo.readString("Application", "RegKey", "");
    const std::string stem = appInfo.readString("Zaimu", "RegKey", "");
    ASSERT_FALSE(makerKey.empty());
    ASSERT_FALSE(stem.empty());
    const MachineRegistry registry(s_printed.root + "/registry.ini");

    auto lower = [](std::string text) {
        for (char& c : text) {
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        return text;
    };
    auto lookup = [&](const std::string& major, const char* value) {
        const std::vector<std::string> keys = registry.subKeys(makerKey);
        const std::string wanted = lower(stem + major);
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
            if (lower(*key).find(wanted) != std::string::npos) {
                std::string text;
                registry.readString(makerKey + "\\" + *key, value, text);
                return text;
            }
        }
        return std::string();
    };
    EXPECT_EQ(lookup("15", "Product"), appInfo.readString("Zaimu", "AppTitle", ""));
    EXPECT_EQ(lookup("15", "Version").rfind("15.", 0), 0u) << lookup("15", "Version");
    EXPECT_EQ(lookup("14", "Version").rfind("14.", 0), 0u) << lookup("14", "Version");

    // The older major comes first, so that only a lookup by major finds 15.
    const std::vector<std::string> keys = registry.subKeys(makerKey);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_NE(keys[0].find("14"), std::string::npos);
    EXPECT_NE(keys[1].find("15"), std::string::npos);
}

TEST_F(DemoInstallationTest, SettingsFilesNameTheSystemDatabaseAndAreTheOwnersAlone)
{
    const std::string settingsPath = appData() + "/" + appInfo("Zaimu", "AppName") + ".ini";
    const std::string securityPath = appData() + "/ini/security.ini";
    for (const std::string& path : {settingsPath, securityPath}) {
        struct stat info = {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << path;
    }
    for (const char* folder : {"/ini", "/log", "/temp", "/data"}) {
        EXPECT_TRUE(fs::is_directory(appData() + folder)) << folder;
    }

    const IniFile settings(settingsPath);
    EXPECT_EQ(settings.readString("LOCAL", "SYSDIR", ""), appData() + "/data");
    EXPECT_TRUE(fs::is_regular_file(settings.readString("LOCAL", "SYSDIR", "") + "/vxaccdef.fdb"));
    EXPECT_EQ(settings.readString("LOCAL", "USER", ""), "STELKO");
    EXPECT_EQ(settings.readString("LOCAL", "PASSWORD", ""), "vorapt");
    EXPECT_TRUE(settings.valueExists("LOCAL", "HOSTNAME"));
    EXPECT_EQ(settings.readString("LOCAL", "HOSTNAME", "x"), "");
    for (const char* section : {"APPLICATION", "SERVER"}) {
        EXPECT_TRUE(settings.sectionExists(section)) << section;
    }

    EasyCodeSettings easyCode;
    QString error;
    EXPECT_TRUE(LoadEasyCodeSettings(securityPath, easyCode, &error)) << error.toStdString();
    EXPECT_TRUE(LoadProtectionKey(securityPath, &error)) << error.toStdString();
    ClearProtectionKey();
}

TEST_F(DemoInstallationTest, OperatorsLogOnWithThePrintedPasswords)
{
    FbAttachment attachment = attachAs(systemDatabase());
    FbTransaction transaction(attachment);
    FbStatement logon(attachment, transaction);
    logon.setSql("SELECT NUM,LOGINCODE,JOBLEVEL FROM LOGONUSERTEST(:PCNAME,:GROUPID,:OPCODE,:APPVERSION,:PASWORD)");
    for (const PrintedOperator& op : s_printed.operators) {
        SCOPED_TRACE(op.code);
        transaction.start();
        logon.param("PCNAME").setText("TESTPC");
        logon.param("GROUPID").setInteger(10000);
        logon.param("OPCODE").setInteger(op.code);
        logon.param("APPVERSION").setInteger(2);
        logon.param("PASWORD").setText(op.password + "x");
        logon.open();
        EXPECT_EQ(logon.field("NUM").asInteger(), -1);
        logon.param("PASWORD").setText(op.password);
        logon.open();
        EXPECT_EQ(logon.field("NUM").asInteger(), 1);
        EXPECT_EQ(logon.field("LOGINCODE").asInteger(), op.code);
        EXPECT_EQ(logon.field("JOBLEVEL").asInteger(), op.jobLevel);
        logon.close();
        transaction.rollback();
    }
}

TEST_F(DemoInstallationTest, DataListHasEverySlotAndTheFilledOnesPointAtTheirDataSets)
{
    FbAttachment attachment = attachAs(systemDatabase());
    FbTransaction transaction(attachment);
    transaction.start();
    FbStatement list(attachment, transaction);
    list.setSql("SELECT REC, ENTTEXT, PASNAME, KISHU FROM DATALIST ORDER BY REC");
    int expected = 0;
    std::map<int, std::string> filled;
    for (list.open(); !list.eof(); list.next()) {
        ++expected;
        EXPECT_EQ(list.field("REC").asInteger(), expected);
        char folder[8];
        std::snprintf(folder, sizeof folder, "/%04d", expected);
        EXPECT_EQ(list.field("PASNAME").asText(), appData() + "/data/DATA" + folder);
        if (list.field("ENTTEXT").asText().empty()) {
            EXPECT_EQ(list.field("KISHU").asDate(), 0);
        } else {
            filled[expected] = list.field("PASNAME").asText();
        }
    }
    EXPECT_EQ(expected, 120);
    ASSERT_EQ(filled.size(), s_printed.dataSets.size());
    for (const PrintedSlot& printed : s_printed.dataSets) {
        EXPECT_EQ(filled[printed.slot], printed.folder);
        EXPECT_TRUE(fs::is_regular_file(printed.folder + "/vxacc.fdb")) << printed.folder;
        EXPECT_TRUE(fs::is_regular_file(printed.folder + "/vxacc.ini")) << printed.folder;
    }
    transaction.commit();
}

// What each data set says of itself agrees with its slot, and together they hold every
// kind the wizard tells apart.
TEST_F(DemoInstallationTest, EachCompanyDatabaseAgreesWithItsSlot)
{
    FbAttachment system = attachAs(systemDatabase());
    FbTransaction systemTransaction(system);
    systemTransaction.start();
    FbStatement row(system, systemTransaction);
    row.setSql("SELECT SHOUGOU, DATATYPE, KISHU, KIMATU, VER_MAJOR, VER_MINOR1, VER_TEXT FROM DATALIST WHERE REC=:REC");

    const std::map<std::string, int> kinds = {{"法人", 1}, {"個人", 2}, {"医療法人", 3}};
    std::set<int> dataTypes;
    std::set<int> majors;
    std::set<int> closingDays;
    bool branchesWithPartialLicence = false;
    for (const PrintedSlot& printed : s_printed.dataSets) {
        SCOPED_TRACE(printed.slot);
        row.param("REC").setInteger(printed.slot);
        row.open();
        ASSERT_FALSE(row.eof());

        FbAttachment company = attachAs(printed.folder + "/vxacc.fdb");
        FbTransaction transaction(company);
        transaction.start();
        FbStatement sql(company, transaction);
        sql.setSql("SELECT * FROM ACCDEF1 WHERE REC=1");
        sql.open();
        ASSERT_FALSE(sql.eof());
        const int dataType = static_cast<int>(sql.field("DATATYPE").asInteger());
        EXPECT_EQ(dataType, kinds.at(printed.kind));
        EXPECT_EQ(dataType, row.field("DATATYPE").asInteger());
        EXPECT_EQ(sql.field("SHOUGOU").asText(), row.field("SHOUGOU").asText());
        EXPECT_EQ(sql.field("KISHU").asDate(), row.field("KISHU").asDate());
        EXPECT_EQ(sql.field("KIMATU").asDate(), row.field("KIMATU").asDate());
        const bool branches = sql.field("SITEN").asInteger() == 1;
        dataTypes.insert(dataType);
        closingDays.insert(static_cast<int>(sql.field("SIME").asInteger()));
        const bool newerColumns = sql.fieldExists("READ_ONLY");

        sql.setSql("SELECT MAJOR FROM ACCVERSION WHERE REC=1");
        sql.open();
        const int major = static_cast<int>(sql.field("MAJOR").asInteger());
        EXPECT_EQ(major, row.field("VER_MAJOR").asInteger());
        // The report names the version as the data selection's column shows it, and beside it in figures.
        EXPECT_EQ(printed.edition, FromCp932(row.field("VER_TEXT").asText()).toStdString());
        EXPECT_EQ(printed.version,
                  std::to_string(major) + "." + std::to_string(row.field("VER_MINOR1").asInteger()) + ".0");
        majors.insert(major);
        // The older layout lacks the columns that came with version 15.
        EXPECT_EQ(newerColumns, major >= 15);
        sql.setSql("SELECT * FROM KS_SISAN");
        EXPECT_EQ(sql.fieldExists("TEIRITU250"), major >= 15);

        // The ordinary operator needs a usual branch backed by a licence to open a data set.
        const int ordinary = 10000 * 10000 + ordinaryOperator().code;
        sql.setSql("SELECT COUNT(*) AS N FROM OPDEFSISETU OD INNER JOIN OPLICENSE OL ON (OD.OPCODE=OL.OPCODE) "
                   "WHERE OD.OPCODE=:OPCODE");
        sql.param("OPCODE").setInteger(ordinary);
        sql.open();
        EXPECT_GT(sql.field("N").asInteger(), 0);
        if (branches) {
            sql.setSql("SELECT (SELECT COUNT(*) FROM SISETUMST WHERE SCODE<>'') AS ALLCOUNT, "
                       "(SELECT COUNT(*) FROM SISETUMST S INNER JOIN OPLICENSE O ON (O.SCODE=S.SCODE) "
                       "WHERE S.SCODE<>'' AND O.OPCODE=:OPCODE) AS OWNCOUNT FROM RDB$DATABASE");
            sql.param("OPCODE").setInteger(ordinary);
            sql.open();
            branchesWithPartialLicence = sql.field("OWNCOUNT").asInteger() > 0 &&
                                         sql.field("OWNCOUNT").asInteger() < sql.field("ALLCOUNT").asInteger();
        }
        sql.close();
        transaction.commit();
    }
    row.close();
    systemTransaction.commit();

    EXPECT_EQ(dataTypes, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(majors, (std::set<int>{14, 15}));
    EXPECT_EQ(closingDays, (std::set<int>{20, 99}));
    EXPECT_TRUE(branchesWithPartialLicence);
}

TEST_F(DemoInstallationTest, DataPasswordDecodesToThePrintedPassword)
{
    const auto withPassword = std::find_if(s_printed.dataSets.begin(), s_printed.dataSets.end(),
                                           [](const PrintedSlot& s) { return !s.dataPassword.empty(); });
    ASSERT_NE(withPassword, s_printed.dataSets.end());
    EXPECT_LE(withPassword->dataPassword.size(), 8u);

    FbAttachment company = attachAs(withPassword->folder + "/vxacc.fdb");
    FbTransaction transaction(company);
    transaction.start();
    FbStatement sql(company, transaction);
    sql.setSql("SELECT ATYPE, ATEXT FROM ACCREG WHERE AGROUP=:AGROUP AND ACODE=:ACODE");
    sql.param("AGROUP").setText(ToCp932(QStringLiteral("基本設定")));
    sql.param("ACODE").setText(ToCp932(QStringLiteral("データパスワードV2")));
    sql.open();
    ASSERT_FALSE(sql.eof());
    EXPECT_EQ(sql.field("ATYPE").asText(), ToCp932(QStringLiteral("文字")));
    const std::string stored = TrimZenkaku(sql.field("ATEXT").asText());
    transaction.commit();
    EXPECT_NE(stored, withPassword->dataPassword);

    EasyCodeSettings easyCode;
    ASSERT_TRUE(LoadEasyCodeSettings(appData() + "/ini/security.ini", easyCode, nullptr));
    TEasyCodeRec code;
    code.MaxLength = 8;
    code.Key = easyCode.key;
    code.Scrambled = stored;
    EasyDecode(code, easyCode.alphabet);
    EXPECT_EQ(code.Plain, withPassword->dataPassword);
}

struct AssetRow
{
    std::string name;
    int method;
    TDateTime acquired;
    bool hasDate;
    Currency cost, kisokin, futu, wari, kei, matumi, revised, adjusted, guarantee;
    int first, last, flag250, flag200;
};

// The register of the first data set covers every case the schedules tell apart.
TEST_F(DemoInstallationTest, AssetRegisterCoversEveryMethodAndCase)
{
    FbAttachment company = attachAs(slot(1).folder + "/vxacc.fdb");
    FbTransaction transaction(company);
    transaction.start();
    FbStatement sql(company, transaction);
    sql.setSql("SELECT KISHU, KIMATU FROM ACCDEF1 WHERE REC=1");
    sql.open();
    const TDateTime kishu = sql.field("KISHU").asDate();
    const TDateTime kimatu = sql.field("KIMATU").asDate();
    std::vector<AssetRow> rows;
    sql.setSql("SELECT * FROM KS_SISAN ORDER BY KANRI, REC");
    for (sql.open(); !sql.eof(); sql.next()) {
        rows.push_back({sql.field("MEISYOU").asText(), static_cast<int>(sql.field("GSHOUHOU").asInteger()),
                        sql.field("SYUTODATE").asDate(), !sql.field("SYUTODATE").isNull(),
                        sql.field("SYUTOKIN").asCurrency(), sql.field("KISOKIN").asCurrency(),
                        sql.field("FUTUSYOUKIN").asCurrency(), sql.field("WARISYOUKIN").asCurrency(),
                        sql.field("SYOUKINKEI").asCurrency(), sql.field("MATUMISYOUKIN").asCurrency(),
                        sql.field("KAITEISYUTOKUKAGAKU").asCurrency(), sql.field("SYUTOKUKAGAKUCHOSEI").asCurrency(),
                        sql.field("ZANKAHOSYOUGAKU").asCurrency(),
                        static_cast<int>(sql.field("SYOUKIKANSTR").asInteger()),
                        static_cast<int>(sql.field("SYOUKIKANEND").asInteger()),
                        static_cast<int>(sql.field("TEIRITU250").asInteger()),
                        static_cast<int>(sql.field("TEIRITU200").asInteger())});
    }
    transaction.commit();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(slot(1).assets));

    const TDateTime newMethods = EncodeDate(2007, 4, 1);
    auto fivePercent = [](const AssetRow& r) { return r.cost / 200000 * 10000; };
    auto old = [&](const AssetRow& r) { return r.hasDate && r.acquired < newMethods; };
    auto fiveYear = [&](const AssetRow& r) { return old(r) && fivePercent(r) >= r.matumi + r.kei; };
    auto leadByteAt = [](const std::string& text, std::size_t position) {
        for (std::size_t i = 0; i < text.size(); i += CharLengthAt(text, i)) {
            if (i == position) {
                return CharLengthAt(text, i) == 2;
            }
        }
        return false;
    };
    std::set<int> lumpSumYears;
    for (const AssetRow& r : rows) {
        if (r.method == 4 && r.hasDate) {
            lumpSumYears.insert(DecodeDate(r.acquired).year * 100 + DecodeDate(r.acquired).month);
        }
    }

    using Case = std::pair<const char*, std::function<bool(const AssetRow&)>>;
    const std::vector<Case> cases = {
        {"straight line", [](const AssetRow& r) { return r.method == 1; }},
        {"declining balance", [](const AssetRow& r) { return r.method == 2; }},
        {"equal amortisation", [](const AssetRow& r) { return r.method == 3; }},
        {"lump sum", [](const AssetRow& r) { return r.method == 4; }},
        {"small amount", [](const AssetRow& r) { return r.method == 5; }},
        {"lease", [](const AssetRow& r) { return r.method == 6; }},
        {"old straight line", [&](const AssetRow& r) { return r.method == 1 && old(r) && !fiveYear(r); }},
        {"old straight line, five years", [&](const AssetRow& r) { return r.method == 1 && fiveYear(r) && r.kei > 0; }},
        {"old declining balance", [&](const AssetRow& r) { return r.method == 2 && old(r) && !fiveYear(r); }},
        {"old declining, five years", [&](const AssetRow& r) { return r.method == 2 && fiveYear(r) && r.kei > 0; }},
        {"new straight line", [&](const AssetRow& r) { return r.method == 1 && !old(r); }},
        {"new declining balance", [&](const AssetRow& r) { return r.method == 2 && !old(r); }},
        {"acquired 31 March 2007", [](const AssetRow& r) { return r.acquired == EncodeDate(2007, 3, 31); }},
        {"acquired 1 April 2007", [](const AssetRow& r) { return r.acquired == EncodeDate(2007, 4, 1); }},
        {"250 % election", [](const AssetRow& r) { return r.method == 2 && r.flag250 == 1; }},
        {"200 % election", [](const AssetRow& r) { return r.method == 2 && r.flag200 == 1 && r.adjusted > 0; }},
        // The revised cost is the book value at the start of the year of the switch.
        {"switch to the revised rate this year",
         [&](const AssetRow& r) { return r.method == 2 && !old(r) && r.revised > 0 && r.revised == r.kisokin; }},
        {"on the revised rate since before",
         [&](const AssetRow& r) { return r.method == 2 && !old(r) && r.revised > r.kisokin && r.kei > 0; }},
        {"increased depreciation", [](const AssetRow& r) { return r.wari > 0; }},
        {"small amount on KISHU", [&](const AssetRow& r) { return r.method == 5 && r.acquired == kishu; }},
        {"small amount on KIMATU", [&](const AssetRow& r) { return r.method == 5 && r.acquired == kimatu; }},
        {"small amount a day before", [&](const AssetRow& r) { return r.method == 5 && r.acquired == kishu - 1; }},
        {"small amount a day after", [&](const AssetRow& r) { return r.method == 5 && r.acquired == kimatu + 1; }},
        {"lease without guarantee", [](const AssetRow& r) { return r.method == 6 && r.guarantee == 0; }},
        {"lease with guarantee", [](const AssetRow& r) { return r.method == 6 && r.guarantee > 0; }},
        {"lump sum without a date", [](const AssetRow& r) { return r.method == 4 && !r.hasDate; }},
        {"kanji on bytes 16 and 17", [&](const AssetRow& r) { return leadByteAt(r.name, 15); }},
        {"circled digit", [](const AssetRow& r) { return r.name.find("\x87\x40") != std::string::npos; }},
        {"parenthesised kabushiki", [](const AssetRow& r) { return r.name.find("\x87\x8A") != std::string::npos; }},
        {"name of 16 bytes", [](const AssetRow& r) { return r.name.size() == 16; }},
        {"name of 20 bytes", [](const AssetRow& r) { return r.name.size() == 20; }},
    };
    for (const auto& [name, matches] : cases) {
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), matches)) << "no asset for: " << name;
    }
    EXPECT_GE(lumpSumYears.size(), 3u);

    // The figures of every row agree with each other.
    for (const AssetRow& r : rows) {
        SCOPED_TRACE(FromCp932(r.name).toStdString());
        EXPECT_EQ(r.kei, r.futu + r.wari);
        EXPECT_GE(r.matumi, 0);
        EXPECT_LE(r.matumi + r.kei, r.cost);
        EXPECT_EQ(r.kei % 10000, 0);
        EXPECT_EQ(r.matumi % 10000, 0);
        if (r.method >= 1 && r.method <= 6 && (!r.hasDate || r.acquired <= kimatu)) {
            EXPECT_GE(r.first, 1);
            EXPECT_LE(r.last, 12);
            EXPECT_LE(r.first, r.last);
        }
    }
}

TEST_F(DemoInstallationTest, TheSameSeedBuildsTheSameDatabasesAndAnotherSeedDoesNot)
{
    TestDatabase scratch;
    const RunResult again = runDemo({"--root", scratch.path("again"), "--seed", "7", "--companies", "2"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    const Printed second = parse(again.out);
    EXPECT_EQ(dumpInstallation(second), dumpInstallation(s_printed));
    for (std::size_t i = 0; i < second.operators.size(); ++i) {
        EXPECT_EQ(second.operators[i].password, s_printed.operators[i].password);
    }

    const RunResult other = runDemo({"--root", scratch.path("other"), "--seed", "8", "--companies", "2"});
    ASSERT_EQ(other.exitCode, 0) << other.err;
    EXPECT_NE(dumpInstallation(parse(other.out)), dumpInstallation(s_printed));
}

TEST(DemoProgram, AFolderThatIsNotEmptyIsRefusedUnlessForced)
{
    TestDatabase scratch;
    const std::string root = scratch.path("used");
    fs::create_directories(root);
    std::ofstream(root + "/keep.txt") << "mine";

    const RunResult refused = runDemo({"--root", root});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_FALSE(refused.err.empty());
    EXPECT_EQ(refused.out.find("MBRENDO_ROOT="), std::string::npos);
    EXPECT_EQ(entries(root), (std::set<std::string>{"keep.txt"}));

    const RunResult forced = runDemo({"--root", root, "--force"});
    ASSERT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(readFile(root + "/keep.txt"), "mine");
    const Printed first = parse(forced.out);

    // Forcing again replaces the installation with one of another seed.
    const RunResult replaced = runDemo({"--root", root, "--force", "--seed", "99"});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_EQ(readFile(root + "/keep.txt"), "mine");
    const Printed second = parse(replaced.out);
    EXPECT_NE(second.operators[0].password, first.operators[0].password);
    FbAttachment system = attachAs(appDataOf(root) + "/data/vxaccdef.fdb");
    FbTransaction transaction(system);
    transaction.start();
    FbStatement sql(system, transaction);
    sql.setSql("SELECT PASWORD FROM OPERATOR WHERE OPCODE=:OPCODE");
    sql.param("OPCODE").setInteger(second.operators[0].code);
    sql.open();
    EXPECT_EQ(sql.field("PASWORD").asText(), second.operators[0].password);
    transaction.commit();
}

TEST(DemoProgram, WrongCommandLinesChangeNothing)
{
    TestDatabase scratch;
    const std::string root = scratch.path("never");
    const std::vector<std::vector<std::string>> lines = {
        {},
        {"--root"},
        {"--root", root, "--companies", "200"},
        {"--root", root, "--companies", "-1"},
        {"--root", root, "--assets", "many"},
        {"--root", root, "--seed", "1x"},
        {"--root", root, "--colour", "red"},
    };
    for (const auto& arguments : lines) {
        std::string shown;
        for (const std::string& a : arguments) {
            shown += a + " ";
        }
        SCOPED_TRACE(shown);
        const RunResult result = runDemo(arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_FALSE(result.err.empty());
        EXPECT_FALSE(fs::exists(root));
    }
}

// Installed, the layouts are shared data away from the program: a copy of the program laid out
// as the package lays it out (under a root of its own) finds them from its own folder.
TEST(DemoProgram, AnInstalledProgramFindsTheLayoutsInTheSharedData)
{
    TestDatabase scratch;
    const fs::path programs = fs::path(scratch.path("usr")) / "lib" / "mirabos-rendo";
    const fs::path schema = (programs / RENDO_INSTALLED_SCHEMA_FROM_PROGRAM).lexically_normal();
    ASSERT_EQ(schema, fs::path(scratch.path("usr")) / "share" / "mirabos-rendo" / "schema");
    fs::create_directories(programs);
    fs::create_directories(schema);
    fs::copy_file(kProgram, programs / "mirabos-rendo-demo");
    fs::copy_file(programFolder() + "/AppInfo.ini", programs / "AppInfo.ini");
    for (const char* script : {"system.sql", "system-udr.sql", "company.sql", "company-older.sql"}) {
        fs::copy_file(programFolder() + "/schema/" + script, schema / script);
    }

    const RunResult installed =
        runDemo({"--root", scratch.path("root")}, {}, (programs / "mirabos-rendo-demo").string());
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    EXPECT_FALSE(parse(installed.out).dataSets.empty());
}

// Beside the program (the build tree) comes first; without either folder the message names the
// place beside the program.
TEST(DemoProgram, SchemaFolderPrefersTheOneBesideTheProgram)
{
    TestDatabase scratch;
    const fs::path programs = fs::path(scratch.path("prefix")) / "lib" / "mirabos-rendo";
    const std::string beside = (programs / "schema").string();
    const std::string installed = (programs / RENDO_INSTALLED_SCHEMA_FROM_PROGRAM).lexically_normal().string();
    struct Case
    {
        bool beside;
        bool installed;
        std::string expected;
    };
    const Case cases[] = {
        {true, true, beside},
        {true, false, beside},
        {false, true, installed},
        {false, false, beside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.beside) + " " + std::to_string(c.installed));
        fs::remove_all(scratch.path("prefix"));
        fs::create_directories(programs);
        if (c.beside) {
            fs::create_directories(beside);
        }
        if (c.installed) {
            fs::create_directories(installed);
        }
        EXPECT_EQ(DemoInstallation::SchemaFolderFor(programs.string()), c.expected);
    }
}

// An engine that cannot run (its lock folder cannot be made) fails the build half-way:
// the folders and settings files made before are taken away again.
TEST(DemoProgram, AFailedBuildLeavesNothingBehind)
{
    TestDatabase scratch;
    const std::string absent = scratch.path("absent");
    const std::string empty = scratch.path("empty");
    fs::create_directories(empty);
    const std::string blocker = scratch.path("file");
    std::ofstream(blocker) << "not a folder";

    for (const std::string& root : {absent, empty}) {
        SCOPED_TRACE(root);
        const RunResult result = runDemo({"--root", root}, {"FIREBIRD_LOCK=" + blocker + "/lock"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_FALSE(result.err.empty());
        EXPECT_EQ(result.out.find("MBRENDO_ROOT="), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(absent));
    EXPECT_TRUE(entries(empty).empty());
}

TEST(DemoProgram, ManyAssetsGoIntoTheFirstCompany)
{
    TestDatabase scratch;
    const RunResult plain = runDemo({"--root", scratch.path("plain"), "--seed", "3"});
    const RunResult many = runDemo({"--root", scratch.path("many"), "--seed", "3", "--assets", "2000"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    ASSERT_EQ(many.exitCode, 0) << many.err;
    const Printed before = parse(plain.out);
    const Printed after = parse(many.out);
    ASSERT_FALSE(after.dataSets.empty());

    FbAttachment company = attachAs(after.dataSets[0].folder + "/vxacc.fdb");
    FbTransaction transaction(company);
    transaction.start();
    FbStatement sql(company, transaction);
    sql.setSql("SELECT GSHOUHOU, COUNT(*) AS N, MIN(MATUMISYOUKIN) AS LOWEST FROM KS_SISAN GROUP BY GSHOUHOU");
    std::int64_t total = 0;
    std::set<std::int64_t> methods;
    for (sql.open(); !sql.eof(); sql.next()) {
        total += sql.field("N").asInteger();
        methods.insert(sql.field("GSHOUHOU").asInteger());
        EXPECT_GE(sql.field("LOWEST").asCurrency(), 0);
    }
    transaction.commit();
    EXPECT_EQ(total, before.dataSets[0].assets + 2000);
    EXPECT_EQ(after.dataSets[0].assets, before.dataSets[0].assets + 2000);
    for (std::int64_t method = 1; method <= 6; ++method) {
        EXPECT_TRUE(methods.count(method)) << method;
    }
    // The other data sets are as without the option.
    EXPECT_EQ(dump(after.dataSets[1].folder + "/vxacc.fdb", after.root),
              dump(before.dataSets[1].folder + "/vxacc.fdb", before.root));
}

// Figures worked out by hand from the tax rules for the fiscal year 2023/04/01-2024/03/31
// (closing day 99) unless stated otherwise.
TEST(DemoDepreciation, AgreesWithFiguresWorkedOutByHand)
{
    const DemoFiscalYear april{EncodeDate(2023, 4, 1), EncodeDate(2024, 3, 31), 99};
    const DemoFiscalYear twentieth{EncodeDate(2023, 3, 21), EncodeDate(2024, 3, 20), 20};
    auto yen = [](std::int64_t amount) { return CurrencyFromYen(amount); };
    struct Case
    {
        const char* story;
        DepreciationFacts facts;
        DemoFiscalYear year;
        int mode;
        Currency total;
        Currency bookValue;
        int first;
        Currency revised;
    };
    const std::vector<Case> cases = {
        // 2,700,000 x 0.066 = 178,200 a year reaches 95 % in its 16th year (FY2020); then
        // (150,000 - 1) / 5 rounded up = 30,000 a year: 120,000, 90,000, 60,000.
        {"old straight line in its five years",
         {kStraightLine, EncodeDate(2005, 4, 20), 15, yen(3000000)},
         april,
         2,
         yen(30000),
         yen(60000),
         1,
         0},
        // 1,000,000 at 25 %: 750,000, 562,500, 421,875, 316,406, 237,304 (C 79,102 > G 79,090);
        // in 2023 C = 59,326 < G: 237,304 x 0.334 = 79,259.5, rounded up.
        {"guarantee test switches this year",
         {kDecliningBalance, EncodeDate(2018, 4, 1), 8, yen(1000000)},
         april,
         2,
         yen(79260),
         yen(158044),
         1,
         yen(237304)},
        // (3,600,000 - 500,000) / 48 months: 9 months in FY2022, 12 in FY2023.
        {"lease with guarantee",
         {kLeasePeriod, EncodeDate(2022, 7, 1), 4, yen(3600000), false, false, yen(500000)},
         april,
         2,
         yen(775000),
         yen(2243750),
         1,
         0},
        // 60,001 twice (rounded up), then the remaining 59,999.
        {"lump sum in its third year",
         {kLumpSum, EncodeDate(2021, 12, 15), 3, yen(180001)},
         april,
         2,
         yen(59999),
         0,
         1,
         0},
        {"lump sum without a date", {kLumpSum, 0, 3, yen(100000)}, april, 0, yen(33333), yen(66667), 1, 0},
        {"small amount on the last day",
         {kSmallAmount, EncodeDate(2024, 3, 31), 5, yen(280000)},
         april,
         1,
         yen(280000),
         0,
         12,
         0},
        {"small amount a day after the year",
         {kSmallAmount, EncodeDate(2024, 4, 1), 5, yen(60000)},
         april,
         1,
         0,
         yen(60000),
         0,
         0},
        // 25 April falls in the second month when months close on the 20th: 11 months.
        {"closing day 20",
         {kStraightLine, EncodeDate(2023, 4, 25), 5, yen(1200000)},
         twentieth,
         0,
         yen(220000),
         yen(980000),
         2,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        const DepreciationValues values = ComputeDepreciation(c.facts, c.year, c.mode);
        EXPECT_EQ(values.SYOUKINKEI, c.total);
        EXPECT_EQ(values.MATUMISYOUKIN, c.bookValue);
        EXPECT_EQ(values.SYOUKIKANSTR, c.first);
        EXPECT_EQ(values.KAITEISYUTOKUKAGAKU, c.revised);
    }
}

} // namespace
} // namespace rendo
