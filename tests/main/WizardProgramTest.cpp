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
#include "platform/NamedMutex.h"
#include "ui/TxWizard.h"
#include "util/RecordingInputService.h"
#include "util/RecordingMessageService.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <csignal>
#include <fstream>
#include <iterator>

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

} // namespace
} // namespace rendo
