#include "WizardSummaryPage.h"
#include "ui_WizardSummaryPage.h"

#include "WizardPageText.h"
#include "ui/DialogFont.h"

namespace rendo {

WizardSummaryPage::WizardSummaryPage(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::WizardSummaryPage>())
{
    m_ui->setupUi(this);
    ShowAsPageText(*m_ui->Memo5a);
    m_ui->Memo5a->setPlainText(
        QStringLiteral("以上で設定が完了しました。\n内容を確認し、よろしければ[完了]をクリックしてください。"));
    // Three lines of the font the page has while it is built.
    m_ui->Memo5a->setFixedHeight(m_ui->Memo5a->fontMetrics().height() * 3);
    m_ui->Memo5b->setFont(QFont(kFixedGothic, 9));
}

WizardSummaryPage::~WizardSummaryPage() = default;

void WizardSummaryPage::ShowSummary(const QStringList& lines)
{
    m_ui->Memo5b->setPlainText(lines.join(QChar('\n')));
}

} // namespace rendo
