#pragma once

#include "KikanRangeRules.h"
#include "LinkKindTraits.h"

#include <QWidget>
#include <memory>
#include <string>

namespace rendo {

namespace Ui {
class WizardConditionsPage;
}

struct SummaryPageValues;
struct TAccInfoRec;

// "page3": the calculation conditions: the month range on the panel, the tax mode and, for the income-tax
// link, the income kind and the breakdown tick. The range rules (KikanRangeRules) run on every click on the
// panel and when the page is left; their messages are shown here.
class WizardConditionsPage : public QWidget
{
    Q_OBJECT

public:
    explicit WizardConditionsPage(QWidget* parent = nullptr);
    ~WizardConditionsPage() override;

    // The link's settings at creation; the range rule and the business prefix are what the range rules ask for.
    void ApplyKind(const LinkKindTraits& kind, const std::string& businessPrefix);
    // The chosen data set's period and range, and its tax mode.
    void ShowDataSet(const TAccInfoRec& info);
    // The arrangement the chosen data set asks for: the income-tax link by its income kind (1..4), the
    // corporate link with the comment of its fixed ranges.
    void AdjustForData(int incomeKind);
    // The range rules on leaving the page, with their messages; false refuses the step.
    bool ConfirmRange();
    // What the summary reads of this page.
    void FillSummaryValues(SummaryPageValues& page) const;

private:
    KikanRangeContext RangeContext() const;
    void KikanPanelMouseUp();
    void ShowIncomeKindGroup();
    void PutLinkGroupFirst(int incomeKind);

    const std::unique_ptr<Ui::WizardConditionsPage> m_ui;
    ConditionsStyle m_style = ConditionsStyle::Plain;
    RangeRule m_rangeRule = RangeRule::Free;
    std::string m_businessPrefix;
    bool m_kindApplied = false;
};

} // namespace rendo
