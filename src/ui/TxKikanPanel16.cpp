/*
 * Shows a fiscal year as a row of sixteen cells and lets the user choose one cell or a run of
 * cells with the mouse or the arrow keys. SetPeriod turns the dates into captions, position codes
 * and selectable limits, and resets the choice. A choice in progress lives in m_anchor and
 * m_focus, which may stand in either order; m_stno and m_edno hold the choice that the getters
 * report. A mouse drag writes them only on release and then calls OnMouseUp, while the arrow keys
 * write them at once and leave the call to Enter or to the loss of focus. RepaintCells paints the
 * stored choice, PaintChoosing the one in progress.
 */
#include "TxKikanPanel16.h"

#include "calendar/FiscalMonths.h"
#include "ui/UiColors.h"

#include <QApplication>
#include <QDate>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace rendo {

namespace {

constexpr int kInitialWidth = 242;
constexpr int kInitialHeight = 22;
// The cells stand inside the two lowered bevels.
constexpr int kCellLeft = 4;
constexpr int kCellTop = 3;
// Each margin counts both sides together: 8 is twice kCellLeft and 6 is twice kCellTop. Change
// them as pairs, or the row no longer stands centred in the frame.
constexpr int kHorizontalMargin = 8;
constexpr int kVerticalMargin = 6;
// The last month cell may be at most the one before the last cell, so that the closing cell is on the row.
constexpr int kLastMonthCellLimit = TxKikanPanel16::kCellCount - 2;

const QString kClosingCaption = QStringLiteral("決");
const QString kQuarterCaption = QStringLiteral("・");

bool IsClosingDay(int sime)
{
    return (sime >= 1 && sime <= 28) || sime == 99;
}

// Cell 15 ends the fourth group of three months but is not listed: it is either the year-end
// closing or blank, never a quarter cell.
bool IsQuarterCell(int cell)
{
    return cell == 3 || cell == 7 || cell == 11;
}

} // namespace

// A cell is a plain painted box; it ignores the mouse, so its events reach the panel, which knows the row.
class TxKikanPanel16::Cell : public QWidget
{
public:
    explicit Cell(QWidget* parent) : QWidget(parent) {}

    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& caption)
    {
        if (caption != m_caption) {
            m_caption = caption;
            update();
        }
    }

    TColor Back() const { return m_back; }
    TColor Font() const { return m_font; }
    void SetColors(TColor back, TColor font)
    {
        // RepaintCells sets the colours of the whole row on every change of the choice; comparing
        // first means that only the cells that differ are drawn again.
        if (back != m_back || font != m_font) {
            m_back = back;
            m_font = font;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ToQColor(m_back, palette()));
        painter.setPen(ToQColor(m_font, palette()));
        painter.drawText(rect(), Qt::AlignCenter, m_caption);
    }

private:
    QString m_caption;
    TColor m_back = clNavy;
    TColor m_font = clWhite;
};

TxKikanPanel16::TxKikanPanel16(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The window that holds the panel may name it after what the months are for.
    setAccessibleName(QStringLiteral("期間"));
    setAccessibleDescription(
        QStringLiteral("月を選びます。左右の矢印キーで月を移し、Shift キーを押しながら移すと範囲を選びます。"));
    // The panel is still hidden, so Qt holds the resize event back until it is shown. That matters
    // because resizeEvent lays out the cells, and they are created only below.
    resize(kInitialWidth, kInitialHeight);
    for (int i = 0; i < kCellCount; ++i) {
        auto* cell = new Cell(this);
        cell->setObjectName(QStringLiteral("No%1").arg(i + 1));
        cell->setProperty("tag", i);
        m_cells[i] = cell;
    }
    m_positions.fill(kNoCode);
    const int year = QDate::currentDate().year();
    // A virtual call in a constructor runs this class's SetPeriod, even when a derived class
    // overrides it. It gives the panel a usable year, the current calendar year, before the owner
    // sets one.
    SetPeriod(99, EncodeDate(year, 1, 1), EncodeDate(year, 12, 31), EncodeDate(year, 1, 1));
}

// The cells are children of the panel, so Qt deletes them with it; m_cells only refers to them.
TxKikanPanel16::~TxKikanPanel16() = default;

// The beep is only a signal: the date is still computed from the same `sime`. SetPeriod calls this
// once for each month cell, so a closing day that fails the test can beep up to twelve times for
// one period.
TDateTime TxKikanPanel16::PanelClosingDate(int n, int sime, TDateTime date)
{
    if (!IsClosingDay(sime)) {
        QApplication::beep();
    }
    return ClosingDate(n, sime, date);
}

// Cell of the month `months` accounting months after the first month of the year. A month before the year
// counts as the first; one past the twelfth as cell 15.
int TxKikanPanel16::CellOfMonthOffset(int months)
{
    if (months < 0) {
        return 0;
    }
    if (months > 11) {
        return kCellCount - 1;
    }
    // Offsets count from 0 and PanelPosOfMonth is given numbers from 1, so offsets 0 to 11 are
    // passed as 1 to 12.
    return PanelPosOfMonth(months + 1);
}

void TxKikanPanel16::SetPeriod(int sime, TDateTime yearStart, TDateTime yearEnd, TDateTime dataStart)
{
    m_sime = sime;
    m_yearStart = yearStart;
    m_yearEnd = yearEnd;
    m_dataStart = dataStart;

    // An offset of 12 or more gives cell 15 and is cut to 14, which puts the closing on cell 15.
    // In a shorter year the closing moves left: with the last month on cell 6 it stands on cell 7.
    const int lastMonthCell = std::min(CellOfMonthOffset(MonthsBetween(sime, yearStart, yearEnd)), kLastMonthCellLimit);
    m_lastNo = lastMonthCell + 1;
    // The first selectable cell is held at or below lastMonthCell, so it can never pass the last
    // selectable one, with or without the closing cell. The std::clamp calls in keyPressEvent
    // depend on this order.
    m_lastSelectable = m_kessan ? m_lastNo : lastMonthCell;
    // A data start after the last month still leaves that month to choose.
    m_firstSelectable = std::min(CellOfMonthOffset(MonthsBetween(sime, yearStart, dataStart)), lastMonthCell);
    m_stno = m_firstSelectable;
    m_edno = m_kikanMove ? m_lastSelectable : m_stno;

    for (int i = 0; i < kCellCount; ++i) {
        m_positions[i] = kNoCode;
        m_cells[i]->setVisible(true);
        m_cells[i]->setEnabled(i >= m_firstSelectable);
        m_cells[i]->SetCaption(QString());
        if (i < m_firstSelectable) {
            PaintUnselected(i);
        } else {
            SetCellColors(i, m_backColor, m_fontColor);
        }
    }

    for (int j = 0; j <= m_lastNo; ++j) {
        QString caption;
        // The closing is tested before the quarter cells because a short year can end on one: when
        // m_lastNo is 7, cell 7 must show the closing and not a quarter mark.
        if (j == m_lastNo) {
            caption = kClosingCaption;
            m_positions[j] = kClosingCode;
        } else if (IsQuarterCell(j)) {
            caption = kQuarterCaption;
            m_positions[j] = j;
        } else {
            m_positions[j] = j;
            // j / 4 is the number of quarter cells to the left of cell j, so the subtraction
            // leaves a month index from 0. Cell 6 gives 6 - 1 = 5 and cell 14 gives 14 - 3 = 11.
            const TDateTime closing = PanelClosingDate(j - j / 4, sime, yearStart);
            // The null date means the month lies outside the calendar; it gets no number.
            if (closing != 0) {
                caption = QString::number(DecodeDate(closing).month);
            }
        }
        m_cells[j]->SetCaption(caption);
    }

    // Without KESSAN the closing cell itself is blanked and disabled too, but it keeps
    // kClosingCode in m_positions, so SetKESSAN can bring it back by restoring only the caption
    // and the enabled state.
    for (int i = m_kessan ? m_lastNo + 1 : m_lastNo; i < kCellCount; ++i) {
        m_cells[i]->setEnabled(false);
        m_cells[i]->SetCaption(QString());
        SetCellColors(i, clBtnFace, clGrayText);
    }

    // The keyboard goes on from the fresh choice, and a drag that was under way is dropped because
    // its cells may now mean other months.
    m_anchor = m_stno;
    m_focus = m_edno;
    m_dragging = false;
    LayoutCells();
    RepaintCells();
}

// Neither this nor SetEdno calls OnMouseUp, so a choice set by the program is not reported as one
// made by the user. If Stno ends up after Edno, RepaintCells shows no cell as chosen.
void TxKikanPanel16::SetStno(int value)
{
    m_stno = value;
    // The arrow keys go on from the choice that is shown.
    m_anchor = value;
    RepaintCells();
}

void TxKikanPanel16::SetEdno(int value)
{
    m_edno = std::min(value, m_lastNo);
    m_focus = m_edno;
    RepaintCells();
}

void TxKikanPanel16::SetBackColor(TColor value)
{
    if (value != m_backColor) {
        m_backColor = value;
        RepaintCells();
    }
}

void TxKikanPanel16::SetFontColor(TColor value)
{
    if (value != m_fontColor) {
        m_fontColor = value;
        RepaintCells();
    }
}

void TxKikanPanel16::SetDisabelColor(TColor value)
{
    if (value != m_disabelColor) {
        m_disabelColor = value;
        RepaintCells();
    }
}

void TxKikanPanel16::SetKikanMove(bool value)
{
    m_kikanMove = value;
    if (!value) {
        SetEdno(m_stno);
    }
}

// The closing cell is always the one at the end of the selectable range, so its place is found
// from m_lastSelectable: the last selectable cell itself when switching off, the one after it when
// switching on. The early return matters, since a repeated call would move the limit a second
// time.
void TxKikanPanel16::SetKESSAN(bool value)
{
    if (value == m_kessan) {
        return;
    }
    m_kessan = value;
    if (!value) {
        const int closing = m_lastSelectable;
        if (closing >= 0 && closing < kCellCount) {
            m_cells[closing]->setEnabled(false);
            m_cells[closing]->SetCaption(QString());
            PaintUnselected(closing);
        }
        m_lastSelectable = closing - 1;
    } else {
        const int closing = m_lastSelectable + 1;
        m_lastSelectable = closing;
        if (closing >= 0 && closing < kCellCount) {
            m_cells[closing]->setEnabled(true);
            m_cells[closing]->SetCaption(kClosingCaption);
        }
    }
}

// Month and quarter cells have their own number as code, but the closing has 15 wherever it
// stands. In a short year whose closing is on cell 7, Stno is 7 and this returns 15.
int TxKikanPanel16::StMonthNo() const
{
    return m_stno >= 0 && m_stno < kCellCount ? m_positions[m_stno] : m_stno;
}

int TxKikanPanel16::EdMonthNo() const
{
    return m_edno >= 0 && m_edno < kCellCount ? m_positions[m_edno] : m_edno;
}

void TxKikanPanel16::SetKakuteiMode(bool value)
{
    if (value != m_kakuteiMode) {
        m_kakuteiMode = value;
        RepaintCells();
    }
}

void TxKikanPanel16::SetKakuteiMNo(int value)
{
    if (value != m_kakuteiMNo) {
        m_kakuteiMNo = value;
        RepaintCells();
    }
}

void TxKikanPanel16::SetKakuteiBackColor(TColor value)
{
    if (value != m_kakuteiBackColor) {
        m_kakuteiBackColor = value;
        RepaintCells();
    }
}

void TxKikanPanel16::SetKakuteiFontColor(TColor value)
{
    if (value != m_kakuteiFontColor) {
        m_kakuteiFontColor = value;
        RepaintCells();
    }
}

QString TxKikanPanel16::CellCaption(int cell) const
{
    return cell >= 0 && cell < kCellCount ? m_cells[cell]->Caption() : QString();
}

int TxKikanPanel16::CellPosition(int cell) const
{
    return cell >= 0 && cell < kCellCount ? m_positions[cell] : kNoCode;
}

bool TxKikanPanel16::CellEnabled(int cell) const
{
    // isEnabledTo leaves out the panel's own state, so a cell of the year still counts as enabled
    // while the whole panel is disabled.
    return cell >= 0 && cell < kCellCount && m_cells[cell]->isEnabledTo(this);
}

TColor TxKikanPanel16::CellBackColor(int cell) const
{
    return cell >= 0 && cell < kCellCount ? m_cells[cell]->Back() : clBtnFace;
}

TColor TxKikanPanel16::CellFontColor(int cell) const
{
    return cell >= 0 && cell < kCellCount ? m_cells[cell]->Font() : clWindowText;
}

// Chosen means m_stno <= i <= m_edno, so a reversed pair paints nothing as chosen. Code that may
// hold a reversed pair must call PaintChoosing or put the pair in order first.
void TxKikanPanel16::RepaintCells()
{
    for (int i = 0; i < kCellCount; ++i) {
        const bool chosen = m_stno <= i && i <= m_edno;
        if (!isEnabled()) {
            SetCellColors(i, chosen ? clSilver : clBtnFace, clGrayText);
        } else if (chosen) {
            SetCellColors(i, m_backColor, m_fontColor);
        } else {
            PaintUnselected(i);
        }
    }
}

void TxKikanPanel16::SetCellColors(int cell, TColor back, TColor font)
{
    m_cells[cell]->SetColors(back, font);
}

void TxKikanPanel16::PaintUnselected(int cell)
{
    // m_kakuteiMNo counts cells, not months: a value of 4 colours cells 0 to 3, which are three
    // months and their quarter cell.
    if (m_kakuteiMode && cell < m_kakuteiMNo) {
        SetCellColors(cell, m_kakuteiBackColor, m_kakuteiFontColor);
    } else {
        SetCellColors(cell, clBtnFace, clWindowText);
    }
}

void TxKikanPanel16::PaintChoosing(int a, int b)
{
    const int low = std::min(a, b);
    const int high = std::max(a, b);
    for (int i = 0; i < kCellCount; ++i) {
        if (low <= i && i <= high) {
            SetCellColors(i, m_backColor, m_fontColor);
        } else {
            PaintUnselected(i);
        }
    }
}

QSize TxKikanPanel16::sizeHint() const
{
    return size();
}

QSize TxKikanPanel16::minimumSizeHint() const
{
    return size();
}

void TxKikanPanel16::LayoutCells()
{
    // The width is cut down to whole cells: 242 gives (242 - 8) / 16 = 14 pixels a cell and a
    // panel of 16 * 14 + 8 = 232. Laying out 232 gives 14 again, so the resize below does not
    // repeat itself. A width under 24 leaves cells of no width.
    const int cellWidth = std::max(0, (width() - kHorizontalMargin) / kCellCount);
    const int snapped = kCellCount * cellWidth + kHorizontalMargin;
    if (snapped != width()) {
        // Shown, this comes back through resizeEvent with the snapped width; the layout below is the same.
        resize(snapped, height());
    }
    m_cellWidth = cellWidth;
    m_cellHeight = std::max(0, height() - kVerticalMargin);
    for (int i = 0; i < kCellCount; ++i) {
        m_cellRects[i] = QRect(kCellLeft + i * m_cellWidth, kCellTop, m_cellWidth, m_cellHeight);
        m_cells[i]->setGeometry(m_cellRects[i]);
    }
}

int TxKikanPanel16::CellAt(QPoint pos) const
{
    for (int i = 0; i < kCellCount; ++i) {
        if (m_cellRects[i].contains(pos)) {
            return i;
        }
    }
    return -1;
}

// While dragging only the column counts, so that the pointer may stray above or below the row.
int TxKikanPanel16::CellInColumn(int x) const
{
    // The first test prevents a division by zero when the cells have no width. The second is
    // needed because integer division rounds towards zero: x = 3 would otherwise give cell 0.
    if (m_cellWidth <= 0 || x < kCellLeft) {
        return -1;
    }
    const int cell = (x - kCellLeft) / m_cellWidth;
    return cell < kCellCount ? cell : -1;
}

bool TxKikanPanel16::IsSelectable(int cell) const
{
    return cell >= m_firstSelectable && cell <= m_lastSelectable && CellEnabled(cell);
}

void TxKikanPanel16::SetPanelColor(TColor color)
{
    if (color != m_panelColor) {
        m_panelColor = color;
        update();
    }
}

// The handler is optional, and calling an empty std::function throws, so it is tested first.
void TxKikanPanel16::FireMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos)
{
    if (OnMouseUp) {
        OnMouseUp(this, button, modifiers, pos);
    }
}

// Enter and leaving the control commit an arrow-key choice; a range still reversed because Shift is held
// is put in order first, so that the receiver never sees Stno after Edno.
void TxKikanPanel16::CommitFromKeyboard()
{
    // Cleared before the handler runs and before Enter moves the focus on; otherwise focusOutEvent
    // would find the change still pending and report the same choice twice.
    m_keyChangePending = false;
    if (m_stno > m_edno) {
        std::swap(m_stno, m_edno);
        RepaintCells();
    }
    FireMouseUp(Qt::NoButton, Qt::NoModifier, QPoint());
}

void TxKikanPanel16::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    const int cell = CellAt(event->position().toPoint());
    // A disabled cell is outside the year or before the data start: pressing it changes nothing.
    if (CellEnabled(cell)) {
        setFocus(Qt::MouseFocusReason);
        if (event->button() == Qt::LeftButton) {
            // A cell that cannot be chosen does not start a drag. Anchor and focus return to the
            // stored choice, so the next arrow key starts from what is shown.
            if (!IsSelectable(cell)) {
                m_anchor = m_stno;
                m_focus = m_edno;
            } else {
                m_anchor = cell;
                m_focus = cell;
                m_dragging = true;
                PaintChoosing(cell, cell);
            }
        }
    }
    // Raised for every button and also outside the enabled cells, unlike OnMouseUp, which the
    // mouse triggers only after a left press on a selectable cell.
    if (OnMouseDown) {
        OnMouseDown(this, event->button(), event->modifiers(), event->position().toPoint());
    }
}

void TxKikanPanel16::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    // With KikanMove off the focus never leaves the pressed cell, so the release gives a single
    // cell.
    if (!m_dragging || !m_kikanMove) {
        return;
    }
    const int cell = CellInColumn(event->position().toPoint().x());
    // Cells that cannot be chosen are skipped, so the range stays at the last selectable cell the
    // pointer passed.
    if (IsSelectable(cell) && cell != m_focus) {
        m_focus = cell;
        PaintChoosing(m_anchor, m_focus);
    }
}

void TxKikanPanel16::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !m_dragging) {
        return;
    }
    // The drag may have run to the left: pressing cell 6 and releasing on cell 2 leaves anchor 6
    // and focus 2, stored as Stno 2 and Edno 6. Both are stored before OnMouseUp runs, so the
    // handler can read them.
    m_dragging = false;
    m_keyChangePending = false;
    m_stno = std::min(m_anchor, m_focus);
    m_edno = std::max(m_anchor, m_focus);
    RepaintCells();
    FireMouseUp(event->button(), event->modifiers(), event->position().toPoint());
}

// OnDblClick runs while the button is still down. Stno and Edno then hold the choice from before
// this press; the release that follows stores the new one and calls OnMouseUp.
void TxKikanPanel16::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click chooses like any press.
    mousePressEvent(event);
    if (OnDblClick) {
        OnDblClick(this);
    }
}

void TxKikanPanel16::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Set even when the limits below stop the move, so an arrow key at the end of the row
        // still leads to a commit.
        m_keyChangePending = true;
        const int step = event->key() == Qt::Key_Right ? 1 : -1;
        if ((event->modifiers() & Qt::ShiftModifier) && m_kikanMove) {
            // A keyboard choice stays on the selectable cells even after Stno or Edno was set outside them.
            m_anchor = std::clamp(m_anchor, m_firstSelectable, m_lastSelectable);
            // Only the focus moves and the anchor stays. With anchor 4 and focus 4, Shift+Left
            // gives focus 2 after two presses, so Stno is 4 and Edno 2 until Shift is released or
            // the choice is committed.
            m_focus = std::clamp(m_focus + step, m_firstSelectable, m_lastSelectable);
            m_stno = m_anchor;
            m_edno = m_focus;
            PaintChoosing(m_anchor, m_focus);
        } else {
            // Without Shift a range shrinks to one cell beside its anchor: from 2 to 6 with the
            // anchor on 2, the right arrow chooses cell 3.
            m_anchor = std::clamp(m_anchor + step, m_firstSelectable, m_lastSelectable);
            m_focus = m_anchor;
            m_stno = m_anchor;
            m_edno = m_anchor;
            RepaintCells();
        }
        event->accept();
        return;
    }
    // Nothing is committed here; when the focus does move, focusOutEvent commits a pending
    // arrow-key change.
    case Qt::Key_Up:
        event->accept();
        focusNextPrevChild(false);
        return;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        event->accept();
        // Enter commits even when no arrow key was pressed, so the receiver can take the choice as
        // it stands. The commit comes before the focus moves on.
        CommitFromKeyboard();
        focusNextPrevChild(true);
        return;
    default:
        QFrame::keyPressEvent(event);
        return;
    }
}

void TxKikanPanel16::keyReleaseEvent(QKeyEvent* event)
{
    // Releasing Shift puts the stored pair in order but does not commit it; m_keyChangePending
    // stays set for Enter or the loss of focus. m_anchor and m_focus keep their direction, so a
    // later Shift+arrow extends from the same end.
    if (event->key() == Qt::Key_Shift && !event->isAutoRepeat()) {
        m_stno = std::min(m_anchor, m_focus);
        m_edno = std::max(m_anchor, m_focus);
        RepaintCells();
        event->accept();
        return;
    }
    QFrame::keyReleaseEvent(event);
}

void TxKikanPanel16::focusInEvent(QFocusEvent* event)
{
    SetPanelColor(clGray);
    QFrame::focusInEvent(event);
}

void TxKikanPanel16::focusOutEvent(QFocusEvent* event)
{
    // Switching to another window or opening a popup leaves the control the focus of its own window.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        SetPanelColor(clBtnFace);
        // Only an arrow-key change is reported here, since a mouse choice was already reported on
        // release. When the window is switched or a popup opens, the change stays pending.
        if (m_keyChangePending) {
            CommitFromKeyboard();
        }
    }
    QFrame::focusOutEvent(event);
}

void TxKikanPanel16::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    LayoutCells();
}

void TxKikanPanel16::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // RepaintCells picks its colours by isEnabled(), so the row must be painted again when that
    // state changes.
    if (event->type() == QEvent::EnabledChange) {
        RepaintCells();
    }
}

void TxKikanPanel16::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // The fill covers the whole widget, including the bevel, so the frame has to be drawn after
    // it.
    painter.fillRect(rect(), ToQColor(m_panelColor, palette()));
    drawFrame(&painter);
}

} // namespace rendo
