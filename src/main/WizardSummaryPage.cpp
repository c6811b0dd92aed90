/*
 * Shows the wizard's closing page: the summary text and a stack that holds either the schedule
 * grid or a problem text. ShowReview fills the model, picks the side of the stack and switches the
 * save button to match. Enter, caught by the event filter, and a double click both end in
 * OpenAssets, which asks the model what the row stands for and opens a modal dialog.
 */
#include "WizardSummaryPage.h"
#include "ui_WizardSummaryPage.h"

#include "ReviewAssetsDialog.h"
#include "ScheduleReviewModel.h"
#include "WizardPageText.h"
#include "ui/DialogFont.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace rendo {
namespace {

// The six schedules and the total row, without a scroll bar.
constexpr int kReviewRows = 7;

} // namespace

WizardSummaryPage::WizardSummaryPage(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::WizardSummaryPage>())
{
    m_ui->setupUi(this);
    ShowAsPageText(*m_ui->Memo5a);
    m_ui->Memo5a->setPlainText(
        QStringLiteral("以上で設定が完了しました。\n内容を確認し、よろしければ[完了]をクリックしてください。"));
    // Three lines of the font the page has while it is built.
    m_ui->Memo5a->setFixedHeight(m_ui->Memo5a->fontMetrics().height() * 3);
    m_ui->Memo5b->setFont(QFont(kFixedGothic, 9));

    m_review = new ScheduleReviewModel(this);
    QTableView* grid = m_ui->gridReview;
    grid->setModel(m_review);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    const int rowHeight = grid->fontMetrics().height() + 6;
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->horizontalHeader()->setSectionResizeMode(ScheduleReviewModel::ColForm, QHeaderView::Interactive);
    grid->setColumnWidth(ScheduleReviewModel::ColForm, 200);
    // Room for the header, seven rows and the frame on both edges: with a header of 24, rows of 20
    // and a frame of 1 that is 24 + 7 * 20 + 2 = 166. The section size is fixed above so that this
    // sum holds.
    m_ui->stkReview->setFixedHeight(grid->horizontalHeader()->sizeHint().height() + kReviewRows * rowHeight +
                                    2 * grid->frameWidth());
    grid->installEventFilter(this);
    connect(grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { OpenAssets(index.row()); });
    m_ui->lblReviewHint->setText(QStringLiteral("明細表の行で Enter またはダブルクリック: 資産の一覧"));
    m_ui->btnSaveWorkingPaper->setEnabled(false);
    // Signal to signal: the click is passed on, and the saving is left to whoever connects to the
    // page.
    connect(m_ui->btnSaveWorkingPaper, &QPushButton::clicked, this, &WizardSummaryPage::SaveWorkingPaperClicked);
}

WizardSummaryPage::~WizardSummaryPage() = default;

void WizardSummaryPage::ShowSummary(const QStringList& lines)
{
    m_ui->Memo5b->setPlainText(lines.join(QChar('\n')));
}

void WizardSummaryPage::ShowReview(std::optional<ScheduleReview> review, const QString& problem)
{
    // Taken before the move, after which review is not to be read.
    const bool shown = review.has_value();
    m_review->SetReview(std::move(review));
    if (shown) {
        m_ui->memoReviewProblem->clear();
        m_ui->stkReview->setCurrentWidget(m_ui->gridReview);
        // Gives Enter a row to act on before the user has clicked one.
        if (m_review->rowCount() > 0) {
            m_ui->gridReview->setCurrentIndex(m_review->index(0, 0));
        }
    } else {
        // Messages may part their lines with a carriage return, as the working paper module's
        // does; the text box gets newlines.
        QString text = problem;
        text.replace(QChar('\r'), QChar('\n'));
        m_ui->memoReviewProblem->setPlainText(QStringLiteral("明細表の内容を表示できません。\n") + text.trimmed());
        m_ui->stkReview->setCurrentWidget(m_ui->memoReviewProblem);
    }
    m_ui->btnSaveWorkingPaper->setEnabled(shown);
}

bool WizardSummaryPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->gridReview && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Taken here: passed on, Enter would also press the wizard's default button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OpenAssets(m_ui->gridReview->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WizardSummaryPage::OpenAssets(int row)
{
    const int kind = m_review->KindAt(row);
    // Kind 0 opens nothing, and a review must be present because it is dereferenced below.
    if (kind == 0 || !m_review->Review()) {
        return;
    }
    ReviewAssetsDialog dialog(ScheduleReview::FormName(kind), m_review->Review()->Assets(kind), this);
    dialog.setObjectName(QStringLiteral("ReviewAssetsDialog"));
    dialog.exec();
}

} // namespace rendo
