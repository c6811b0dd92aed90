/*
 * Checks the message dialog through its public interface and its child widgets. A test fills a
 * TMessage2InfoRec, has the dialog laid out from it, then finds labels, buttons and panels by
 * object name and compares texts, colours, focus and exact pixel positions. Layout and key tests
 * show the dialog without a modal loop; tests of the return value run Execute and answer it from a
 * timer that fires inside the modal loop. Link tests swap in a static opener that records URLs.
 * Widget numbers count from 1 but record arrays from 0, so Label2 shows Lines[1]. A QApplication
 * must exist before the tests run.
 */
#include "ui/TMessageBox2.h"

#include "util/TColor.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace rendo;

namespace {

// One-bit masks, so a set of buttons is written with |. The order in such an expression carries no
// meaning; the dialog decides the order on screen.
constexpr Message2Buttons kOK = Message2Bit(Message2Button::OK);
constexpr Message2Buttons kCancel = Message2Bit(Message2Button::Cancel);
constexpr Message2Buttons kYes = Message2Bit(Message2Button::Yes);
constexpr Message2Buttons kNo = Message2Bit(Message2Button::No);
constexpr Message2Buttons kHelp = Message2Bit(Message2Button::Help);

// A record of the kind with the given line texts from the first line on.
TMessage2InfoRec Record(int kind, const std::vector<QString>& lines)
{
    TMessage2InfoRec info;
    // Initialise first, then write the texts on top. Tests that change Buttons, Color or AgreeMode
    // do so after this helper returns, so they override what the kind preset.
    InitMessage2Info(kind, info);
    // There is no bounds check, so the caller must not pass more texts than info.Lines has
    // entries. Entries past the given texts keep what InitMessage2Info put there.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        info.Lines[i].Text = lines[i];
    }
    return info;
}

// Numbers the texts from 1, so each line is distinct and non-empty; Lines(9) fills Lines[0] to
// Lines[8] and leaves the tenth entry alone.
std::vector<QString> Lines(int count)
{
    std::vector<QString> lines;
    for (int i = 1; i <= count; ++i) {
        lines.push_back(QStringLiteral("%1行目のメッセージ").arg(i));
    }
    return lines;
}

// A prepared dialog shown on the offscreen platform.
std::unique_ptr<TMessageBox2> Shown(const TMessage2InfoRec& info)
{
    auto box = std::make_unique<TMessageBox2>();
    // Prepare must run before any check on the layout, and show before any check on visibility:
    // isVisible() of a child is false as long as its window is hidden.
    box->Prepare(info);
    box->show();
    return box;
}

// Looks a widget up by type and object name, so renaming a child in the dialog breaks these tests
// at run time and not at compile time.
template <typename T>
T* Child(const TMessageBox2& box, const char* name)
{
    T* child = box.findChild<T*>(QString::fromLatin1(name));
    // EXPECT and not ASSERT, because ASSERT macros return without a value and cannot be used in a
    // function that returns one. The failure message carries the name that was looked up.
    EXPECT_NE(child, nullptr) << name;
    return child;
}

QPushButton* Button(const TMessageBox2& box, int number)
{
    // The temporary byte array lives until the end of the full expression, so the pointer from
    // constData() stays valid during the call to Child.
    return Child<QPushButton>(box, QStringLiteral("btnButton%1").arg(number).toLatin1().constData());
}

QLabel* Label(const TMessageBox2& box, int number)
{
    return Child<QLabel>(box, QStringLiteral("Label%1").arg(number).toLatin1().constData());
}

// Reads the colour from the palette role that a label draws its text with, so no pixels need to be
// sampled.
QColor TextColor(const QWidget* widget)
{
    return widget->palette().color(QPalette::WindowText);
}

// Runs Execute while the action answers the dialog from a timer; a dialog still open after
// five seconds is closed with -1 so that a broken answer fails instead of hanging.
int ExecuteAnswered(TMessage2InfoRec& info, const std::function<void(TMessageBox2&)>& answer)
{
    // The zero timer is queued here but can fire only when an event loop runs, which happens
    // inside Execute below. The function object is captured by copy, so the callback does not
    // depend on the caller's reference.
    QTimer::singleShot(0, [answer] {
        auto* box = qobject_cast<TMessageBox2*>(QApplication::activeModalWidget());
        // ASSERT is allowed here since the lambda returns void. If no message dialog is modal, the
        // answer is skipped and the failure is recorded.
        ASSERT_NE(box, nullptr);
        answer(*box);
    });
    // A local object on purpose: it is destroyed when Execute returns, so a late timeout can never
    // close the dialog of a following case.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<TMessageBox2*>(QApplication::activeModalWidget())) {
            // None of the results expected by the tests is -1, so a dialog closed by the guard
            // shows up as a mismatch.
            box->done(-1);
        }
    });
    guard.start(5000);
    return TMessageBox2::Execute(info);
}

// Gives each test its own list of opened URLs. The opener is static in TMessageBox2 and so
// outlives the fixture unless it is taken out again.
class TMessageBox2LinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Records the URL and reports success, so no browser or mail program is started by a
        // click.
        TMessageBox2::SetLinkOpener([this](const QUrl& url) {
            m_opened.push_back(url);
            return true;
        });
    }
    // The opener holds a pointer to this fixture, which is destroyed after the test. Leaving it
    // installed would let a later click write through a dangling pointer.
    void TearDown() override { TMessageBox2::SetLinkOpener(nullptr); }

    // URLs in the order in which they were opened; empty at the start of each test because the
    // framework builds a new fixture every time.
    std::vector<QUrl> m_opened;
};

} // namespace

TEST(TMessageBox2Layout, ConfirmationWithTwoLines)
{
    TMessage2InfoRec info = Record(3, {QStringLiteral("保存しますか?"), QStringLiteral("注意: 元に戻せません。")});
    // Only the second line gets a colour, so the checks below also show that a colour stays with
    // its own line and the first one remains black.
    info.Lines[1].Color = clRed;
    const auto box = Shown(info);

    EXPECT_EQ(box->windowTitle(), QStringLiteral("確認"));
    // Two lines need a label area of 96, and the button panel below adds 38, which makes 134.
    EXPECT_EQ(box->size(), QSize(530, 96 + 38));
    const QPoint offCentre = box->frameGeometry().center() - box->screen()->availableGeometry().center();
    // One pixel of tolerance, because the centre of a rectangle is rounded to whole pixels and an
    // even or odd size shifts it.
    EXPECT_LE(offCentre.manhattanLength(), 1);
    EXPECT_EQ(Label(*box, 1)->text(), QStringLiteral("保存しますか?"));
    EXPECT_EQ(Label(*box, 1)->pos(), QPoint(80, 24));
    EXPECT_EQ(Label(*box, 2)->pos(), QPoint(80, 48));
    EXPECT_EQ(TextColor(Label(*box, 1)), QColor(Qt::black));
    EXPECT_EQ(TextColor(Label(*box, 2)), QColor(Qt::red));
    EXPECT_TRUE(Label(*box, 3)->text().isEmpty());

    QPushButton* ok = Button(*box, 1);
    QPushButton* cancel = Button(*box, 2);
    EXPECT_EQ(ok->text(), QStringLiteral("OK(&O)"));
    EXPECT_EQ(cancel->text(), QStringLiteral("ｷｬﾝｾﾙ(&C)"));
    EXPECT_FALSE(Button(*box, 3)->isVisible());
    // Left and right of the centre line (265), 10 from it.
    EXPECT_EQ(ok->geometry(), QRect(180, 3, 75, 25));
    EXPECT_EQ(cancel->geometry(), QRect(275, 3, 75, 25));
    // focusWidget() of the dialog gives the child that would receive keys even if the window is
    // not active, so the check does not depend on window activation.
    EXPECT_EQ(box->focusWidget(), ok);
    EXPECT_FALSE(Child<QWidget>(*box, "pnlAgree")->isVisible());

    // QPixmap has no comparison operator, so both sides are turned into images. The size must
    // match that of Image1, 41 by 41, or the same icon would compare as different.
    const QImage question = box->style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(QSize(41, 41)).toImage();
    EXPECT_EQ(Child<QLabel>(*box, "Image1")->pixmap().toImage(), question);
    EXPECT_EQ(Child<QLabel>(*box, "Image1")->geometry(), QRect(24, 16, 41, 41));
}

TEST(TMessageBox2Layout, IconByKind)
{
    const struct
    {
        int kind;
        QStyle::StandardPixmap icon; // SP_CustomBase: none
    } cases[] = {
        {0, QStyle::SP_MessageBoxWarning},  {1, QStyle::SP_MessageBoxCritical}, {2, QStyle::SP_MessageBoxInformation},
        {3, QStyle::SP_MessageBoxQuestion}, {4, QStyle::SP_CustomBase},         {9, QStyle::SP_CustomBase},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        TMessage2InfoRec info = Record(0, {QStringLiteral("x")});
        // Kind is overwritten after the record was set up for kind 0, so only the icon choice
        // varies between cases. Kinds 4 and 9 stand for values without an icon.
        info.Kind = static_cast<std::uint8_t>(c.kind);
        const auto box = Shown(info);
        const QPixmap shown = Child<QLabel>(*box, "Image1")->pixmap();
        if (c.icon == QStyle::SP_CustomBase) {
            EXPECT_TRUE(shown.isNull());
        } else {
            EXPECT_EQ(shown.toImage(), box->style()->standardIcon(c.icon).pixmap(QSize(41, 41)).toImage());
        }
    }
}

TEST(TMessageBox2Layout, HeightFollowsTheLastLine)
{
    const struct
    {
        const char* name;
        std::vector<int> lines; // numbers (1 to 10) of the non-empty lines
        int labelArea;
    } cases[] = {
        {"no lines", {}, 72},
        {"one line", {1}, 72},
        {"two lines", {1, 2}, 96},
        {"three lines", {1, 2, 3}, 120},
        {"eight lines", {1, 2, 3, 4, 5, 6, 7, 8}, 240},
        {"nine lines", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 265},
        {"ten lines", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 265},
        // An empty spacer line must not hide the last text.
        {"lines 1, 3 and 5", {1, 3, 5}, 168},
        {"line 4 alone", {4}, 144},
        {"lines 1 and 10", {1, 10}, 265},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMessage2InfoRec info = Record(2, {});
        for (int number : c.lines) {
            // Line numbers in the table count from 1, entries in the record from 0. Lines that are
            // not named stay empty, which produces the gaps.
            info.Lines[static_cast<std::size_t>(number - 1)].Text = QStringLiteral("行%1").arg(number);
        }
        const auto box = Shown(info);
        EXPECT_EQ(box->height(), c.labelArea + 38);
        const QWidget* client = Child<QWidget>(*box, "pnlClient");
        EXPECT_EQ(client->geometry(), QRect(0, 0, 530, c.labelArea));
        EXPECT_EQ(Child<QWidget>(*box, "pnlBottom")->geometry(), QRect(0, c.labelArea, 530, 38));
        for (int number : c.lines) {
            // Rows sit 24 apart, so a text in the last used row has to end within the label area
            // or the button panel would cover it.
            EXPECT_LE(Label(*box, number)->geometry().bottom(), client->height()) << number;
        }
    }
}

// With nine lines the area is already as tall as for ten. The loop therefore includes the empty
// tenth label: it starts at 240 and must still fit above 265.
TEST(TMessageBox2Layout, NineLinesShowEveryLabelRow)
{
    const auto box = Shown(Record(0, Lines(9)));
    const QWidget* client = Child<QWidget>(*box, "pnlClient");
    for (int number = 1; number <= 10; ++number) {
        EXPECT_EQ(Label(*box, number)->y(), 24 * number);
        EXPECT_LT(Label(*box, number)->y() + Label(*box, number)->fontMetrics().height(), client->height());
    }
}

// A line may take 530 - 30 - 80 = 420 pixels before the dialog has to grow. Beyond that the width
// is 80 to the left of the label, the label itself and 30 to its right.
TEST(TMessageBox2Layout, WidthFollowsTheWidestLine)
{
    const QString wide = QString(60, QChar(0x3042)); // 60 full-width characters, wider than 420
    const struct
    {
        const char* name;
        std::vector<QString> lines;
        int widest; // index of the line that decides the width, -1: the minimum
    } cases[] = {
        {"short lines", {QStringLiteral("短い"), QStringLiteral("行")}, -1},
        {"one wide line", {QStringLiteral("短い"), wide}, 1},
        {"wide and wider", {wide, wide + QStringLiteral("さらに長く")}, 1},
        // Markup is shown as it stands, tags included.
        {"markup", {QStringLiteral("<small>") + wide + QStringLiteral("</small>")}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto box = Shown(Record(0, c.lines));
        if (c.widest < 0) {
            EXPECT_EQ(box->width(), 530);
            continue;
        }
        const QLabel* label = Label(*box, c.widest + 1);
        // Measured with the label's own font, so the check holds whatever font the platform
        // supplies. For the markup case the measured string includes the tags, which only fits if
        // they are treated as plain text.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(c.lines[static_cast<std::size_t>(c.widest)]));
        EXPECT_EQ(box->width(), 30 + 80 + label->width());
        EXPECT_GT(box->width(), 530);
        // The button panel has to grow with the dialog, since the buttons are centred in it.
        EXPECT_EQ(Child<QWidget>(*box, "pnlBottom")->width(), box->width());
    }
}

// Buttons are handed out in a fixed order of kinds, not in the order written in the mask: Help
// with NoToAll puts NoToAll first. With 75 wide buttons and gaps of 10, one button starts at (530
// - 75) / 2 = 227, two at 180 and 275, three at 142, 227 and 312.
TEST(TMessageBox2Layout, ButtonsGivenOutInKindOrder)
{
    const struct
    {
        const char* name;
        Message2Buttons buttons;
        std::vector<QString> captions;
        std::vector<int> lefts;
    } cases[] = {
        {"OK", kOK, {QStringLiteral("OK(&O)")}, {227}},
        {"Yes No", kYes | kNo, {QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)")}, {180, 275}},
        {"Yes No Cancel",
         kYes | kNo | kCancel,
         {QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)"), QStringLiteral("ｷｬﾝｾﾙ(&C)")},
         {142, 227, 312}},
        // Only the first three kinds get buttons.
        {"Yes No OK Cancel",
         kYes | kNo | kOK | kCancel,
         {QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)"), QStringLiteral("OK(&O)")},
         {142, 227, 312}},
        {"Help and all",
         kHelp | Message2Bit(Message2Button::NoToAll),
         {QStringLiteral("すべていいえ"), QStringLiteral("ヘルプ(&H)")},
         {180, 275}},
        {"none", 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMessage2InfoRec info = Record(0, {QStringLiteral("x")});
        // Replaces the button set that came with the kind, including by 0, which must leave all
        // three buttons hidden.
        info.Buttons = c.buttons;
        const auto box = Shown(info);
        for (int i = 0; i < 3; ++i) {
            QPushButton* button = Button(*box, i + 1);
            const auto index = static_cast<std::size_t>(i);
            // ASSERT ends the test at the first wrong count, as comparing captions of the
            // remaining buttons would only add noise.
            ASSERT_EQ(button->isVisible(), index < c.captions.size()) << i;
            if (index < c.captions.size()) {
                EXPECT_EQ(button->text(), c.captions[index]);
                EXPECT_EQ(button->geometry(), QRect(c.lefts[index], 3, 75, 25));
            }
        }
    }
}

TEST(TMessageBox2Layout, LongCustomCaptionWidensItsButton)
{
    TMessage2InfoRec info = Record(0, {QStringLiteral("x")});
    info.Buttons = kYes | kNo | kCancel;
    const QString longCaption = QStringLiteral("このまま処理を続けて終了する(&G)");
    // Captions belong to button positions, not kinds. The empty third entry makes that button fall
    // back to the standard caption of its kind, Cancel.
    info.ButtonCaptions = {QStringLiteral("続行(&Y)"), longCaption, QString()};
    const auto box = Shown(info);

    // Measured without the ampersand, because it only marks the shortcut key and is not drawn.
    const int wanted = QFontMetrics(box->font()).horizontalAdvance(QStringLiteral("このまま処理を続けて終了する(G)"));
    // The button gets 1.3 times the text width in integer arithmetic; a text of 101 pixels would
    // give 1313 / 10 = 131. The test must round the same way to match exactly.
    const int width = wanted * 13 / 10;
    // Makes sure the caption really exceeds the standard width in the current font; otherwise the
    // checks below would prove nothing about widening.
    ASSERT_GT(width, 75);
    QPushButton* first = Button(*box, 1);
    QPushButton* second = Button(*box, 2);
    QPushButton* third = Button(*box, 3);
    EXPECT_EQ(first->text(), QStringLiteral("続行(&Y)"));
    EXPECT_EQ(second->text(), longCaption);
    EXPECT_EQ(third->text(), QStringLiteral("ｷｬﾝｾﾙ(&C)"));
    EXPECT_EQ(first->width(), 75);
    EXPECT_EQ(second->width(), width);
    EXPECT_EQ(third->width(), 75);
    // The middle button stays centred on its own width and the outer ones move away from it,
    // keeping gaps of 10. The group as a whole is not centred again.
    EXPECT_EQ(second->x(), (530 - width) / 2);
    EXPECT_EQ(first->x(), second->x() - 10 - 75);
    EXPECT_EQ(third->x(), second->x() + width + 10);
}

TEST(TMessageBox2Layout, VeryLongLinesAndEmptyRecordDoNotBreakTheLayout)
{
    TMessage2InfoRec empty;
    InitMessage2Info(7, empty);
    // Kind 7 has no title. With no buttons and no lines the dialog still keeps its minimum, 530 by
    // 72 + 38 = 110.
    empty.Buttons = 0;
    const auto emptyBox = Shown(empty);
    EXPECT_EQ(emptyBox->size(), QSize(530, 110));
    EXPECT_TRUE(emptyBox->windowTitle().isEmpty());

    TMessage2InfoRec huge = Record(1, {});
    for (std::size_t i = 0; i < huge.Lines.size(); ++i) {
        // Each line is one character longer than the one before, from 4000 to 4009, so the last
        // label is the widest and decides the width.
        huge.Lines[i].Text = QString(4000 + static_cast<int>(i), QChar(0x6F22));
    }
    // Adds link styling to the widest line, so the width is checked against a label drawn as a
    // link.
    huge.Lines[9].Link = QStringLiteral("https://example.com/");
    const auto hugeBox = Shown(huge);
    // Lets pending layout and paint events run at this extreme size before the geometry is read.
    QApplication::processEvents();
    const QLabel* last = Label(*hugeBox, 10);
    EXPECT_EQ(hugeBox->width(), 30 + 80 + last->width());
    EXPECT_GT(hugeBox->width(), 4000 * 9);
    EXPECT_EQ(hugeBox->height(), 265 + 38);
}

TEST(TMessageBox2Layout, PredefinedMessageReplacesTheRecord)
{
    TMessage2InfoRec info = Record(0, {QStringLiteral("置き換えられる行")});
    info.MessageNo = 4113;
    const auto box = Shown(info);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("情報"));
    EXPECT_EQ(Label(*box, 1)->text(), QStringLiteral("このデータは「データの更新」処理を行うことが禁止されています。"));
    EXPECT_EQ(Label(*box, 4)->text(), QStringLiteral("または、過去バージョンのプログラムを起動し選択してください。"));
    EXPECT_EQ(box->height(), 144 + 38);
    EXPECT_EQ(Child<QLabel>(*box, "Image1")->pixmap().toImage(),
              box->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(QSize(41, 41)).toImage());
}

// One dialog object can be prepared repeatedly. The first record sets everything that could leak
// into the second: nine lines, a link, three buttons, a wide caption and a locked first button.
TEST(TMessageBox2Layout, PreparingAgainResetsTheDialog)
{
    TMessage2InfoRec first = Record(0, Lines(9));
    first.Lines[0].Link = QStringLiteral("https://example.com/");
    first.Buttons = kYes | kNo | kCancel;
    first.ButtonCaptions[0] = QStringLiteral("とても長いボタンの表題を付ける");
    first.AgreeMode = 1;
    first.AgreeCaption = QStringLiteral("同意する");
    TMessageBox2 box;
    box.Prepare(first);

    // The second record uses none of those features, so each check below looks for one leftover,
    // such as the underline of the link or the disabled state from the consent mode.
    box.Prepare(Record(2, {QStringLiteral("一行")}));
    box.show();
    EXPECT_EQ(box.size(), QSize(530, 110));
    EXPECT_FALSE(Label(box, 1)->font().underline());
    EXPECT_EQ(TextColor(Label(box, 1)), QColor(Qt::black));
    EXPECT_TRUE(Label(box, 2)->text().isEmpty());
    EXPECT_EQ(Button(box, 1)->geometry(), QRect(227, 3, 75, 25));
    EXPECT_TRUE(Button(box, 1)->isEnabled());
    EXPECT_FALSE(Button(box, 2)->isVisible());
    EXPECT_FALSE(Child<QWidget>(box, "pnlAgree")->isVisible());
}

TEST(TMessageBox2Layout, DefaultButtonGetsTheFocus)
{
    // An index without a button gives the focus to the first button, as the tab order would.
    const struct
    {
        int defaultButton;
        const char* focused;
    } cases[] = {{0, "btnButton1"}, {1, "btnButton2"}, {2, "btnButton3"}, {3, "btnButton1"}, {-1, "btnButton1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.defaultButton);
        TMessage2InfoRec info = Record(0, {QStringLiteral("x")});
        info.Buttons = kYes | kNo | kCancel;
        // DefaultButton counts from 0. With three buttons, 3 and -1 are both out of range and end
        // up at the first button.
        info.DefaultButton = c.defaultButton;
        const auto box = Shown(info);
        const QWidget* focus = box->focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->objectName(), QString::fromLatin1(c.focused));
        for (int i = 1; i <= 3; ++i) {
            // Enter presses the focused button, not another one marked as default.
            EXPECT_EQ(Button(*box, i)->isDefault(), Button(*box, i) == focus) << i;
        }
    }
}

// Looks at a dialog that was never prepared, so title and size are those set by construction: 500
// by 335, not the 530 minimum that Prepare applies.
TEST(TMessageBox2Layout, StaysOnTopWithOnlyTheCloseButton)
{
    TMessageBox2 box;
    const Qt::WindowFlags flags = box.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("警告"));
    EXPECT_EQ(box.size(), QSize(500, 335));
}

TEST(TMessageBox2Consent, ModeOneLocksTheFirstButtonUntilTicked)
{
    TMessage2InfoRec info = Record(3, Lines(3));
    info.AgreeMode = 1;
    info.AgreeCaption = QStringLiteral("上記の内容に同意する");
    const auto box = Shown(info);

    QWidget* panel = Child<QWidget>(*box, "pnlAgree");
    QCheckBox* agree = Child<QCheckBox>(*box, "btnAgree");
    QPushButton* first = Button(*box, 1);
    EXPECT_TRUE(panel->isVisible());
    // The consent panel is inserted between the labels and the buttons: 120 for three lines, 32
    // for the panel and 38 for the buttons.
    EXPECT_EQ(box->height(), 120 + 32 + 38);
    EXPECT_EQ(panel->geometry(), QRect(0, 120, 530, 32));
    EXPECT_EQ(agree->pos(), QPoint(82, 3));
    EXPECT_EQ(agree->text(), QStringLiteral("上記の内容に同意する"));
    // The focus goes to the check box because the first button, which would otherwise get it, is
    // disabled until the box is ticked.
    EXPECT_EQ(box->focusWidget(), agree);
    EXPECT_FALSE(first->isEnabled());
    EXPECT_TRUE(Button(*box, 2)->isEnabled());

    QTest::mouseClick(agree, Qt::LeftButton);
    EXPECT_TRUE(agree->isChecked());
    EXPECT_TRUE(first->isEnabled());
    // Unticking must lock the button again; the lock follows the current state and is not released
    // once and for all.
    QTest::mouseClick(agree, Qt::LeftButton);
    EXPECT_FALSE(first->isEnabled());
    QTest::keyClick(agree, Qt::Key_Space);
    EXPECT_TRUE(first->isEnabled());
}

// The panel needs both a mode other than 0 and a caption with visible characters. If the caption
// is blank, mode 1 must not lock the first button, since there would be no box to tick.
TEST(TMessageBox2Consent, ModesAndCaptions)
{
    const struct
    {
        const char* name;
        int mode;
        QString caption;
        bool ticked;
        bool panelShown;
        bool firstEnabled;
    } cases[] = {
        {"mode 1 ticked", 1, QStringLiteral("同意する"), true, true, true},
        {"mode 1 blank caption", 1, QStringLiteral("  "), false, false, true},
        {"mode 1 empty caption", 1, QString(), false, false, true},
        {"mode 2 without lock", 2, QStringLiteral("同意する"), false, true, true},
        {"mode 0 with caption", 0, QStringLiteral("同意する"), true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMessage2InfoRec info = Record(0, Lines(2));
        info.AgreeMode = c.mode;
        info.AgreeCaption = c.caption;
        info.AgreeChecked = c.ticked;
        const auto box = Shown(info);
        EXPECT_EQ(Child<QWidget>(*box, "pnlAgree")->isVisible(), c.panelShown);
        EXPECT_EQ(Button(*box, 1)->isEnabled(), c.firstEnabled);
        EXPECT_EQ(box->height(), 96 + 38 + (c.panelShown ? 32 : 0));
        if (c.panelShown) {
            EXPECT_EQ(box->AgreeChecked(), c.ticked);
        } else {
            // Prepare works on the dialog's own record and resets the mode there when no panel is
            // shown, so later code can rely on AgreeMode alone.
            EXPECT_EQ(box->Info().AgreeMode, 0);
        }
    }
}

// The result depends on the kind of the button, not its position: button 2 gives 2 as Cancel, 7 as
// No and 4 as Retry. Esc and the title bar give 2 even if no Cancel button is shown, and Help
// closes the dialog with 0.
TEST(TMessageBox2Execute, ResultOfTheWayTheDialogCloses)
{
    const struct
    {
        const char* name;
        Message2Buttons buttons;
        std::function<void(TMessageBox2&)> answer;
        int result;
    } cases[] = {
        {"Esc on the focused button", kOK | kCancel,
         [](TMessageBox2& box) { QTest::keyClick(box.focusWidget(), Qt::Key_Escape); }, 2},
        {"Esc on the dialog", kYes | kNo, [](TMessageBox2& box) { QTest::keyClick(&box, Qt::Key_Escape); }, 2},
        {"title bar close", kYes | kNo, [](TMessageBox2& box) { box.close(); }, 2},
        {"OK", kOK | kCancel, [](TMessageBox2& box) { QTest::mouseClick(Button(box, 1), Qt::LeftButton); }, 1},
        {"Cancel", kOK | kCancel, [](TMessageBox2& box) { QTest::mouseClick(Button(box, 2), Qt::LeftButton); }, 2},
        {"No", kYes | kNo | kCancel, [](TMessageBox2& box) { QTest::mouseClick(Button(box, 2), Qt::LeftButton); }, 7},
        {"Retry", Message2Bit(Message2Button::Abort) | Message2Bit(Message2Button::Retry),
         [](TMessageBox2& box) { QTest::mouseClick(Button(box, 2), Qt::LeftButton); }, 4},
        {"Yes to all", Message2Bit(Message2Button::YesToAll),
         [](TMessageBox2& box) { QTest::mouseClick(Button(box, 1), Qt::LeftButton); }, 10},
        {"Help", kHelp, [](TMessageBox2& box) { QTest::mouseClick(Button(box, 1), Qt::LeftButton); }, 0},
        {"Enter on the default button", kYes | kNo,
         [](TMessageBox2& box) { QTest::keyClick(box.focusWidget(), Qt::Key_Return); }, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMessage2InfoRec info = Record(3, Lines(2));
        info.Buttons = c.buttons;
        EXPECT_EQ(ExecuteAnswered(info, c.answer), c.result);
        // Each case must leave no modal dialog behind, or the next answer could go to the wrong
        // one.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST(TMessageBox2Execute, ConsentTickIsWrittenBack)
{
    TMessage2InfoRec info = Record(3, Lines(1));
    info.AgreeMode = 1;
    info.AgreeCaption = QStringLiteral("同意する");
    const int result = ExecuteAnswered(info, [](TMessageBox2& box) {
        QTest::mouseClick(Button(box, 1), Qt::LeftButton); // locked: does nothing
        EXPECT_TRUE(box.isVisible());
        // Ticking first unlocks the button, so the following click is the one that closes the
        // dialog with 1.
        QTest::mouseClick(Child<QCheckBox>(box, "btnAgree"), Qt::LeftButton);
        QTest::mouseClick(Button(box, 1), Qt::LeftButton);
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(info.AgreeChecked);

    // Set again although the first run should have left it ticked, so the second half starts from
    // a known state even when the first has failed.
    info.AgreeChecked = true;
    info.AgreeMode = 2;
    EXPECT_EQ(ExecuteAnswered(info,
                              [](TMessageBox2& box) {
                                  QTest::mouseClick(Child<QCheckBox>(box, "btnAgree"), Qt::LeftButton);
                                  QTest::keyClick(&box, Qt::Key_Escape);
                              }),
              2);
    // The state of the box is written back on Esc as well, so a caller cannot take a changed
    // AgreeChecked to mean that the dialog was accepted.
    EXPECT_FALSE(info.AgreeChecked);
}

TEST(TMessageBox2Keys, CtrlCCopiesTheMessageWhereverTheFocusIs)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString separator = QStringLiteral("---------------------------");
    ASSERT_EQ(separator.size(), 27);
    QString expected = separator + crlf + QStringLiteral("警告") + crlf + separator + crlf + QStringLiteral("一行目") +
                       crlf + QStringLiteral("二行目") + crlf + QStringLiteral("三行目") + crlf;
    // All ten lines are copied, each ended by CR LF. Three have text, so seven bare line ends
    // follow. Button and consent captions are not part of the copy.
    for (int i = 0; i < 7; ++i) {
        expected += crlf;
    }

    TMessage2InfoRec info = Record(0, {QStringLiteral("一行目"), QStringLiteral("二行目"), QStringLiteral("三行目")});
    info.Buttons = kOK | kCancel;
    info.AgreeMode = 2;
    info.AgreeCaption = QStringLiteral("同意する");
    const auto box = Shown(info);
    // Covers the dialog itself, a button and the check box, because a focused child sees the key
    // before the dialog does.
    for (QWidget* target : std::vector<QWidget*>{box.get(), Button(*box, 2), Child<QCheckBox>(*box, "btnAgree")}) {
        SCOPED_TRACE(target->objectName().toStdString());
        // Overwritten before each key press, so the text copied for the previous target cannot
        // make this one pass.
        QGuiApplication::clipboard()->setText(QStringLiteral("前の内容"));
        QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
        EXPECT_TRUE(box->isVisible());
    }
}

TEST(TMessageBox2Keys, EscWhileTheConsentBoxHasTheFocus)
{
    TMessage2InfoRec info = Record(0, Lines(1));
    info.AgreeMode = 1;
    info.AgreeCaption = QStringLiteral("同意する");
    const auto box = Shown(info);
    // The locked first button does not keep the user in the dialog: Esc still closes it with
    // result 2 while the box is unticked.
    QTest::keyClick(Child<QCheckBox>(*box, "btnAgree"), Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->ModalResult(), 2);
}

TEST_F(TMessageBox2LinkTest, ClickOpensTheLinkAndMarksItVisited)
{
    TMessage2InfoRec info = Record(2, {QStringLiteral("詳しくは次のページを参照してください。"),
                                       QStringLiteral("https://example.com/info?id=1"), QStringLiteral("注記")});
    info.Lines[1].Link = QStringLiteral("https://example.com/info?id=1");
    info.Lines[2].Color = clRed;
    const auto box = Shown(info);
    // Connected before the first click, so the count of 0 after the clicks below really means that
    // no signal was sent.
    QSignalSpy clicked(box.get(), &TMessageBox2::LinkClicked);

    QLabel* link = Label(*box, 2);
    EXPECT_EQ(TextColor(link), QColor(Qt::blue));
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    QLabel* plain = Label(*box, 3);
    EXPECT_EQ(TextColor(plain), QColor(Qt::red));
    EXPECT_FALSE(plain->font().underline());
    EXPECT_EQ(plain->cursor().shape(), Qt::ArrowCursor);

    // Three clicks that must do nothing: the wrong mouse button on the link, then the left button
    // on two lines without a link.
    QTest::mouseClick(link, Qt::RightButton);
    QTest::mouseClick(plain, Qt::LeftButton);
    QTest::mouseClick(Label(*box, 1), Qt::LeftButton);
    EXPECT_TRUE(m_opened.empty());
    EXPECT_EQ(clicked.count(), 0);

    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0], QUrl(QStringLiteral("https://example.com/info?id=1")));
    ASSERT_EQ(clicked.count(), 1);
    // The signal carries the index into Lines, counted from 0, so Label2 reports 1.
    EXPECT_EQ(clicked[0][0].toInt(), 1);
    EXPECT_EQ(clicked[0][1].toString(), QStringLiteral("https://example.com/info?id=1"));
    // The colour changes from blue to purple after the click, and the dialog stays open so the
    // message can still be answered.
    EXPECT_EQ(TextColor(link), QColor(128, 0, 128));
    EXPECT_TRUE(box->isVisible());
}

// A text without a scheme gets http in front, while one with a scheme keeps it. The case with a
// port matters because a dot is legal in a scheme: parsed as it stands, the host name before the
// colon would pass for one.
TEST_F(TMessageBox2LinkTest, LinkTextsBecomeUrls)
{
    const struct
    {
        QString link;
        QString url;
    } cases[] = {
        {QStringLiteral("https://example.com/a b"), QStringLiteral("https://example.com/a%20b")},
        {QStringLiteral("mailto:support@example.com"), QStringLiteral("mailto:support@example.com")},
        {QStringLiteral("www.example.com/help"), QStringLiteral("http://www.example.com/help")},
        {QStringLiteral("www.example.com:8080/help"), QStringLiteral("http://www.example.com:8080/help")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        // FullyEncoded makes the comparison exact; the default format could show the encoded space
        // as a plain one.
        EXPECT_EQ(TMessageBox2::LinkUrl(c.link).toString(QUrl::FullyEncoded), c.url);
    }

    TMessage2InfoRec info = Record(2, {QStringLiteral("サポート")});
    info.Lines[0].Link = QStringLiteral("www.example.com/help");
    const auto box = Shown(info);
    // Repeats one conversion through a real click, showing that the opener receives the completed
    // URL and not the raw link text.
    QTest::mouseClick(Label(*box, 1), Qt::LeftButton);
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0], QUrl(QStringLiteral("http://www.example.com/help")));
}
