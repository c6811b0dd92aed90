#pragma once

#include "calendar/DateCalc.h"
#include "util/TColor.h"

#include <QFrame>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <functional>

namespace rendo {

// A row of sixteen cells for the accounting months of one fiscal year: three month cells and a quarter-closing
// cell ("・"), four times over, the last cell of the year being the year-end closing ("決"). The user chooses
// one cell, or a contiguous range when KikanMove is on, with the mouse or the arrow keys; OnMouseUp tells that
// a choice was committed (mouse release, Enter, or leaving the control after an arrow-key change).
//
// Cell numbers are 0..15. A fiscal year of more than twelve accounting months shows only its first twelve:
// its year-end closing stays on cell 15, so no cell number past the row is ever produced.
class TxKikanPanel16 : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kCellCount = 16;
    // Position code of the year-end closing cell and of a cell outside the fiscal year.
    static constexpr int kClosingCode = 15;
    static constexpr int kNoCode = -1;

    // `button` is Qt::NoButton and `pos` a null point when a choice is committed from the keyboard.
    using MouseHandler = std::function<void(TxKikanPanel16* sender, Qt::MouseButton button,
                                            Qt::KeyboardModifiers modifiers, QPoint pos)>;

    explicit TxKikanPanel16(QWidget* parent = nullptr);
    ~TxKikanPanel16() override;

    // Lays the fiscal year from yearStart to yearEnd, with closing day `sime`, onto the cells; months before
    // the month of dataStart cannot be chosen. Chooses every selectable cell (only the first one when
    // KikanMove is off).
    virtual void SetPeriod(int sime, TDateTime yearStart, TDateTime yearEnd, TDateTime dataStart);

    int Sime() const { return m_sime; }
    TDateTime YearStart() const { return m_yearStart; }
    TDateTime YearEnd() const { return m_yearEnd; }
    TDateTime DataStart() const { return m_dataStart; }

    // Stored as given; cells outside 0..15 are simply not shown chosen.
    int Stno() const { return m_stno; }
    void SetStno(int value);
    // Clipped to LastNo.
    int Edno() const { return m_edno; }
    void SetEdno(int value);

    TColor BackColor() const { return m_backColor; }
    void SetBackColor(TColor value);
    TColor FontColor() const { return m_fontColor; }
    void SetFontColor(TColor value);
    // Kept for the form's settings; the disabled look uses fixed colours.
    TColor DisabelColor() const { return m_disabelColor; }
    void SetDisabelColor(TColor value);

    bool KikanMove() const { return m_kikanMove; }
    // Off: a single cell, so Edno follows Stno.
    void SetKikanMove(bool value);
    // Whether the year-end closing cell can be chosen.
    bool KESSAN() const { return m_kessan; }
    void SetKESSAN(bool value);

    // Position codes of the cells Stno and Edno; the number itself when it lies outside the row.
    int StMonthNo() const;
    int EdMonthNo() const;
    // The cell of the year-end closing.
    int LastNo() const { return m_lastNo; }

    bool KBDMOUSE() const { return m_kbdMouse; }
    void SetKBDMOUSE(bool value) { m_kbdMouse = value; }

    // Closed months, counted from cell 0, shown in their own colours while not chosen.
    bool KakuteiMode() const { return m_kakuteiMode; }
    void SetKakuteiMode(bool value);
    int KakuteiMNo() const { return m_kakuteiMNo; }
    void SetKakuteiMNo(int value);
    TColor KakuteiBackColor() const { return m_kakuteiBackColor; }
    void SetKakuteiBackColor(TColor value);
    TColor KakuteiFontColor() const { return m_kakuteiFontColor; }
    void SetKakuteiFontColor(TColor value);

    // The range of cells the user may choose.
    int FirstSelectableNo() const { return m_firstSelectable; }
    int LastSelectableNo() const { return m_lastSelectable; }

    // What a cell shows; a cell number outside 0..15 gives an empty caption, kNoCode, false and clBtnFace /
    // clWindowText.
    QString CellCaption(int cell) const;
    int CellPosition(int cell) const;
    bool CellEnabled(int cell) const;
    TColor CellBackColor(int cell) const;
    TColor CellFontColor(int cell) const;
    // The colour of the control's own background between and around the cells.
    TColor PanelColor() const { return m_panelColor; }

    // Paints every cell for the committed choice Stno..Edno.
    virtual void RepaintCells();

    MouseHandler OnMouseDown;
    MouseHandler OnMouseUp;
    std::function<void(TxKikanPanel16* sender)> OnDblClick;

    // A fixed-size control, as the forms place it: in a layout it keeps the size it was given.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Cell;

    // The panel's own copy of the closing-date rule: it beeps at a closing day the data set cannot have.
    static TDateTime PanelClosingDate(int n, int sime, TDateTime date);
    static int CellOfMonthOffset(int months);

    void LayoutCells();
    int CellAt(QPoint pos) const;
    int CellInColumn(int x) const;
    bool IsSelectable(int cell) const;
    void SetCellColors(int cell, TColor back, TColor font);
    void PaintUnselected(int cell);
    // Paints the cells from a to b (either order) chosen and the others not, while a choice is in progress.
    void PaintChoosing(int a, int b);
    void SetPanelColor(TColor color);
    void CommitFromKeyboard();
    void FireMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);

    std::array<Cell*, kCellCount> m_cells{};
    std::array<int, kCellCount> m_positions{};
    std::array<QRect, kCellCount> m_cellRects{};

    int m_sime = 99;
    TDateTime m_yearStart = 0;
    TDateTime m_yearEnd = 0;
    TDateTime m_dataStart = 0;

    int m_stno = 0;
    int m_edno = 0;
    TColor m_backColor = clNavy;
    TColor m_fontColor = clWhite;
    TColor m_disabelColor = clSilver;
    bool m_kikanMove = true;
    bool m_kessan = true;
    int m_lastNo = 0;
    bool m_kbdMouse = false;
    bool m_kakuteiMode = false;
    int m_kakuteiMNo = 0;
    TColor m_kakuteiBackColor = 4227327;
    TColor m_kakuteiFontColor = clWhite;

    int m_firstSelectable = 0;
    int m_lastSelectable = 0;
    int m_anchor = 0;
    int m_focus = 0;
    bool m_dragging = false;
    bool m_keyChangePending = false;
    TColor m_panelColor = clBtnFace;
    int m_cellWidth = 18;
    int m_cellHeight = 18;
};

} // namespace rendo
