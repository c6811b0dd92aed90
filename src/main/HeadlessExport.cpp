#include "HeadlessExport.h"

#include "DataSetEligibility.h"
#include "ExportFileCheck.h"
#include "ExportRun.h"
#include "FixedAnswerInputService.h"
#include "HeadlessMessageService.h"
#include "ProgramStartup.h"
#include "TerminationSignals.h"
#include "WorkingPaperModule.h"
#include "data/DataSetChecks.h"
#include "data/DataSetHolderLock.h"
#include "data/DbErrorLog.h"
#include "data/EraTableLoader.h"
#include "data/SharedSettings.h"
#include "data/SysDef.h"
#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "data/TDataStatus.h"
#include "export/ExportStopped.h"
#include "export/ScheduleAmounts.h"
#include "export/ScheduleLayouts.h"
#include "export/ScheduleReview.h"
#include "export/THojinZeiGenkaDataExport.h"
#include "logon/AppIniCreate.h"
#include "logon/TLogon.h"
#include "report/TWorkingPaperHeader.h"
#include "selection/DataFolderChecks.h"
#include "selection/DataListTables.h"
#include "selection/TDataSentakuListCtl.h"
#include "shell/DataSetOpening.h"
#include "shell/StartupGuard.h"
#include "util/Cp932.h"
#include "util/ShiftJisText.h"

#include <QStringList>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace rendo {
namespace {

namespace fs = std::filesystem;

void Refuse(const QString& text)
{
    ShowMessage(MessageKind::Error, text);
}

// The working paper's pages as they are written, on one line rewritten in place; only on a
// terminal, so that what a script reads is as without it.
void ShowPageProgress(int done, int total)
{
    static const bool terminal = ::isatty(::fileno(stdout)) == 1;
    if (!terminal) {
        return;
    }
    const QByteArray line = QStringLiteral("\r明細表を作成しています… %1 / %2 ページ").arg(done).arg(total).toUtf8();
    std::fputs(line.constData(), stdout);
    if (done == total) {
        std::fputs("\n", stdout);
    }
    std::fflush(stdout);
}

// The export's progress on standard error, one line rewritten in place and cleared when the run
// ends; only on a terminal, so that what a script reads stays as without it. While the line
// shows, it stands in for the message service, so that a message starts on a line of its own.
class TerminalProgressLine : public MessageService
{
public:
    TerminalProgressLine() : m_inner(MessageService::instance()), m_terminal(::isatty(STDERR_FILENO) == 1)
    {
        if (m_terminal) {
            MessageService::install(this);
        }
    }
    ~TerminalProgressLine() override
    {
        if (m_terminal) {
            clear();
            MessageService::install(&m_inner);
        }
    }
    TerminalProgressLine(const TerminalProgressLine&) = delete;
    TerminalProgressLine& operator=(const TerminalProgressLine&) = delete;

    // Empty when standard error is no terminal: then nothing is counted.
    ExportRowProgress Progress()
    {
        if (!m_terminal) {
            return {};
        }
        return [this](std::size_t done, std::size_t total) {
            const QByteArray line = (QStringLiteral("\r書き出し中… ") + RowCountText(done, total)).toUtf8();
            std::fputs(line.constData(), stderr);
            std::fflush(stderr);
            m_showing = true;
        };
    }
    int show(MessageKind kind, const QString& text, MessageButtons buttons) override
    {
        clear();
        return m_inner.show(kind, text, buttons);
    }
    int showMessage2(TMessage2InfoRec& info) override
    {
        clear();
        return m_inner.showMessage2(info);
    }

private:
    void clear()
    {
        if (m_showing) {
            std::fputs("\r\x1b[K", stderr); // back to the start, the line erased
            std::fflush(stderr);
            m_showing = false;
        }
    }

    MessageService& m_inner;
    const bool m_terminal;
    bool m_showing = false;
};

// --summary: a header line, a line per schedule the file holds and the total line, tab-separated,
// the amounts in whole yen as the file writes them.
QStringList ReviewLines(const ScheduleReview& review)
{
    const auto line = [](const QString& form, const TScheduleTotals& totals) {
        return QStringList{form, QString::number(totals.Rows), QString::fromStdString(TotalText(totals.Cost)),
                           QString::fromStdString(TotalText(totals.Depreciation)),
                           QString::fromStdString(TotalText(totals.BookValueEnd))}
            .join(QChar('\t'));
    };
    QStringList lines{QStringLiteral("別表\t行数\t取得価額\t当期償却額\t期末帳簿価額")};
    for (int kind = 1; kind <= kScheduleKindCount; ++kind) {
        if (review.Totals(kind).Rows != 0) {
            lines << line(ScheduleReview::FormName(kind), review.Totals(kind));
        }
    }
    lines << line(QStringLiteral("合計"), review.GrandTotal());
    return lines;
}

QString FolderLine(const std::string& folder)
{
    return QStringLiteral("【データフォルダ】%1").arg(FromCp932(TrimZenkaku(folder)));
}

} // namespace

std::string ExportFileName(int rec, const std::string& dataCode)
{
    std::string name = std::to_string(rec);
    name.insert(0, name.size() < 4 ? 4 - name.size() : 0, '0');
    const std::string code = TrimBlanks(dataCode);
    if (!code.empty()) {
        name += '_';
        for (const char c : code) {
            const bool plain =
                (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_';
            name += plain ? c : '_';
        }
    }
    return name + ".xml";
}

HeadlessExport::HeadlessExport(std::string programPath, ExportOptions options, QString operatorPassword,
                               std::optional<QString> dataPassword, HeadlessMessageService& messages,
                               WorkingPaperModule* paper)
    : m_programPath(std::move(programPath)), m_options(std::move(options)),
      m_operatorPassword(std::move(operatorPassword)), m_dataPassword(std::move(dataPassword)), m_messages(messages),
      m_paper(paper)
{
}

HeadlessExport::~HeadlessExport()
{
    m_startup.reset();
    if (m_input) {
        InputService::install(nullptr);
    }
}

bool HeadlessExport::startUp()
{
    m_guard = std::make_unique<StartupGuard>();
    if (!m_guard->acquire()) {
        return false;
    }
    m_startup = std::make_unique<ProgramStartup>(m_programPath);
    // A scripted run leaves the link settings of the interactive runs as it found them.
    m_descriptor = m_startup->PrepareDescriptor(0, m_options.OutFile, false);
    if (!m_descriptor) {
        return false;
    }
    QString failure;
    if (!m_startup->Initialise(*m_descriptor, failure)) {
        Refuse(failure);
        return false;
    }
    m_input = std::make_unique<FixedAnswerInputService>(m_dataPassword);
    InputService::install(m_input.get());
    return true;
}

bool HeadlessExport::logOn()
{
    TAppIniSettings settings = TAppIniSettings::ForApplication();
    TLogon logon(settings);
    const TLogon::Outcome outcome = logon.OKBtnClick(
        m_options.ClientServer, QString::fromStdString(m_options.OperatorCodeText), m_operatorPassword);
    if (outcome.modalResult != mrOk) {
        // The system database or the server could not be reached: the check says which part is wrong.
        if (m_options.OperatorCode >= 10 && !DM().IBDatabaseDEF.isConnected()) {
            PrintLine(stderr, QStringLiteral("インストールの状態は mirabos-rendo-export --check で確認できます。"));
        }
        return false;
    }
    m_loggedOn = true;
    if (!fnGetSysDef()) {
        return false;
    }
    LoadEraTable(DM());
    return true;
}

std::vector<TDataListRec> HeadlessExport::offeredDataSets(bool& ok)
{
    ok = true;
    TDataSentakuListCtl list;
    list.UseRunsPlace();
    try {
        list.Execute(0, 1, std::string(), false);
    } catch (const std::exception&) {
        ok = false;
        return {};
    }
    std::vector<TDataListRec> offered;
    for (const TDataSentakuRec& row : list.Result()) {
        if (!notOffered(row)) {
            offered.push_back(row);
        }
    }
    return offered;
}

std::optional<QString> HeadlessExport::notOffered(const TDataListRec& row) const
{
    return NotOfferedReason(row, std::stoi(m_descriptor->DataVersionMajor()), m_descriptor->RequiredVersion());
}

std::optional<TDataListRec> HeadlessExport::rowOfSlot(int rec)
{
    TDataSentakuListCtl list;
    list.UseRunsPlace();
    TDataListRec row;
    row.Rec = rec;
    list.GetDataListRecord(TDataSentakuListCtl::ByRec, row, true);
    if (row.Rec == 0 || TrimBlanks(row.PasName).empty()) {
        Refuse(QStringLiteral("データリストに番号 %1 のデータが登録されていません。").arg(rec));
        return std::nullopt;
    }
    return row;
}

std::optional<TDataListRec> HeadlessExport::rowOfFolder(const std::string& folder)
{
    TDataSentakuListCtl list;
    list.UseRunsPlace();
    TDataListRec row;
    row.PasName = folder;
    list.GetDataListRecord(TDataSentakuListCtl::ByPath, row, true);
    if (row.Rec == 0) {
        // The wizard offers only what the data list holds.
        Refuse(QStringLiteral("このフォルダはデータリストに登録されていません。\r%1\r"
                              "--list で表示されるフォルダを指定するか、--rec でデータリストの番号を指定して下さい。")
                   .arg(FolderLine(folder)));
        return std::nullopt;
    }
    return row;
}

bool HeadlessExport::endRequested()
{
    // The database engine sets handlers of its own for these signals when it starts (which
    // shut it down at once, under the open data set): ours are put back at every step.
    TerminationSignals::Install();
    if (const int signal = TerminationSignals::Received()) {
        if (!m_endReported) {
            m_endReported = true;
            PrintLine(stderr, QStringLiteral("シグナル %1 を受けたため、処理を中断しました。").arg(signal));
        }
        return true;
    }
    // The fatal error's own message has been shown where it happened.
    return DbFatalErrorOccurred();
}

// The checks before a data set is opened, each refusal said; on success the chosen folder is the current one.
bool HeadlessExport::mayOpen(const TDataListRec& row, const std::string& folder, const std::string& registeredPath)
{
    // A data set left "in use" by a run that died is taken back; one another program really
    // has open is refused here, since the selection's hint about its information button does
    // not apply to a run without windows.
    if (RecoverAbandonedDataSet(TrimZenkaku(folder)) == HolderState::InUse) {
        Refuse(QStringLiteral("このデータは他のプログラムが使用中のため処理が行えません。\r【データフォルダ】%1")
                   .arg(FromCp932(TrimZenkaku(folder))));
        return false;
    }
    if (!damageMarkAllows(folder)) {
        return false;
    }
    const int state = CheckDataAtPathOrDamage(folder, Shared().DatabaseHost);
    if (state == TDataCheck::NoDatabase) {
        Refuse(QStringLiteral("選択したパスにはデータが存在しません。\r"));
        return false;
    }
    if (state != TDataCheck::Usable || endRequested()) {
        return false;
    }
    // Before the data set is opened: an older layout cannot even be read for its bookkeeping.
    if (const std::optional<QString> reason = notOffered(row)) {
        Refuse(*reason + QChar('\r') + FolderLine(folder));
        return false;
    }
    Shared().CurrentDataPath = TrimZenkaku(folder);
    Shared().RegisteredDataPath = registeredPath;

    if (Shared().ConnectionMode == TConnectionMode::StandAlone) {
        const std::optional<TSharedPathState> shared = StandAloneSharedState(Shared().CurrentDataPath);
        if (!shared) {
            Refuse(QStringLiteral("共有データパスの変換に失敗しました。"));
            return false;
        }
        if (shared->NetDrive == 1 && shared->KyoyuLock == 0) {
            // Fetching from the shared server needs the transfer of the windowed program.
            Refuse(QStringLiteral("このデータは共有取得が行われていません。"));
            return false;
        }
    }
    return true;
}

HeadlessExport::Outcome HeadlessExport::exportDataSet(const TDataListRec& row, const std::string& folder,
                                                      const std::string& registeredPath, const std::string& outFile)
{
    Shared().DataDamageFound = false;
    if (m_input) {
        m_input->rearm();
    }
    if (!mayOpen(row, folder, registeredPath)) {
        return Failed;
    }

    const TDataSetOpenResult opened = OpenCheckedDataSet(m_descriptor->RequiredVersion());
    if (!opened.Opened) {
        // The last line asks whether to choose another data set: a question for the dialog.
        QStringList lines = opened.Refusal;
        if (lines.size() > 1) {
            lines.removeLast();
        }
        if (!m_dataPassword && m_input && m_input->asked()) {
            // Nothing could have matched: say what is missing rather than a mismatch.
            lines =
                QStringList{QStringLiteral("このデータにはデータのパスワードが設定されています。"), FolderLine(folder),
                            QStringLiteral("パスワードを環境変数に入れ、その変数の名前を --data-password-env "
                                           "で指定して下さい。")};
        }
        Refuse(lines.join(QChar('\r')));
        return Failed;
    }
    m_dataSetOpen = true;
    FillRunValues(*m_descriptor);
    m_descriptor->Run().ExportFile = outFile;
    QStringList summary = outFile.empty() ? SourceSummaryLines(*m_descriptor) : SummaryLines(*m_descriptor, true);
    if (!m_options.ReportFile.empty()) {
        summary << QString() << QStringLiteral("【明細表】")
                << QStringLiteral(" %1").arg(QString::fromLocal8Bit(m_options.ReportFile.c_str()));
    }
    for (const QString& line : summary) {
        PrintLine(stdout, line);
    }
    // The last step before the file is written: a request to end that came while opening is
    // taken here, with nothing written.
    if (endRequested()) {
        DM().fnAccDatClose(std::string(), 1, 1);
        m_dataSetOpen = false;
        return Failed;
    }
    std::optional<Outcome> outcome;
    if (m_options.Summary) {
        outcome = printReview(!outFile.empty());
    }
    if (!outcome && !outFile.empty()) {
        m_messages.setExportRunning(true);
        outcome = runExport(outFile);
        m_messages.setExportRunning(false);
    }
    if (outcome.value_or(Written) == Written && !m_options.ReportFile.empty()) {
        outcome = writeReport();
    }
    DM().fnAccDatClose(std::string(), 1, 1);
    m_dataSetOpen = false;
    return outcome.value_or(Failed);
}

std::optional<HeadlessExport::Outcome> HeadlessExport::printReview(bool fileFollows)
{
    QString failure;
    std::optional<ScheduleReview> review;
    try {
        review = BuildScheduleReview(TGenkaKikanRec::FromAccInfo(), failure,
                                     [] { return TerminationSignals::Received() != 0; });
    } catch (const ExportStopped&) {
        endRequested(); // says which signal stopped it
        return Failed;
    }
    if (!review) {
        if (fileFollows) {
            // The export meets the same failure and reports it on its own road.
            return std::nullopt;
        }
        ShowMessage(MessageKind::Error, failure);
        return Failed;
    }
    PrintLine(stdout, QString());
    for (const QString& line : ReviewLines(*review)) {
        PrintLine(stdout, line);
    }
    if (fileFollows) {
        return std::nullopt;
    }
    if (review->Empty()) {
        // The notice the export gives, where the export gives it.
        m_messages.setExportRunning(true);
        ShowMessage(MessageKind::Information, QStringLiteral("対象の減価償却資産が登録されていません。\r"));
        m_messages.setExportRunning(false);
        return NoAsset;
    }
    return Written;
}

bool HeadlessExport::damageMarkAllows(const std::string& candidate)
{
    const std::string folder = TrimZenkaku(candidate);
    TDataInfomation info;
    info.setMode(Shared().ConnectionMode);
    TDataInfomationRec rec;
    if (info.ReadIniFile(Shared().DatabaseHost, folder, rec) == 0 || rec.Status != TDataStatus::Damaged) {
        return true;
    }
    if (!m_options.ClearDamage) {
        Refuse(QStringLiteral("このデータは破損の状態のため処理が行えません。\r%1\r"
                              "データを破損前の状態に戻した後、--clear-damage を付けて実行するか、"
                              "データ選択画面の「情報」ボタンで「データの状態をクリアする」を選んで下さい"
                              "（どちらもデータ検証で問題がなければ破損の状態をクリアします）。")
                   .arg(FolderLine(folder)));
        return false;
    }
    if (!ClearDamageMark(Shared().DatabaseHost, folder)) {
        Refuse(QStringLiteral("破損の状態はクリアしませんでした。\r%1").arg(FolderLine(folder)));
        return false;
    }
    ShowMessage(
        MessageKind::Information,
        QStringLiteral("データ検証で問題がなかったため、破損の状態をクリアしました。\r%1").arg(FolderLine(folder)));
    return true;
}

HeadlessExport::Outcome HeadlessExport::runExport(const std::string& outFile)
{
    TExportRunOutcome outcome;
    {
        TerminalProgressLine progress;
        outcome = RunExportToFile(*m_descriptor, outFile, progress.Progress());
    }
    switch (outcome.status) {
    case TExportRunOutcome::Written:
        ShowMessage(MessageKind::Information, QStringLiteral("中間ファイルが作成されました。\r"));
        return Written;
    case TExportRunOutcome::Notice:
        ShowMessage(MessageKind::Information, outcome.text);
        return NoAsset;
    case TExportRunOutcome::Error:
        ShowMessage(MessageKind::Error, outcome.text);
        ShowMessage(MessageKind::Error, QStringLiteral("中間ファイルの作成に失敗しました。\r"));
        return Failed;
    case TExportRunOutcome::Unexpected:
        ShowMessage(MessageKind::Error, outcome.text);
        return Failed;
    case TExportRunOutcome::Stopped:
        endRequested(); // says which signal stopped it
        return Failed;
    }
    return Failed;
}

HeadlessExport::Outcome HeadlessExport::writeReport()
{
    const ExportStopCheck stop = [] { return TerminationSignals::Received() != 0; };
    QString failure;
    std::optional<ScheduleReview> review;
    try {
        review = BuildScheduleReview(TGenkaKikanRec::FromAccInfo(), failure, stop);
    } catch (const ExportStopped&) {
        endRequested(); // says which signal stopped it
        return Failed;
    }
    if (!review) {
        ShowMessage(MessageKind::Error, failure);
        return Failed;
    }
    m_messages.setExportRunning(true);
    if (review->Empty()) {
        // Only without --out: the export would have given its notice first.
        ShowMessage(MessageKind::Information, QStringLiteral("対象の減価償却資産が登録されていません。\r"));
        m_messages.setExportRunning(false);
        return NoAsset;
    }
    const QString path = QString::fromLocal8Bit(m_options.ReportFile.c_str());
    QString error;
    const bool written =
        m_paper && m_paper->Write(*review, TWorkingPaperHeader::FromAccInfo(), path, error, ShowPageProgress, stop);
    m_messages.setExportRunning(false);
    if (!written) {
        if (stop()) {
            endRequested();
        } else {
            ShowMessage(MessageKind::Error, error);
        }
        return Failed;
    }
    m_messages.setExportRunning(true);
    ShowMessage(MessageKind::Information, QStringLiteral("明細表が作成されました。\r%1").arg(path));
    m_messages.setExportRunning(false);
    return Written;
}

int HeadlessExport::listDataSets()
{
    bool ok = true;
    const std::vector<TDataListRec> rows = offeredDataSets(ok);
    if (!ok || endRequested()) {
        return Failed;
    }
    TDataInfomation info;
    info.setMode(Shared().ConnectionMode);
    for (const TDataListRec& row : rows) {
        TDataInfomationRec rec;
        const int found = info.ReadIniFile(Shared().DatabaseHost, row.LocalPath, rec);
        const QStringList fields{QString::number(row.Rec),
                                 FromCp932(TrimBlanks(row.DataCode)),
                                 FromCp932(TrimBlanks(row.EntText)),
                                 QString::number(row.Nendo),
                                 FromCp932(row.PeriodText),
                                 QString::fromStdString(row.LocalPath),
                                 DataVersionText(row),
                                 found == 0 ? QStringLiteral("－") : DataStatusName(rec.Status)};
        PrintLine(stdout, fields.join(QChar('\t')));
        if (endRequested()) {
            return Failed;
        }
    }
    return Written;
}

int HeadlessExport::exportAll()
{
    bool ok = true;
    const std::vector<TDataListRec> rows = offeredDataSets(ok);
    if (!ok || endRequested()) {
        return Failed;
    }
    std::error_code error;
    fs::create_directories(m_options.OutDir, error);
    if (!fs::is_directory(m_options.OutDir, error)) {
        Refuse(QStringLiteral("出力先のフォルダを作成できません: %1").arg(QString::fromStdString(m_options.OutDir)));
        return Failed;
    }
    int written = 0;
    int noAsset = 0;
    int failed = 0;
    for (const TDataListRec& row : rows) {
        if (endRequested()) {
            if (DbFatalErrorOccurred()) {
                // The server is gone (or the engine failed): the remaining data sets cannot be read either.
                PrintLine(stderr, QStringLiteral("データベースの致命的なエラーのため、残りのデータは書き出しません。"));
            }
            failed = static_cast<int>(rows.size()) - written - noAsset;
            break;
        }
        const std::string outFile = (fs::path(m_options.OutDir) / ExportFileName(row.Rec, row.DataCode)).string();
        PrintLine(stdout, QString());
        // A read-only file of an earlier run is never replaced, as --out and the file page refuse it.
        const QString refusal = ExportFilePlaceRefusal(outFile, ExportFileAsker::OutDirOption);
        if (!refusal.isEmpty()) {
            Refuse(refusal);
        }
        switch (refusal.isEmpty() ? exportDataSet(row, row.LocalPath, row.PasName, outFile) : Failed) {
        case Written:
            ++written;
            break;
        case NoAsset:
            ++noAsset;
            break;
        case Failed:
            PrintLine(stderr, QStringLiteral("番号 %1 のデータは書き出せませんでした。").arg(row.Rec));
            ++failed;
            break;
        }
    }
    PrintLine(stdout,
              QStringLiteral("%1 件のうち %2 件の中間ファイルを作成しました（対象資産なし %3 件、失敗 %4 件）。")
                  .arg(rows.size())
                  .arg(written)
                  .arg(noAsset)
                  .arg(failed));
    return failed > 0 ? Failed : Written;
}

int HeadlessExport::run()
{
    int status = Failed;
    try {
        status = work();
    } catch (const std::exception& error) {
        // Whatever went wrong, the close-down below still puts the data set and the log-on back.
        PrintLine(stderr,
                  QStringLiteral("予期しないエラーのため中断しました: %1").arg(QString::fromLocal8Bit(error.what())));
        status = Failed;
    }
    if (m_startup && m_startup->hasDataModule()) {
        try {
            CloseDown(m_dataSetOpen, m_loggedOn);
        } catch (const std::exception& error) {
            PrintLine(stderr, QStringLiteral("終了処理に失敗しました: %1").arg(QString::fromLocal8Bit(error.what())));
            status = Failed;
        }
        m_dataSetOpen = false;
        m_loggedOn = false;
    }
    return status;
}

HeadlessExport::Outcome HeadlessExport::exportChosen()
{
    // The wizard's file page refuses these places; here before a data set is opened.
    if (const QString refusal = ExportFilePlaceRefusal(m_options.OutFile, ExportFileAsker::OutOption);
        !refusal.isEmpty()) {
        Refuse(refusal);
        return Failed;
    }
    if (m_options.Rec > 0) {
        const std::optional<TDataListRec> row = rowOfSlot(m_options.Rec);
        return row ? exportDataSet(*row, row->LocalPath, row->PasName, m_options.OutFile) : Failed;
    }
    // The engine and the data list know folders by their full path.
    std::error_code error;
    const fs::path absolute = fs::absolute(m_options.DataFolder, error);
    std::string folder = error ? m_options.DataFolder : absolute.lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    const std::optional<TDataListRec> row = rowOfFolder(folder);
    return row ? exportDataSet(*row, folder, folder, m_options.OutFile) : Failed;
}

int HeadlessExport::work()
{
    int status = Failed;
    if (startUp() && !endRequested() && logOn() && !endRequested()) {
        if (m_options.List) {
            status = listDataSets();
        } else if (m_options.All) {
            status = exportAll();
        } else {
            status = exportChosen();
        }
    }
    return status;
}

} // namespace rendo
