#pragma once

#include "LinkKindTraits.h"
#include "TEndCode.h"
#include "WizardCommandLine.h"
#include "export/TComDataExport.h"

#include <QDialog>
#include <QPointer>
#include <memory>
#include <string>

class QWidget;

namespace rendo {

namespace Ui {
class TForm1;
}

class ProgramStartup;
class TDataSetOpener;
class THojinZeiGenkaDataExport;
struct TExportRunOutcome;
class TxAnimeProgressDialog;
class TxWizard;
class WizardConditionsPage;
class WizardDataPage;
class WizardFilePage;
class WizardIntroPage;
class WizardStatementPage;
class WizardSummaryPage;

// The link wizard's main window: the wizard with its pages, the three buttons under it, the
// opening of the chosen data set, the summary and the export run, the log-on at the first
// showing and the close-down. Each page is a class of its own. The introduction is built with
// the window; the other pages, only those the link's kind (LinkKindTraits) uses, when the log-on
// has succeeded (before the wizard takes input) or at the first call of Wizard(), so that the
// log-on shows without waiting for them. The end code goes back to a calling program when the
// window is destroyed.
class TForm1 : public QDialog
{
    Q_OBJECT

public:
    // End codes handed back to a caller (and the process exit status).
    enum EndCode
    {
        kWritten = TEndCode::Written,
        kCancelled = TEndCode::Cancelled,
        kFailed = TEndCode::Failed
    };

    TForm1(ProgramStartup& startup, TWizardCommandLine commandLine, QWidget* parent = nullptr);
    // Frees the descriptor (which writes the link settings) and hands the end code back to the
    // caller. The framework's hooks stay with the start-up, which owns them.
    ~TForm1() override;

    // The creation steps: the window's hooks, system drive, the command line's effects, the product
    // description with the export descriptor and the version check, the pages of the kind. False
    // when the program must end at once (the message was shown). kind: the link this window
    // stands for (this program's unless a test asks for another).
    bool FormCreate(const TLinkKind& kind = TLinkKind());
    // The initialisation after creation: environment, titles, data module. False after the
    // failure message was shown; the program must end.
    bool Initialise();

    int EndCodeValue() const { return m_endCode; }
    bool LoggedOn() const { return m_loggedOn; }
    bool DataConnected() const;
    THojinZeiGenkaDataExport* Descriptor() const { return m_descriptor.get(); }
    // The wizard with all the pages of the kind (built here on the first call after FormCreate).
    TxWizard* Wizard();
    const std::string& SystemDrive() const { return m_systemDrive; }

    // The handlers, public so that the owner and tests can call them as the controls do.
    void btnDataSentakuClick();
    void btnCancelClick();

signals:
    // The window has closed for good (after the close-down); the program's loop may end.
    void closed();

public slots:
    // Esc: the Cancel button's question.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void BuildLaterPages();
    void ApplyKindSettings();

    void FormFirstShow();
    void Wizard1NextClicking(QObject* sender, bool final, bool& allow);
    void Wizard1NextClick(QObject* sender, bool final);
    void Wizard1PageChanged();

    bool LeavePage2();
    bool LeavePage3();
    bool LeavePage4();
    void AdjustPagesForData();
    void BuildSummary();
    // The review of the schedules on the summary page, read on the worker behind the progress dialog.
    void BuildReview();
    // "明細表を保存…": the working paper of the review, to a PDF file the operator names.
    void SaveWorkingPaper();
    void RunExport();
    void ShowExportOutcome(const TExportRunOutcome& outcome);
    void Terminate();
    void EndAfterFatalError();
    void CloseDown();
    void HandBack();
    void Warn(const QString& text);

    const std::unique_ptr<Ui::TForm1> m_ui;
    ProgramStartup& m_startup;
    TWizardCommandLine m_commandLine;
    std::unique_ptr<THojinZeiGenkaDataExport> m_descriptor;
    LinkKindTraits m_kind;
    std::unique_ptr<TDataSetOpener> m_opener;
    std::string m_systemDrive;
    int m_endCode = kFailed;
    bool m_loggedOn = false;
    bool m_shownOnce = false;
    bool m_laterPagesBuilt = false;
    bool m_closingByProgram = false;
    bool m_closedDown = false;
    bool m_callerDisabled = false;

    TxAnimeProgressDialog* xAnimeProgressDialog1 = nullptr;

    // The pages, owned by the wizard; null until built, and those the kind does not use stay null.
    WizardIntroPage* m_introPage = nullptr;
    WizardDataPage* m_dataPage = nullptr;
    QPointer<WizardConditionsPage> m_conditionsPage;
    QPointer<WizardStatementPage> m_statementPage;
    QPointer<WizardFilePage> m_filePage;
    WizardSummaryPage* m_summaryPage = nullptr;
};

} // namespace rendo
