// The headless exporter as a user runs it: a real program against a sample installation
// made by the demo builder, checked through its exit status, its output, the file it writes
// and what it leaves behind in the databases and files.

#include "ProgramRunSupport.h"
#include "SampleInstallation.h"
#include "TestDatabase.h"
#include "data/DataSetHolderLock.h"
#include "data/firebird/FbAttachment.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"
#include "main/HeadlessExport.h"
#include "platform/MachineLayout.h"
#include "platform/NamedMutex.h"
#include "util/Cp932.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <optional>
#include <pty.h>
#include <pugixml.hpp>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace rendo {
namespace {

namespace fs = std::filesystem;

// The exporter started with its standard output on a pipe that is already full: it stops at its
// first line there (the summary, printed once the data set is open) until the test reads.
class StalledExporter
{
public:
    // Builds the full pipe, the argument list and the environment, then forks. If the pipe or the
    // fork fails, the pid stays at -1, which the test has to check itself, since a constructor
    // cannot report it here.
    StalledExporter(const std::vector<std::string>& arguments, const std::string& root, const std::string& errFile,
                    const std::vector<std::string>& extraEnvironment = {})
    {
        // Both ends are close-on-exec, so the program does not inherit them under their own
        // numbers. The copy that dup2 later makes on descriptor 1 does not carry that flag and
        // survives the exec.
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return;
        }
        m_out = fds[0];
        ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
        ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
        const std::string filler(4096, 'x');
        // With the pipe cut down and set non-blocking, writes succeed until no room is left and
        // then return -1, which ends the loop. For a 4096-byte pipe the first write fills it and
        // the second fails. The flag is cleared afterwards because the child shares this open file
        // description: left non-blocking, its first write would fail at once instead of stalling.
        while (::write(fds[1], filler.data(), filler.size()) > 0) {
        }
        ::fcntl(fds[1], F_SETFL, 0);
        std::vector<std::string> texts{RENDO_EXPORT_PROGRAM};
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        // The environment is built from nothing rather than inherited, so the program sees just
        // these entries, the test's extras and the sanitizer settings.
        std::vector<std::string> environment{"MBRENDO_ROOT=" + root, std::string("MBRENDO_PASSWORD=") + kAdminPassword,
                                             "PATH=/usr/bin:/bin"};
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        // A sanitized build's settings (leaks at exit are the libraries' own) reach the program.
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name)) {
                environment.push_back(std::string(name) + "=" + value);
            }
        }
        // The pointers lead into the strings of texts and environment, so neither vector may grow
        // or change from here until the exec. The arrays are prepared before the fork so that the
        // child has to make nothing but plain system calls.
        std::vector<char*> argv;
        for (std::string& text : texts) {
            argv.push_back(text.data());
        }
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& text : environment) {
            envp.push_back(text.data());
        }
        envp.push_back(nullptr);
        // Standard error goes to a file rather than a second pipe, so messages there never stall
        // the program and can still be read after it was killed.
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(fds[1], 1);
            ::dup2(err, 2);
            // An empty standard input means that a read ends at once instead of waiting on the
            // terminal of whoever runs the tests. If the exec fails, the child leaves with 127 and
            // without running the test program's exit handlers. The parent then closes its own
            // write end; while that stayed open, finish() would never see the end of the pipe.
            const int in = ::open("/dev/null", O_RDONLY);
            ::dup2(in, 0);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        ::close(err);
    }
    // A test that stops early on a failed assertion still leaves no process behind: the child is
    // killed and then reaped by finish(). After an earlier finish() the pid is -1 and just the
    // pipe is closed.
    ~StalledExporter()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            finish();
        }
        if (m_out >= 0) {
            ::close(m_out);
        }
    }
    StalledExporter(const StalledExporter&) = delete;
    StalledExporter& operator=(const StalledExporter&) = delete;

    pid_t pid() const { return m_pid; }
    // Reads the pipe to its end and waits for the exit: the exit status, or -signal.
    int finish()
    {
        // The pipe has to be drained before the wait, because a program blocked on the full pipe
        // would never exit. The filler and the program's own output are both thrown away here.
        char buffer[4096];
        while (m_out >= 0 && ::read(m_out, buffer, sizeof buffer) > 0) {
        }
        int status = 0;
        if (m_pid <= 0 || ::waitpid(m_pid, &status, 0) != m_pid) {
            // Lies outside both exit statuses (0 to 255) and negated signal numbers, so a failed
            // wait cannot be taken for a result.
            return -1000;
        }
        // Once reaped, the number may be given to another process, so it is forgotten before the
        // destructor could send a signal to it.
        m_pid = -1;
        // A program that ends by itself gives its status, such as 2; one killed by SIGKILL gives
        // -9. The signal tests use this to tell an orderly shutdown from a plain death.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

// One sample installation per test program; tests that change a data set say so.
class ExporterTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_sample = std::make_unique<SampleInstallation>();
        s_root = s_sample->root();
        const RunResult demo = s_sample->build();
        ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    }
    static void TearDownTestSuite() { s_sample.reset(); }

    static std::string dataFolder(int slot) { return s_sample->slotFolder(slot); }
    static std::string outPath(const std::string& name) { return s_sample->path(name); }

    static RunResult run(const QStringList& arguments, const char* password = kAdminPassword,
                         const QProcessEnvironment& extra = QProcessEnvironment(),
                         const std::string& workingFolder = std::string())
    {
        QProcessEnvironment environment = s_sample->environment(password);
        for (const QString& key : extra.keys()) {
            environment.insert(key, extra.value(key));
        }
        return RunProgram(RENDO_EXPORT_PROGRAM, arguments, environment, workingFolder);
    }

    // Runs a query on the demo's system or company database and returns the first column of
    // every row as text.
    static std::vector<std::string> query(const std::string& database, const std::string& sql)
    {
        return TestDatabase::run(database, sql);
    }
    static std::string systemDatabase() { return s_sample->systemDatabase(); }

    // Nothing of a run may stay behind: no log-on row, the data set not marked in use.
    // Waits until the data set's information says "in use" (the exporter has it open).
    static bool waitUntilInUse(int slot)
    {
        // Polls 1200 times at 50 ms, about a minute in all. The line end belongs to the search
        // text, so that a longer value starting with 2 does not match. A mark left over from an
        // earlier run would satisfy this at once, so the slot must be free when the exporter is
        // started.
        for (int i = 0; i < 1200; ++i) {
            if (ReadBytes(dataFolder(slot) + "/vxacc.ini").find("STATUS=2\r\n") != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    static void expectNothingLeftBehind(int slot)
    {
        // The query names no operator or slot, so it fails for any log-on row at all; no other run
        // may be active on the installation at this point.
        EXPECT_TRUE(query(systemDatabase(), "SELECT OPCODE FROM LOGONUSERLIST").empty());
        const std::string ini = ReadBytes(dataFolder(slot) + "/vxacc.ini");
        // A slot without an ini file, or with an empty one, counts as clean. Where there is one,
        // it must carry the free status and name no operator.
        if (!ini.empty()) {
            EXPECT_NE(ini.find("STATUS=1\r\n"), std::string::npos) << ini;
            EXPECT_EQ(ini.find("OPCODE="), std::string::npos) << ini;
        }
    }

    static std::unique_ptr<SampleInstallation> s_sample;
    static std::string s_root;
};

std::unique_ptr<SampleInstallation> ExporterTest::s_sample;
std::string ExporterTest::s_root;

TEST_F(ExporterTest, WritesTheFileOfASlotAndClosesEverythingAgain)
{
    const std::string linkSettings = s_root + "/ProgramData/QuendraZaimu/ini/Mirabos.ini";
    // Taken before the run so that the end of the test can compare the link settings byte for
    // byte.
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
    // Declaring the bytes as UTF-8 makes pugixml pass them on unconverted, so Japanese text is
    // compared below in its CP932 form. The markup is still found correctly, since the second byte
    // of a CP932 character is 0x40 or above and so is never a less-than sign or an ampersand.
    ASSERT_TRUE(document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8));
    const pugi::xml_node report = document.child("REPORT");
    EXPECT_STREQ(report.child("SYSTEM").child_value("GYOUMUPREFIX"), "RC25");
    EXPECT_EQ(report.child("BASIC").child_value("KOMONSAKINAME"), ToCp932(QStringLiteral("見本精機株式会社")));
    EXPECT_STREQ(report.child("BASIC").child_value("JIGYOUNENDOFROM"), "20230401");
    EXPECT_TRUE(report.child("DATA").child("HJK160119").child("TEIGAKU_MEISAI_19"));

    // The sample's full register covers every schedule; its file is kept byte for byte.
    const std::string golden = ReadBytes(std::string(RENDO_GOLDEN_DIR) + "/demo-slot1.xml");
    ASSERT_FALSE(golden.empty());
    // The four-iterator form stops at the end of the shorter range, so files of different length
    // are not read past their end. If one is merely the start of the other, the reported offset is
    // the shorter length; the comparison below is what decides.
    const auto differs = std::mismatch(bytes.begin(), bytes.end(), golden.begin(), golden.end());
    EXPECT_TRUE(bytes == golden) << "first difference at byte " << (differs.first - bytes.begin()) << " of "
                                 << bytes.size();

    expectNothingLeftBehind(1);
    EXPECT_EQ(ReadBytes(linkSettings), settingsBefore) << "a scripted run leaves the link settings alone";
}

// A run of the exporter with its standard error on a terminal and its standard output on a file.
struct TerminalRun
{
    int exitCode = -1;
    std::string shown;   // what the terminal received
    std::string printed; // standard output
};

TerminalRun RunOnTerminal(const QStringList& arguments, const QProcessEnvironment& environment,
                          const std::string& printedFile)
{
    TerminalRun result;
    int terminal = -1;
    int terminalSide = -1;
    if (::openpty(&terminal, &terminalSide, nullptr, nullptr, nullptr) != 0) {
        return result;
    }
    std::vector<std::string> texts{RENDO_EXPORT_PROGRAM};
    for (const QString& argument : arguments) {
        texts.push_back(argument.toStdString());
    }
    std::vector<std::string> lines;
    for (const QString& line : environment.toStringList()) {
        lines.push_back(line.toStdString());
    }
    const auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> list;
        for (std::string& text : strings) {
            list.push_back(text.data());
        }
        list.push_back(nullptr);
        return list;
    };
    std::vector<char*> argv = pointers(texts);
    std::vector<char*> envp = pointers(lines);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(terminalSide, 2);
        ::dup2(::open(printedFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        ::dup2(::open("/dev/null", O_RDONLY), 0);
        ::close(terminal);
        ::close(terminalSide);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(terminalSide);
    char buffer[4096];
    for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;) {
        result.shown.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(terminal);
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    result.printed = ReadBytes(printedFile);
    return result;
}

// With standard error on a terminal the run counts the rows it reads on one line, rewritten in place and
// erased at the end or before a message; standard output and the file are as on a pipe, where nothing is
// added.
TEST_F(ExporterTest, OnATerminalTheRunCountsItsRowsOnOneLineThatItErases)
{
    const std::string out = outPath("terminal.xml");
    const QStringList arguments{"--operator", "10", "--rec", "1", "--out", QString::fromStdString(out)};
    const RunResult piped = run(arguments);
    ASSERT_EQ(piped.exitCode, 0) << piped.err.toStdString();
    EXPECT_TRUE(piped.err.isEmpty()) << piped.err.toStdString();
    const std::string bytes = ReadBytes(out);
    std::size_t rows = 0;
    for (std::size_t at = bytes.find(" line=\""); at != std::string::npos; at = bytes.find(" line=\"", at + 1)) {
        ++rows;
    }
    ASSERT_GT(rows, 0u);

    const TerminalRun written = RunOnTerminal(arguments, s_sample->environment(), outPath("terminal-out.txt"));
    ASSERT_EQ(written.exitCode, 0) << written.shown;
    const std::string line = "\r書き出し中… ";
    const std::string all = " / " + std::to_string(rows) + " 件";
    EXPECT_EQ(written.shown, line + "0" + all + line + std::to_string(rows) + all + "\r\x1b[K");
    EXPECT_EQ(QString::fromStdString(written.printed), piped.out);
    EXPECT_TRUE(ReadBytes(out) == bytes);
    expectNothingLeftBehind(1);

    // A row that fails is said on a line of its own; the asset's date is put back afterwards.
    const std::string company = dataFolder(1) + "/vxacc.fdb";
    const std::string rec =
        query(company, "SELECT FIRST 1 REC FROM KS_SISAN WHERE GSHOUHOU=1 ORDER BY KANRI, REC").at(0);
    const std::string date =
        query(company, "SELECT CAST(SYUTODATE AS VARCHAR(30)) FROM KS_SISAN WHERE REC=" + rec).at(0);
    query(company, "UPDATE KS_SISAN SET SYUTODATE=NULL WHERE REC=" + rec);
    const TerminalRun failed = RunOnTerminal(arguments, s_sample->environment(), outPath("terminal-out.txt"));
    query(company, "UPDATE KS_SISAN SET SYUTODATE='" + date + "' WHERE REC=" + rec);
    EXPECT_EQ(failed.exitCode, 2);
    EXPECT_EQ(failed.shown.rfind(line + "0" + all + "\r\x1b[K例外エラー\r\n取得年月が設定されていません。", 0), 0u)
        << failed.shown;
    EXPECT_EQ(failed.shown.find("書き出し中", line.size()), std::string::npos) << failed.shown;
    EXPECT_TRUE(ReadBytes(out) == bytes) << "the earlier file stays";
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
    const QString olderVersion =
        QStringLiteral("このプログラムで処理できるデータバージョンに達していません。\nデータバージョン:15.0."
                       "0以降のデータを選択して下さい。\n【データフォルダ】") +
        folder4 + QChar('\n');
    // The selection offers neither an individual's data nor an older data version: neither
    // may be exported by its slot or its folder.
    const QString individual = QStringLiteral("このデータは個人(一般)のデータのため書き出せません。");
    const Case cases[] = {
        {"data version 14", {"--operator", "10", "--data", folder4}, kAdminPassword, olderVersion},
        {"data version 14 by slot", {"--operator", "10", "--rec", "4"}, kAdminPassword, olderVersion},
        {"individual by slot", {"--operator", "10", "--rec", "3"}, kAdminPassword, individual},
        {"individual by folder",
         {"--operator", "10", "--data", QString::fromStdString(dataFolder(3))},
         kAdminPassword,
         individual},
        {"folder not in the data list",
         {"--operator", "10", "--data", QString::fromStdString(outPath("elsewhere"))},
         kAdminPassword,
         QStringLiteral("このフォルダはデータリストに登録されていません。")},
        {"data password not given",
         {"--operator", "10", "--rec", "5"},
         kAdminPassword,
         QStringLiteral("このデータにはデータのパスワードが設定されています。\n【データフォルダ】%1\n"
                        "パスワードを環境変数に入れ、その変数の名前を --data-password-env で指定して下さい。\n")
             .arg(QString::fromStdString(dataFolder(5)))},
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
        // The client library's own English never reaches the user.
        EXPECT_FALSE(result.err.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,} [A-Za-z]{3,}"))))
            << c.what << ": " << result.err.toStdString();
        EXPECT_EQ(ReadBytes(out), "earlier") << c.what;
        EXPECT_TRUE(query(systemDatabase(), "SELECT OPCODE FROM LOGONUSERLIST").empty()) << c.what;
    }
    expectNothingLeftBehind(5);
    expectNothingLeftBehind(6);
}

// The data list may be behind the database: slot 4's row says 15 while its database is of data
// version 14 on the older layout, whose basic settings lack the columns of version 15. The opening
// reads the database's own version and refuses it, and the engine's complaint about the missing
// column stays in the error log.
TEST_F(ExporterTest, AnOlderDatabaseBehindANewerListRowIsRefusedByItsVersion)
{
    query(systemDatabase(), "UPDATE DATALIST SET VER_MAJOR=15, VER_MINOR1=0 WHERE REC=4");
    const QString refusal = QStringLiteral("このプログラムで処理できるデータバージョンに達していません。\n"
                                           "データバージョン:15.0.0以降のデータを選択して下さい。\n");
    for (const QStringList& chosen :
         {QStringList{"--rec", "4"}, QStringList{"--data", QString::fromStdString(dataFolder(4))}}) {
        SCOPED_TRACE(chosen.join(' ').toStdString());
        const std::string out = outPath("behind.xml");
        const RunResult result =
            run(QStringList{"--operator", "10"} + chosen + QStringList{"--out", QString::fromStdString(out)});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.err.endsWith(refusal)) << result.err.toStdString();
        EXPECT_FALSE(result.err.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}"))))
            << result.err.toStdString();
        EXPECT_FALSE(fs::exists(out));
        expectNothingLeftBehind(4);
    }
    query(systemDatabase(), "UPDATE DATALIST SET VER_MAJOR=14, VER_MINOR1=2 WHERE REC=4");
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

    // A wrong one is told as a mismatch, not as a cancelled box.
    extra.insert(QStringLiteral("SLOT5_PASSWORD"), QStringLiteral("Wr0ng"));
    const std::string refused = outPath("slot5-wrong.xml");
    const RunResult wrong = run({"--operator", "10", "--rec", "5", "--data-password-env", "SLOT5_PASSWORD", "--out",
                                 QString::fromStdString(refused)},
                                kAdminPassword, extra);
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("このデータに設定されている「パスワード」と一致しませんでした。")))
        << wrong.err.toStdString();
    EXPECT_FALSE(wrong.err.contains(QStringLiteral("キャンセル"))) << wrong.err.toStdString();
    EXPECT_FALSE(fs::exists(refused));
    expectNothingLeftBehind(5);
}

TEST_F(ExporterTest, ARelativeDataFolderIsTakenFromTheWorkingFolder)
{
    const std::string out = outPath("relative.xml");
    // Going up twice from the folder of slot 2 gives the one that contains DATA, from which
    // DATA/0002/ leads back to the slot. The trailing slash must be accepted too.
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
    // The test process plays the first copy by holding the mutex itself. It is made with the
    // layout of the same root that the exporter is given, and it has to stay alive until the run
    // has ended.
    ASSERT_TRUE(first.create("MIRABOS_RENDO", *layout));
    const RunResult result = run({"--operator", "10", "--rec", "1", "--out", QString::fromStdString(outPath("x.xml"))});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.contains(QStringLiteral("アプリケーションは既に起動しています。")))
        << result.err.toStdString() << result.out.toStdString();
    EXPECT_FALSE(fs::exists(outPath("x.xml")));
}

TEST_F(ExporterTest, AnUnwritableOutputFails)
{
    // A folder missing from an --out path is an error and is not created, unlike the --out-dir of
    // a batch run, which the test below leaves to the exporter to create.
    const RunResult result =
        run({"--operator", "10", "--rec", "1", "--out", QString::fromStdString(outPath("no-such-folder/x.xml"))});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_FALSE(result.err.isEmpty());
    EXPECT_FALSE(fs::exists(outPath("no-such-folder")));
    expectNothingLeftBehind(1);
}

// --out naming a folder that does not exist or a read-only file is refused before a data set is opened, as
// the wizard's file page refuses them: exit 2, the place named on standard error, the file as it was.
TEST_F(ExporterTest, AMissingFolderAndAReadOnlyFileAreRefused)
{
    const std::string readOnly = outPath("read-only.xml");
    std::ofstream(readOnly, std::ios::binary) << "earlier";
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    const struct
    {
        std::string out;
        QString firstLine;
    } cases[] = {
        {outPath("missing-folder/x.xml"), QStringLiteral("中間ファイルのフォルダ「%1」がありません。")
                                              .arg(QString::fromStdString(outPath("missing-folder")))},
        {readOnly, QStringLiteral("中間ファイル「%1」は読み取り専用のため置き換えられません。")
                       .arg(QString::fromStdString(readOnly))},
    };
    for (const auto& c : cases) {
        const RunResult result = run({"--operator", "10", "--rec", "1", "--out", QString::fromStdString(c.out)});
        EXPECT_EQ(result.exitCode, 2) << c.out;
        EXPECT_TRUE(result.err.startsWith(c.firstLine + QChar('\n'))) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QStringLiteral("--out で指定して下さい"))) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty()) << "refused before the data set is opened: " << result.out.toStdString();
        expectNothingLeftBehind(1);
    }
    EXPECT_EQ(ReadBytes(readOnly), "earlier");
    EXPECT_FALSE(fs::exists(outPath("missing-folder")));
}

// --out through a folder link: the user's own link leads to the folder written (exit 0, the
// file there); another user's link is refused before anything is written (exit 2, the file
// behind it as it was).
TEST_F(ExporterTest, AFolderReachedThroughALinkIsWrittenOrRefusedByItsOwner)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a link away";
    }
    const std::string real = outPath("linked-real");
    fs::create_directory(real);
    fs::create_directory_symlink(real, outPath("linked-mine"));
    fs::create_directory_symlink(real, outPath("linked-theirs"));
    ASSERT_EQ(::lchown(outPath("linked-theirs").c_str(), 65534, 65534), 0);
    struct Case
    {
        const char* folder;
        int exitCode;
    };
    for (const Case c : {Case{"linked-mine", 0}, Case{"linked-theirs", 2}}) {
        std::ofstream(real + "/a.xml", std::ios::binary) << "earlier";
        const QString out = QString::fromStdString(outPath(c.folder) + "/a.xml");
        const RunResult result = run({"--operator", "10", "--rec", "1", "--out", out});
        EXPECT_EQ(result.exitCode, c.exitCode) << c.folder << result.err.toStdString();
        const std::string bytes = ReadBytes(real + "/a.xml");
        if (c.exitCode == 0) {
            EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
            EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", 0), 0u);
        } else {
            EXPECT_TRUE(result.err.contains(QString::fromStdString(outPath(c.folder)))) << result.err.toStdString();
            EXPECT_EQ(bytes, "earlier");
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(real), fs::directory_iterator()), 1) << "no scratch file";
        expectNothingLeftBehind(1);
    }
}

// A run killed while writing leaves its scratch file; the next run that writes into the
// folder removes it, whatever name that run writes. A hidden file of the user's that merely
// looks alike, without the scratch marker, stays.
TEST_F(ExporterTest, AScratchFileLeftByADeadRunGoesWithTheNextSaveInItsFolder)
{
    const std::string folder = outPath("stale-scratch");
    fs::create_directory(folder);
    const std::string stale = folder + "/.earlier.xml.rendo-tmp.k9Zq1Xw0Pa";
    std::ofstream(stale, std::ios::binary) << "left by a run killed with -9";
    const std::string users = folder + "/.notes.txt.k9Zq1Xw0Pa";
    std::ofstream(users, std::ios::binary) << "the user's own";
    ::chmod(users.c_str(), 0600);
    const RunResult result =
        run({"--operator", "10", "--rec", "1", "--out", QString::fromStdString(folder + "/next.xml")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_EQ(ReadBytes(users), "the user's own");
    EXPECT_TRUE(fs::is_regular_file(folder + "/next.xml"));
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

    // A read-only file of an earlier run is kept, and its data set counts as failed.
    const std::string dir = outPath("all");
    fs::create_directories(dir);
    const std::string readOnly = dir + "/0006_0006.xml";
    std::ofstream(readOnly, std::ios::binary) << "earlier";
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    const RunResult all = run({"--operator", "10", "--all", "--out-dir", QString::fromStdString(dir)});
    EXPECT_EQ(all.exitCode, 2) << "slot 5 needs its password";
    EXPECT_TRUE(all.out.contains(
        QStringLiteral("5 件のうち 3 件の中間ファイルを作成しました（対象資産なし 0 件、失敗 2 件）。")))
        << all.out.toStdString();
    for (const char* name : {"0001_0001.xml", "0002_0002.xml", "0007_0007.xml"}) {
        EXPECT_TRUE(fs::is_regular_file(dir + "/" + name)) << name;
    }
    EXPECT_FALSE(fs::exists(dir + "/0005_0005.xml"));
    EXPECT_EQ(ReadBytes(readOnly), "earlier");
    EXPECT_TRUE(all.err.contains(QStringLiteral("--data-password-env で指定して下さい。"))) << all.err.toStdString();
    EXPECT_TRUE(all.err.contains(QStringLiteral("中間ファイル「%1」は読み取り専用のため置き換えられません。\n"
                                                "読み取り専用を解除するか、別のフォルダを --out-dir で指定して下さい。")
                                     .arg(QString::fromStdString(readOnly))))
        << all.err.toStdString();
}

TEST_F(ExporterTest, ADataSetWithoutDepreciableAssetsGivesTheNotice)
{
    // This test empties slot 7's register; it runs last in this program's order of tests.
    query(dataFolder(7) + "/vxacc.fdb", "DELETE FROM KS_SISAN");
    const std::string out = outPath("empty.xml");
    const RunResult result = run({"--operator", "10", "--rec", "7", "--out", QString::fromStdString(out)});
    // Status 1 lets a caller tell "nothing to export" from a refusal, and the message goes to
    // standard output rather than to the error stream.
    EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("対象の減価償却資産が登録されていません。")));
    EXPECT_FALSE(fs::exists(out));
    expectNothingLeftBehind(7);
}

TEST_F(ExporterTest, ATerminatingSignalClosesTheDataSetAndWritesNothing)
{
    // Every round starts from a free slot, because the round before has checked that the mark was
    // taken back; otherwise the wait below could return before the new exporter is ready.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const std::string out = outPath("signalled.xml");
        std::ofstream(out, std::ios::binary) << "earlier";
        StalledExporter exporter({"--operator", "10", "--rec", "2", "--out", out}, s_root, outPath("signalled.err"));
        ASSERT_GT(exporter.pid(), 0);
        ASSERT_TRUE(waitUntilInUse(2)) << signal;
        // A live holder: its lock cannot be taken by anyone else.
        DataSetHolderLock probe;
        EXPECT_EQ(probe.acquire(dataFolder(2)), DataSetHolderLock::Result::HeldElsewhere) << signal;
        ASSERT_EQ(::kill(exporter.pid(), signal), 0);
        // A status of 2 rather than a negative number shows that the program caught the signal and
        // ended by itself.
        EXPECT_EQ(exporter.finish(), 2) << signal;
        const std::string err = ReadBytes(outPath("signalled.err"));
        EXPECT_NE(err.find("を受けたため、処理を中断しました。"), std::string::npos) << err;
        EXPECT_EQ(ReadBytes(out), "earlier") << signal;
        expectNothingLeftBehind(2);
        // The same probe that was turned away while the exporter ran now gets the lock. It leaves
        // scope with this round, before the next exporter needs the data set.
        EXPECT_EQ(probe.acquire(dataFolder(2)), DataSetHolderLock::Result::Acquired) << signal;
    }
}

// The exporter on a large register, started with its output read as it comes: the time from the
// summary (the last lines before the export starts) to the end of the run, and the run.
struct TimedExport
{
    RunResult result;
    std::chrono::steady_clock::duration exportTime{};
};

TimedExport RunLargeExport(const SampleInstallation& sample, const std::string& out,
                           std::optional<std::chrono::steady_clock::duration> signalAfter)
{
    QProcess process;
    process.setProcessEnvironment(sample.environment());
    process.start(QString::fromUtf8(RENDO_EXPORT_PROGRAM),
                  {"--operator", "10", "--rec", "1", "--out", QString::fromStdString(out)});
    process.closeWriteChannel();
    QString printed;
    const QString lastSummaryLine = QStringLiteral(" %1\n").arg(QString::fromStdString(out));
    while (!printed.contains(lastSummaryLine) && process.waitForReadyRead(120000)) {
        printed += QString::fromUtf8(process.readAllStandardOutput());
    }
    const auto started = std::chrono::steady_clock::now();
    if (signalAfter && printed.contains(lastSummaryLine)) {
        std::this_thread::sleep_for(*signalAfter);
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    }
    TimedExport timed{FinishRun(process), std::chrono::steady_clock::now() - started};
    timed.result.out.prepend(printed);
    return timed;
}

// A request to end that comes while the rows of a large register are read and written stops
// the export there, as one before the export does: no file, the earlier one as it was, no
// scratch file beside it, the data set closed.
TEST(ExporterSignalTest, ATerminatingSignalDuringTheExportStopsItWithNoFile)
{
    SampleInstallation sample;
    const RunResult demo = sample.build({"--assets", "60000"});
    ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    const std::string folder = sample.path("out");
    fs::create_directory(folder);
    const std::string out = folder + "/large.xml";

    // The earlier file, and how long this machine takes to export the register.
    const TimedExport first = RunLargeExport(sample, out, std::nullopt);
    ASSERT_EQ(first.result.exitCode, 0) << first.result.err.toStdString();
    const std::string earlier = ReadBytes(out);
    struct stat before = {};
    ASSERT_EQ(::stat(out.c_str(), &before), 0);

    // A quarter of the way in, the rows are still being read.
    const TimedExport stopped = RunLargeExport(sample, out, first.exportTime / 4);
    const RunResult& result = stopped.result;
    EXPECT_EQ(result.exitCode, 2) << result.out.toStdString();
    EXPECT_FALSE(result.out.contains(QStringLiteral("中間ファイルが作成されました。"))) << result.out.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("シグナル 15 を受けたため、処理を中断しました。")))
        << result.err.toStdString();
    struct stat after = {};
    ASSERT_EQ(::stat(out.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_TRUE(ReadBytes(out) == earlier);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"large.xml"});
    const std::string info = ReadBytes(sample.slotFolder(1) + "/vxacc.ini");
    EXPECT_NE(info.find("STATUS=1\r\n"), std::string::npos) << info;
}

TEST_F(ExporterTest, ADataSetLeftInUseByADeadRunIsRecoveredButALiveHolderIsRefused)
{
    {
        // Killed as the out-of-memory killer does, with the data set open.
        StalledExporter exporter({"--operator", "10", "--rec", "2", "--out", outPath("killed.xml")}, s_root,
                                 outPath("killed.err"));
        ASSERT_TRUE(waitUntilInUse(2));
        ASSERT_EQ(::kill(exporter.pid(), SIGKILL), 0);
        // SIGKILL cannot be caught, so no cleanup ran. The mark in vxacc.ini therefore outlives
        // the process, which is the state the rest of this test needs.
        EXPECT_EQ(exporter.finish(), -SIGKILL);
    }
    ASSERT_NE(ReadBytes(dataFolder(2) + "/vxacc.ini").find("STATUS=2\r\n"), std::string::npos);

    // Another program holding the data set keeps it refused, without the windowed hint.
    {
        // The file says "in use" both here and in the final run; the difference is this lock. It
        // decides between refusing and recovering, and the block releases it before the recovery
        // is tried.
        DataSetHolderLock holder;
        ASSERT_EQ(holder.acquire(dataFolder(2)), DataSetHolderLock::Result::Acquired);
        const RunResult refused =
            run({"--operator", "10", "--rec", "2", "--out", QString::fromStdString(outPath("held.xml"))});
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_TRUE(refused.err.contains(QStringLiteral("このデータは他のプログラムが使用中のため処理が行えません。")))
            << refused.err.toStdString();
        EXPECT_FALSE(refused.err.contains(QStringLiteral("情報ボタン"))) << refused.err.toStdString();
        EXPECT_FALSE(fs::exists(outPath("held.xml")));
        // A refused run must not touch the mark, since it belongs to whoever holds the lock.
        EXPECT_NE(ReadBytes(dataFolder(2) + "/vxacc.ini").find("STATUS=2\r\n"), std::string::npos);
    }

    // Nobody holds it: the dead run's mark is taken back with a notice and the export goes on.
    const std::string out = outPath("recovered.xml");
    const RunResult result = run({"--operator", "10", "--rec", "2", "--out", QString::fromStdString(out)});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The recovery notice goes to the error stream although the run succeeds, so text there does
    // not by itself mean failure.
    EXPECT_TRUE(result.err.contains(QStringLiteral("データの状態を回復しました。"))) << result.err.toStdString();
    EXPECT_TRUE(fs::is_regular_file(out));
    expectNothingLeftBehind(2);
}

TEST_F(ExporterTest, ADataSetMarkedDamagedIsNamedAndTakenBackOnceItValidates)
{
    // Marked as a failed connect marks it; the database itself is sound again (restored).
    const std::string iniPath = dataFolder(2) + "/vxacc.ini";
    std::string ini = ReadBytes(iniPath);
    const std::size_t at = ini.find("STATUS=1\r\n");
    ASSERT_NE(at, std::string::npos) << ini;
    ini.replace(at, 10, "STATUS=10\r\n");
    std::ofstream(iniPath, std::ios::binary | std::ios::trunc) << ini;
    query(systemDatabase(), "UPDATE DATALIST SET DATA_STATUS=1 WHERE REC=2");
    const std::string out = outPath("damaged.xml");
    const QString folderLine = QStringLiteral("【データフォルダ】") + QString::fromStdString(dataFolder(2));

    const RunResult refused = run({"--operator", "10", "--rec", "2", "--out", QString::fromStdString(out)});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("破損")) && refused.err.contains(folderLine) &&
                refused.err.contains(QStringLiteral("--clear-damage")) &&
                refused.err.contains(QStringLiteral("データ選択画面の「情報」ボタン")))
        << refused.err.toStdString();
    EXPECT_FALSE(fs::exists(out));
    EXPECT_NE(ReadBytes(iniPath).find("STATUS=10\r\n"), std::string::npos);

    const RunResult cleared =
        run({"--operator", "10", "--rec", "2", "--clear-damage", "--out", QString::fromStdString(out)});
    EXPECT_EQ(cleared.exitCode, 0) << cleared.err.toStdString();
    EXPECT_TRUE(cleared.err.contains(QStringLiteral("破損の状態をクリアしました。"))) << cleared.err.toStdString();
    EXPECT_TRUE(fs::is_regular_file(out));
    EXPECT_EQ(query(systemDatabase(), "SELECT DATA_STATUS FROM DATALIST WHERE REC=2"), std::vector<std::string>{"0"});
    expectNothingLeftBehind(2);
}

// Every file under the root (the databases aside) that holds one of the texts.
std::set<std::string> FilesHolding(const std::string& root, const std::vector<std::string>& texts)
{
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".fdb") {
            continue;
        }
        const std::string bytes = ReadBytes(entry.path().string());
        for (const std::string& text : texts) {
            if (bytes.find(text) != std::string::npos) {
                // An entry is a pair of file and text, so a password that is new to a file already
                // listed for another one still shows up as a difference.
                found.insert(entry.path().string() + " holds " + text);
            }
        }
    }
    return found;
}

TEST_F(ExporterTest, PasswordsAppearInNoOutputLogOrCommandLine)
{
    const std::string wrongData = "Wr0ngDataPw";
    const std::string wrongOperator = "Wr0ngOpPw";
    // The right passwords and the wrong ones are both looked for, since a refused log-on could
    // echo what was typed just as well as a successful one.
    const std::vector<std::string> secrets{kAdminPassword, kSlot5Password, wrongData, wrongOperator, "vorapt"};
    // The settings file keeps the database password: only what a run adds counts.
    const std::set<std::string> before = FilesHolding(s_root, secrets);

    {
        StalledExporter exporter(
            {"--operator", "10", "--rec", "5", "--data-password-env", "SLOT5_PASSWORD", "--out", outPath("secret.xml")},
            s_root, outPath("secret.err"), {std::string("SLOT5_PASSWORD=") + kSlot5Password});
        // Once the data set is open the passwords have been read, so this is the earliest moment
        // at which their removal from the environment can be expected.
        ASSERT_TRUE(waitUntilInUse(5));
        const std::string cmdline = ReadBytes("/proc/" + std::to_string(exporter.pid()) + "/cmdline");
        ASSERT_FALSE(cmdline.empty());
        // Linux shows here the memory in which the process received its environment. Dropping a
        // variable with unsetenv alone leaves that text in place, so the check passes just when
        // the bytes themselves are gone. Only the two passwords this run was given are looked for.
        const std::string environ = ReadBytes("/proc/" + std::to_string(exporter.pid()) + "/environ");
        for (const std::string& secret : secrets) {
            EXPECT_EQ(cmdline.find(secret), std::string::npos) << secret;
        }
        // The passwords are taken out of the environment once read.
        EXPECT_EQ(environ.find(kAdminPassword), std::string::npos);
        EXPECT_EQ(environ.find(kSlot5Password), std::string::npos);
        // Draining the pipe lets the stalled export run to its normal end, so the error file read
        // below is complete.
        EXPECT_EQ(exporter.finish(), 0);
    }
    QProcessEnvironment wrong;
    wrong.insert(QStringLiteral("SLOT5_PASSWORD"), QString::fromStdString(wrongData));
    // The first run gives a wrong data password, the second a wrong operator password; both must
    // be refused.
    const RunResult runs[] = {
        run({"--operator", "10", "--rec", "5", "--data-password-env", "SLOT5_PASSWORD", "--out",
             QString::fromStdString(outPath("secret2.xml"))},
            kAdminPassword, wrong),
        run({"--operator", "10", "--rec", "1", "--out", QString::fromStdString(outPath("secret3.xml"))},
            wrongOperator.c_str()),
    };
    EXPECT_EQ(runs[0].exitCode, 2);
    EXPECT_EQ(runs[1].exitCode, 2);
    std::string outputs = ReadBytes(outPath("secret.err"));
    for (const RunResult& result : runs) {
        outputs += result.out.toStdString() + result.err.toStdString();
    }
    for (const std::string& secret : secrets) {
        EXPECT_EQ(outputs.find(secret), std::string::npos) << secret;
    }
    std::set<std::string> after = FilesHolding(s_root, secrets);
    for (const std::string& known : before) {
        // Pairs that existed before the runs are taken out, so what remains was added by them.
        after.erase(known);
    }
    // The message is built only when the check fails, so the first element is not touched while
    // the set is empty.
    EXPECT_TRUE(after.empty()) << *after.begin();
    expectNothingLeftBehind(5);
}

TEST_F(ExporterTest, UnusablePlacesEndWithAMessageNotACrash)
{
    struct Case
    {
        const char* what;
        QStringList arguments;
        QProcessEnvironment environment;
    };
    QProcessEnvironment noRoot;
    noRoot.insert(QStringLiteral("MBRENDO_ROOT"), QStringLiteral("/nonexistent"));
    const std::string locked = outPath("locked");
    fs::create_directories(locked);
    // With no permissions on the parent, the exporter cannot create the inner folder. The 300-byte
    // names below fail for another reason: common Linux file systems allow 255 bytes per name.
    fs::permissions(locked, fs::perms::none);
    const Case cases[] = {
        {"missing root", {"--operator", "10", "--list"}, noRoot},
        {"unreadable out dir",
         {"--operator", "10", "--all", "--out-dir", QString::fromStdString(locked + "/inner")},
         QProcessEnvironment()},
        {"300-byte folder name",
         {"--operator", "10", "--all", "--out-dir", QString::fromStdString(outPath(std::string(300, 'd')))},
         QProcessEnvironment()},
        {"300-byte data folder",
         {"--operator", "10", "--data", QString::fromStdString(outPath(std::string(300, 'd'))), "--out",
          QString::fromStdString(outPath("long.xml"))},
         QProcessEnvironment()},
    };
    for (const Case& c : cases) {
        const RunResult result = run(c.arguments, kAdminPassword, c.environment);
        EXPECT_EQ(result.exitCode, 2) << c.what << ": " << result.err.toStdString();
        EXPECT_FALSE(result.err.isEmpty()) << c.what;
    }
    // Given back so that the folder can be removed when the suite ends. The checks in the loop do
    // not leave the test on failure, so this line is reached.
    fs::permissions(locked, fs::perms::owner_all);
    expectNothingLeftBehind(1);
}

// A request to end reaches the wizard whichever of its dialogs is open: the refusal of a wrong
// argument, the "already running" refusal of a second wizard (or, when the second one wins the
// guard, the first one's refusal) and the log-on dialog. Each closes and the program ends.
TEST_F(ExporterTest, ATerminatingSignalEndsTheWizardWhicheverDialogIsOpen)
{
    const std::string wizard = (fs::path(RENDO_EXPORT_PROGRAM).parent_path() / "mirabos-rendo").string();
    QProcessEnvironment environment = s_sample->environment(nullptr);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const struct
    {
        const char* what;
        std::vector<QStringList> runs; // started in turn, then all signalled
    } cases[] = {
        {"a wrong argument", {{QStringLiteral("1,2")}}},
        {"a second wizard", {{}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<QProcess>> processes;
        for (const QStringList& arguments : c.runs) {
            auto process = std::make_unique<QProcess>();
            process->setProcessEnvironment(environment);
            process->start(QString::fromStdString(wizard), arguments);
            ASSERT_TRUE(process->waitForStarted(30000));
            // Long enough for its first dialog to open; a signal before that must work too.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            processes.push_back(std::move(process));
        }
        for (const auto& process : processes) {
            ASSERT_EQ(::kill(static_cast<pid_t>(process->processId()), SIGTERM), 0);
        }
        for (const auto& process : processes) {
            const bool ended = process->waitForFinished(20000);
            EXPECT_TRUE(ended) << "still running after the signal";
            if (!ended) {
                process->kill();
                process->waitForFinished(10000);
            }
            EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process->exitCode(), 2);
        }
    }
    expectNothingLeftBehind(1);
}

TEST(ExporterOptions, EveryProgramAnswersHelpAndVersionWithZero)
{
    // The wizard lies beside the exporter.
    const std::string wizard = (fs::path(RENDO_EXPORT_PROGRAM).parent_path() / "mirabos-rendo").string();
    for (const std::string& program : {std::string(RENDO_EXPORT_PROGRAM), std::string(RENDO_DEMO_PROGRAM), wizard}) {
        const std::string name = fs::path(program).filename().string();
        for (const char* option : {"--help", "--version"}) {
            QProcess process;
            process.start(QString::fromStdString(program), {QString::fromUtf8(option)});
            ASSERT_TRUE(process.waitForFinished(30000)) << name;
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << name;
            EXPECT_EQ(process.exitCode(), 0) << name << " " << option;
            const QString out = QString::fromUtf8(process.readAllStandardOutput());
            // The version answer is matched by program name and a leading "0.", so minor releases
            // pass and a move to major version 1 needs a change here.
            EXPECT_TRUE(out.contains(std::string(option) == "--help" ? QStringLiteral("使い方")
                                                                     : QString::fromStdString(name + " 0.")))
                << name << " " << option << ": " << out.toStdString();
        }
    }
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
        // An option given twice is refused rather than the last one taken.
        {"--operator", "10", "--rec", "1", "--rec", "3", "--out", "a.xml"},
        {"--operator", "10", "--rec", "1", "--out", "a.xml", "--out", "b.xml"},
        {"--operator", "10", "--operator", "20", "--list"},
        {"--operator", "10", "--list", "--list"},
        {"--operator", "10", "--client-server", "--client-server", "--list"},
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
    // Four digits are a minimum width and not a limit, and an empty code leaves out the underscore
    // as well.
    EXPECT_EQ(ExportFileName(12345, ""), "12345.xml");
    // Each of the two dots, the slash, the space and the backslash becomes one underscore. With
    // the separator that puts four between 0007 and the letter a, and the name cannot lead out of
    // the output folder.
    EXPECT_EQ(ExportFileName(7, "../a b\\c"), "0007____a_b_c.xml");
    // Replacement works byte by byte: both bytes, the second having the value of a backslash, turn
    // into underscores after the separator.
    EXPECT_EQ(ExportFileName(7, "\x83\x5C"), "0007___.xml");
}

} // namespace
} // namespace rendo
