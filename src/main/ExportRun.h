#pragma once

#include "export/TComDataExport.h"
#include "util/MessageService.h"

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rendo {

// The outcome of one export run, by the status the wizard reports.
struct TExportRunOutcome
{
    enum Status
    {
        Written = 1,
        Notice = 3,     // stopped with a notice (no depreciable asset); no file
        Error = 4,      // stopped with an export error; no file
        Unexpected = 0, // any other error; no file
        Stopped = 5,    // a request to end came between rows; no file, nothing shown
    };
    Status status = Unexpected;
    // Notice and Error: the error's message, CR, its detail and CR; Unexpected: the error's own text.
    QString text;
    // Written: the file written, as the run was given it (initialised, so outcomes may leave it out).
    QString file = QString();
};

// Writes the intermediate file of the open data set: the document "1.0"/"Shift_JIS", SYSTEM and
// BASIC from the descriptor, the schedules, saved to file (written whole or not at all). Shows
// only, once the file is written, a notice when control characters XML forbids were written
// as spaces; the caller reports the outcome. A terminating signal (TerminationSignals) is
// looked for between the rows read and written and before the file is saved: it gives
// Stopped, with no file written and an earlier one as it was. progress (may be empty) is told
// how far the reading is, on the thread of the run (RowProgress of the descriptor).
TExportRunOutcome RunExportToFile(TComDataExport& descriptor, const std::string& file, ExportRowProgress progress = {});

// How far a count is, for people: "12,288 / 100,040 件".
QString RowCountText(std::size_t done, std::size_t total);

// What the wizard does with an outcome: the messages it shows in turn (each with OK), the end code it
// takes then (none: the earlier one stays), and whether the window closes. Written: the notice with the
// file on its second line (only when started by a user), end code 0, closes; Notice: its text, end code 1, stays on the
// summary; Error: its text and the failure notice, end code 2, closes; Unexpected: its text only, the wizard stays;
// Stopped: nothing shown, end code 1 (ended on request, as a cancel), closes.
struct ExportRunReply
{
    std::vector<std::pair<MessageKind, QString>> Messages;
    std::optional<int> EndCode;
    bool Closes = false;
};
ExportRunReply ReplyToExportRun(const TExportRunOutcome& outcome, bool launched);

} // namespace rendo
