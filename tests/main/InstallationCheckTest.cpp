// The exporter's --check run as an office's IT person runs it, on a sample installation: all OK
// on a good one, and on installations broken in one place each, the line of that place says NG
// with its reason and the exit status is 2. Nothing under the machine root is made or changed.

#include "CheckSnapshot.h"
#include "ProgramRunSupport.h"
#include "SampleInstallation.h"
#include "TestDatabase.h"
#include "data/DataSetHolderLock.h"
#include "data/firebird/FbAttachment.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"
#include "util/Cp932.h"
#include "util/IniFile.h"

#include <QProcessEnvironment>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace rendo {
namespace {

namespace fs = std::filesystem;

// The check's line for a subject, or empty.
QString LineOf(const RunResult& run, const QString& subject)
{
    for (const QString& line : run.out.split(QChar('\n'))) {
        // The first four characters are the mark, "OK  ", "NG  " or "--  ", so the subject begins
        // at index 4. The colon closes the subject, so one that merely begins another line's
        // longer subject does not match. A line shorter than the mark gives an empty string here
        // and is passed over.
        if (line.mid(4).startsWith(subject + QStringLiteral(":"))) {
            return line;
        }
    }
    // An empty result fails the callers' startsWith and contains expectations, so a subject
    // missing from the output is reported as a failure there.
    return QString();
}

// googletest makes a new fixture object for each test, so every case builds and breaks a sample of
// its own and no damage reaches the next one.
class InstallationCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const RunResult built = m_sample.build();
        // A fatal failure in SetUp keeps the test body from running, so no case judges a
        // half-built sample.
        ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();
        // The folder must exist before the run: it becomes TMPDIR, and fs::is_empty in check()
        // throws on a missing path.
        fs::create_directories(m_sample.path("tmp"));
    }

    std::string root() const { return m_sample.root(); }
    std::string homeFolder() const { return root() + "/ProgramData/QuendraZaimu"; }

    // --check on the installation; the listing of the machine root must be the same after it,
    // and the engine's lock folder of the check gone from the temporary folder.
    RunResult check(const std::string& program = RENDO_EXPORT_PROGRAM)
    {
        QProcessEnvironment environment = m_sample.environment(nullptr);
        // With the variable gone, the program has to settle its own lock folder, and TMPDIR puts
        // that where the emptiness test below can see it.
        environment.remove(QStringLiteral("FIREBIRD_LOCK"));
        environment.insert(QStringLiteral("TMPDIR"), QString::fromStdString(m_sample.path("tmp")));
        // The temporary folder is the installation's own unless a case sets TEMP.
        environment.remove(QStringLiteral("TEMP"));
        // Applied last, because insert replaces a value already there: a case can override TMPDIR
        // or bring back TEMP.
        for (const auto& [name, value] : m_extraEnvironment) {
            environment.insert(name, value);
        }
        // Taken after the case has made its fault, so the damage belongs to both snapshots and a
        // difference comes from the run itself.
        const std::string before = CheckSnapshot(root());
        const RunResult run = RunProgram(program.c_str(), {QStringLiteral("--check")}, environment);
        // EXPECT and not ASSERT: a fatal assertion needs a void function, and the caller still
        // wants the result.
        EXPECT_EQ(CheckSnapshot(root()), before) << run.out.toStdString();
        EXPECT_TRUE(fs::is_empty(m_sample.path("tmp")));
        return run;
    }

    SampleInstallation m_sample;
    // To be filled before check() is called, which copies the pairs into the program's
    // environment.
    std::vector<std::pair<QString, QString>> m_extraEnvironment;
};

TEST_F(InstallationCheckTest, AGoodInstallationIsAllOkAndAnOpenRunFolderIsOnlyToBeNarrowed)
{
    // The start-up narrows a run folder of ours that others can enter: no hindrance, but said.
    ASSERT_EQ(::mkdir((root() + "/run").c_str(), 0755), 0);
    const RunResult run = check();
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    // The newline ties the mark to the start of a line, so the same letters inside a reason do not
    // count.
    EXPECT_FALSE(run.out.contains(QStringLiteral("\nNG  "))) << run.out.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    const QStringList subjects{
        QStringLiteral("プログラムのファイル"), QStringLiteral("登録ファイル"), QStringLiteral("システム設定ファイル"),
        QStringLiteral("実行用フォルダ"),       QStringLiteral("一時フォルダ"), QStringLiteral("フォント"),
        QStringLiteral("システムデータベース"), QStringLiteral("オペレータ"),   QStringLiteral("データ 1 見本精機")};
    // Starting at -1 lets the first subject stand at index 0, while a missing one, for which
    // indexOf also gives -1, still fails the comparison. Each later subject must lie further on,
    // which checks the order of the lines as well as their presence.
    int last = -1;
    for (const QString& subject : subjects) {
        const int at = run.out.indexOf(QStringLiteral("OK  ") + subject + QStringLiteral(":"));
        EXPECT_GT(at, last) << subject.toStdString() << "\n" << run.out.toStdString();
        last = at;
    }
    EXPECT_TRUE(LineOf(run, QStringLiteral("登録ファイル")).contains(QStringLiteral("15.0.3")));
    EXPECT_TRUE(LineOf(run, QStringLiteral("実行用フォルダ")).contains(QStringLiteral("0700 に直されます")));
    EXPECT_TRUE(LineOf(run, QStringLiteral("オペレータ")).contains(QStringLiteral("2 人")));
    // The data of an individual is not offered: a note, not an NG.
    EXPECT_TRUE(LineOf(run, QStringLiteral("データ 3 見本太郎")).startsWith(QStringLiteral("--  ")));
    EXPECT_FALSE(run.out.contains(QString::fromLatin1(kAdminPassword)));
}

TEST_F(InstallationCheckTest, AnExportThatCannotConnectPointsToTheCheck)
{
    // remove returns false when there was no such file, so this also proves that the path still
    // names the sample's database.
    ASSERT_TRUE(fs::remove(homeFolder() + "/data/vxaccdef.fdb"));
    QProcessEnvironment environment = m_sample.environment();
    environment.remove(QStringLiteral("FIREBIRD_LOCK"));
    // Run directly and not through check(), since this is an ordinary export: neither the snapshot
    // nor the temporary folder is looked at.
    const RunResult run = RunProgram(RENDO_EXPORT_PROGRAM, {"--operator", "10", "--list"}, environment);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("ログイン処理に失敗しました。"))) << run.err.toStdString();
    // Trimmed first, because the output may end in a newline; the hint must be the last thing
    // said.
    EXPECT_TRUE(run.err.trimmed().endsWith(QStringLiteral("mirabos-rendo-export --check で確認できます。")))
        << run.err.toStdString();
}

// One row of the table. The test calls breakIt, runs the check, then looks up the line of subject
// and expects the NG mark and the reason in it.
struct BrokenInstallation
{
    // Becomes the last part of the test's name, so it must be unique and made of ASCII letters and
    // digits.
    const char* name;
    // Breaks the installation; false when this user cannot make the fault (the row is skipped).
    std::function<bool(InstallationCheckTest&, const std::string& root)> breakIt;
    // Written without the mark and the colon, which LineOf deals with.
    QString subject;
    QString reason;
};

// googletest finds this by the argument's namespace; without it, a failing row would be printed as
// raw bytes.
void PrintTo(const BrokenInstallation& row, std::ostream* out)
{
    *out << row.name;
}

// The using declarations make protected members public for the rows' lambdas, which are not
// members. Those lambdas take the base class, as the row type is declared before this one, and
// cast down; that holds because the TEST_P body passes its own object.
class BrokenInstallationTest : public InstallationCheckTest, public ::testing::WithParamInterface<BrokenInstallation>
{
public:
    using InstallationCheckTest::homeFolder;
    using InstallationCheckTest::m_extraEnvironment;
    // The exporter copied into a folder without the product description beside it.
    std::string m_program = RENDO_EXPORT_PROGRAM;
    // A member, so that a lock taken in breakIt outlives that call and is still held while the
    // check runs.
    DataSetHolderLock m_holder;
    std::string programWithoutAppInfo()
    {
        const std::string copy = m_sample.path("bare/mirabos-rendo-export");
        fs::create_directories(fs::path(copy).parent_path());
        // The folder has to be made first. copy_file takes the attributes along, so the copy stays
        // executable, and it throws if the target already exists.
        fs::copy_file(RENDO_EXPORT_PROGRAM, copy);
        return copy;
    }
};

// Replaces the first occurrence; the two texts may differ in length, since the whole file is
// written anew. A missing text fails the test, but the assertion leaves just this function and the
// caller goes on.
void ReplaceInFile(const std::string& path, const std::string& from, const std::string& to)
{
    std::string bytes = ReadBytes(path);
    const std::size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << path;
    bytes.replace(at, from.size(), to);
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the program starts. Binary mode keeps line ends as they were.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool SetSlotStatus(const std::string& root, int status)
{
    IniFile info(root + "/ProgramData/QuendraZaimu/data/DATA/0001/vxacc.ini");
    // The first write that fails ends the chain and gives false, which skips the row. The
    // DataSetInUse row expects this code and name to be shown as "オペレータ 10 管理者".
    return info.writeInteger("DATASTS", "STATUS", status) && info.writeInteger("DATASTS", "OPCODE", 100000010) &&
           info.writeString("DATASTS", "OPERATOR", ToCp932(QStringLiteral("管理者")));
}

// Runs one statement on the installation's system database.
void ExecuteOnSystemDatabase(const std::string& root, const std::string& sql)
{
    FbAttachment attachment;
    attachment.attach(root + "/ProgramData/QuendraZaimu/data/vxaccdef.fdb", TestDatabase::options());
    FbTransaction transaction(attachment);
    transaction.start();
    {
        FbStatement statement(attachment, transaction);
        statement.setSql(sql);
        statement.execute();
    }
    // Until the commit, the program's own connection would not see the change. The inner block has
    // ended the statement by then.
    transaction.commit();
}

TEST_P(BrokenInstallationTest, ThePlaceOfTheFaultSaysNgWithItsReason)
{
    const BrokenInstallation& row = GetParam();
    if (!row.breakIt(*this, root())) {
        GTEST_SKIP() << "this user cannot make the fault";
    }
    const RunResult run = check(m_program);
    // Released after the run, as DataSetInUse needs the lock held throughout; the other rows hold
    // none.
    m_holder.release();
    EXPECT_EQ(run.exitCode, 2) << run.out.toStdString() << run.err.toStdString();
    const QString line = LineOf(run, row.subject);
    EXPECT_TRUE(line.startsWith(QStringLiteral("NG  "))) << run.out.toStdString();
    EXPECT_TRUE(line.contains(row.reason)) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    OneFaultEach, BrokenInstallationTest,
    ::testing::Values(
        BrokenInstallation{"NoAppInfo",
                           [](InstallationCheckTest& test, const std::string&) {
                               auto& self = static_cast<BrokenInstallationTest&>(test);
                               self.m_program = self.programWithoutAppInfo();
                               return true;
                           },
                           QStringLiteral("プログラムのファイル"), QStringLiteral("AppInfo.ini がありません")},
        BrokenInstallation{"ProductTooOld",
                           [](InstallationCheckTest&, const std::string& root) {
                               // Just below the 15.0.0 that the expected reason names as the
                               // minimum.
                               ReplaceInFile(root + "/registry.ini", "Version=15.0.3", "Version=14.9.9");
                               return true;
                           },
                           QStringLiteral("登録ファイル"), QStringLiteral("14.9.9 は古すぎます。15.0.0 以降")},
        BrokenInstallation{"NoSystemSettings",
                           [](InstallationCheckTest&, const std::string& root) {
                               return fs::remove(root + "/ProgramData/QuendraZaimu/QuendraZaimu.ini");
                           },
                           QStringLiteral("システム設定ファイル"), QStringLiteral("QuendraZaimu.ini がありません")},
        BrokenInstallation{"RunFolderOfAnotherUser",
                           [](InstallationCheckTest&, const std::string& root) {
                               // Giving a folder away needs root, so the user is tested first and
                               // others skip the row without making the folder.
                               return ::geteuid() == 0 && ::mkdir((root + "/run").c_str(), 0700) == 0 &&
                                      ::chown((root + "/run").c_str(), 65534, 65534) == 0;
                           },
                           QStringLiteral("実行用フォルダ"), QStringLiteral("所有者が実行中のユーザーではありません")},
        BrokenInstallation{"RunFolderALink",
                           [](InstallationCheckTest&, const std::string& root) {
                               // The link leads to a real folder, so a check that followed it
                               // would find nothing wrong; the row passes only if the link itself
                               // is examined.
                               fs::create_directory(root + "/run.real");
                               fs::create_directory_symlink(root + "/run.real", root + "/run");
                               return true;
                           },
                           QStringLiteral("実行用フォルダ"), QStringLiteral("フォルダではありません")},
        BrokenInstallation{"TemporaryFolderALink",
                           [](InstallationCheckTest&, const std::string& root) {
                               // The name must be free before the link can take it; remove_all
                               // accepts a path that does not exist.
                               fs::remove_all(root + "/AppData/Temp");
                               fs::create_directories(root + "/AppData/Temp.real");
                               fs::create_directory_symlink(root + "/AppData/Temp.real", root + "/AppData/Temp");
                               return true;
                           },
                           QStringLiteral("一時フォルダ"), QStringLiteral("フォルダではありません")},
        BrokenInstallation{"NoJapaneseFonts",
                           [](InstallationCheckTest& test, const std::string& root) {
                               // A font configuration that knows no font at all.
                               const std::string config = root + "/../fonts-none.conf";
                               // Written beside the machine root, not in it. FONTCONFIG_FILE makes
                               // fontconfig read this file instead of the system's configuration.
                               std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
                               static_cast<BrokenInstallationTest&>(test).m_extraEnvironment.emplace_back(
                                   QStringLiteral("FONTCONFIG_FILE"), QString::fromStdString(config));
                               return true;
                           },
                           QStringLiteral("フォント"), QStringLiteral("IPAGothic、IPAPGothic がありません")},
        BrokenInstallation{"NoSystemDatabase",
                           [](InstallationCheckTest&, const std::string& root) {
                               return fs::remove(root + "/ProgramData/QuendraZaimu/data/vxaccdef.fdb");
                           },
                           QStringLiteral("システムデータベース"), QStringLiteral("vxaccdef.fdb がありません")},
        BrokenInstallation{"NoOperators",
                           [](InstallationCheckTest&, const std::string& root) {
                               // The database itself stays whole and can be opened, so the fault
                               // belongs to the operators' line and not to the database's.
                               ExecuteOnSystemDatabase(root, "DELETE FROM OPERATOR");
                               return true;
                           },
                           QStringLiteral("オペレータ"), QStringLiteral("オペレータが登録されていません")},
        BrokenInstallation{"DamagedDataSet",
                           [](InstallationCheckTest&, const std::string& root) { return SetSlotStatus(root, 10); },
                           QStringLiteral("データ 1 見本精機"), QStringLiteral("破損の印があります")},
        BrokenInstallation{"DataSetInUse",
                           [](InstallationCheckTest& test, const std::string& root) {
                               auto& self = static_cast<BrokenInstallationTest&>(test);
                               // The status alone is not the whole fault: the lock on the same
                               // folder is taken too, and if either step fails the row is skipped.
                               return SetSlotStatus(root, 2) &&
                                      self.m_holder.acquire(root + "/ProgramData/QuendraZaimu/data/DATA/0001") ==
                                          DataSetHolderLock::Result::Acquired;
                           },
                           QStringLiteral("データ 1 見本精機"), QStringLiteral("オペレータ 10 管理者 が使用中です")}),
    [](const ::testing::TestParamInfo<BrokenInstallation>& info) { return std::string(info.param.name); });

} // namespace
} // namespace rendo
