#include "WizardConditionsPage.h"
#include "ui_WizardConditionsPage.h"

#include "WizardSummary.h"
#include "data/AccInfo.h"
#include "util/MessageService.h"
#include "util/TMessage2InfoRec.h"

namespace rendo {

WizardConditionsPage::WizardConditionsPage(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::WizardConditionsPage>())
{
    m_ui->setupUi(this);
    m_ui->xKikanPanel3a->OnMouseUp = [this](TxKikanPanel16*, Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {
        KikanPanelMouseUp();
    };
    m_ui->lblKikanComment->hide();
    m_ui->GroupBox3c->hide();
    m_ui->GroupSyotokuRendo->hide();
}

WizardConditionsPage::~WizardConditionsPage() = default;

void WizardConditionsPage::ApplyKind(const LinkKindTraits& kind, const std::string& businessPrefix)
{
    m_style = kind.Conditions;
    m_rangeRule = kind.Range;
    m_businessPrefix = businessPrefix;
    m_kindApplied = true;
    switch (m_style) {
    case ConditionsStyle::Corporate:
        m_ui->xKikanPanel3a->setEnabled(true);
        m_ui->xKikanPanel3a->SetKikanMove(false);
        break;
    case ConditionsStyle::ConsumptionTax:
        m_ui->xKikanPanel3a->SetKikanMove(true);
        m_ui->GroupBox3b->hide();
        break;
    case ConditionsStyle::IncomeTax:
        m_ui->GroupSyotokuRendo->show();
        m_ui->checkSinkokuUtiwake->setChecked(false);
        break;
    case ConditionsStyle::Plain:
        break;
    }
}

void WizardConditionsPage::ShowDataSet(const TAccInfoRec& info)
{
    m_ui->xKikanPanel3a->SetPeriod(info.Sime, info.Kishu, info.Kimatu, info.Kaisi);
    m_ui->xKikanPanel3a->SetStno(info.StartMonthIndex);
    m_ui->xKikanPanel3a->SetEdno(info.EndMonthIndex);
    m_ui->RadioButton3a->setChecked(info.TaxDefUH == 0);
    m_ui->RadioButton3b->setChecked(info.TaxDefUH == 1);
}

void WizardConditionsPage::AdjustForData(int incomeKind)
{
    if (m_style == ConditionsStyle::Corporate) {
        m_ui->lblKikanComment->show();
        return;
    }
    if (m_style != ConditionsStyle::IncomeTax) {
        return;
    }
    if (incomeKind == 1 || incomeKind == 2) {
        ShowIncomeKindGroup();
    } else if (incomeKind == 3 || incomeKind == 4) {
        PutLinkGroupFirst(incomeKind);
    }
    m_ui->Label3a->setText(QStringLiteral("連動情報を指定してください。"));
    m_ui->Label3b->setText(QStringLiteral("正しく指定されているか確認し、[次へ]をｸﾘｯｸしてください。"));
}

void WizardConditionsPage::ShowIncomeKindGroup()
{
    m_ui->GroupBox3a->hide();
    m_ui->GroupBox3c->show();
    m_ui->GroupBox3b->setEnabled(false);
    m_ui->RadioButton3a->setEnabled(false);
    m_ui->RadioButton3b->setEnabled(false);
    m_ui->RadioButton3c->setChecked(true);
}

void WizardConditionsPage::PutLinkGroupFirst(int incomeKind)
{
    m_ui->GroupBox3a->hide();
    m_ui->GroupBox3c->hide();
    // The tax group takes the period group's place and the link group the tax group's.
    QVBoxLayout* layout = m_ui->page3Layout;
    layout->removeWidget(m_ui->GroupBox3b);
    layout->removeWidget(m_ui->GroupSyotokuRendo);
    layout->insertWidget(1, m_ui->GroupBox3b);
    layout->insertWidget(2, m_ui->GroupSyotokuRendo);
    m_ui->GroupBox3b->setEnabled(false);
    m_ui->checkSinkokuUtiwake->setText(incomeKind == 4 ? QStringLiteral("「収入金額の内訳」を始めとした情報を含める")
                                                       : QStringLiteral("「給料賃金の内訳」を始めとした情報を含める"));
}

KikanRangeContext WizardConditionsPage::RangeContext() const
{
    return KikanRangeContext{m_rangeRule, m_businessPrefix, AccInfo().KaisiNo, AccInfo().StartMonthIndex};
}

bool WizardConditionsPage::ConfirmRange()
{
    const KikanRuleOutcome outcome = ApplyRangeRulesOnLeave(*m_ui->xKikanPanel3a, RangeContext());
    if (!outcome.Information.isEmpty()) {
        ShowMessage(MessageKind::Information, outcome.Information, mbOK);
    }
    if (!outcome.StructuredLines.empty()) {
        TMessage2InfoRec info;
        InitMessage2Info(2, info);
        for (std::size_t i = 0; i < outcome.StructuredLines.size() && i < info.Lines.size(); ++i) {
            info.Lines[i].Text = outcome.StructuredLines[i].Text;
            info.Lines[i].Color = outcome.StructuredLines[i].Red ? TColor(0x0000FF) : TColor(0);
        }
        ShowMessage2(info);
    }
    return outcome.Allowed;
}

void WizardConditionsPage::KikanPanelMouseUp()
{
    // Before the link is known the panel has no rules.
    if (!m_kindApplied) {
        return;
    }
    const KikanRuleOutcome outcome = ApplyRangeRulesOnMouseUp(*m_ui->xKikanPanel3a, RangeContext());
    if (!outcome.Information.isEmpty()) {
        ShowMessage(MessageKind::Information, outcome.Information, mbOK);
    }
}

void WizardConditionsPage::FillSummaryValues(SummaryPageValues& page) const
{
    page.StartCell = m_ui->xKikanPanel3a->Stno();
    page.EndCell = m_ui->xKikanPanel3a->Edno();
    page.LastCell = m_ui->xKikanPanel3a->LastNo();
    page.TaxIncludedChosen = m_ui->RadioButton3a->isChecked();
    page.IncomeGroupVisible = !m_ui->GroupBox3c->isHidden();
    page.BusinessIncomeChosen = m_ui->RadioButton3c->isChecked();
    page.OtherIncomeChosen = m_ui->RadioButton3d->isChecked();
    page.IncludeBreakdown = m_ui->checkSinkokuUtiwake->isChecked();
}

} // namespace rendo
