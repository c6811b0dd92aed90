#pragma once

#include "ExportOptions.h"
#include "TEndCode.h"

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rendo {

class FixedAnswerInputService;
class HeadlessMessageService;
class ProgramStartup;
class StartupGuard;
class THojinZeiGenkaDataExport;
class WorkingPaperModule;
struct TDataListRec;

// The wizard's road without windows: guard, environment, log-on, operator settings, the
// checks of the data selection and of the opening, the export run and the close-down.
class HeadlessExport
{
public:
    // paper writes the working paper of --report (started); the run needs it only then.
    HeadlessExport(std::string programPath, ExportOptions options, QString operatorPassword,
                   std::optional<QString> dataPassword, HeadlessMessageService& messages,
                   WorkingPaperModule* paper = nullptr);
    ~HeadlessExport();
    HeadlessExport(const HeadlessExport&) = delete;
    HeadlessExport& operator=(const HeadlessExport&) = delete;

    // The exit status: 0 written, 1 no depreciable asset, 2 failure or refusal. A terminating
    // signal or a fatal database error ends the run at the next step (2 unless the file of a
    // single data set was already written whole); an exception ends it with its message. The
    // close-down runs in every case.
    int run();

private:
    enum Outcome
    {
        Written = TEndCode::Written,
        NoAsset = TEndCode::Cancelled,
        Failed = TEndCode::Failed
    };
    int work();
    // A terminating signal arrived (said once) or a fatal database error was met.
    bool endRequested();
    bool startUp();
    bool logOn();
    // The data sets the wizard's selection offers: corporation and medical corporation data
    // of this program's data version, in slot order.
    std::vector<TDataListRec> offeredDataSets(bool& ok);
    // Why the selection would not offer the row (the rule of offeredDataSets), or nothing.
    std::optional<QString> notOffered(const TDataListRec& row) const;
    // The data-list row of --rec or --data; nothing, after telling why, when there is none.
    std::optional<TDataListRec> rowOfSlot(int rec);
    std::optional<TDataListRec> rowOfFolder(const std::string& folder);
    // --rec or --data: the one data set, refused unless the selection would offer it.
    Outcome exportChosen();
    // True unless the folder is marked damaged: then it is refused with the way out, or, with
    // --clear-damage, the mark is taken back when the database validates (refused when not).
    bool damageMarkAllows(const std::string& folder);
    bool mayOpen(const TDataListRec& row, const std::string& folder, const std::string& registeredPath);
    Outcome exportDataSet(const TDataListRec& row, const std::string& folder, const std::string& registeredPath,
                          const std::string& outFile);
    Outcome runExport(const std::string& outFile);
    // --summary: the review's table on standard output. Nothing when the export is to follow
    // (with a file to write); otherwise the outcome of the run (a failure shown).
    std::optional<Outcome> printReview(bool fileFollows);
    // --report: the review of the open data set built as the export builds it, and its working paper
    // written; a failure shown. No depreciable asset is the export's notice.
    Outcome writeReport();
    int listDataSets();
    int exportAll();

    std::string m_programPath;
    ExportOptions m_options;
    QString m_operatorPassword;
    std::optional<QString> m_dataPassword;
    std::unique_ptr<StartupGuard> m_guard;
    std::unique_ptr<ProgramStartup> m_startup;
    std::unique_ptr<THojinZeiGenkaDataExport> m_descriptor;
    HeadlessMessageService& m_messages;
    WorkingPaperModule* m_paper;
    std::unique_ptr<FixedAnswerInputService> m_input;
    bool m_loggedOn = false;
    bool m_dataSetOpen = false;
    bool m_endReported = false;
};

// A file name for a data set's intermediate file: the slot in four digits and the data code,
// with every character outside letters, digits, "-" and "_" made "_".
std::string ExportFileName(int rec, const std::string& dataCode);

} // namespace rendo
