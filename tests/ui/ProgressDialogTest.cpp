/*
 * Shows a progress window directly and through a helper that runs a slow step on a worker thread,
 * and checks placement, layout, cancelling, clip playback and how exceptions come back. Each case
 * starts with a visible owner and a dialog component from the fixture. The direct cases call Show
 * and Close themselves and look at the window through Handle, which is null once the window is
 * closed. The runner cases hand a lambda to RunWithProgress, which returns only when the step is
 * over, so they watch the window from timers that fire on the user-interface thread meanwhile.
 * Where the two threads must meet, an atomic flag set by such a timer releases the step.
 */
#include "ui/DialogFont.h"
#include "ui/ProgressRunner.h"
#include "ui/TxAnimeProgressDialog.h"
#include "ui/TxProgressForm.h"
#include "util/DpiScale.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace rendo {
namespace {

// The build passes the path as a string literal, which QStringLiteral requires. The cases that
// expect a picture or moving frames need this clip to exist.
const QString kClipPath = QStringLiteral(RENDO_PROGRESS_CLIP);

// Waits on a worker thread until the flag is set (or a generous time has passed).
void WaitFor(const std::atomic<bool>& flag)
{
    // Polls every 5 ms and gives up after 10 seconds, so a flag that is never set ends in a failed
    // expectation instead of a hanging run. The caller is not told which of the two happened and
    // has to check the flag itself.
    QElapsedTimer clock;
    clock.start();
    while (!flag && clock.elapsed() < 10000) {
        QThread::msleep(5);
    }
}

// GoogleTest builds a new fixture object for every case, so neither the owner's enabled state nor
// the dialog's settings carry over from one case to the next.
class TxAnimeProgressDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The layout case compares exact pixels, such as a 380 by 100 window, so the scale is
        // fixed before any window is built.
        SetScreenDpi(96);
        owner.setGeometry(100, 100, 600, 400);
        owner.show();
    }

    // Gives null both when there is no window and when there is one that is hidden. Fetch the
    // pointer again after each Show, because Close leaves no window behind.
    TxProgressForm* ShownForm()
    {
        TxProgressForm* form = dialog.Handle();
        return form != nullptr && form->isVisible() ? form : nullptr;
    }

    QWidget owner;
    TxAnimeProgressDialog dialog; // after the owner: destroyed first
};

TEST_F(TxAnimeProgressDialogTest, ModelessShowDisablesTheOwnerUntilClose)
{
    // Close without a window has to be harmless: it returns 0 and leaves the owner enabled.
    EXPECT_EQ(dialog.Close(), 0) << "nothing to close yet";
    EXPECT_TRUE(owner.isEnabled());

    dialog.SetCaption(QStringLiteral("資産データの読み込み"));
    dialog.SetCommonAVI(CommonAviKind::FindFile);
    dialog.Show(&owner);
    TxProgressForm* form = ShownForm();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(owner.isEnabled());
    // The window has the owner as its parent widget and must still be enabled itself, or its
    // Cancel button would be dead while the owner is blocked.
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(dialog.ParentHandle(), &owner);
    EXPECT_EQ(form->parentWidget(), &owner);
    // In this mode the owner is held back by being disabled, not by a modal window, and Show
    // returns at once.
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("資産データの読み込み"));
    EXPECT_TRUE(dialog.AnimeActive());
    // The window is centred on the owner, frames included. Without frame margins the 600 by 400
    // owner and the 380 by 100 window put it (600 - 380) / 2 = 110 pixels to the right of the
    // owner's corner and (400 - 100) / 2 = 150 below it.
    const QRect area = owner.frameGeometry();
    const QRect frame = form->frameGeometry();
    EXPECT_EQ(frame.topLeft(), QPoint(area.left() + (area.width() - frame.width()) / 2,
                                      area.top() + (area.height() - frame.height()) / 2));

    dialog.SetCaption(QStringLiteral("書き出し"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("書き出し"));

    EXPECT_EQ(dialog.Close(), 0);
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_EQ(dialog.Handle(), nullptr);
    // Handle being null is not enough: a window still parented to the owner would stay there, and
    // each further Show would add another.
    EXPECT_EQ(owner.findChild<TxProgressForm*>(), nullptr);
    EXPECT_FALSE(dialog.AnimeActive());

    // a second Show builds a new window; destroying the component enables the owner again
    {
        TxAnimeProgressDialog local;
        local.Show(&owner);
        EXPECT_NE(local.Handle(), nullptr);
        EXPECT_FALSE(owner.isEnabled());
    }
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_EQ(owner.findChild<TxProgressForm*>(), nullptr);
}

TEST_F(TxAnimeProgressDialogTest, LayoutFollowsLabelPositionAndCancelButton)
{
    struct Case
    {
        TxLabelPosition position;
        bool cancel;
        int animationTop;
        QPoint labelAt;
    };
    // The picture is 32 pixels wide at x 20 and ends at 52, so a label on the right starts 8
    // pixels further at 60, while a label below lines up with the picture at 20. The Cancel button
    // takes room at the bottom: the picture moves up by 14 (30 to 16) and the label by 18 (42 to
    // 24, or 70 to 52).
    const Case cases[] = {
        {TxLabelPosition::xlpRight, false, 30, {60, 42}},
        {TxLabelPosition::xlpRight, true, 16, {60, 24}},
        {TxLabelPosition::xlpBottom, false, 30, {20, 70}},
        {TxLabelPosition::xlpBottom, true, 16, {20, 52}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bottom " << (c.position == TxLabelPosition::xlpBottom) << ", cancel "
                                        << c.cancel);
        // Both settings are made while no window exists; the Close at the end of the loop body
        // ensures that the next Show builds a window from the new values.
        dialog.SetLabelPosition(c.position);
        dialog.SetCancelBtnShow(c.cancel);
        dialog.Show(&owner);
        TxProgressForm* form = ShownForm();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->size(), QSize(380, 100));
        const auto* animation = form->findChild<QLabel*>(QStringLiteral("Animate1"));
        const auto* label = form->findChild<QLabel*>(QStringLiteral("Label1"));
        ASSERT_NE(animation, nullptr);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(animation->geometry(), QRect(20, c.animationTop, 32, 32));
        // The height comes from the window's own font, since it depends on the face in use and not
        // only on the scale.
        EXPECT_EQ(label->geometry(), QRect(c.labelAt, QSize(300, QFontMetrics(form->font()).height())));
        const auto* cancel = form->findChild<QPushButton*>(QStringLiteral("btnCancel"));
        if (c.cancel) {
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(cancel->text(), QStringLiteral("キャンセル"));
            // Centred in the window: (380 - 76) / 2 = 152. The button ends at 67 + 23 = 90, inside
            // the height of 100.
            EXPECT_EQ(cancel->geometry(), QRect(152, 67, 76, 23));
        } else {
            EXPECT_EQ(cancel, nullptr);
        }
        dialog.Close();
    }
}

TEST_F(TxAnimeProgressDialogTest, CancelButtonOnlySetsTheFlag)
{
    // SetCancelBtnShow is not called, so this also checks that the button is there by default.
    dialog.Show(&owner);
    TxProgressForm* form = ShownForm();
    ASSERT_NE(form, nullptr);
    auto* cancel = form->findChild<QPushButton*>(QStringLiteral("btnCancel"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->isEnabled()) << "usable while the owner is disabled";
    EXPECT_FALSE(dialog.Cancelled());

    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(dialog.Cancelled());
    // Escape closes an ordinary QDialog. Here the window has to stay, because the work behind it
    // is still going on and only learns of the request by asking Cancelled.
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_EQ(ShownForm(), form) << "only the work closes the window";

    dialog.Close();
    dialog.Show(&owner);
    EXPECT_FALSE(dialog.Cancelled()) << "a new Show starts uncancelled";
    dialog.Close();
}

// The longest lines the counting dialogs show (the export of a large register, the refresh of a full
// data list) fit the label in the font of the windows, with and without the Cancel button.
TEST_F(TxAnimeProgressDialogTest, TheLongestCountsFitTheLine)
{
    // The widths mean something only in the face the windows use, so the fonts are installed
    // before the owner's font is made.
    InstallJapaneseFonts();
    owner.setFont(QFont(kProportionalGothic, 9));
    const struct
    {
        const char* text;
        bool cancel;
    } cases[] = {
        {"連動データの作成中です… 999,999 / 999,999 件", false},
        {"データリスト（9999行目）の更新中… 9,999 / 9,999 件", true},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        dialog.SetCancelBtnShow(c.cancel);
        dialog.SetInfoLabel(text);
        dialog.Show(&owner);
        ASSERT_NE(ShownForm(), nullptr);
        const QLabel* label = ShownForm()->Label();
        EXPECT_EQ(label->text(), text);
        // Measured with the label's own metrics, so the comparison follows the font the text is
        // drawn in. A text that grows beyond these two needs its own row here.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(text), label->width()) << c.text;
        dialog.Close();
    }
}

TEST_F(TxAnimeProgressDialogTest, MissingClipFileShowsTheTextWithoutAnimation)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("progress.avi"));
    // The name is given before any window exists; a file that cannot be found must not keep Show
    // from opening the window.
    dialog.SetAviFile(missing);
    dialog.SetInfoLabel(QStringLiteral("データを読み込んでいます"));
    dialog.Show(&owner);
    TxProgressForm* form = ShownForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Label()->text(), QStringLiteral("データを読み込んでいます"));
    EXPECT_TRUE(form->Animation()->pixmap().isNull());
    EXPECT_TRUE(dialog.AviFile().isEmpty()) << "the missing name is dropped";
    EXPECT_FALSE(dialog.AnimeActive());

    dialog.SetInfoLabel(QStringLiteral("集計しています"));
    EXPECT_EQ(form->Label()->text(), QStringLiteral("集計しています"));

    // a clip set while the window exists shows its first frame, and plays when asked
    dialog.SetAviFile(kClipPath);
    EXPECT_FALSE(form->Animation()->pixmap().isNull());
    EXPECT_FALSE(dialog.AnimeActive());
    dialog.SetAnimeActive(true);
    EXPECT_TRUE(dialog.AnimeActive());
    dialog.SetAnimeActive(false);
    EXPECT_FALSE(dialog.AnimeActive());
    // With the window open the name is dropped at once and the picture is cleared, so no frame of
    // the previous clip stays behind.
    dialog.SetAviFile(missing);
    EXPECT_TRUE(dialog.AviFile().isEmpty());
    EXPECT_TRUE(form->Animation()->pixmap().isNull());
    dialog.Close();
}

TEST_F(TxAnimeProgressDialogTest, WithoutParentTheWindowStaysOnTop)
{
    TxAnimeProgressDialog alone;
    alone.Show(nullptr);
    TxProgressForm* form = alone.Handle();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->parentWidget(), nullptr);
    // There is no owner to stay above, so the window flag has to keep it in front.
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    alone.Close();
    EXPECT_EQ(alone.Handle(), nullptr);
}

TEST_F(TxAnimeProgressDialogTest, OnShowRunsInsideAModalWindowAndItsExceptionReachesTheCaller)
{
    int closes = 0;
    dialog.OnClose = [&] { ++closes; };
    bool ranModally = false;
    // With OnShow set, Show opens a modal window, runs the callback while it is visible and
    // returns only afterwards. The finding goes into a variable because the throw ends the
    // callback before anything could be checked there.
    dialog.OnShow = [&] {
        TxProgressForm* form = dialog.Handle();
        ranModally = form != nullptr && form->isVisible() && QApplication::activeModalWidget() == form;
        throw std::runtime_error("途中で失敗しました");
    };
    try {
        dialog.Show(&owner);
        ADD_FAILURE() << "Show returned normally";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "途中で失敗しました");
    }
    EXPECT_TRUE(ranModally);
    // OnClose runs once even when the callback throws, and by the time the exception reaches the
    // caller the window is gone and the owner enabled.
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(dialog.Handle(), nullptr);
    EXPECT_EQ(owner.findChild<TxProgressForm*>(), nullptr);
    EXPECT_TRUE(owner.isEnabled());

    // without a fault Show returns after the run; Close from inside the run is harmless
    bool ran = false;
    dialog.OnShow = [&] {
        ran = true;
        dialog.Close();
    };
    dialog.Show(&owner);
    EXPECT_TRUE(ran);
    // The count goes from 1 to 2 only: the Close inside the callback and the end of the run
    // together make one OnClose.
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(dialog.Handle(), nullptr);
    EXPECT_EQ(owner.findChild<TxProgressForm*>(), nullptr);
}

// Adds nothing to the set-up; it gives the runner cases a suite name of their own.
class ProgressRunnerTest : public TxAnimeProgressDialogTest
{
};

TEST_F(ProgressRunnerTest, AnimationAndTextMoveWhileTheStepWorks)
{
    dialog.SetAviFile(kClipPath);
    dialog.SetCancelBtnShow(false);
    dialog.SetInfoLabel(QStringLiteral("接続しています"));
    const QString laterText = QStringLiteral("書き出しています");

    // -1 stands for "no window seen yet". If the sampler never meets one, both values stay equal
    // and the comparison at the end fails.
    int firstFrames = -1;
    int lastFrames = -1;
    bool ownerDisabled = false;
    bool mutexHeld = false;
    // Atomic because the sampler sets it on the user-interface thread while the step reads it on
    // the worker. The plain variables beside it are touched on the user-interface thread only.
    std::atomic<bool> sawLaterText{false};
    QTimer sampler;
    sampler.setInterval(20);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        TxProgressForm* form = dialog.Handle();
        // The sampler runs before the window opens and may fire after it has closed.
        if (form == nullptr) {
            return;
        }
        if (firstFrames < 0) {
            firstFrames = form->FramesShown();
        }
        lastFrames = form->FramesShown();
        ownerDisabled = ownerDisabled || !owner.isEnabled();
        // The step's thread holds the mutex, so trying it from this thread fails while the step
        // works. When the try succeeds the mutex is released at once, or the probe itself would
        // keep the step out.
        if (DatabaseCallMutex().try_lock()) {
            DatabaseCallMutex().unlock();
        } else {
            mutexHeld = true;
        }
        if (form->Label()->text() == laterText) {
            sawLaterText = true;
        }
    });
    // Started first, because RunWithProgress does not return until the step is done.
    sampler.start();

    const int result = RunWithProgress(dialog, &owner, [&] {
        dialog.SetInfoLabel(laterText);
        WaitFor(sawLaterText);
        // Leaves the clip a second to advance; at one sample every 20 ms that is up to about 50
        // looks at the frame count.
        QThread::sleep(1);
        return 42;
    });
    sampler.stop();

    EXPECT_EQ(result, 42);
    EXPECT_TRUE(sawLaterText) << "the text set by the worker reached the window";
    EXPECT_GT(lastFrames, firstFrames) << "the animation played while the step ran";
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(mutexHeld) << "the step holds the database mutex";
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_EQ(dialog.Handle(), nullptr);
    EXPECT_FALSE(ProgressStepRunning());
}

TEST_F(ProgressRunnerTest, StepExceptionReachesTheCallerAndTheDialogCloses)
{
    try {
        RunWithProgress(dialog, &owner, [] { throw std::runtime_error("接続できません"); });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "接続できません");
    }
    // A failed step has to clean up like a successful one: owner enabled, window gone, no step
    // marked as running.
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_EQ(dialog.Handle(), nullptr);
    EXPECT_FALSE(ProgressStepRunning());

    // the next step runs as usual
    const std::string text = RunWithProgress(dialog, &owner, [] { return std::string("次の手順"); });
    EXPECT_EQ(text, "次の手順");
}

TEST_F(ProgressRunnerTest, ASecondStepIsRefusedWhileOneRuns)
{
    TxAnimeProgressDialog other;
    bool innerRan = false;
    bool refusedOnUiThread = false;
    std::atomic<bool> triedOnUiThread{false};
    // a timer that fires while the user-interface thread waits for the step
    QTimer::singleShot(0, [&] {
        try {
            RunWithProgress(other, &owner, [&] { innerRan = true; });
        } catch (const std::logic_error&) {
            refusedOnUiThread = true;
        }
        // Set last, so that refusedOnUiThread is already written when the worker sees this flag.
        triedOnUiThread = true;
    });
    bool refusedOnWorker = false;
    RunWithProgress(dialog, &owner, [&] {
        try {
            RunWithProgress(other, nullptr, [&] { innerRan = true; });
        } catch (const std::logic_error&) {
            refusedOnWorker = true;
        }
        // Holds the first step open until the timer has made its attempt. Without the wait the
        // step could be over by then and the attempt would meet no running step.
        WaitFor(triedOnUiThread);
    });
    EXPECT_TRUE(refusedOnUiThread);
    EXPECT_TRUE(refusedOnWorker);
    EXPECT_FALSE(innerRan);
    // The refusal comes before anything is shown, so the second dialog has no window, and the
    // refused call must not leave the owner disabled.
    EXPECT_EQ(other.Handle(), nullptr);
    EXPECT_TRUE(owner.isEnabled());
}

} // namespace
} // namespace rendo
