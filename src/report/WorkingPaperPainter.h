#pragma once

#include "TWorkingPaperHeader.h"
#include "WorkingPaperPages.h"
#include "export/ScheduleAmounts.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

namespace rendo {

class ScheduleReview;

// Draws the pages of the working paper, one at a time, on a painter whose device is an A4 landscape
// page of the given resolution: the page's head (title, company, fiscal year, period, date of
// printing), the body's blocks as WorkingPaperPages laid them out, and "n / N" at the foot. Holds
// only the geometry and fonts; the review and the painter must outlive it.
class WorkingPaperPainter
{
public:
    WorkingPaperPainter(QPainter& painter, const ScheduleReview& review, const TWorkingPaperHeader& header,
                        int resolution, QRectF page);

    // Body lines a page holds at this geometry (what WorkingPaperPages is given).
    int LinesPerPage() const;
    // Draws page index (from 0) of pageCount, whose body is blocks.
    void DrawPage(std::size_t index, std::size_t pageCount, const std::vector<TPaperBlock>& blocks);

    // Whole yen with thousands separators ("1,234,567", "-500"), a fraction rounded half away from zero.
    static QString YenText(WideCurrency amount);

private:
    double mm(double millimetres) const { return millimetres * m_unitsPerMm; }
    void drawHead(std::size_t index, std::size_t pageCount);
    double drawBlock(const TPaperBlock& block, double top);
    void drawHeading(const TPaperBlock& block, double top);
    void drawColumnTitles(double top);
    void drawRows(const TPaperBlock& block, double top);
    void drawTotals(int schedule, double top);
    void drawGrandTitle(double top);
    void drawGrandRows(double top);
    // A cell over the asset columns first..last of the line at top, its text elided to fit.
    void drawCell(int first, int last, double top, const QString& text, Qt::Alignment align, const QFont& font);
    // The three amounts in the last three columns.
    void drawAmounts(double top, WideCurrency cost, WideCurrency depreciation, WideCurrency bookValue);
    // The grid of a line: its cells' borders, a fill when one is given.
    void drawLineFrame(double top, const QColor& fill, const std::vector<int>& edges);
    QRectF columnRect(int first, int last, double top) const;

    QPainter& m_painter;
    const ScheduleReview& m_review;
    const TWorkingPaperHeader& m_header;
    double m_unitsPerMm = 1;
    QRectF m_page;
    double m_bodyTop = 0;
    double m_bodyBottom = 0;
    double m_line = 0;
    std::vector<double> m_columnEdges; // left edges of the asset columns and the right edge of the last
    QFont m_title;
    QFont m_headText;
    QFont m_text;
    QFont m_numbers;
    QFont m_heading;
    QFont m_pageNumber; // fixed-pitch, so "n / N" keeps its spaces when the text is read back
};

} // namespace rendo
