// The process registry and its launcher: processes registered by class and name, started by
// name with their parameter lines, the hourglass that keeps a second launch out, and the hooks.

#include "ui/SyoriRegistry.h"
#include "util/RecordingMessageService.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace rendo {
namespace {

// The carriage return is part of the expected text: the recorded message is compared as it was
// handed to the message service, before a dialog converts line breaks.
const QString kMissingInterface = QStringLiteral("処理を起動するためのインターフェースが実装されていません。\r"
                                                 "ライブラリのロードに失敗した可能性があります。");

// What the last instance of a test process was given and did; reset by each test.
struct ProcessLog
{
    // Counts living windows of RecordingProcess and PlainWindow, so a test can see whether the
    // launcher freed what it created. The created count below covers RecordingProcess alone.
    int alive = 0;
    int created = 0;
    QStringList params;
    bool modal = false;
    bool kidouCalled = false;
    bool hourglassDuringKidou = false;
    int result = 1;
    bool throwInSetParams = false;
    bool throwInKidou = false;
    // Runs inside Kidou while the launch is still in progress; a test uses it to start a nested
    // launch.
    std::function<void()> duringKidou;
};
// Global because the registry builds the instances by name, which leaves a test no way to hand one
// its own log.
ProcessLog g_log;

// QWidget has to be the first base, as moc requires of a class with Q_OBJECT.
class RecordingProcess : public QWidget, public ISyoriKidou
{
    Q_OBJECT

public:
    RecordingProcess()
    {
        ++g_log.alive;
        ++g_log.created;
    }
    ~RecordingProcess() override { --g_log.alive; }

    void SetParams(const QStringList& lines) override
    {
        // Stored before the possible throw, so the lines are on record even when the call fails.
        g_log.params = lines;
        if (g_log.throwInSetParams) {
            throw std::runtime_error("bad parameter");
        }
    }
    int Kidou(bool modal) override
    {
        g_log.kidouCalled = true;
        g_log.modal = modal;
        const QCursor* cursor = QApplication::overrideCursor();
        g_log.hourglassDuringKidou = cursor && cursor->shape() == Qt::WaitCursor;
        if (g_log.throwInKidou) {
            throw std::runtime_error("cannot show");
        }
        if (g_log.duringKidou) {
            g_log.duringKidou();
        }
        // A modeless start shows the window and returns at once. The modal branch opens nothing
        // and hands back the prepared result, so no test has to answer a dialog.
        if (!modal) {
            show();
            return 1;
        }
        return g_log.result;
    }
};

// Registered under the same name in other letter case after RecordingProcess.
class ShadowedProcess : public QWidget, public ISyoriKidou
{
    Q_OBJECT

public:
    void SetParams(const QStringList&) override {}
    // No test expects 99, so a launch that picked this class would stand out.
    int Kidou(bool) override { return 99; }
};

// A registered window class without the process interface.
class PlainWindow : public QWidget
{
    Q_OBJECT

public:
    PlainWindow() { ++g_log.alive; }
    ~PlainWindow() override { --g_log.alive; }
};

class SyoriRegistryTest : public ::testing::Test
{
protected:
    // Runs once for the suite, as registrations outlast a single test. The order matters: the two
    // names that differ in case alone must be registered with RecordingProcess first for the first
    // match to be seen.
    static void SetUpTestSuite()
    {
        RegisterSyoriClass<RecordingProcess>(QStringLiteral("TestRecorder"));
        RegisterSyoriClass<ShadowedProcess>(QStringLiteral("TESTRECORDER"));
        // A class keeps its first name.
        RegisterSyoriClass<RecordingProcess>(QStringLiteral("TestRecorderAgain"));
        RegisterSyoriClass<PlainWindow>(QStringLiteral("TestPlainWindow"));
    }
    void SetUp() override { g_log = ProcessLog{}; }
    void TearDown() override
    {
        SetSyoriKidouHook(nullptr);
        SetHostQueryHook(nullptr);
        // Hooks and override cursors belong to the whole process. Override cursors form a stack,
        // so they are popped until none is left; a remaining hourglass would make the next test's
        // launches fail.
        while (QApplication::overrideCursor()) {
            QApplication::restoreOverrideCursor();
        }
    }

    RecordingMessageService m_messages;
};

TEST_F(SyoriRegistryTest, NamesAreFoundWithoutRegardToCaseAndTheFirstMatchCounts)
{
    const struct
    {
        const char* name;
        const QMetaObject* windowClass; // nullptr: no instance
    } cases[] = {
        {"TestRecorder", &RecordingProcess::staticMetaObject},
        {"testrecorder", &RecordingProcess::staticMetaObject},
        {"TESTRECORDER", &RecordingProcess::staticMetaObject},
        {"TestRecorderAgain", nullptr},
        {"TestRecorde", nullptr},
        {"", nullptr},
        {"TestPlainWindow", &PlainWindow::staticMetaObject},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The caller owns the instance, and it is freed at the end of the round. PlainWindow is
        // created here as well: a missing interface matters when launching, not when creating.
        const std::unique_ptr<QWidget> instance = CreateSyoriInstance(QString::fromLatin1(c.name));
        if (c.windowClass) {
            ASSERT_TRUE(instance);
            // Compares the exact class, which tells RecordingProcess from the shadowed one of the
            // same name.
            EXPECT_EQ(instance->metaObject(), c.windowClass);
            EXPECT_EQ(instance->parent(), nullptr);
        } else {
            EXPECT_FALSE(instance);
        }
    }
    EXPECT_EQ(g_log.alive, 0);
}

TEST_F(SyoriRegistryTest, ParameterLinesReachSetParamsWithTheFormStyle)
{
    // A carriage return, a line feed or the pair of them ends one line. A break at the very end
    // adds no empty line, but an empty line between two breaks is kept, so "a=1\r\rb=2" gives
    // three lines. The form style is appended last, even to an empty text.
    const struct
    {
        const char* text;
        int mode;
        QStringList lines;
    } cases[] = {
        {"SyoriType=3\rJyokenSet=1\rDataType=-13\rCodeType=0\rDataVerMajor=15",
         1,
         {"SyoriType=3", "JyokenSet=1", "DataType=-13", "CodeType=0", "DataVerMajor=15", "FormStyle=2"}},
        {"a=1\r\nb=2\nc=3\r", 1, {"a=1", "b=2", "c=3", "FormStyle=2"}},
        {"a=1\r\rb=2", 1, {"a=1", "", "b=2", "FormStyle=2"}},
        {"\n", 1, {"", "FormStyle=2"}},
        {"", 1, {"FormStyle=2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        g_log = ProcessLog{};
        // Differs from the default of 1, so the 7 must have come from Kidou.
        g_log.result = 7;
        EXPECT_EQ(SyoriKidouHook(QStringLiteral("testRECORDER"), c.mode, QString::fromLatin1(c.text)), 7);
        EXPECT_EQ(g_log.params, c.lines);
        EXPECT_TRUE(g_log.modal);
        // The hourglass shows until the process returns; the window is freed afterwards.
        EXPECT_TRUE(g_log.hourglassDuringKidou);
        EXPECT_EQ(g_log.alive, 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(SyoriRegistryTest, AModelessWindowStaysOpenAndFreesItselfWhenClosed)
{
    // Both modes other than 1 start the window modelessly and pass FormStyle=0.
    for (const int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        g_log = ProcessLog{};
        EXPECT_EQ(SyoriKidouHook(QStringLiteral("TestRecorder"), mode, QStringLiteral("x=1")), 1);
        EXPECT_FALSE(g_log.modal);
        EXPECT_EQ(g_log.params, (QStringList{"x=1", "FormStyle=0"}));
        ASSERT_EQ(g_log.alive, 1);
        QWidget* open = nullptr;
        // The launcher returns just a number, so the open window is looked up among the top-level
        // ones.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (qobject_cast<RecordingProcess*>(top)) {
                open = top;
            }
        }
        ASSERT_NE(open, nullptr);
        EXPECT_TRUE(open->isVisible());
        open->close();
        // Deferred deletion normally waits for the event loop, which is not running here, so these
        // events are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(g_log.alive, 0);
    }
}

TEST_F(SyoriRegistryTest, NoLaunchForAnEmptyNameOrWhileTheHourglassShows)
{
    EXPECT_EQ(SyoriKidouHook(QString(), 1, QStringLiteral("a=1")), -1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Stands in for a launch in progress: the launcher recognises one by the hourglass itself.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    EXPECT_EQ(SyoriKidouHook(QStringLiteral("TestRecorder"), 1, QStringLiteral("a=1")), -1);
    // The cursor of the launch in progress is left to it.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Another override cursor is no launch.
    QApplication::setOverrideCursor(Qt::PointingHandCursor);
    EXPECT_EQ(SyoriKidouHook(QStringLiteral("TestRecorder"), 1, QString()), 1);
    // The launch put its hourglass on top and took off that one alone, so the earlier cursor shows
    // again.
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);

    // Of the three attempts just the last one built a process, and the refusals gave no message.
    EXPECT_EQ(g_log.created, 1);
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(SyoriRegistryTest, UnknownNamesAndClassesWithoutTheInterfaceGiveTheMessage)
{
    // The first name is not registered; the second is, but its class lacks the interface. The
    // caller cannot tell the two apart.
    for (const char* name : {"QmKihonWiz", "TestPlainWindow"}) {
        SCOPED_TRACE(name);
        m_messages.clear();
        EXPECT_EQ(SyoriKidouHook(QString::fromLatin1(name), 1, QStringLiteral("DataPath=/x\rDataListRec=3")), -1);
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(m_messages.shown()[0].kind, MessageKind::Error);
        EXPECT_EQ(m_messages.shown()[0].text, kMissingInterface);
        EXPECT_EQ(m_messages.shown()[0].buttons, mbOK);
        // The plain window had to be created before its interface could be tested, so it must be
        // freed again on this path.
        EXPECT_EQ(g_log.alive, 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(SyoriRegistryTest, ASecondLaunchWhileTheHourglassShowsIsRefusedUnlessTheWindowResetIt)
{
    // A process whose window keeps the hourglass: a launch from it is refused at once.
    int nested = 0;
    g_log.duringKidou = [&nested] { nested = SyoriKidouHook(QStringLiteral("QmKihonWiz"), 1, QStringLiteral("a=1")); };
    EXPECT_EQ(SyoriKidouHook(QStringLiteral("TestRecorder"), 1, QString()), 1);
    // Both halves of this test give -1; the messages tell them apart. None means the launch was
    // stopped by the hourglass, one means it got as far as looking up the name.
    EXPECT_EQ(nested, -1);
    EXPECT_TRUE(m_messages.shown().empty());

    // The data selection sets the normal cursor while it waits, and starts the new-data process.
    g_log = ProcessLog{};
    g_log.duringKidou = [&nested] {
        // Changes the top cursor in place and pushes nothing, so the outer launch still has
        // exactly one cursor to take off at the end.
        QApplication::changeOverrideCursor(QCursor(Qt::ArrowCursor));
        nested = SyoriKidouHook(QStringLiteral("QmKihonWiz"), 1, QStringLiteral("a=1"));
    };
    nested = 0;
    EXPECT_EQ(SyoriKidouHook(QStringLiteral("TestRecorder"), 1, QString()), 1);
    EXPECT_EQ(nested, -1);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].text, kMissingInterface);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SyoriRegistryTest, AnExceptionOfTheProcessFreesItAndRestoresTheCursor)
{
    for (const bool inSetParams : {true, false}) {
        SCOPED_TRACE(inSetParams);
        g_log = ProcessLog{};
        g_log.throwInSetParams = inSetParams;
        g_log.throwInKidou = !inSetParams;
        EXPECT_THROW(SyoriKidouHook(QStringLiteral("TestRecorder"), 1, QStringLiteral("SyoriType=9")),
                     std::runtime_error);
        // A failure in SetParams ends the launch before Kidou is reached.
        EXPECT_EQ(g_log.kidouCalled, !inSetParams);
        EXPECT_EQ(g_log.alive, 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The next launch is not refused.
        g_log.throwInSetParams = g_log.throwInKidou = false;
        EXPECT_EQ(SyoriKidouHook(QStringLiteral("TestRecorder"), 1, QString()), 1);
    }
}

TEST_F(SyoriRegistryTest, HooksAnswerForTheShellWhileInstalled)
{
    // Without hooks the two calls have fixed answers, -1 for a start and 0 for a query, and no
    // process is created.
    EXPECT_EQ(StartSyori(QStringLiteral("TestRecorder"), 1, QString()), -1);
    EXPECT_EQ(QueryHost(5, QStringLiteral("x")), 0);
    EXPECT_EQ(g_log.created, 0);

    // Once installed, the launcher gets the name, mode and text of StartSyori, and its result
    // comes back unchanged.
    SetSyoriKidouHook(SyoriKidouHook);
    g_log.result = 4;
    EXPECT_EQ(StartSyori(QStringLiteral("TestRecorder"), 1, QStringLiteral("k=v")), 4);
    EXPECT_EQ(g_log.params, (QStringList{"k=v", "FormStyle=2"}));

    int askedCode = 0;
    QString askedText;
    // The hook refers to locals of this test, so it has to be removed before they go out of scope.
    SetHostQueryHook([&](int code, const QString& text) {
        askedCode = code;
        askedText = text;
        return 3;
    });
    EXPECT_EQ(QueryHost(12, QStringLiteral("open processes?")), 3);
    EXPECT_EQ(askedCode, 12);
    EXPECT_EQ(askedText, QStringLiteral("open processes?"));

    SetSyoriKidouHook(nullptr);
    SetHostQueryHook(nullptr);
    EXPECT_EQ(StartSyori(QStringLiteral("TestRecorder"), 1, QString()), -1);
    EXPECT_EQ(QueryHost(12, QString()), 0);
}

} // namespace
} // namespace rendo

#include "SyoriRegistryTest.moc"
