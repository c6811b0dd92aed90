#pragma once

#include "TWorkingPaperHeader.h"
#include "export/ExportStopped.h"

#include <QString>
#include <functional>

namespace rendo {

class ScheduleReview;

// The working paper of a review: an A4 landscape PDF drawn with Qt's PDF writer, the IPA Gothic
// fonts embedded. Every page carries the header's company, fiscal year, period and date of printing
// and its number as "n / N"; one section per schedule that has assets (its name, each asset's
// number, name, account, acquisition date, useful life, cost, this year's depreciation and book
// value at the end, its totals), then the totals of every schedule and the grand total. Amounts are
// whole yen with thousands separators, as the file's values are whole yen.
//
// The pages are laid out from the numbers of assets first and then drawn and written one by one, so
// the memory a large review needs does not grow with its pages. The file is written whole or not at
// all (AtomicFileWriter): on any failure an earlier file at path stays as it was and no scratch file
// is left. progress(done, total) is called after each page. stop is asked after each page; true
// abandons the file (false, "明細表の作成を中断しました。"). Needs a QGuiApplication (fonts).
// false with a Japanese errorText that names the file and says what to do.
bool WriteWorkingPaper(const ScheduleReview& review, const TWorkingPaperHeader& header, const QString& path,
                       QString& errorText, const std::function<void(int done, int total)>& progress = {},
                       const ExportStopCheck& stop = {});

} // namespace rendo
