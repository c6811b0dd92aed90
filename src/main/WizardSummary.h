#pragma once

#include "calendar/DateCalc.h"

#include <QString>
#include <QStringList>
#include <string>

namespace rendo {

class TComDataExport;

// What the wizard's pages hold when the summary is built: the page of calculation conditions (read only
// for the kinds that have it) and the file page. Plain values, so the summary needs no window.
struct SummaryPageValues
{
    // Started by a user (no caller parameter): the file page exists and its path is shown.
    bool StartedByUser = true;

    // The data set's start and end month index (panel cells), for the kinds without the conditions page.
    int DataStartMonthIndex = 0;
    int DataEndMonthIndex = 15;

    // The month-range panel: first and last chosen cell, and the cell of the year-end closing.
    int StartCell = 0;
    int EndCell = 15;
    int LastCell = 15;

    // "税込み" chosen; otherwise tax excluded.
    bool TaxIncludedChosen = true;

    // The income group of the income-tax kind: whether it is shown and which of its two buttons is chosen.
    bool IncomeGroupVisible = false;
    bool BusinessIncomeChosen = false;
    bool OtherIncomeChosen = false;
    // The tick "include the breakdown" of the income-tax kind.
    bool IncludeBreakdown = false;

    // The text of the file page's path box, as typed.
    QString ExportFileText;
};

// The first and last date of a chosen range of months.
struct RangeDateSpan
{
    TDateTime Start = 0;
    TDateTime End = 0;
};

// The accounting month (1..12) a panel cell stands for, counted from the first month of the fiscal year:
// a quarter-closing cell stands for the last month of its quarter, the year-end cell for the twelfth. A
// cell number outside 0..15 is taken as the nearest cell of the row.
int CellMonthNumber(int cell);

// The closing date of the accounting month of a panel cell, in the fiscal year that starts at periodStart.
TDateTime CellClosingDate(int cell, int sime, TDateTime periodStart);

// The closing dates of the first and last month of a chosen range. When the year is shorter than twelve
// months its year-end cell does not sit on a month of its own, so an end on that cell counts as the month
// before it.
RangeDateSpan RangeDates(TDateTime periodStart, int sime, int startCell, int endCell, int lastCell);

// Where the export file is written: a bare file name goes into the user's documents folder, a path with a
// folder part (either separator) stays as given, an empty text stays empty.
std::string ResolveExportFile(const std::string& path);
std::string ResolveExportFile(const std::string& path, const std::string& documentsFolder);

// The summary shown before the export, for the descriptor's kind. Completes the descriptor's run values
// on the way, as the summary step of the wizard does: the calculation range and tax mode, for the
// income-tax kind the income kind and the breakdown tick, and, when started by a user, the export file
// (resolved with ResolveExportFile, so the file is written where the summary says; a file already there is
// said to be replaced, on a line after the path).
QStringList BuildSummaryLines(TComDataExport& descriptor, const SummaryPageValues& page);

} // namespace rendo
