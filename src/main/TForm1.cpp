#include "TForm1.h"
#include "ui_TForm1.h"

#include "ExportFileCheck.h"
#include "ExportRun.h"
#include "FrameworkHooks.h"
#include "LinkMemoSettings.h"
#include "ProgramStartup.h"
#include "ScheduleReviewModel.h"
#include "TDataSetOpener.h"
#include "TerminationSignals.h"
#include "WizardConditionsPage.h"
#include "WizardDataPage.h"
#include "WizardFilePage.h"
#include "WizardFormStylePage.h"
#include "WizardIntroPage.h"
#include "WizardStatementPage.h"
#include "WizardSummary.h"
#include "WizardSummaryPage.h"
#include "data/AccInfo.h"
#include "data/DataPaths.h"
#include "data/DataSetChecks.h"
#include "data/EraTableLoader.h"
#include "data/SharedSettings.h"
#include "data/SysDef.h"
#include "data/TDM.h"
#include "export/ScheduleReview.h"
#include "export/THojinZeiGenkaDataExport.h"
#include "logon/TLogonBox.h"
#include "platform/CallerWindowClient.h"
#include "platform/MachineLayout.h"
#include "platform/SystemFolders.h"
#include "report/TWorkingPaperHeader.h"
#include "report/WorkingPaper.h"
#include "shell/DataSetOpening.h"
#include "ui/DialogFont.h"
#include "ui/ProgressRunner.h"
#include "ui/SyoriRegistry.h"
#include "ui/TxAnimeProgressDialog.h"
#include "ui/TxWizard.h"
#include "util/Cp932.h"
#include "util/InputService.h"
#include "util/MessageService.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace rendo {
namespace {

constexpr int kClientWidth = 771;
constexpr int kClientHeight = 543;
const QString kTitle = QStringLiteral("連動ﾃﾞｰﾀの作成");

} // namespace

TForm1::TForm1(ProgramStartup& startup, TWizardCommandLine commandLine, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TForm1>()), m_startup(startup), m_commandLine(std::move(commandLine))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(kTitle);
    setFont(QFont(kProportionalGothic, 9));
    setFixedSize(kClientWidth, kClientHeight);
    xAnimeProgressDialog1 = new TxAnimeProgressDialog(this);
    xAnimeProgressDialog1->setObjectName(QStringLiteral("xAnimeProgressDialog1"));
    m_ui->setupUi(this);
    BuildControls();
}

TForm1::~TForm1()
{
    // Destroyed without closing (the program ends otherwise): the data set and the log-on record
    // are not left behind.
    if (!m_closedDown) {
        m_closedDown = true;
        CloseDown();
    }
    // The descriptor writes the link settings when it goes.
    m_descriptor.reset();
    m_opener.reset();
    HandBack();
}

void TForm1::HandBack()
{
    if (m_commandLine.CallerWindow == 0) {
        return;
    }
    CallerWindowClient caller(std::to_string(m_commandLine.CallerWindow));
    caller.foreground();
    caller.enable(true);
    caller.post(m_commandLine.CallerMessage, m_commandLine.CallerParameter, m_endCode);
}

TxWizard* TForm1::Wizard()
{
    BuildLaterPages();
    return m_ui->Wizard1;
}

bool TForm1::DataConnected() const
{
    return m_opener && m_opener->DataConnected();
}

void TForm1::Warn(const QString& text)
{
    ShowMessage(MessageKind::Warning, text, mbOK);
}

// ---------------------------------------------------------------------------------------------
// Controls

void TForm1::BuildControls()
{
    // The introduction only: it is what shows under the log-on. The other pages follow once the
    // log-on is over (BuildLaterPages).
    TxWizard* wizard = m_ui->Wizard1;
    m_introPage = new WizardIntroPage;
    wizard->AddPage(QStringLiteral("page1"), m_introPage);

    wizard->SetBackButton(m_ui->Button1);
    wizard->SetNextButton(m_ui->Button2);
    // Every kind has pages after the introduction: the caption is "Next" although they are not built yet.
    m_ui->Button2->setText(wizard->NextButtonCap());
    wizard->OnNextClicking = [this](QObject* sender, bool final, bool& allow) {
        Wizard1NextClicking(sender, final, allow);
    };
    wizard->OnNextClick = [this](QObject* sender, bool final) { Wizard1NextClick(sender, final); };
    wizard->OnPageChanged = [this](QObject*) { Wizard1PageChanged(); };
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &TForm1::btnCancelClick);
    setTabOrder(m_ui->Button1, m_ui->Button2);
    setTabOrder(m_ui->Button2, m_ui->btnCancel);
}

void TForm1::BuildLaterPages()
{
    if (m_laterPagesBuilt || !m_descriptor) {
        return;
    }
    m_laterPagesBuilt = true;
    // In the wizard's order, only those of the kind; the data and summary pages belong to every kind.
    const QStringList pages = m_kind.Pages(m_commandLine.Launched);
    TxWizard* wizard = m_ui->Wizard1;
    m_dataPage = new WizardDataPage;
    connect(m_dataPage, &WizardDataPage::ChooseClicked, this, &TForm1::btnDataSentakuClick);
    wizard->AddPage(QStringLiteral("page2"), m_dataPage);
    if (pages.contains(QStringLiteral("page3"))) {
        m_conditionsPage = new WizardConditionsPage;
        wizard->AddPage(QStringLiteral("page3"), m_conditionsPage);
    }
    if (pages.contains(QStringLiteral("page10"))) {
        wizard->AddPage(QStringLiteral("page10"), new WizardFormStylePage);
    }
    if (pages.contains(QStringLiteral("page9"))) {
        m_statementPage = new WizardStatementPage;
        wizard->AddPage(QStringLiteral("page9"), m_statementPage);
    }
    if (pages.contains(QStringLiteral("page4"))) {
        m_filePage = new WizardFilePage;
        wizard->AddPage(QStringLiteral("page4"), m_filePage);
        m_filePage->ShowTarget(m_descriptor->TargetProduct(),
                               QFile::decodeName(QByteArray::fromStdString(m_descriptor->Run().ExportFile)));
    }
    m_summaryPage = new WizardSummaryPage;
    connect(m_summaryPage, &WizardSummaryPage::SaveWorkingPaperClicked, this, &TForm1::SaveWorkingPaper);
    wizard->AddPage(QStringLiteral("page5"), m_summaryPage);
    ApplyKindSettings();
}

// ---------------------------------------------------------------------------------------------
// Creation and initialisation

bool TForm1::FormCreate(const TLinkKind& kind)
{
    m_startup.Hooks().InstallWindowHooks(SyoriKidouHook);
    // A lost server or a damaged engine ends the program once the event under way is over;
    // the report may come from the worker thread.
    connect(&m_startup.Hooks(), &FrameworkHooks::FatalDatabaseError, this, &TForm1::EndAfterFatalError,
            Qt::QueuedConnection);
    m_systemDrive = MachineLayout::current().systemDriveRoot();
    m_endCode = kFailed;
    m_ui->Wizard1->SetActivePage(QStringLiteral("page1"));

    if (m_commandLine.Launched) {
        if (m_commandLine.CallerWindow != 0) {
            m_callerDisabled = CallerWindowClient(std::to_string(m_commandLine.CallerWindow)).enable(false);
        }
    }

    m_descriptor = m_startup.PrepareDescriptor(m_commandLine.CallerParameter, m_commandLine.ExportFile, true, kind);
    if (!m_descriptor) {
        return false;
    }
    m_kind = LinkKindTraits::ForKind(m_descriptor->KindCode());
    m_introPage->ShowProducts(FromCp932(m_descriptor->ProductName()), m_descriptor->TargetProduct(),
                              m_commandLine.Launched);
    m_opener = std::make_unique<TDataSetOpener>(*m_descriptor, *xAnimeProgressDialog1, this);
    return true;
}

void TForm1::ApplyKindSettings()
{
    if (m_conditionsPage) {
        m_conditionsPage->ApplyKind(m_kind, m_descriptor->BusinessPrefix());
    }
    if (m_statementPage) {
        m_statementPage->TickAll();
    }
}

bool TForm1::Initialise()
{
    QString failure;
    if (!m_startup.Initialise(*m_descriptor, failure)) {
        ShowMessage(MessageKind::Error, failure, mbYes);
        return false;
    }
    setWindowTitle(m_descriptor->Title());
    return true;
}

void TForm1::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        if (const QScreen* screen = this->screen()) {
            move(screen->availableGeometry().center() - rect().center());
        }
        // After the window is on the screen, as the log-on is shown over it.
        QTimer::singleShot(0, this, &TForm1::FormFirstShow);
    }
}

void TForm1::FormFirstShow()
{
    repaint();
    Shared().ProgramName = ToCp932(QStringLiteral("ミラボス連動コンポーネント"));
    {
        TLogonBox logon(this);
        m_loggedOn = logon.Created() && logon.exec() == mrOk;
    }
    if (m_loggedOn) {
        // Before the wizard takes any input: Next decides on the page count.
        BuildLaterPages();
        if (fnGetSysDef()) {
            LoadEraTable(DM());
            Wizard1PageChanged();
            return;
        }
        DeleteLogonInfo();
        m_loggedOn = false;
        Terminate();
        return;
    }
    try {
        DM().IBDatabaseDEF.detach();
    } catch (...) {
        // Gone all the same.
    }
    Terminate();
}

void TForm1::EndAfterFatalError()
{
    // The work on the worker ends first (it fails at its next call); then the window closes.
    if (ProgressStepRunning()) {
        QTimer::singleShot(50, this, &TForm1::EndAfterFatalError);
        return;
    }
    if (isVisible()) {
        m_endCode = kFailed;
        Terminate();
    }
}

void TForm1::Terminate()
{
    m_closingByProgram = true;
    close();
}

// ---------------------------------------------------------------------------------------------
// The wizard's steps

void TForm1::Wizard1PageChanged()
{
    const QString page = m_ui->Wizard1->ActivePage();
    if (page == QStringLiteral("page2") && !m_dataPage->HasDataSet()) {
        m_dataPage->FocusChooseButton();
    } else if (page == QStringLiteral("page4") && m_filePage) {
        m_filePage->FocusFileBox();
    } else {
        m_ui->Button2->setFocus();
    }
}

void TForm1::Wizard1NextClicking(QObject*, bool, bool& allow)
{
    const QString page = m_ui->Wizard1->ActivePage();
    if (page == QStringLiteral("page2")) {
        allow = LeavePage2();
    } else if (page == QStringLiteral("page3")) {
        allow = LeavePage3();
    } else if (page == QStringLiteral("page4")) {
        allow = LeavePage4();
    }
}

bool TForm1::LeavePage2()
{
    if (Shared().CurrentDataPath.empty() || !m_dataPage->HasDataSet()) {
        Warn(
            QStringLiteral("会計データの選択が行われていません。\r「データ選択を開く」ボタンを押して選択して下さい。"));
        m_dataPage->FocusChooseButton();
        return false;
    }
    const TAccInfoRec& info = AccInfo();
    if (m_conditionsPage) {
        m_conditionsPage->ShowDataSet(info);
    }
    FillRunValues(*m_descriptor);
    if (m_kind.NeedsIndividualData && info.DataType != 2) {
        Warn(QStringLiteral("指定された会計データは個人データではありません。\rもう一度、選びなおしてください。\r"));
        return false;
    }
    AdjustPagesForData();
    // Without the conditions page a launched wizard goes on to the summary.
    if (m_commandLine.Launched && !m_kind.HasConditionsPage) {
        BuildSummary();
    }
    return true;
}

void TForm1::AdjustPagesForData()
{
    TExportRunValues& run = m_descriptor->Run();
    if (m_conditionsPage) {
        m_conditionsPage->AdjustForData(run.IncomeKind);
    }
    if (m_kind.TakesRoundingFromData) {
        run.RoundingMode = AccInfo().SdaiHasuu1;
    }
    if (m_statementPage) {
        m_statementPage->AdjustForData(run.DataType);
    }
}

bool TForm1::LeavePage3()
{
    if (!m_conditionsPage->ConfirmRange()) {
        return false;
    }
    if (m_commandLine.Launched) {
        BuildSummary();
    }
    return true;
}

bool TForm1::LeavePage4()
{
    if (m_commandLine.Launched || !m_filePage) {
        return true;
    }
    const QString drive = QFile::decodeName(QByteArray::fromStdString(m_systemDrive));
    QString refusal = ExportFileRefusal(m_filePage->FileText(), drive, Shared().WindowsMajor >= 6);
    if (refusal.isEmpty()) {
        refusal =
            ExportFilePlaceRefusal(ResolveExportFile(m_filePage->FileText().toStdString()), ExportFileAsker::FilePage);
    }
    if (!refusal.isEmpty()) {
        Warn(refusal);
        m_ui->Button2->setText(m_ui->Wizard1->NextButtonCap());
        return false;
    }
    BuildSummary();
    return true;
}

void TForm1::BuildSummary()
{
    SummaryPageValues page;
    page.StartedByUser = !m_commandLine.Launched;
    page.DataStartMonthIndex = AccInfo().StartMonthIndex;
    page.DataEndMonthIndex = AccInfo().EndMonthIndex;
    if (m_conditionsPage) {
        m_conditionsPage->FillSummaryValues(page);
    }
    if (m_filePage) {
        page.ExportFileText = m_filePage->FileText();
    }
    m_summaryPage->ShowSummary(BuildSummaryLines(*m_descriptor, page));
    BuildReview();
}

void TForm1::BuildReview()
{
    TxAnimeProgressDialog& progress = *xAnimeProgressDialog1;
    progress.SetCaption(QStringLiteral("明細表の集計中"));
    progress.SetInfoLabel(QStringLiteral("出力される明細表を集計しています…"));
    progress.SetAviFile(QString::fromStdString(ProgressClipFile()));
    progress.SetCancelBtnShow(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString problem;
    std::optional<ScheduleReview> review;
    try {
        review = RunWithProgress(progress, this, [&problem] {
            return BuildScheduleReview(TGenkaKikanRec::FromAccInfo(), problem,
                                       [] { return TerminationSignals::Received() != 0; });
        });
    } catch (const ExportStopped&) {
        // Ending on request: the watch closes the window.
    } catch (const std::exception&) {
        // The builder's own failures come back as its messages; anything else is not for an
        // operator in the system's words. Finish still runs the export, which reports it.
        problem = QStringLiteral("予期しないエラーのため、明細表を集計できませんでした。");
    }
    QApplication::restoreOverrideCursor();
    m_summaryPage->ShowReview(std::move(review), problem);
}

void TForm1::SaveWorkingPaper()
{
    const std::optional<ScheduleReview>& review = m_summaryPage->ReviewModel().Review();
    if (!review) {
        return;
    }
    const TWorkingPaperHeader header = TWorkingPaperHeader::FromAccInfo();
    // Beside the intermediate file, where the operator has just chosen to write.
    const std::string exportFile = m_descriptor->Run().ExportFile;
    const QString folder = exportFile.empty()
                               ? QString::fromStdString(DocumentsFolder())
                               : QFileInfo(QFile::decodeName(QByteArray::fromStdString(exportFile))).absolutePath();
    SaveFileRequest request;
    request.title = QStringLiteral("明細表の保存");
    request.initialFolder = folder;
    request.fileName = WorkingPaperFileName(header);
    request.filter = QStringLiteral("PDF ﾌｧｲﾙ (*.pdf)|*.PDF|すべてのﾌｧｲﾙ(*.*)|*.*");
    request.defaultExtension = QStringLiteral("pdf");
    request.confirmOverwrite = true;
    const std::optional<QString> path = AskSaveFileName(request);
    if (!path || path->isEmpty()) {
        return;
    }
    TxAnimeProgressDialog& progress = *xAnimeProgressDialog1;
    progress.SetCaption(QStringLiteral("明細表の作成中"));
    progress.SetInfoLabel(QStringLiteral("明細表を作成しています…"));
    progress.SetAviFile(QString::fromStdString(ProgressClipFile()));
    progress.SetCancelBtnShow(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    bool written = false;
    try {
        written = RunWithProgress(progress, this, [&] {
            return WriteWorkingPaper(
                *review, header, *path, error,
                [&progress](int done, int total) {
                    progress.SetInfoLabel(
                        QStringLiteral("明細表を作成しています… %1 / %2 ページ").arg(done).arg(total));
                },
                [] { return TerminationSignals::Received() != 0; });
        });
    } catch (const std::exception&) {
        error = QStringLiteral("明細表を作成できませんでした。\r%1\r").arg(*path);
    }
    QApplication::restoreOverrideCursor();
    if (written) {
        ShowMessage(MessageKind::Information, QStringLiteral("明細表を保存しました。\r%1\r").arg(*path), mbOK);
    } else if (TerminationSignals::Received() == 0) {
        ShowMessage(MessageKind::Error, error, mbOK);
    }
}

void TForm1::Wizard1NextClick(QObject*, bool final)
{
    if (final) {
        RunExport();
    }
}

void TForm1::RunExport()
{
    TxAnimeProgressDialog& progress = *xAnimeProgressDialog1;
    progress.SetCaption(QStringLiteral("連動データの作成中"));
    const QString working = QStringLiteral("連動データの作成中です…");
    progress.SetInfoLabel(working);
    progress.SetAviFile(QString::fromStdString(ProgressClipFile()));
    progress.SetCancelBtnShow(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string file = m_descriptor->Run().ExportFile;
    // Told from the worker every few thousand rows: the dialog takes the text by a queued call.
    const auto counted = [&progress, &working](std::size_t done, std::size_t total) {
        progress.SetInfoLabel(working + QChar(' ') + RowCountText(done, total));
    };
    TExportRunOutcome outcome;
    try {
        outcome = RunWithProgress(progress, this, [this, &file, &counted] {
            TExportRunOutcome result = RunExportToFile(*m_descriptor, file, counted);
            if (m_kind.KeepsStatementSettings) {
                StoreStatementSettingsFromFile();
            }
            return result;
        });
    } catch (const std::exception& error) {
        outcome = {TExportRunOutcome::Unexpected, QString::fromUtf8(error.what())};
    }
    QApplication::restoreOverrideCursor();
    ShowExportOutcome(outcome);
}

void TForm1::ShowExportOutcome(const TExportRunOutcome& outcome)
{
    const ExportRunReply reply = ReplyToExportRun(outcome, m_commandLine.Launched);
    for (const auto& [kind, text] : reply.Messages) {
        ShowMessage(kind, text, mbOK);
    }
    if (reply.EndCode) {
        m_endCode = *reply.EndCode;
    }
    if (reply.Closes) {
        Terminate();
    }
}

// ---------------------------------------------------------------------------------------------
// Data selection

void TForm1::btnDataSentakuClick()
{
    if (m_opener->OpenDataSet()) {
        m_dataPage->ShowDataSet(AccInfo());
        if (m_kind.KeepsStatementSettings && m_opener->DataConnected()) {
            MoveStatementSettingsToFile();
        }
    }
    if (m_opener->DataConnected() && !Shared().CurrentDataPath.empty()) {
        // With a data set open the next step is "次へ": Enter goes on instead of choosing again.
        m_ui->Button2->setFocus();
        return;
    }
    m_dataPage->ClearDataSet();
    if (DM().IBDatabaseDAT.isConnected()) {
        DM().fnAccDatClose(std::string(), 1, 0);
    }
    m_opener->SetDataConnected(false);
}

// ---------------------------------------------------------------------------------------------
// Ending

void TForm1::btnCancelClick()
{
    const int answer = ShowMessage(
        MessageKind::Information,
        QStringLiteral("[キャンセル]ボタンが押されました。\r連動データの作成ウィザードを終了してもよろしいですか？\r"),
        mbYes | mbNo);
    if (answer == mrYes) {
        m_endCode = kCancelled;
        Terminate();
    }
}

void TForm1::reject()
{
    btnCancelClick();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A database call or the export is under way on the worker: the window stays until it ends.
    if (ProgressStepRunning()) {
        event->ignore();
        return;
    }
    if (!m_closingByProgram) {
        m_endCode = kCancelled;
    }
    m_closingByProgram = false;
    if (!m_closedDown) {
        m_closedDown = true;
        CloseDown();
    }
    event->accept();
    emit closed();
}

void TForm1::CloseDown()
{
    if (!m_startup.hasDataModule()) {
        return;
    }
    if (m_opener) {
        m_opener->CloseAtExit();
    }
    rendo::CloseDown(false, m_loggedOn);
    m_loggedOn = false;
}

} // namespace rendo
