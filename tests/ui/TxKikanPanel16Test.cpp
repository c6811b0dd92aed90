/*
 * Drives a sixteen-cell period panel through its public setters, synthetic mouse and key events
 * and focus changes, then compares what the panel reports with the expected row. Small helpers
 * turn the cells into strings, so one comparison covers captions, enabled state or colours for the
 * whole row. The main path is SetPeriod, which lays an accounting year onto the cells and picks an
 * initial choice, followed by a gesture that changes Stno and Edno. OnMouseUp serves as the commit
 * signal for mouse and keyboard alike, and EventLog counts it. Parameterised tables hold the
 * period, mouse and key cases, while fixtures supply a prepared panel or a real window where focus
 * matters.
 */
#include "ui/TxKikanPanel16.h"

#include "calendar/DateCalc.h"
#include "ui/UiColors.h"

#include <QApplication>
#include <QDate>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

namespace rendo {
namespace {

// Captions of all sixteen cells joined by spaces, "_" for an empty one.
std::string Captions(const TxKikanPanel16& panel)
{
    QStringList parts;
    // The placeholder keeps sixteen visible tokens, so a blank cell in a short year cannot be
    // mistaken for a missing one.
    for (int i = 0; i < TxKikanPanel16::kCellCount; ++i) {
        const QString caption = panel.CellCaption(i);
        parts << (caption.isEmpty() ? QStringLiteral("_") : caption);
    }
    return parts.join(QLatin1Char(' ')).toStdString();
}

// '1' for an enabled cell, '0' for a disabled one.
std::string EnabledCells(const TxKikanPanel16& panel)
{
    std::string out;
    for (int i = 0; i < TxKikanPanel16::kCellCount; ++i) {
        out += panel.CellEnabled(i) ? '1' : '0';
    }
    return out;
}

// Collects the code behind each cell, which can differ from the cell's index. In a six-month year
// the closing cell sits at index 7 but carries code 15, and the unused cells after it carry -1.
std::vector<int> Positions(const TxKikanPanel16& panel)
{
    std::vector<int> out;
    for (int i = 0; i < TxKikanPanel16::kCellCount; ++i) {
        out.push_back(panel.CellPosition(i));
    }
    return out;
}

// 'S' for a cell painted chosen (BackColor / FontColor), 'K' for closed-month colours, '.' for the plain
// button face with window text, '?' for anything else.
std::string Look(const TxKikanPanel16& panel)
{
    // The first match wins, so chosen is tested before closed. The colours are read from the panel
    // at call time, so the letters stay right after a test changes them, provided the pairs remain
    // distinct. With the default colours a disabled panel yields '?', because its font is
    // clGrayText.
    std::string out;
    for (int i = 0; i < TxKikanPanel16::kCellCount; ++i) {
        const TColor back = panel.CellBackColor(i);
        const TColor font = panel.CellFontColor(i);
        if (back == panel.BackColor() && font == panel.FontColor()) {
            out += 'S';
        } else if (back == panel.KakuteiBackColor() && font == panel.KakuteiFontColor()) {
            out += 'K';
        } else if (back == clBtnFace && font == clWindowText) {
            out += '.';
        } else {
            out += '?';
        }
    }
    return out;
}

// Counts the panel's events and keeps the range seen at the last commit. The handlers capture this
// object's address, so the log must stay in place for as long as the panel may raise events.
struct EventLog
{
    int downs = 0;
    int ups = 0;
    int doubleClicks = 0;
    // Stno and Edno as OnMouseUp saw them last.
    int upStno = -100;
    // The start value lies outside each range the tests expect, so a handler that did not run
    // cannot pass for a correct result.
    int upEdno = -100;

    void Attach(TxKikanPanel16& panel)
    {
        panel.OnMouseDown = [this](TxKikanPanel16*, Qt::MouseButton, Qt::KeyboardModifiers, QPoint) { ++downs; };
        // Stno and Edno are read from the sender inside the handler, which requires the panel to
        // store the new choice before it raises the event.
        panel.OnMouseUp = [this](TxKikanPanel16* sender, Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {
            ++ups;
            upStno = sender->Stno();
            upEdno = sender->Edno();
        };
        panel.OnDblClick = [this](TxKikanPanel16*) { ++doubleClicks; };
    }
};

// The child widgets are named from one while cells are numbered from zero, so cell 0 is "No1" and
// cell 15 is "No16". The result is null if no child has the name.
QWidget* CellWidget(TxKikanPanel16& panel, int cell)
{
    return panel.findChild<QWidget*>(QStringLiteral("No%1").arg(cell + 1));
}

// Delivers the key straight to the widget and returns after it has been handled. No focus or
// visible window is needed, and the event may live on the stack because sendEvent does not take
// ownership.
void SendKey(QWidget* widget, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(type, key, modifiers);
    QApplication::sendEvent(widget, &event);
}

// With twelve months the code equals the cell index. The dots after each third month take a cell
// of their own, here 3, 7 and 11, which leaves 15 for the closing.
const std::vector<int> kTwelveMonthCodes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const std::string kAprilYear = "4 5 6 ・ 7 8 9 ・ 10 11 12 ・ 1 2 3 決";

TEST(TxKikanPanel16Layout, ConstructorDefaultsCellsAndCurrentYear)
{
    TxKikanPanel16 panel;
    EXPECT_EQ(panel.height(), 22);
    // 242 wide gives cells of 14, and the width snaps to 16 * 14 + 8.
    EXPECT_EQ(panel.width(), 232);
    EXPECT_EQ(panel.focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(panel.frameShadow(), QFrame::Sunken);

    EXPECT_EQ(panel.BackColor(), clNavy);
    EXPECT_EQ(panel.FontColor(), clWhite);
    EXPECT_EQ(panel.DisabelColor(), TColor{12632256});
    EXPECT_TRUE(panel.KikanMove());
    EXPECT_TRUE(panel.KESSAN());
    EXPECT_FALSE(panel.KakuteiMode());
    EXPECT_EQ(panel.KakuteiMNo(), 0);
    EXPECT_EQ(panel.KakuteiBackColor(), TColor{4227327});
    EXPECT_EQ(panel.KakuteiFontColor(), clWhite);
    EXPECT_EQ(panel.PanelColor(), clBtnFace);

    for (int i = 0; i < TxKikanPanel16::kCellCount; ++i) {
        QWidget* cell = CellWidget(panel, i);
        ASSERT_NE(cell, nullptr) << i;
        // The cells start 4 from the left and 3 from the top. The height is 22 - 2 * 3 = 16, and
        // the last cell ends at 4 + 16 * 14 = 228, leaving 4 on the right of the 232.
        EXPECT_EQ(cell->geometry(), QRect(4 + i * 14, 3, 14, 16)) << i;
        // The panel itself is not shown here, so isVisible would be false. isVisibleTo asks
        // whether the cell would appear once the panel does.
        EXPECT_TRUE(cell->isVisibleTo(&panel)) << i;
    }

    // The current calendar year, closing at each month's end.
    const int year = QDate::currentDate().year();
    EXPECT_EQ(panel.Sime(), 99);
    EXPECT_EQ(panel.YearStart(), EncodeDate(year, 1, 1));
    EXPECT_EQ(panel.YearEnd(), EncodeDate(year, 12, 31));
    EXPECT_EQ(Captions(panel), "1 2 3 ・ 4 5 6 ・ 7 8 9 ・ 10 11 12 決");
    EXPECT_EQ(panel.Stno(), 0);
    EXPECT_EQ(panel.Edno(), 15);
    EXPECT_EQ(panel.LastNo(), 15);
    // A fresh panel starts with its whole row chosen, the dots and the closing cell included.
    EXPECT_EQ(Look(panel), "SSSSSSSSSSSSSSSS");
}

TEST(TxKikanPanel16Layout, ResizeSnapsWidthAndLaysCellsOut)
{
    QWidget window;
    auto* panel = new TxKikanPanel16(&window);
    window.resize(400, 100);
    // Qt defers resize events for a widget that is not visible yet, so the window is shown before
    // the panel is resized and its geometry read. The panel was created earlier and becomes
    // visible along with its parent.
    window.show();

    panel->resize(300, 30);
    EXPECT_EQ(panel->size(), QSize(296, 30)); // (300 - 8) div 16 = 18
    EXPECT_EQ(CellWidget(*panel, 0)->geometry(), QRect(4, 3, 18, 24));
    EXPECT_EQ(CellWidget(*panel, 15)->geometry(), QRect(4 + 15 * 18, 3, 18, 24));

    // Too narrow for any cell: nothing breaks and a press finds no cell.
    panel->resize(5, 10);
    // The cell width drops to zero, so the snapped width is 16 * 0 + 8.
    EXPECT_EQ(panel->width(), 8);
    EventLog log;
    log.Attach(*panel);
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    // OnMouseDown reports a press wherever it lands on the panel, while OnMouseUp needs a press
    // that started on a selectable cell.
    EXPECT_EQ(log.downs, 1);
    EXPECT_EQ(log.ups, 0);
}

// One accounting year and the row it must produce. The fields from sime to kikanMove are inputs,
// the rest are expectations. The cases are filled in by position, so a new or moved field means
// changing each of them.
struct PeriodCase
{
    const char* name;
    // Closing day of the accounting months: 99 stands for the end of the month, 20 closes on the
    // 20th, and the invalid 0 is treated like 99.
    int sime;
    TDateTime yearStart;
    TDateTime yearEnd;
    // The cell of the month holding this date becomes the first selectable one. A date outside the
    // year is clipped to the nearest month shown.
    TDateTime dataStart;
    bool kessan;
    bool kikanMove;
    std::string captions;
    std::string enabled;
    std::vector<int> positions;
    // Index of the closing cell, which stays the same when KESSAN is off. In that case
    // lastSelectable is one less, as in 15 against 14.
    int lastNo;
    int firstSelectable;
    int lastSelectable;
    int stno;
    int edno;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of its type. Without it a failure would print the raw bytes of the case.
void PrintTo(const PeriodCase& c, std::ostream* os)
{
    *os << c.name;
}

class TxKikanPanel16Period : public ::testing::TestWithParam<PeriodCase>
{
};

TEST_P(TxKikanPanel16Period, LaysTheYearOntoTheCells)
{
    const PeriodCase& c = GetParam();
    TxKikanPanel16 panel;
    // Both switches are set before the period because SetPeriod picks the initial choice from
    // them: the whole selectable range with KikanMove, or just its first cell without.
    panel.SetKESSAN(c.kessan);
    panel.SetKikanMove(c.kikanMove);
    // Leftovers of an earlier year must not survive the new one.
    panel.SetPeriod(99, EncodeDate(2020, 1, 1), EncodeDate(2020, 3, 31), EncodeDate(2020, 2, 1));
    // The earlier year has three months, a length that none of the cases uses, so captions, codes
    // or enabled flags left over from it would show up in the comparisons below.
    panel.SetPeriod(c.sime, c.yearStart, c.yearEnd, c.dataStart);

    EXPECT_EQ(Captions(panel), c.captions);
    EXPECT_EQ(EnabledCells(panel), c.enabled);
    EXPECT_EQ(Positions(panel), c.positions);
    EXPECT_EQ(panel.LastNo(), c.lastNo);
    EXPECT_EQ(panel.FirstSelectableNo(), c.firstSelectable);
    EXPECT_EQ(panel.LastSelectableNo(), c.lastSelectable);
    EXPECT_EQ(panel.Stno(), c.stno);
    EXPECT_EQ(panel.Edno(), c.edno);
    // The data start is handed back as given, even where a date before or after the year was
    // clipped to find the first selectable cell.
    EXPECT_EQ(panel.DataStart(), c.dataStart);
}

// July is the fourth month of an April year but sits in cell 4, because the first dot takes cell
// 3. 10 May falls in the second month, hence cell 1. With months closing on the 20th, 25 March
// already belongs to the month that closes in April, hence cell 0. August 2025 is the seventeenth
// month of the eighteen-month year, so it is clipped to the twelfth, cell 14. The case names
// become test names and must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    , TxKikanPanel16Period,
    ::testing::Values(
        PeriodCase{"AprilToMarch", 99, EncodeDate(2024, 4, 1), EncodeDate(2025, 3, 31), EncodeDate(2024, 4, 1), true,
                   true, kAprilYear, "1111111111111111", kTwelveMonthCodes, 15, 0, 15, 0, 15},
        PeriodCase{"SixMonths",
                   99,
                   EncodeDate(2024, 4, 1),
                   EncodeDate(2024, 9, 30),
                   EncodeDate(2024, 4, 1),
                   true,
                   true,
                   "4 5 6 ・ 7 8 9 決 _ _ _ _ _ _ _ _",
                   "1111111100000000",
                   {0, 1, 2, 3, 4, 5, 6, 15, -1, -1, -1, -1, -1, -1, -1, -1},
                   7,
                   0,
                   7,
                   0,
                   7},
        PeriodCase{"DataStartFourthMonth", 99, EncodeDate(2024, 4, 1), EncodeDate(2025, 3, 31), EncodeDate(2024, 7, 1),
                   true, true, kAprilYear, "0000111111111111", kTwelveMonthCodes, 15, 4, 15, 4, 15},
        PeriodCase{"SingleCellWithoutKikanMove", 99, EncodeDate(2024, 4, 1), EncodeDate(2025, 3, 31),
                   EncodeDate(2024, 5, 10), true, false, kAprilYear, "0111111111111111", kTwelveMonthCodes, 15, 1, 15,
                   1, 1},
        // Accounting months closing on the 20th: the month from 21 March closes on 20 April.
        PeriodCase{"ClosingOnThe20th", 20, EncodeDate(2024, 3, 21), EncodeDate(2025, 3, 20), EncodeDate(2024, 3, 25),
                   true, true, kAprilYear, "1111111111111111", kTwelveMonthCodes, 15, 0, 15, 0, 15},
        // An unknown closing day means calendar months.
        PeriodCase{"InvalidClosingDay", 0, EncodeDate(2024, 4, 1), EncodeDate(2025, 3, 31), EncodeDate(2024, 4, 1),
                   true, true, kAprilYear, "1111111111111111", kTwelveMonthCodes, 15, 0, 15, 0, 15},
        PeriodCase{"WithoutClosingCell", 99, EncodeDate(2024, 4, 1), EncodeDate(2025, 3, 31), EncodeDate(2024, 4, 1),
                   false, true, "4 5 6 ・ 7 8 9 ・ 10 11 12 ・ 1 2 3 _", "1111111111111110", kTwelveMonthCodes, 15, 0,
                   14, 0, 14},
        PeriodCase{"SixMonthsWithoutClosingCell",
                   99,
                   EncodeDate(2024, 4, 1),
                   EncodeDate(2024, 9, 30),
                   EncodeDate(2024, 4, 1),
                   false,
                   true,
                   "4 5 6 ・ 7 8 9 _ _ _ _ _ _ _ _ _",
                   "1111111000000000",
                   {0, 1, 2, 3, 4, 5, 6, 15, -1, -1, -1, -1, -1, -1, -1, -1},
                   7,
                   0,
                   6,
                   0,
                   6},
        // More than twelve accounting months: the row shows the first twelve and the closing stays on cell 15.
        PeriodCase{"ThirteenMonths", 99, EncodeDate(2024, 4, 1), EncodeDate(2025, 4, 30), EncodeDate(2024, 4, 1), true,
                   true, kAprilYear, "1111111111111111", kTwelveMonthCodes, 15, 0, 15, 0, 15},
        PeriodCase{"EighteenMonths", 99, EncodeDate(2024, 4, 1), EncodeDate(2025, 9, 30), EncodeDate(2025, 8, 1), true,
                   true, kAprilYear, "0000000000000011", kTwelveMonthCodes, 15, 14, 15, 14, 15},
        // Data from an earlier year: the whole year can be chosen.
        PeriodCase{"DataStartBeforeYear", 99, EncodeDate(2024, 4, 1), EncodeDate(2025, 3, 31), EncodeDate(2019, 10, 1),
                   true, true, kAprilYear, "1111111111111111", kTwelveMonthCodes, 15, 0, 15, 0, 15},
        // Data starting after the year still leaves its last month to choose.
        PeriodCase{"DataStartAfterYear",
                   99,
                   EncodeDate(2024, 4, 1),
                   EncodeDate(2024, 9, 30),
                   EncodeDate(2025, 1, 1),
                   true,
                   true,
                   "4 5 6 ・ 7 8 9 決 _ _ _ _ _ _ _ _",
                   "0000001100000000",
                   {0, 1, 2, 3, 4, 5, 6, 15, -1, -1, -1, -1, -1, -1, -1, -1},
                   7,
                   6,
                   7,
                   6,
                   7},
        // A year end before the start is read as a year of one month.
        PeriodCase{"YearEndBeforeStart",
                   99,
                   EncodeDate(2024, 4, 1),
                   EncodeDate(2023, 3, 31),
                   EncodeDate(2024, 4, 1),
                   true,
                   true,
                   "4 決 _ _ _ _ _ _ _ _ _ _ _ _ _ _",
                   "1100000000000000",
                   {0, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
                   1,
                   0,
                   1,
                   0,
                   1}),
    [](const ::testing::TestParamInfo<PeriodCase>& info) { return std::string(info.param.name); });

// Supplies a panel on a full April year with data from its first month, so each test begins with
// all cells enabled and 0..15 chosen.
class TxKikanPanel16Properties : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_panel.SetPeriod(99, EncodeDate(2024, 4, 1), EncodeDate(2025, 3, 31), EncodeDate(2024, 4, 1));
    }

    TxKikanPanel16 m_panel;
};

TEST_F(TxKikanPanel16Properties, EdnoIsClippedToTheClosingCell)
{
    // The upper limit is the closing cell of the current year, not the end of the row: 20 becomes
    // 15 here and 7 once the year has six months.
    m_panel.SetEdno(20);
    EXPECT_EQ(m_panel.Edno(), 15);
    EXPECT_EQ(m_panel.EdMonthNo(), 15);

    m_panel.SetPeriod(99, EncodeDate(2024, 4, 1), EncodeDate(2024, 9, 30), EncodeDate(2024, 4, 1));
    m_panel.SetEdno(20);
    EXPECT_EQ(m_panel.Edno(), 7);
    // The closing cell of a short year still reports the year-end code.
    EXPECT_EQ(m_panel.EdMonthNo(), 15);
    // Below the closing cell the code equals the index again, even in a short year.
    m_panel.SetEdno(5);
    EXPECT_EQ(m_panel.EdMonthNo(), 5);
}

TEST_F(TxKikanPanel16Properties, OutOfRangeNumbersAreStoredAndHarmless)
{
    // SetStno does not clip at all and SetEdno clips at the upper end alone. For -3..4 the painted
    // part is the overlap with the row, cells 0..4.
    m_panel.SetStno(-3);
    m_panel.SetEdno(4);
    EXPECT_EQ(m_panel.Stno(), -3);
    EXPECT_EQ(m_panel.StMonthNo(), -3);
    EXPECT_EQ(Look(m_panel), "SSSSS...........");

    // A reversed pair set through the setters paints nothing, although -7..20 would cover the
    // whole row. This differs from a reversed pair built with Shift and the arrow keys, which is
    // painted while the key is held.
    m_panel.SetStno(20);
    m_panel.SetEdno(-7);
    EXPECT_EQ(m_panel.Stno(), 20);
    EXPECT_EQ(m_panel.Edno(), -7);
    EXPECT_EQ(m_panel.StMonthNo(), 20);
    EXPECT_EQ(m_panel.EdMonthNo(), -7);
    EXPECT_EQ(Look(m_panel), "................");

    // Takes the first index beyond each end and one far away. The getters must answer with neutral
    // values instead of indexing their storage.
    for (int cell : {-1, 16, 1000}) {
        EXPECT_EQ(m_panel.CellCaption(cell), QString()) << cell;
        EXPECT_EQ(m_panel.CellPosition(cell), TxKikanPanel16::kNoCode) << cell;
        EXPECT_FALSE(m_panel.CellEnabled(cell)) << cell;
        EXPECT_EQ(m_panel.CellBackColor(cell), clBtnFace) << cell;
    }
    // The arrow keys bring the choice back onto the row.
    SendKey(&m_panel, QEvent::KeyPress, Qt::Key_Left);
    // The step starts from Stno, and one to the left of 20 is still off the row, so it is clamped
    // to the last selectable cell and both ends land there.
    EXPECT_EQ(m_panel.Stno(), 15);
    EXPECT_EQ(m_panel.Edno(), 15);
}

TEST_F(TxKikanPanel16Properties, KikanMoveOffKeepsASingleCell)
{
    m_panel.SetStno(3);
    m_panel.SetEdno(10);
    // Switching to single-cell mode collapses the range onto Stno, so 3..10 becomes 3..3 at once
    // without waiting for the next click or key.
    m_panel.SetKikanMove(false);
    EXPECT_EQ(m_panel.Stno(), 3);
    EXPECT_EQ(m_panel.Edno(), 3);
    EXPECT_EQ(Look(m_panel), "...S............");
}

TEST_F(TxKikanPanel16Properties, KESSANTogglesTheClosingCell)
{
    m_panel.SetKESSAN(false);
    EXPECT_FALSE(m_panel.CellEnabled(15));
    EXPECT_EQ(m_panel.CellCaption(15), QString());
    EXPECT_EQ(m_panel.CellBackColor(15), clBtnFace);
    EXPECT_EQ(m_panel.LastSelectableNo(), 14);
    // Hiding the closing cell does not shift the layout. LastNo still names its index, while
    // LastSelectableNo steps back to the last month.
    EXPECT_EQ(m_panel.LastNo(), 15);

    m_panel.SetKESSAN(true);
    EXPECT_TRUE(m_panel.CellEnabled(15));
    EXPECT_EQ(m_panel.CellCaption(15), QStringLiteral("決"));
    EXPECT_EQ(m_panel.LastSelectableNo(), 15);

    // Setting the same value again moves nothing.
    m_panel.SetKESSAN(true);
    EXPECT_EQ(m_panel.LastSelectableNo(), 15);
}

TEST_F(TxKikanPanel16Properties, StoredOnlyProperties)
{
    m_panel.SetKBDMOUSE(true);
    m_panel.SetDisabelColor(clRed);
    EXPECT_TRUE(m_panel.KBDMOUSE());
    EXPECT_EQ(m_panel.DisabelColor(), clRed);
    // Cell 0 belongs to the initial choice, so it shows the background for chosen cells on a
    // disabled panel. The red stored above must not appear there.
    m_panel.setEnabled(false);
    // The disabled look keeps its fixed silver.
    EXPECT_EQ(m_panel.CellBackColor(0), clSilver);
}

// Adds nothing to its base. The separate name groups the colour tests while they share the
// April-year setup.
class TxKikanPanel16Colors : public TxKikanPanel16Properties
{
};

TEST_F(TxKikanPanel16Colors, ChosenRangeAndPlainCells)
{
    m_panel.SetStno(2);
    m_panel.SetEdno(5);
    // Both ends belong to the range, so 2..5 paints four cells.
    EXPECT_EQ(Look(m_panel), "..SSSS..........");
    EXPECT_EQ(m_panel.CellBackColor(3), clNavy);
    EXPECT_EQ(m_panel.CellFontColor(3), clWhite);
    EXPECT_EQ(m_panel.CellBackColor(6), clBtnFace);
    EXPECT_EQ(m_panel.CellFontColor(6), clWindowText);

    // New colours apply to the existing choice straight away, without choosing the cells again.
    m_panel.SetBackColor(clRed);
    m_panel.SetFontColor(clBlack);
    EXPECT_EQ(m_panel.CellBackColor(2), clRed);
    EXPECT_EQ(m_panel.CellFontColor(5), clBlack);
}

TEST_F(TxKikanPanel16Colors, ClosedMonthsWhenNotChosen)
{
    m_panel.SetStno(2);
    m_panel.SetEdno(5);
    m_panel.SetKakuteiMNo(4);
    EXPECT_EQ(Look(m_panel), "..SSSS..........") << "closed colours only in KakuteiMode";
    m_panel.SetKakuteiMode(true);
    // The number 4 closes cells 0..3, but the chosen colours take precedence on 2 and 3, so 0 and
    // 1 are left.
    EXPECT_EQ(Look(m_panel), "KKSSSS..........");
    EXPECT_EQ(m_panel.CellBackColor(0), TColor{4227327});
    m_panel.SetKakuteiBackColor(clGreen);
    m_panel.SetKakuteiFontColor(clBlack);
    EXPECT_EQ(m_panel.CellBackColor(1), clGreen);
    EXPECT_EQ(m_panel.CellFontColor(1), clBlack);
    // Now cells 0..7 count as closed. The choice 2..5 splits them, and cell 8 is the first plain
    // one.
    m_panel.SetKakuteiMNo(8);
    EXPECT_EQ(Look(m_panel), "KKSSSSKK........");
    m_panel.SetKakuteiMode(false);
    EXPECT_EQ(Look(m_panel), "..SSSS..........");
}

TEST_F(TxKikanPanel16Colors, DisabledLookAlsoThroughTheParent)
{
    QWidget parent;
    m_panel.setParent(&parent);
    m_panel.SetStno(2);
    m_panel.SetEdno(3);
    m_panel.SetKakuteiMode(true);
    m_panel.SetKakuteiMNo(2);

    // Qt passes a parent's disabled state on to its children, so both rounds must give the same
    // look. Re-enabling at the end of each round shows that the choice and the closed months were
    // kept.
    for (QWidget* disabled : {static_cast<QWidget*>(&m_panel), &parent}) {
        disabled->setEnabled(false);
        for (int i = 0; i < TxKikanPanel16::kCellCount; ++i) {
            // Closed-month colours vanish while disabled, so cells 0 and 1 get the plain face. The
            // choice stays recognisable by its silver background.
            EXPECT_EQ(m_panel.CellBackColor(i), i == 2 || i == 3 ? clSilver : clBtnFace) << i;
            EXPECT_EQ(m_panel.CellFontColor(i), clGrayText) << i;
        }
        disabled->setEnabled(true);
        EXPECT_EQ(Look(m_panel), "KKSS............");
    }
    // The fixture owns the panel as a member, whereas a QWidget parent deletes its children with
    // delete. The panel must be detached before the local parent is destroyed, or it would be
    // destroyed twice.
    m_panel.setParent(nullptr);
}

TEST_F(TxKikanPanel16Colors, CellsPaintTheirColours)
{
    m_panel.SetStno(2);
    m_panel.SetEdno(2);
    // grab renders the cell into a pixmap even though the panel is not on screen. The pixel at (1,
    // 1) is close to the corner, away from the caption, and so shows the background.
    const QImage chosen = CellWidget(m_panel, 2)->grab().toImage();
    const QImage plain = CellWidget(m_panel, 9)->grab().toImage();
    EXPECT_EQ(chosen.pixelColor(1, 1), ToQColor(clNavy));
    // The button face is a system colour, so the expected value is resolved through the cell's own
    // palette.
    EXPECT_EQ(plain.pixelColor(1, 1), ToQColor(clBtnFace, CellWidget(m_panel, 9)->palette()));

    // The caption is drawn in the font colour somewhere in the middle of the cell.
    bool hasText = false;
    for (int y = 0; y < chosen.height() && !hasText; ++y) {
        for (int x = 0; x < chosen.width() && !hasText; ++x) {
            // Looks just for a pixel that differs from the background. Smoothed glyph edges blend
            // both colours, so an exact match with the font colour would depend on the font and
            // platform.
            hasText = chosen.pixelColor(x, y) != ToQColor(clNavy);
        }
    }
    EXPECT_TRUE(hasText);
}

// A mouse gesture on a six-month year (cells 0..7, closing on 7) whose data start in its second month makes
// cell 0 unselectable; the choice before the gesture is 2..4.
struct MouseCase
{
    const char* name;
    bool kikanMove;
    Qt::MouseButton button;
    int press;
    // Cells the pointer visits in order after the press. The button is released over the last of
    // them, or over the pressed cell when the list is empty.
    std::vector<int> moves;
    int stno;
    int edno;
    // Zero marks a gesture that must not commit, in which case the expected range is the earlier
    // choice 2..4.
    int ups;
};

void PrintTo(const MouseCase& c, std::ostream* os)
{
    *os << c.name;
}

class TxKikanPanel16Mouse : public ::testing::TestWithParam<MouseCase>
{
};

TEST_P(TxKikanPanel16Mouse, ChoosesCellsUnderThePointer)
{
    const MouseCase& c = GetParam();
    TxKikanPanel16 panel;
    // SetPeriod chooses a range of its own, so it has to come before the start choice is set.
    panel.SetPeriod(99, EncodeDate(2024, 4, 1), EncodeDate(2024, 9, 30), EncodeDate(2024, 5, 1));
    panel.SetKikanMove(c.kikanMove);
    panel.SetStno(2);
    panel.SetEdno(4);
    EventLog log;
    log.Attach(panel);

    QTest::mousePress(CellWidget(panel, c.press), c.button);
    int last = c.press;
    for (int cell : c.moves) {
        QTest::mouseMove(CellWidget(panel, cell));
        last = cell;
    }
    QTest::mouseRelease(CellWidget(panel, last), c.button);

    EXPECT_EQ(panel.Stno(), c.stno);
    EXPECT_EQ(panel.Edno(), c.edno);
    // The press is reported for each case, including the right button and cells that cannot be
    // chosen.
    EXPECT_EQ(log.downs, 1);
    EXPECT_EQ(log.ups, c.ups);
    if (c.ups > 0) {
        EXPECT_EQ(log.upStno, c.stno);
        EXPECT_EQ(log.upEdno, c.edno);
    }
    std::string expected(TxKikanPanel16::kCellCount, '.');
    for (int i = c.stno; i <= c.edno; ++i) {
        expected[i] = 'S';
    }
    EXPECT_EQ(Look(panel), expected);
}

// The pressed cell is the anchor, and just the last position counts: 3, then 6, 1 and 4, gives
// 3..4. A leftward drag from 6 to 1 is stored in order as 1..6. Dragging onto disabled cell 0
// stops at 1, and dragging to 10 stops at the closing cell 7. A press on cell 10 starts no
// gesture, so the later move over cell 5 changes nothing.
INSTANTIATE_TEST_SUITE_P(, TxKikanPanel16Mouse,
                         ::testing::Values(MouseCase{"Click", true, Qt::LeftButton, 5, {}, 5, 5, 1},
                                           MouseCase{"DragRight", true, Qt::LeftButton, 2, {3, 4, 5, 6}, 2, 6, 1},
                                           MouseCase{"DragLeft", true, Qt::LeftButton, 6, {5, 3, 1}, 1, 6, 1},
                                           MouseCase{"DragBackAndForth", true, Qt::LeftButton, 3, {6, 1, 4}, 3, 4, 1},
                                           MouseCase{"DragWithoutKikanMove", false, Qt::LeftButton, 2, {3, 6}, 2, 2, 1},
                                           MouseCase{"DragOntoDisabledStart", true, Qt::LeftButton, 3, {1, 0}, 1, 3, 1},
                                           MouseCase{"DragPastClosingCell", true, Qt::LeftButton, 3, {7, 10}, 3, 7, 1},
                                           MouseCase{"PressBeforeDataStart", true, Qt::LeftButton, 0, {}, 2, 4, 0},
                                           MouseCase{"PressBeyondClosingCell", true, Qt::LeftButton, 10, {5}, 2, 4, 0},
                                           MouseCase{"RightButton", true, Qt::RightButton, 6, {7}, 2, 4, 0}),
                         [](const ::testing::TestParamInfo<MouseCase>& info) { return std::string(info.param.name); });

TEST(TxKikanPanel16MouseDetail, DragPaintsTheRangeBeforeRelease)
{
    TxKikanPanel16 panel;
    panel.SetPeriod(99, EncodeDate(2024, 4, 1), EncodeDate(2025, 3, 31), EncodeDate(2024, 4, 1));
    panel.SetStno(0);
    panel.SetEdno(0);
    panel.SetKakuteiMode(true);
    panel.SetKakuteiMNo(3);

    QTest::mousePress(CellWidget(panel, 9), Qt::LeftButton);
    // The painting switches to the dragged range on the press. Cell 0 is still the stored choice
    // but loses its chosen colours and shows as closed like its neighbours.
    EXPECT_EQ(Look(panel), "KKK......S......");
    QTest::mouseMove(CellWidget(panel, 6));
    EXPECT_EQ(Look(panel), "KKK...SSSS......");
    // Still the old choice until the button is released.
    EXPECT_EQ(panel.Stno(), 0);
    EXPECT_EQ(panel.Edno(), 0);
    QTest::mouseRelease(CellWidget(panel, 6), Qt::LeftButton);
    EXPECT_EQ(panel.Stno(), 6);
    EXPECT_EQ(panel.Edno(), 9);
}

TEST(TxKikanPanel16MouseDetail, PanelCoordinatesAndStrayingOffTheRow)
{
    TxKikanPanel16 panel;
    panel.SetPeriod(99, EncodeDate(2024, 4, 1), EncodeDate(2025, 3, 31), EncodeDate(2024, 4, 1));
    EventLog log;
    log.Attach(panel);
    const int cellWidth = CellWidget(panel, 0)->width();
    // Gives the x coordinate at the middle of a cell in panel coordinates. With cells of 14, cell
    // 4 gives 4 + 56 + 7 = 67.
    auto column = [&](int cell) { return 4 + cell * cellWidth + cellWidth / 2; };

    // A press on the bevel is no cell.
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(column(4), 1));
    // The click was at y = 1 while the cells begin at y = 3, so the initial choice up to 15
    // remains.
    EXPECT_EQ(log.ups, 0);
    EXPECT_EQ(panel.Edno(), 15);

    QTest::mousePress(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(column(4), 10));
    // Above and below the row the column still counts; beyond its right end the last cell seen stays.
    QTest::mouseMove(&panel, QPoint(column(8), -20));
    QTest::mouseMove(&panel, QPoint(column(11), 60));
    QTest::mouseMove(&panel, QPoint(panel.width() + 40, 10));
    QTest::mouseRelease(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(panel.width() + 40, 10));
    EXPECT_EQ(panel.Stno(), 4);
    // Cell 11 was the last column seen, at y = 60 below the row. The move and the release at 40
    // beyond the right edge leave it in place.
    EXPECT_EQ(panel.Edno(), 11);
    EXPECT_EQ(log.ups, 1);
    // The press on the bevel is counted here too, although it led to no commit.
    EXPECT_EQ(log.downs, 2);
}

TEST(TxKikanPanel16MouseDetail, DoubleClickChoosesAndReports)
{
    TxKikanPanel16 panel;
    EventLog log;
    log.Attach(panel);
    // The second press of a double click arrives as the double-click event.
    QTest::mousePress(CellWidget(panel, 7), Qt::LeftButton);
    QTest::mouseRelease(CellWidget(panel, 7), Qt::LeftButton);
    QTest::mouseDClick(CellWidget(panel, 5), Qt::LeftButton);
    QTest::mouseRelease(CellWidget(panel, 5), Qt::LeftButton);
    EXPECT_EQ(log.doubleClicks, 1);
    // The plain press and the double-click event each count as a press, and each of the two
    // releases commits. The choice thus ends on cell 5 rather than on cell 7 from the first click.
    EXPECT_EQ(log.downs, 2);
    EXPECT_EQ(log.ups, 2);
    EXPECT_EQ(panel.Stno(), 5);
    EXPECT_EQ(panel.Edno(), 5);
}

// Keys on a twelve-month year whose data start in its second month makes cell 0 unselectable.
struct KeyStep
{
    int key;
    Qt::KeyboardModifiers modifiers;
    bool release;
};

KeyStep Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return KeyStep{key, modifiers, false};
}

// Letting go of Shift finishes an extended selection and puts its ends in order. The modifiers are
// empty because Shift no longer counts as held in its own release event.
const KeyStep kShiftUp{Qt::Key_Shift, Qt::NoModifier, true};

struct KeyCase
{
    const char* name;
    bool kikanMove;
    int startStno;
    int startEdno;
    std::vector<KeyStep> steps;
    // The expected pair may be reversed, with stno above edno, when the case ends before Shift is
    // released.
    int stno;
    int edno;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class TxKikanPanel16Keyboard : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(TxKikanPanel16Keyboard, ArrowKeysMoveTheChoice)
{
    const KeyCase& c = GetParam();
    TxKikanPanel16 panel;
    panel.SetPeriod(99, EncodeDate(2024, 4, 1), EncodeDate(2025, 3, 31), EncodeDate(2024, 5, 1));
    panel.SetKikanMove(c.kikanMove);
    panel.SetStno(c.startStno);
    panel.SetEdno(c.startEdno);
    EventLog log;
    log.Attach(panel);

    // The keys reach the panel without it ever having the focus, so no commit from a loss of focus
    // can blur the count checked below.
    for (const KeyStep& step : c.steps) {
        SendKey(&panel, step.release ? QEvent::KeyRelease : QEvent::KeyPress, step.key, step.modifiers);
    }

    EXPECT_EQ(panel.Stno(), c.stno);
    EXPECT_EQ(panel.Edno(), c.edno);
    // Arrow keys alone commit nothing.
    EXPECT_EQ(log.ups, 0);
    std::string expected(TxKikanPanel16::kCellCount, '.');
    // While Shift is held the choice may run backwards, such as 5 to 3, and must still be painted
    // as cells 3..5.
    for (int i = std::min(c.stno, c.edno); i <= std::max(c.stno, c.edno); ++i) {
        expected[i] = 'S';
    }
    EXPECT_EQ(Look(panel), expected);
}

// A plain arrow steps from Stno and collapses any range, so 2..8 moves to 3..3. With Shift, Stno
// is the anchor and Edno moves: 5..7 goes through 6 and 5 to 4, giving the pair 5, 4, which the
// release turns into 4..5. Steps stop at the first selectable cell, here 1, and at the closing
// cell 15. Without KikanMove, Shift is ignored and the single cell moves.
INSTANTIATE_TEST_SUITE_P(
    , TxKikanPanel16Keyboard,
    ::testing::Values(
        KeyCase{"Right", false, 5, 5, {Press(Qt::Key_Right)}, 6, 6},
        KeyCase{
            "LeftStopsAtDataStart", false, 2, 2, {Press(Qt::Key_Left), Press(Qt::Key_Left), Press(Qt::Key_Left)}, 1, 1},
        KeyCase{"RightStopsAtClosingCell", false, 14, 14, {Press(Qt::Key_Right), Press(Qt::Key_Right)}, 15, 15},
        KeyCase{"ArrowAfterRangeCollapses", true, 2, 8, {Press(Qt::Key_Right)}, 3, 3},
        KeyCase{"ShiftRightExtends",
                true,
                5,
                5,
                {Press(Qt::Key_Right, Qt::ShiftModifier), Press(Qt::Key_Right, Qt::ShiftModifier), kShiftUp},
                5,
                7},
        KeyCase{"ShiftLeftReversedWhileHeld",
                true,
                5,
                5,
                {Press(Qt::Key_Left, Qt::ShiftModifier), Press(Qt::Key_Left, Qt::ShiftModifier)},
                5,
                3},
        KeyCase{"ShiftLeftOrderedOnRelease",
                true,
                5,
                5,
                {Press(Qt::Key_Left, Qt::ShiftModifier), Press(Qt::Key_Left, Qt::ShiftModifier), kShiftUp},
                3,
                5},
        KeyCase{"ShiftBackOverTheAnchor",
                true,
                5,
                7,
                {Press(Qt::Key_Left, Qt::ShiftModifier), Press(Qt::Key_Left, Qt::ShiftModifier),
                 Press(Qt::Key_Left, Qt::ShiftModifier), kShiftUp},
                4,
                5},
        KeyCase{"ShiftLeftStopsAtDataStart",
                true,
                2,
                2,
                {Press(Qt::Key_Left, Qt::ShiftModifier), Press(Qt::Key_Left, Qt::ShiftModifier), kShiftUp},
                1,
                2},
        KeyCase{"ShiftRightStopsAtClosingCell",
                true,
                14,
                14,
                {Press(Qt::Key_Right, Qt::ShiftModifier), Press(Qt::Key_Right, Qt::ShiftModifier), kShiftUp},
                14,
                15},
        KeyCase{"ShiftWithoutKikanMove", false, 5, 5, {Press(Qt::Key_Right, Qt::ShiftModifier), kShiftUp}, 6, 6}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// The panel between two edit boxes in an active window, so that focus moves and focus events happen.
class TxKikanPanel16Focus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 120);
        // Qt's tab order follows the order of creation, so the edit box, the panel and the second
        // edit box must be created in this sequence for Enter to go on to "after" and Up to go
        // back to "before".
        m_before = new QLineEdit(m_window.get());
        m_before->setObjectName(QStringLiteral("before"));
        m_before->setGeometry(10, 10, 100, 22);
        m_panel = new TxKikanPanel16(m_window.get());
        m_panel->move(10, 40);
        m_after = new QLineEdit(m_window.get());
        m_after->setObjectName(QStringLiteral("after"));
        m_after->setGeometry(10, 70, 100, 22);
        m_panel->SetPeriod(99, EncodeDate(2024, 4, 1), EncodeDate(2025, 3, 31), EncodeDate(2024, 4, 1));
        m_panel->SetKikanMove(true);
        m_panel->SetStno(5);
        m_panel->SetEdno(5);
        m_log.Attach(*m_panel);
        m_window->show();
        m_window->activateWindow();
        // Focus changes take effect in an active window, so the tests wait for activation first. A
        // failed ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        m_panel->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(m_panel->hasFocus());
    }

    // Owns the three child widgets through Qt's parent relation. The raw pointers below are valid
    // as long as the window lives and must not be deleted separately.
    std::unique_ptr<QWidget> m_window;
    QLineEdit* m_before = nullptr;
    TxKikanPanel16* m_panel = nullptr;
    QLineEdit* m_after = nullptr;
    EventLog m_log;
};

TEST_F(TxKikanPanel16Focus, BackgroundFollowsTheFocus)
{
    EXPECT_EQ(m_panel->PanelColor(), clGray);
    m_after->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(m_panel->PanelColor(), clBtnFace);
    // Nothing was changed, so nothing is committed.
    EXPECT_EQ(m_log.ups, 0);
}

TEST_F(TxKikanPanel16Focus, EnterCommitsOnceAndMovesOn)
{
    QTest::keyClick(m_panel, Qt::Key_Right);
    QTest::keyClick(m_panel, Qt::Key_Return);
    // Enter commits and then moves the focus away, and losing the focus commits a pending change
    // as well. A count of one shows that Enter cleared the pending change first.
    EXPECT_EQ(m_log.ups, 1);
    EXPECT_EQ(m_log.upStno, 6);
    EXPECT_TRUE(m_after->hasFocus());
    EXPECT_EQ(m_panel->PanelColor(), clBtnFace);

    // Back in and out again without a change: no second commit.
    m_panel->setFocus(Qt::TabFocusReason);
    m_after->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(m_log.ups, 1);
}

TEST_F(TxKikanPanel16Focus, LeavingAfterAnArrowCommits)
{
    QTest::keyClick(m_panel, Qt::Key_Left);
    // The arrow has moved the choice from 5 to 4 but leaves it pending until the focus goes
    // elsewhere.
    EXPECT_EQ(m_log.ups, 0);
    m_after->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(m_log.ups, 1);
    EXPECT_EQ(m_log.upStno, 4);
    // Coming back and leaving in the other direction must not repeat the commit, because nothing
    // has changed since.
    m_panel->setFocus(Qt::TabFocusReason);
    m_before->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(m_log.ups, 1);
}

TEST_F(TxKikanPanel16Focus, UpGoesBackAndCommitsAPendingChange)
{
    // With nothing pending, Up simply moves the focus back and raises no event.
    QTest::keyClick(m_panel, Qt::Key_Up);
    EXPECT_TRUE(m_before->hasFocus());
    EXPECT_EQ(m_log.ups, 0);

    m_panel->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m_panel, Qt::Key_Right);
    QTest::keyClick(m_panel, Qt::Key_Up);
    EXPECT_TRUE(m_before->hasFocus());
    EXPECT_EQ(m_log.ups, 1);
    EXPECT_EQ(m_log.upStno, 6);
}

TEST_F(TxKikanPanel16Focus, EnterWhileShiftIsHeldCommitsInOrder)
{
    SendKey(m_panel, QEvent::KeyPress, Qt::Key_Left, Qt::ShiftModifier);
    SendKey(m_panel, QEvent::KeyPress, Qt::Key_Left, Qt::ShiftModifier);
    // Shift is not released before Enter, so the pair is still 5, 3 at this point. The commit
    // itself has to order it to 3..5 before the handler reads it.
    SendKey(m_panel, QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(m_log.ups, 1);
    EXPECT_EQ(m_log.upStno, 3);
    EXPECT_EQ(m_log.upEdno, 5);
    EXPECT_EQ(Look(*m_panel), "...SSS..........");
}

TEST_F(TxKikanPanel16Focus, PressingACellTakesTheFocus)
{
    m_after->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(CellWidget(*m_panel, 8), Qt::LeftButton);
    EXPECT_TRUE(m_panel->hasFocus());
    EXPECT_EQ(m_panel->PanelColor(), clGray);
    // The panel had no pending change when it lost the focus at the start, so the one commit comes
    // from the click on cell 8.
    EXPECT_EQ(m_log.ups, 1);
}

} // namespace
} // namespace rendo
