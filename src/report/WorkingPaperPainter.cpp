/*
 * Paints one page of the asset schedules on a QPainter, from blocks laid out beforehand. The
 * constructor turns millimetres into device units once and fixes the body's edges, the line height
 * and the column edges. DrawPage then paints head and foot and passes a running top coordinate
 * from block to block, each block returning where the next one begins. Rows, totals and summary
 * share drawLineFrame for fill and grid and drawCell for text, both of which rely on
 * m_columnEdges. The blocks must be laid out with this object's LinesPerPage, because nothing here
 * checks that a block ends above the foot.
 */
#include "WorkingPaperPainter.h"

#include "calendar/DateCalc.h"
#include "export/ScheduleReview.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <array>

namespace rendo {
namespace {

// The asset columns: titles and widths in millimetres on the 273 mm of an A4 landscape page's body.
struct TColumn
{
    // UTF-8 text, decoded with fromUtf8 where it is drawn.
    const char* Title;
    // Used as a share of the sum of all widths, so the columns fill the page whatever its width.
    double Width;
    Qt::Alignment Align;
};
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
const std::array<TColumn, 8> kColumns = {{{"管理番号", 24, kLeft},
                                          {"資産名", 70, kLeft},
                                          {"勘定科目", 34, kLeft},
                                          {"取得年月日", 32, kCentre},
                                          {"耐用年数", 16, kRight},
                                          {"取得価額", 32, kRight},
                                          {"当期償却額", 32, kRight},
                                          {"期末帳簿価額", 33, kRight}}};
// Index of the first of the three amount columns, which drawAmounts fills as 5, 6 and 7. A column
// inserted before it shifts this index and also the edge lists and cell numbers written out in the
// drawing methods.
constexpr int kFirstAmount = 5;

// The page's head and foot, and a line of the body, in millimetres.
constexpr double kHeadHeight = 26;
constexpr double kFootHeight = 8;
constexpr double kLineHeight = 5.2;
// Kept free at the left and right of each cell's text, so the text stays clear of the vertical
// rules.
constexpr double kPadding = 1.2;

const QColor kInk(0x20, 0x20, 0x20);
const QColor kAccent(0x2f, 0x4f, 0x6f);
const QColor kRule(0xb8, 0xc2, 0xcc);
const QColor kTitleFill(0xdd, 0xe4, 0xeb);
const QColor kStripe(0xf3, 0xf5, 0xf7);
const QColor kTotalFill(0xe8, 0xec, 0xf0);

// The size is in points, which Qt scales by the paint device's resolution, while the geometry is
// scaled by the resolution given to the constructor. The two must agree, or the text no longer
// fits its lines.
QFont Font(const char* family, double points)
{
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(points);
    // Kerning and hinting would make the same text differ between runs of another resolution.
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QString CountText(std::size_t rows)
{
    return QStringLiteral("%1 件").arg(QString::fromStdString(std::to_string(rows)));
}

} // namespace

// The resolution is in dots per inch: 300 gives 300 / 25.4 = 11.81 units per millimetre, so a line
// of 5.2 mm is about 61.4 units high. The page rectangle is already in device units. The header is
// kept by reference like the review and the painter, so it too must outlive this object.
WorkingPaperPainter::WorkingPaperPainter(QPainter& painter, const ScheduleReview& review,
                                         const TWorkingPaperHeader& header, int resolution, QRectF page)
    : m_painter(painter), m_review(review), m_header(header), m_unitsPerMm(resolution / 25.4), m_page(page),
      m_title(Font("IPAPGothic", 15)), m_headText(Font("IPAPGothic", 10)), m_text(Font("IPAPGothic", 8)),
      m_numbers(Font("IPAGothic", 8)), m_heading(Font("IPAPGothic", 9.5)), m_pageNumber(Font("IPAGothic", 9.5))
{
    m_bodyTop = m_page.top() + mm(kHeadHeight);
    m_bodyBottom = m_page.bottom() - mm(kFootHeight);
    m_line = mm(kLineHeight);
    // Each column gets its part of the real page width: on a body 546 mm wide, the 24 mm column
    // becomes 24 / 273 * 546 = 48 mm.
    double total = 0;
    for (const TColumn& column : kColumns) {
        total += column.Width;
    }
    double left = m_page.left();
    for (const TColumn& column : kColumns) {
        m_columnEdges.push_back(left);
        left += column.Width / total * m_page.width();
    }
    // The last edge is the page's own right side, not the running sum, so rounding leaves no gap
    // there. It makes nine edges for eight columns, which columnRect needs for last + 1.
    m_columnEdges.push_back(m_page.right());
}

int WorkingPaperPainter::LinesPerPage() const
{
    // The cast drops a partial line: a page 180 mm high leaves 180 - 26 - 8 = 146 mm, and 146 /
    // 5.2 = 28.07 gives 28 lines.
    return static_cast<int>((m_bodyBottom - m_bodyTop) / m_line);
}

QString WorkingPaperPainter::YenText(WideCurrency amount)
{
    return GroupedYenText(amount);
}

void WorkingPaperPainter::DrawPage(std::size_t index, std::size_t pageCount, const std::vector<TPaperBlock>& blocks)
{
    drawHead(index, pageCount);
    double top = m_bodyTop;
    for (const TPaperBlock& block : blocks) {
        top = drawBlock(block, top);
    }
}

// Everything at the top must stay within kHeadHeight: the title takes 0 to 9 mm, the company 10 to
// 16, the year 16.5 to 22 and the rule sits at 23.5, ahead of the body at 26. The foot uses the
// last 6 of its 8 mm.
void WorkingPaperPainter::drawHead(std::size_t index, std::size_t pageCount)
{
    QPainter& p = m_painter;
    p.setPen(kInk);
    p.setFont(m_title);
    p.drawText(QRectF(m_page.left(), m_page.top(), m_page.width(), mm(9)), kCentre,
               QStringLiteral("減価償却資産明細表"));

    const QRectF company(m_page.left(), m_page.top() + mm(10), m_page.width() * 0.7, mm(6));
    p.setFont(m_headText);
    p.drawText(company, kLeft, QStringLiteral("会社名　%1").arg(m_header.Company));
    const QRectF year(m_page.left(), m_page.top() + mm(16.5), m_page.width() * 0.7, mm(5.5));
    p.setFont(m_heading);
    // Both values go in through one arg call, so a percent sign followed by a digit inside the
    // fiscal year is not taken for a place marker.
    p.drawText(year, kLeft, QStringLiteral("会計年度　%1　　会計期間　%2").arg(m_header.FiscalYear, m_header.Period));

    const QRectF right(m_page.left() + m_page.width() * 0.6, m_page.top() + mm(10), m_page.width() * 0.4, mm(6));
    const QDate d = m_header.Printed;
    // EncodeDate is called only for a valid date; otherwise 0 is passed on to EraDateText.
    const TDateTime printed = d.isValid() ? EncodeDate(d.year(), d.month(), d.day()) : 0;
    p.drawText(right, kRight, QStringLiteral("印刷日　%1").arg(EraDateText(printed)));
    p.setFont(m_text);
    // Moved down 6.5 mm from 10, the unit note is level with the fiscal year line at 16.5 mm.
    p.drawText(right.translated(0, mm(6.5)), kRight, QStringLiteral("（単位：円）"));

    p.setPen(QPen(kAccent, mm(0.5)));
    const double rule = m_page.top() + mm(23.5);
    p.drawLine(QPointF(m_page.left(), rule), QPointF(m_page.right(), rule));

    p.setPen(kInk);
    p.setFont(m_pageNumber);
    // The index counts from 0, so index 0 of 3 pages prints "1 / 3".
    const QString number = QStringLiteral("%1 / %2").arg(index + 1).arg(pageCount);
    p.drawText(QRectF(m_page.left(), m_page.bottom() - mm(6), m_page.width(), mm(6)), kCentre, number);
    p.setFont(m_text);
    p.drawText(QRectF(m_page.left(), m_page.bottom() - mm(6), m_page.width(), mm(6)), kLeft,
               m_header.Company + QStringLiteral("　") + m_header.FiscalYear);
}

// Draws the block whose first line is at top; the top of the line after it.
double WorkingPaperPainter::drawBlock(const TPaperBlock& block, double top)
{
    // The heights returned here must equal the lines WorkingPaperPages counted for each kind:
    // Count for the two row kinds, 2 for the summary's titles, 1 for the others. If they differ,
    // later blocks overlap or run into the foot.
    switch (block.Type) {
    case TPaperBlock::Heading:
        drawHeading(block, top);
        return top + m_line;
    case TPaperBlock::ColumnTitles:
        drawColumnTitles(top);
        return top + m_line;
    case TPaperBlock::Rows:
        drawRows(block, top);
        return top + m_line * static_cast<double>(block.Count);
    case TPaperBlock::Totals:
        drawTotals(block.Schedule, top);
        return top + m_line;
    case TPaperBlock::GrandTitle:
        drawGrandTitle(top);
        return top + 2 * m_line;
    case TPaperBlock::GrandRows:
        drawGrandRows(top);
        // Count includes the grand total: three schedules with assets give 4 lines.
        return top + m_line * static_cast<double>(block.Count);
    case TPaperBlock::Gap:
        return top + m_line;
    }
    // Reached only by a value outside the enumeration, which then takes one blank line.
    return top + m_line;
}

// The number of assets at the right is that of the whole schedule, also on a continued page, not
// of the rows on this page. The accent bar leaves 0.9 mm above and 0.5 mm below within the 5.2 mm
// line.
void WorkingPaperPainter::drawHeading(const TPaperBlock& block, double top)
{
    QPainter& p = m_painter;
    p.fillRect(QRectF(m_page.left(), top + mm(0.9), mm(1.4), m_line - mm(1.4)), kAccent);
    p.setPen(kAccent);
    p.setFont(m_heading);
    QString name = ScheduleReview::FormName(block.Schedule);
    if (block.Continued) {
        name += QStringLiteral("（続き）");
    }
    p.drawText(QRectF(m_page.left() + mm(3), top, m_page.width() / 2, m_line), kLeft, name);
    p.setFont(m_text);
    p.drawText(QRectF(m_page.left(), top, m_page.width(), m_line), kRight,
               QStringLiteral("資産 ") + CountText(m_review.Totals(block.Schedule).Rows));
}

void WorkingPaperPainter::drawColumnTitles(double top)
{
    drawLineFrame(top, kTitleFill, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    for (int c = 0; c < static_cast<int>(kColumns.size()); ++c) {
        drawCell(c, c, top, QString::fromUtf8(kColumns[c].Title), kCentre, m_text);
    }
}

void WorkingPaperPainter::drawRows(const TPaperBlock& block, double top)
{
    const std::vector<TReviewAsset>& assets = m_review.Assets(block.Schedule);
    // The second bound ends the drawing early if the layout was made for more assets than the
    // review now holds.
    for (std::size_t i = block.First; i < block.First + block.Count && i < assets.size(); ++i) {
        const TReviewAsset& asset = assets[i];
        // The stripe follows the asset's index in the schedule, not its place on the page, so the
        // pattern carries on over a page break.
        drawLineFrame(top, i % 2 == 1 ? kStripe : QColor(), {0, 1, 2, 3, 4, 5, 6, 7, 8});
        drawCell(0, 0, top, asset.Kanri, kLeft, m_numbers);
        drawCell(1, 1, top, asset.Name, kLeft, m_text);
        drawCell(2, 2, top, asset.Account, kLeft, m_text);
        drawCell(3, 3, top, EraDateText(asset.Acquired), kCentre, m_text);
        // A life of zero or less leaves the cell empty.
        drawCell(4, 4, top, asset.Life > 0 ? QStringLiteral("%1年").arg(asset.Life) : QString(), kRight, m_text);
        drawAmounts(top, asset.Cost, asset.Depreciation, asset.BookValueEnd);
        top += m_line;
    }
}

void WorkingPaperPainter::drawTotals(int schedule, double top)
{
    const TScheduleTotals& totals = m_review.Totals(schedule);
    // Edges 1 to 4 are left out because the label spans columns 0 to 4. The frame comes first, as
    // its fill would cover the upper half of the accent line drawn next.
    drawLineFrame(top, kTotalFill, {0, 5, 6, 7, 8});
    m_painter.setPen(QPen(kAccent, mm(0.3)));
    m_painter.drawLine(QPointF(m_page.left(), top), QPointF(m_page.right(), top));
    drawCell(0, 4, top, QStringLiteral("計（%1）").arg(CountText(totals.Rows)), kRight, m_heading);
    drawAmounts(top, totals.Cost, totals.Depreciation, totals.BookValueEnd);
}

void WorkingPaperPainter::drawGrandTitle(double top)
{
    QPainter& p = m_painter;
    p.fillRect(QRectF(m_page.left(), top + mm(0.9), mm(1.4), m_line - mm(1.4)), kAccent);
    p.setPen(kAccent);
    p.setFont(m_heading);
    p.drawText(QRectF(m_page.left() + mm(3), top, m_page.width() / 2, m_line), kLeft, QStringLiteral("様式別の合計"));
    // The second of the block's two lines starts here. Its cells merge columns 0 to 2 and 3 to 4,
    // and drawGrandRows uses the same edges so that the lines join up.
    top += m_line;
    drawLineFrame(top, kTitleFill, {0, 3, 5, 6, 7, 8});
    drawCell(0, 2, top, QStringLiteral("様式"), kCentre, m_text);
    drawCell(3, 4, top, QStringLiteral("件数"), kCentre, m_text);
    for (int c = kFirstAmount; c < static_cast<int>(kColumns.size()); ++c) {
        drawCell(c, c, top, QString::fromUtf8(kColumns[c].Title), kCentre, m_text);
    }
}

void WorkingPaperPainter::drawGrandRows(double top)
{
    for (int kind = 1; kind <= 6; ++kind) {
        const TScheduleTotals& totals = m_review.Totals(kind);
        // Must skip the same schedules as the layout, which counts one line for each schedule with
        // rows; a different test here would make the summary taller or shorter than its block.
        if (totals.Rows == 0) {
            continue;
        }
        drawLineFrame(top, QColor(), {0, 3, 5, 6, 7, 8});
        drawCell(0, 2, top, ScheduleReview::FormName(kind), kLeft, m_text);
        drawCell(3, 4, top, CountText(totals.Rows), kRight, m_numbers);
        drawAmounts(top, totals.Cost, totals.Depreciation, totals.BookValueEnd);
        top += m_line;
    }
    // Drawn below the last schedule line, and also when no schedule has assets, where it is the
    // block's single line.
    const TScheduleTotals grand = m_review.GrandTotal();
    drawLineFrame(top, kTotalFill, {0, 3, 5, 6, 7, 8});
    m_painter.setPen(QPen(kAccent, mm(0.3)));
    m_painter.drawLine(QPointF(m_page.left(), top), QPointF(m_page.right(), top));
    drawCell(0, 2, top, QStringLiteral("総合計"), kLeft, m_heading);
    drawCell(3, 4, top, CountText(grand.Rows), kRight, m_numbers);
    drawAmounts(top, grand.Cost, grand.Depreciation, grand.BookValueEnd);
}

void WorkingPaperPainter::drawAmounts(double top, WideCurrency cost, WideCurrency depreciation, WideCurrency bookValue)
{
    drawCell(kFirstAmount, kFirstAmount, top, YenText(cost), kRight, m_numbers);
    drawCell(kFirstAmount + 1, kFirstAmount + 1, top, YenText(depreciation), kRight, m_numbers);
    drawCell(kFirstAmount + 2, kFirstAmount + 2, top, YenText(bookValue), kRight, m_numbers);
}

void WorkingPaperPainter::drawCell(int first, int last, double top, const QString& text, Qt::Alignment align,
                                   const QFont& font)
{
    const QRectF cell = columnRect(first, last, top).adjusted(mm(kPadding), 0, -mm(kPadding), 0);
    m_painter.setFont(font);
    // Sets its own pen, so an accent pen left by the caller does not colour the text.
    m_painter.setPen(kInk);
    // Measured for the painter's device, so the text width is in the same units as the cell;
    // metrics for the screen would cut text at the wrong place.
    const QFontMetricsF metrics(font, m_painter.device());
    m_painter.drawText(cell, align, metrics.elidedText(text, Qt::ElideRight, cell.width()));
}

// Draws the bottom and vertical rules only; the upper border is the bottom rule of the line above.
// An invalid colour, as QColor() gives, means no fill. The fill goes first so that it does not
// hide the rules.
void WorkingPaperPainter::drawLineFrame(double top, const QColor& fill, const std::vector<int>& edges)
{
    const QRectF line(m_page.left(), top, m_page.width(), m_line);
    if (fill.isValid()) {
        m_painter.fillRect(line, fill);
    }
    m_painter.setPen(QPen(kRule, mm(0.15)));
    m_painter.drawLine(line.bottomLeft(), line.bottomRight());
    for (const int edge : edges) {
        const double x = m_columnEdges[static_cast<std::size_t>(edge)];
        m_painter.drawLine(QPointF(x, top), QPointF(x, top + m_line));
    }
}

// The last column is included: columns 0 to 2 run from edge 0 to edge 3.
QRectF WorkingPaperPainter::columnRect(int first, int last, double top) const
{
    const double left = m_columnEdges[static_cast<std::size_t>(first)];
    const double right = m_columnEdges[static_cast<std::size_t>(last) + 1];
    return QRectF(left, top, right - left, m_line);
}

} // namespace rendo
