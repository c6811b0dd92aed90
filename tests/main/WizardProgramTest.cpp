// The wizard program from entry to end, in-process on the sample installation: the command line,
// the single-instance guard, a run started by a calling program with its hand-back, and the end
// code that becomes the exit status.

#include "main/WizardProgram.h"
#include "DemoRoot.h"
#include "TestDatabase.h"
#include "WizardTestSupport.h"
#include "data/SharedSettings.h"
#include "data/firebird/FbAttachment.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"
#include "main/TForm1.h"
#include "main/TerminationSignals.h"
#include "main/WizardCommandLine.h"
#include "platform/CallerWindowListener.h"
#include "platform/MachineLayout.h"
#include "platform/NamedMutex.h"
#include "ui/QtMessageService.h"
#include "ui/TxWizard.h"
#include "util/RecordingInputService.h"
#include "util/RecordingMessageService.h"

#include <QDir>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace rendo {
namespace {

const QString kArgumentError = QStringLiteral("不正な引数が渡されました。\r\rアプリケーションを強制終了します。");

TEST(WizardCommandLineTest, ArgumentsAreSplitOrRefused)
{
    struct Case
    {
        QStringList arguments;
        bool accepted;
        bool launched;
        std::int64_t window;
        std::uint32_t message;
        std::int32_t parameter;
        std::string file;
    };
    const Case cases[] = {
        {{}, true, false, 0, 0, 0, ""},
        {{"123,1025,7,/tmp/a.xml"}, true, true, 123, 1025, 7, "/tmp/a.xml"},
        {{"0,0,0,/tmp/a.xml"}, true, true, 0, 0, 0, "/tmp/a.xml"},
        {{"1,2,3"}, true, true, 1, 2, 3, ""},
        // A path with a comma cannot be told from a fifth field: refused, never cut short.
        {{"1,2,3,/tmp/a,b.xml"}, false, false, 0, 0, 0, ""},
        {{"1,2,3,"}, true, true, 1, 2, 3, ""},
        {{"1,2,-3,/tmp/x.xml"}, true, true, 1, 2, -3, "/tmp/x.xml"},
        {{"1,2,3,/tmp/a.xml", "extra"}, false, false, 0, 0, 0, ""},
        {{"x,2,3,/tmp/a.xml"}, false, false, 0, 0, 0, ""},
        {{"1,,3,/tmp/a.xml"}, false, false, 0, 0, 0, ""},
        {{"1,2"}, false, false, 0, 0, 0, ""},
        {{" 1,2,3,/tmp/a.xml"}, false, false, 0, 0, 0, ""},
        {{"1,2,99999999999,/tmp/a.xml"}, false, false, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseWizardCommandLine(c.arguments);
        ASSERT_EQ(parsed.has_value(), c.accepted) << c.arguments.join(' ').toStdString();
        if (!parsed) {
            continue;
        }
        EXPECT_EQ(parsed->Launched, c.launched);
        EXPECT_EQ(parsed->CallerWindow, c.window);
        EXPECT_EQ(parsed->CallerMessage, c.message);
        EXPECT_EQ(parsed->CallerParameter, c.parameter);
        EXPECT_EQ(parsed->ExportFile, c.file);
    }
}

class WizardProgramTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_demo.Run()); }
    void TearDown() override { m_demo.Restore(); }

    int run(const QStringList& arguments, std::function<void(TForm1&)> onShown = nullptr)
    {
        WizardProgram program(DemoRoot::instance().programPath(), arguments);
        program.OnWindowShown = std::move(onShown);
        return program.Run();
    }

    DemoStartup m_demo;
    RecordingMessageService m_messages;
    RecordingInputService m_input;
};

TEST_F(WizardProgramTest, ArgumentErrorAndSecondCopyEndAtOnce)
{
    QTemporaryDir output;
    const QString cut = output.filePath(QStringLiteral("a"));
    const QStringList refused[] = {{"1,2,3,/tmp/a.xml", "b.xml"}, {QStringLiteral("0,1024,0,%1,b.xml").arg(cut)}};
    for (const QStringList& arguments : refused) {
        bool shown = false;
        EXPECT_EQ(run(arguments, [&shown](TForm1&) { shown = true; }), 2);
        EXPECT_FALSE(shown);
        ASSERT_EQ(m_messages.shown().size(), 1u) << arguments.join(' ').toStdString();
        EXPECT_EQ(m_messages.shown().front().text, kArgumentError);
        EXPECT_EQ(m_messages.shown().front().kind, MessageKind::Error);
        m_messages.clear();
    }
    EXPECT_TRUE(QDir(output.path()).isEmpty());

    NamedMutex other;
    ASSERT_TRUE(other.create("MIRABOS_RENDO"));
    bool shown = false;
    EXPECT_EQ(run({}, [&shown](TForm1&) { shown = true; }), 2);
    EXPECT_FALSE(shown);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown().front().text, QStringLiteral("アプリケーションは既に起動しています。"));
}

TEST_F(WizardProgramTest, LaunchedRunWritesTheFileAndHandsBackEndCodeZero)
{
    QTemporaryDir output;
    const QString file = output.filePath(QStringLiteral("launched.xml"));
    CallerWindowListener caller("4242");
    ASSERT_TRUE(caller.isListening()) << caller.errorString().toStdString();

    const int status = run({QStringLiteral("4242,1025,7,") + file}, [this](TForm1& form) {
        WhenModal<TLogonBox>([](TLogonBox* box) { AnswerLogOn(box); });
        WhenTrue([&form] { return form.LoggedOn(); },
                 [&form] {
                     QPushButton* next = form.findChild<QPushButton*>(QStringLiteral("Button2"));
                     QTest::mouseClick(next, Qt::LeftButton);
                     WhenModal<TDataSentakuBox>([](TDataSentakuBox* box) { ChooseSlot(box, 1); });
                     QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnDataSentaku")), Qt::LeftButton);
                     // No file page: leaving the data page builds the summary without the file block.
                     QTest::mouseClick(next, Qt::LeftButton);
                     EXPECT_EQ(form.Wizard()->ActivePage(), QStringLiteral("page5"));
                     EXPECT_FALSE(form.findChild<QPlainTextEdit*>(QStringLiteral("Memo5b"))
                                      ->toPlainText()
                                      .contains(QStringLiteral("【中間ファイル】")));
                     QTest::mouseClick(next, Qt::LeftButton);
                 });
    });
    EXPECT_EQ(status, 0);
    // No success message for a caller.
    for (const auto& shown : m_messages.shown()) {
        EXPECT_FALSE(shown.text.startsWith(QStringLiteral("中間ファイルが作成されました。")));
    }
    std::ifstream in(file.toStdString(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::ifstream goldenIn(std::string(RENDO_GOLDEN_DIR) + "/demo-slot1.xml", std::ios::binary);
    std::string golden{std::istreambuf_iterator<char>(goldenIn), {}};
    // A caller's parameter is the file's function number; every other byte is the exporter's.
    const std::string userStarted = "<FUNCTIONID>1</FUNCTIONID>";
    const std::size_t at = golden.find(userStarted);
    ASSERT_NE(at, std::string::npos);
    golden.replace(at, userStarted.size(), "<FUNCTIONID>7</FUNCTIONID>");
    EXPECT_TRUE(!bytes.empty() && bytes == golden);

    std::vector<std::string> lines;
    while (const auto line = caller.nextLine(2000)) {
        lines.push_back(*line);
        if (line->rfind("POST", 0) == 0) {
            break;
        }
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"ENABLE 0", "FOREGROUND", "ENABLE 1", "POST 1025 7 0"}));
}

TEST_F(WizardProgramTest, LogOnCancelledHandsBackEndCodeTwo)
{
    CallerWindowListener caller("4343");
    ASSERT_TRUE(caller.isListening());
    const int status = run({QStringLiteral("4343,1030,9")},
                           [](TForm1&) { WhenModal<TLogonBox>([](TLogonBox* box) { box->reject(); }); });
    EXPECT_EQ(status, 2);
    std::vector<std::string> lines;
    while (const auto line = caller.nextLine(2000)) {
        lines.push_back(*line);
        if (line->rfind("POST", 0) == 0) {
            break;
        }
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"ENABLE 0", "FOREGROUND", "ENABLE 1", "POST 1030 9 2"}));
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int LogOnRows()
{
    FbAttachment attachment;
    attachment.attach(DemoRoot::instance().dataFolder() + "/vxaccdef.fdb", TestDatabase::options());
    FbTransaction transaction(attachment);
    transaction.start();
    int rows = 0;
    {
        FbStatement statement(attachment, transaction);
        statement.setSql("SELECT COUNT(*) FROM LOGONUSERLIST");
        statement.open();
        rows = static_cast<int>(statement.fieldAt(0).asInteger());
    }
    transaction.commit();
    return rows;
}

TEST_F(WizardProgramTest, ATerminatingSignalClosesTheWizardThroughItsCloseDown)
{
    ASSERT_TRUE(TerminationSignals::Install());
    const std::string info = DemoRoot::instance().dataFolder() + "/DATA/0001/vxacc.ini";
    bool wasInUse = false;
    const int status = run({}, [&](TForm1& form) {
        WhenModal<TLogonBox>([](TLogonBox* box) { AnswerLogOn(box); });
        WhenTrue([&form] { return form.LoggedOn(); },
                 [&] {
                     QPushButton* next = form.findChild<QPushButton*>(QStringLiteral("Button2"));
                     QTest::mouseClick(next, Qt::LeftButton);
                     WhenModal<TDataSentakuBox>([](TDataSentakuBox* box) { ChooseSlot(box, 1); });
                     QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnDataSentaku")), Qt::LeftButton);
                     wasInUse = ReadFile(info).find("STATUS=2\r\n") != std::string::npos;
                     std::raise(SIGTERM);
                 });
    });
    TerminationSignals::ResetForTests();
    EXPECT_TRUE(wasInUse);
    EXPECT_EQ(status, TForm1::kCancelled);
    const std::string after = ReadFile(info);
    EXPECT_NE(after.find("STATUS=1\r\n"), std::string::npos) << after;
    EXPECT_EQ(LogOnRows(), 0);
}

// The machine's run folder unusable: the same refusal as the exporter's, with the folder or file
// and the reason, never taken for a second copy; the window never shows, the run ends with 2 and
// nothing is made in the run folder or behind a link.
TEST_F(WizardProgramTest, AnUnusableRunFolderIsRefusedWithItsReason)
{
    namespace fs = std::filesystem;
    const std::string runFolder = MachineLayout::current().runFolder();
    const std::string lock = runFolder + "/MIRABOS_RENDO.lock";
    const std::string elsewhere = DemoRoot::instance().root() + "/elsewhere.lock";
    const std::string saved = runFolder + ".saved";
    // The run folder this process may have made already is put back at the end.
    const bool hadRunFolder = fs::exists(fs::symlink_status(runFolder));
    if (hadRunFolder) {
        fs::rename(runFolder, saved);
    }
    const auto privateFolder = [](const std::string& folder) {
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all);
    };
    struct Case
    {
        const char* what;
        std::function<bool()> plant; // false: cannot be made here (skipped)
        std::string named;           // the folder or file the message names
    };
    const Case cases[] = {
        {"run folder of another user",
         [&] {
             privateFolder(runFolder);
             return ::geteuid() == 0 && ::chown(runFolder.c_str(), 65534, 65534) == 0;
         },
         runFolder},
        {"run folder reached through a link",
         [&] {
             privateFolder(runFolder + ".real");
             fs::create_directory_symlink(runFolder + ".real", runFolder);
             return true;
         },
         runFolder},
        {"link where the lock file belongs",
         [&] {
             privateFolder(runFolder);
             fs::create_symlink(elsewhere, lock);
             return true;
         },
         lock},
        {"FIFO where the lock file belongs",
         [&] {
             privateFolder(runFolder);
             return ::mkfifo(lock.c_str(), 0600) == 0;
         },
         lock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(runFolder);
        fs::remove_all(runFolder + ".real");
        if (!c.plant()) {
            std::cout << "skipped (needs root): " << c.what << "\n";
            continue;
        }
        const std::string realRun = fs::canonical(runFolder).string();
        std::vector<std::string> before;
        for (const auto& entry : fs::directory_iterator(realRun)) {
            before.push_back(entry.path().filename().string());
        }
        m_messages.clear();
        bool shown = false;
        EXPECT_EQ(run({}, [&shown](TForm1&) { shown = true; }), TForm1::kFailed);
        EXPECT_FALSE(shown);
        ASSERT_EQ(m_messages.shown().size(), 1u);
        const RecordingMessageService::Shown& refusal = m_messages.shown().front();
        EXPECT_EQ(refusal.kind, MessageKind::Error);
        EXPECT_TRUE(refusal.text.startsWith(QStringLiteral("アプリケーションを起動できません。\r")))
            << refusal.text.toStdString();
        EXPECT_TRUE(refusal.text.contains(QString::fromStdString(c.named))) << refusal.text.toStdString();
        EXPECT_FALSE(refusal.text.contains(QStringLiteral("既に起動しています"))) << refusal.text.toStdString();
        std::vector<std::string> after;
        for (const auto& entry : fs::directory_iterator(realRun)) {
            after.push_back(entry.path().filename().string());
        }
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before);
        EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere))) << "nothing is made behind the link";
    }
    fs::remove_all(runFolder);
    fs::remove_all(runFolder + ".real");
    if (hadRunFolder) {
        fs::rename(saved, runFolder);
    }
    EXPECT_EQ(LogOnRows(), 0);
}

// The windowed program's own dialogs, noting for each message whether a step on the worker asked
// for it; installs itself for its lifetime (the dialogs' service is made first and gives way).
class WorkerAwareDialogs : public MessageService
{
public:
    WorkerAwareDialogs() { MessageService::install(this); }
    int show(MessageKind kind, const QString& text, MessageButtons buttons) override
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
            m_fromWorker.push_back(text);
        }
        return m_dialogs.show(kind, text, buttons);
    }
    int showMessage2(TMessage2InfoRec& info) override { return m_dialogs.showMessage2(info); }
    const std::vector<QString>& fromWorker() const { return m_fromWorker; }

private:
    QtMessageService m_dialogs;
    std::vector<QString> m_fromWorker;
};

// A request to end while a message that the export on the worker asked for is on the screen:
// the message goes, the export's step ends, the window closes through its close-down (data set
// back to status 1, log-on row removed). A read that failed leaves no file and ends as failed; a
// notice after the file was written keeps the file and ends as written.
TEST_F(WizardProgramTest, ATerminatingSignalClosesAMessageOfTheExportOnTheWorker)
{
    namespace fs = std::filesystem;
    const std::string folder = DemoRoot::instance().dataFolder() + "/DATA/0001";
    const std::string company = folder + "/vxacc.fdb";
    const struct
    {
        const char* what;
        const char* change; // run on the data set before the wizard starts
        QString message;    // the start of the message the signal comes in
        int endCode;
        bool written;
    } cases[] = {
        {"a read that failed",
         "UPDATE KS_SISAN SET SYUTODATE = NULL WHERE REC = (SELECT MIN(REC) FROM KS_SISAN WHERE GSHOUHOU = 1)",
         QStringLiteral("例外エラー\n取得年月が設定されていません。"), TForm1::kFailed, false},
        {"a notice after the file was written",
         "UPDATE KS_SISAN SET MEISYOU = 'A' || ASCII_CHAR(1) || 'B' WHERE REC = (SELECT MIN(REC) FROM KS_SISAN)",
         QStringLiteral("会社名・科目名・資産名などに XML で使用できない制御文字が 1 文字あったため、"),
         TForm1::kWritten, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::copy_file(company, company + ".saved", fs::copy_options::overwrite_existing);
        {
            FbAttachment attachment;
            attachment.attach(company, TestDatabase::options());
            FbTransaction transaction(attachment);
            transaction.start();
            FbStatement statement(attachment, transaction);
            statement.setSql(c.change);
            statement.execute();
            ASSERT_EQ(statement.rowsAffected(), 1u);
            transaction.commit();
        }
        ASSERT_TRUE(TerminationSignals::Install());
        QTemporaryDir output;
        const QString file = output.filePath(QStringLiteral("signalled.xml"));
        QString signalledIn;
        WorkerAwareDialogs dialogs;
        // Sends the request once the message is on the screen, as another program would (after 30
        // seconds without it, all the same); a message still open 10 seconds after the request is a
        // failure, closed here so that the run ends.
        QTimer watcher;
        QElapsedTimer waited;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (signalledIn.isEmpty()) {
                if ((box && box->text().startsWith(c.message)) || waited.elapsed() > 30000) {
                    signalledIn = box ? box->text() : QStringLiteral("(none)");
                    waited.restart();
                    ::kill(::getpid(), SIGTERM);
                }
            } else if (box && waited.elapsed() > 10000) {
                ADD_FAILURE() << "still open after the request: " << box->text().toStdString();
                box->reject();
            }
        });
        const int status = run({}, [&](TForm1& form) {
            WhenModal<TLogonBox>([](TLogonBox* box) { AnswerLogOn(box); });
            WhenTrue([&form] { return form.LoggedOn(); },
                     [&] {
                         QPushButton* next = form.findChild<QPushButton*>(QStringLiteral("Button2"));
                         QTest::mouseClick(next, Qt::LeftButton);
                         WhenModal<TDataSentakuBox>([](TDataSentakuBox* box) { ChooseSlot(box, 1); });
                         QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnDataSentaku")),
                                           Qt::LeftButton);
                         QTest::mouseClick(next, Qt::LeftButton);
                         form.findChild<QLineEdit*>(QStringLiteral("Edit4a"))->setText(file);
                         QTest::mouseClick(next, Qt::LeftButton);
                         waited.start();
                         watcher.start(20);
                         QTest::mouseClick(next, Qt::LeftButton);
                     });
        });
        TerminationSignals::ResetForTests();
        EXPECT_TRUE(signalledIn.startsWith(c.message)) << "signalled in: " << signalledIn.toStdString();
        ASSERT_FALSE(dialogs.fromWorker().empty());
        EXPECT_TRUE(QString(dialogs.fromWorker().front()).replace('\r', '\n').startsWith(c.message));
        EXPECT_EQ(status, c.endCode);
        EXPECT_EQ(fs::exists(file.toStdString()), c.written);
        if (c.written) {
            EXPECT_NE(ReadFile(file.toStdString()).find("</REPORT>"), std::string::npos);
        }
        const std::string info = ReadFile(folder + "/vxacc.ini");
        EXPECT_NE(info.find("STATUS=1\r\n"), std::string::npos) << info;
        EXPECT_EQ(LogOnRows(), 0);
        fs::rename(company + ".saved", company);
    }
}

} // namespace
} // namespace rendo
