#pragma once

#include "calendar/DateCalc.h"

#include <QDate>
#include <QString>

namespace rendo {

// What every page of the working paper names: the company, its fiscal year and period, and the
// day it was printed. Texts for people, already converted from the data set's CP932.
struct TWorkingPaperHeader
{
    QString Company;
    QString FiscalYear; // "25 期", as the summary shows it
    QString Period;     // "令和 5年 4月 1日 ～ 令和 6年 3月31日"
    QDate Printed;

    // The open data set's (AccInfo()), printed today.
    static TWorkingPaperHeader FromAccInfo();
};

// A date as the paper writes it, in the era form whatever the operator's display setting: "令和 5年 4月 1日"
// (a date no era covers keeps its Western year, "1860年 1月 1日"); empty for the null date.
QString EraDateText(TDateTime date);

// The default file name from the company and fiscal year, ending ".pdf": "<company>_<year>期_減価償却明細表.pdf".
// Characters a file name cannot hold here or on the office's Windows shares (/ \ : * ? " < > | and control
// characters) become "_", and spaces are dropped.
QString WorkingPaperFileName(const TWorkingPaperHeader& header);

} // namespace rendo
