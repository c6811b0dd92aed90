// The headless exporter as a user runs it: a real program against a sample installation
// made by the demo builder, checked through its exit status, its output, the file it writes
// and what it leaves behind in the databases and files.

#include "TestDatabase.h"
#include "data/FbAttachment.h"
#include "data/FbStatement.h"
#include "data/FbTransaction.h"
#include "main/HeadlessExport.h"
#include "platform/MachineLayout.h"
#include "platform/NamedMutex.h"
#include "util/Cp932.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <pugixml.hpp>

namespace rendo {
namespace {

namespace fs = std::filesystem;

const char* const kAdminPassword = "gyKj0F64"; // operator 10, as the demo builder makes it
const char* const kClerkPassword = "4ZHOLTh8"; // operator 20
const char* const kSlot5Password = "B9hp0gmF";

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct RunResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

// One sample installation per test program; tests that change a data set say so.
class ExporterTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = new TestDatabase();
        s_root = s_folder->path("root");
        QProcess demo;
        demo.start(QString::fromUtf8(RENDO_DEMO_PROGRAM), {QStringLiteral("--root"), QString::fromStdString(s_root)});
        ASSERT_TRUE(demo.waitForFinished(120000));
        ASSERT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    static std::string dataFolder(int slot)
    {
        char name[8];
        std::snprintf(name, sizeof name, "%04d", slot);
        return s_root + "/ProgramData/QuendraZaimu/data/DATA/" + name;
    }
    static std::string outPath(const std::string& name) { return s_folder->path(name); }

    static RunResult run(const QStringList& arguments, const char* password = kAdminPassword,
                         const QProcessEnvironment& extra = QProcessEnvironment(),
                         const std::string& workingFolder = std::string())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MBRENDO_ROOT"), QString::fromStdString(s_root));
        if (password) {
            environment.insert(QStringLiteral("MBRENDO_PASSWORD"), QString::fromUtf8(password));
        } else {
            environment.remove(QStringLiteral("MBRENDO_PASSWORD"));
        }
        for (const QString& key : extra.keys()) {
            environment.insert(key, extra.value(key));
        }
        QProcess process;
        process.setProcessEnvironment(environment);
        if (!workingFolder.empty()) {
            process.setWorkingDirectory(QString::fromStdString(workingFolder));
        }
        process.start(QString::fromUtf8(RENDO_EXPORT_PROGRAM), arguments);
        process.closeWriteChannel();
        RunResult result;
        if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit) {
            result.exitCode = process.exitCode();
        }
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    // Runs a query on the demo's system or company database and returns the first column of
    // every row as text.
    static std::vector<std::string> query(const std::string& database, const std::string& sql)
    {
        FbAttachment attachment;
        attachment.attach(database, TestDatabase::options());
        FbTransaction transaction(attachment);
        transaction.start();
        std::vector<std::string> values;
        {
            FbStatement statement(attachment, transaction);
            statement.setSql(sql);
            if (sql.rfind("SELECT", 0) == 0) {
                statement.open();
                while (!statement.eof()) {
                    values.push_back(statement.fieldAt(0).asText());
                    statement.next();
                }
            } else {
                statement.execute();
            }
        }
        transaction.commit();
        return values;
    }
    static std::string systemDatabase() { return s_root + "/ProgramData/QuendraZaimu/data/vxaccdef.fdb"; }

    // Nothing of a run may stay behind: no log-on row, the data set not marked in use.
    static void expectNothingLeftBehind(int slot)
    {
        EXPECT_TRUE(query(systemDatabase(), "SELECT OPCODE FROM LOGONUSERLIST").empty());
        const std::string ini = ReadBytes(dataFolder(slot) + "/vxacc.ini");
        if (!ini.empty()) {
            EXPECT_NE(ini.find("STATUS=1\r\n"), std::string::npos) << ini;
            EXPECT_EQ(ini.find("OPCODE="), std::string::npos) << ini;
        }
    }

    static TestDatabase* s_folder;
    static std::string s_root;
};

TestDatabase* ExporterTest::s_folder = nullptr;
std::string ExporterTest::s_root;

TEST_F(ExporterTest, WritesTheFileOfASlotAndClosesEverythingAgain)
{
    const std::string linkSettings = s_root + "/ProgramData/QuendraZaimu/ini/Mirabos.ini";
    const std::string settingsBefore = ReadBytes(linkSettings);
    const std::string out = outPath("slot1.xml");
    const RunResult result = run({"--operator", "10", "--rec", "1", "--out", QString::fromStdString(out)});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains(
        QStringLiteral("【連動元情報】\n 会社名        : 見本精機株式会社\n 会計年度      : 25 期\n")))
        << result.out.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("【中間ファイル】\n %1\n").arg(QString::fromStdString(out))));
    EXPECT_TRUE(result.out.endsWith(QStringLiteral("中間ファイルが作成されました。\n")));
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();

    const std::string bytes = ReadBytes(out);
    ASSERT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", 0), 0u);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8));
    const pugi::xml_node report = document.child("REPORT");
    EXPECT_STREQ(report.child("SYSTEM").child_value("GYOUMUPREFIX"), "RC25");
    EXPECT_EQ(report.child("BASIC").child_value("KOMONSAKINAME"), ToCp932(QStringLiteral("見本精機株式会社")));
    EXPECT_STREQ(report.child("BASIC").child_value("JIGYOUNENDOFROM"), "20230401");
    EXPECT_TRUE(report.child("DATA").child("HJK160119").child("TEIGAKU_MEISAI_19"));

    // The sample's full register covers every schedule; its file is kept byte for byte.
    const std::string golden = ReadBytes(std::string(RENDO_GOLDEN_DIR) + "/demo-slot1.xml");
    ASSERT_FALSE(golden.empty());
    const auto differs = std::mismatch(bytes.begin(), bytes.end(), golden.begin(), golden.end());
    EXPECT_TRUE(bytes == golden) << "first difference at byte " << (differs.first - bytes.begin()) << " of "
                                 << bytes.size();

    expectNothingLeftBehind(1);
    EXPECT_EQ(ReadBytes(linkSettings), settingsBefore) << "a scripted run leaves the link settings alone";
}

TEST_F(ExporterTest, RefusalsWriteNothingAndLeaveNothingBehind)
{
    struct Case
    {
        const char* what;
        QStringList arguments;
        const char* password;
        QString message;
    };
    const QString folder4 = QString::fromStdString(dataFolder(4));
    const Case cases[] = {
        {"data version 14",
         {"--operator", "10", "--data", folder4},
         kAdminPassword,
         QStringLiteral("このプログラムで処理できるデータバージョンに達していません。\nデータバージョン:15.0."
                        "0以降のデータを選択して下さい。\n")},
        {"data password not given",
         {"--operator", "10", "--rec", "5"},
         kAdminPassword,
         QStringLiteral("このデータに設定されている「パスワード」と一致しませんでした。\n")},
        {"not every branch",
         {"--operator", "20", "--rec", "6"},
         kClerkPassword,
         QStringLiteral("このデータを扱う権限が不足しています。（支店毎の処理権限をすべて有していない）\n")},
        {"wrong operator password",
         {"--operator", "10", "--rec", "1"},
         "wrong",
         QStringLiteral("コードまたはパスワードが違います。\n正しいコードまたはパスワードを入力して下さい。\n")},
        {"code below 10",
         {"--operator", "5", "--rec", "1"},
         kAdminPassword,
         QStringLiteral("コードまたはパスワードが違います。\n")},
        {"free slot",
         {"--operator", "10", "--rec", "99"},
         kAdminPassword,
         QStringLiteral("このフォルダには財務データがありません。\n")},
        {"no such slot",
         {"--operator", "10", "--rec", "500"},
         kAdminPassword,
         QStringLiteral("データリストに番号 500 のデータが登録されていません。\n")},
    };
    for (const Case& c : cases) {
        // An earlier file at the path stays as it was.
        const std::string out = outPath("refused.xml");
        std::ofstream(out, std::ios::binary) << "earlier";
        QStringList arguments = c.arguments;
        arguments << "--out" << QString::fromStdString(out);
        const RunResult result = run(arguments, c.password);
        EXPECT_EQ(result.exitCode, 2) << c.what;
        EXPECT_TRUE(result.err.contains(c.message)) << c.what << ": " << result.err.toStdString();
        EXPECT_EQ(ReadBytes(out), "earlier") << c.what;
        EXPECT_TRUE(query(systemDatabase(), "SELECT OPCODE FROM LOGONUSERLIST").empty()) << c.what;
    }
    expectNothingLeftBehind(5);
    expectNothingLeftBehind(6);
}

TEST_F(ExporterTest, TheDataPasswordComesFromTheNamedVariable)
{
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("SLOT5_PASSWORD"), QString::fromUtf8(kSlot5Password));
    const std::string out = outPath("slot5.xml");
    const RunResult result = run({"--operator", "10", "--rec", "5", "--data-password-env", "SLOT5_PASSWORD", "--out",
                                  QString::fromStdString(out)},
                                 kAdminPassword, extra);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(fs::is_regular_file(out));
    expectNothingLeftBehind(5);
}

TEST_F(ExporterTest, ARelativeDataFolderIsTakenFromTheWorkingFolder)
{
    const std::string out = outPath("relative.xml");
    const RunResult result =
        run({"--operator", "10", "--data", "DATA/0002/", "--out", QString::fromStdString(out)}, kAdminPassword,
            QProcessEnvironment(), fs::path(dataFolder(2)).parent_path().parent_path());
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(fs::is_regular_file(out));
    expectNothingLeftBehind(2);
}

TEST_F(ExporterTest, ASecondCopyIsRefusedWhileTheFirstRuns)
{
    const std::optional<MachineLayout> layout = MachineLayout::underRoot(s_root, nullptr);
    ASSERT_TRUE(layout);
    NamedMutex first;
    ASSERT_TRUE(first.create("MIRABOS_RENDO", *layout));
    const RunResult result = run({"--operator", "10", "--rec", "1", "--out", QString::fromStdString(outPath("x.xml"))});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.contains(QStringLiteral("アプリケーションは既に起動しています。")))
        << result.err.toStdString() << result.out.toStdString();
    EXPECT_FALSE(fs::exists(outPath("x.xml")));
}

TEST_F(ExporterTest, AnUnwritableOutputFails)
{
    const RunResult result =
        run({"--operator", "10", "--rec", "1", "--out", QString::fromStdString(outPath("no-such-folder/x.xml"))});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_FALSE(result.err.isEmpty());
    EXPECT_FALSE(fs::exists(outPath("no-such-folder")));
    expectNothingLeftBehind(1);
}

TEST_F(ExporterTest, ListsAndExportsTheOfferedDataSets)
{
    const RunResult list = run({"--operator", "10", "--list"});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    QStringList offered;
    for (const QString& line : list.out.split(QChar('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QChar('\t'));
        ASSERT_EQ(fields.size(), 8) << line.toStdString();
        offered << fields[0];
        EXPECT_EQ(fields[6], QStringLiteral("15.0.0")) << line.toStdString();
    }
    // Corporations and medical corporations of data version 15; not the individual (3) nor
    // the version 14 data set (4).
    EXPECT_EQ(offered, (QStringList{"1", "2", "5", "6", "7"}));

    const std::string dir = outPath("all");
    const RunResult all = run({"--operator", "10", "--all", "--out-dir", QString::fromStdString(dir)});
    EXPECT_EQ(all.exitCode, 2) << "slot 5 needs its password";
    EXPECT_TRUE(all.out.contains(
        QStringLiteral("5 件のうち 4 件の中間ファイルを作成しました（対象資産なし 0 件、失敗 1 件）。")))
        << all.out.toStdString();
    for (const char* name : {"0001_0001.xml", "0002_0002.xml", "0006_0006.xml", "0007_0007.xml"}) {
        EXPECT_TRUE(fs::is_regular_file(dir + "/" + name)) << name;
    }
    EXPECT_FALSE(fs::exists(dir + "/0005_0005.xml"));
}

TEST_F(ExporterTest, ADataSetWithoutDepreciableAssetsGivesTheNotice)
{
    // This test empties slot 7's register; it runs last in this program's order of tests.
    query(dataFolder(7) + "/vxacc.fdb", "DELETE FROM KS_SISAN");
    const std::string out = outPath("empty.xml");
    const RunResult result = run({"--operator", "10", "--rec", "7", "--out", QString::fromStdString(out)});
    EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("対象の減価償却資産が登録されていません。")));
    EXPECT_FALSE(fs::exists(out));
    expectNothingLeftBehind(7);
}

TEST(ExporterOptions, UsageErrorsExitWithTwo)
{
    const QStringList cases[] = {
        {},
        {"--operator", "10"},
        {"--operator", "x", "--rec", "1", "--out", "a.xml"},
        {"--operator", "10", "--rec", "1"},
        {"--operator", "10", "--rec", "1", "--data", "/d", "--out", "a.xml"},
        {"--operator", "10", "--all"},
        {"--operator", "10", "--list", "--out", "a.xml"},
        {"--operator", "10", "--rec", "0", "--out", "a.xml"},
        {"--operator", "10", "--bogus"},
    };
    for (const QStringList& arguments : cases) {
        QProcess process;
        process.start(QString::fromUtf8(RENDO_EXPORT_PROGRAM), arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("使い方:")))
            << arguments.join(' ').toStdString();
    }
}

TEST(ExporterOptions, FileNamesOfAllDataSetsAreSafe)
{
    EXPECT_EQ(ExportFileName(1, "0001"), "0001_0001.xml");
    EXPECT_EQ(ExportFileName(12345, ""), "12345.xml");
    EXPECT_EQ(ExportFileName(7, "../a b\\c"), "0007____a_b_c.xml");
    EXPECT_EQ(ExportFileName(7, "\x83\x5C"), "0007___.xml");
}

} // namespace
} // namespace rendo
