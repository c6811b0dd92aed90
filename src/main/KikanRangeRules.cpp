#include "KikanRangeRules.h"

#include "main/WizardSummary.h"
#include "ui/TxKikanPanel16.h"

#include <algorithm>

namespace rendo {
namespace {

constexpr int kFirstHalfEnd = 7;
constexpr int kYearEnd = TxKikanPanel16::kClosingCode;

// The corporate kinds calculate either the first half or the whole year, always from the data start. A
// data set that starts during the year has no first half of its own, so it always takes the whole year.
KikanRuleOutcome ForceHalfOrWholeYear(TxKikanPanel16& panel, const KikanRangeContext& context,
                                      const QString& wholeYearNotice)
{
    KikanRuleOutcome outcome;
    panel.SetStno(context.StartMonthIndex);
    if (context.KaisiNo == 1) {
        if (panel.Edno() <= kFirstHalfEnd) {
            panel.SetEdno(kFirstHalfEnd);
        } else if (panel.Edno() <= kYearEnd) {
            panel.SetEdno(kYearEnd);
        }
    } else if (context.KaisiNo > 1) {
        // The panel clips the end to its year-end cell, so a shorter year already reaches the whole year there;
        // comparing with 15 would repeat the notice on every click.
        const int wholeYearEnd = std::min(kYearEnd, panel.LastNo());
        if (panel.Edno() != wholeYearEnd) {
            panel.SetEdno(kYearEnd);
            outcome.Information = wholeYearNotice;
        }
    }
    return outcome;
}

// A consumption-tax range starts on a month, never on a closing.
void MoveStartOffClosing(TxKikanPanel16& panel)
{
    if (IsSummaryCell(panel, panel.Stno())) {
        panel.SetStno(panel.Stno() - 1);
    }
}

} // namespace

bool IsSummaryCell(const TxKikanPanel16& panel, int cell)
{
    const int code = panel.CellPosition(cell);
    return code == 3 || code == 7 || code == 11 || code == TxKikanPanel16::kClosingCode;
}

KikanRuleOutcome ApplyRangeRulesOnLeave(TxKikanPanel16& panel, const KikanRangeContext& context)
{
    if (context.Rule == RangeRule::HalfOrWholeYear) {
        return ForceHalfOrWholeYear(panel, context,
                                    QStringLiteral("期中開始のため、計算対象期間は通期に設定します。\r"));
    }
    KikanRuleOutcome outcome;
    if (context.Rule == RangeRule::StartsOnAMonth) {
        MoveStartOffClosing(panel);
        if (context.BusinessPrefix == "SY31") {
            // This link handles only returns from the first year of the new era on.
            const RangeDateSpan span =
                RangeDates(panel.YearStart(), panel.Sime(), panel.Stno(), panel.Edno(), panel.LastNo());
            if (span.End < EncodeDate(2019, 10, 1)) {
                outcome.Allowed = false;
                outcome.StructuredLines = {
                    {QStringLiteral("指定した集計期間は本連動コンポーネントの対象外の期間です。"), false},
                    {QStringLiteral("※本連動コンポーネントは令和元年度以降の申告書に対応しています"), true}};
            }
        }
    }
    return outcome;
}

KikanRuleOutcome ApplyRangeRulesOnMouseUp(TxKikanPanel16& panel, const KikanRangeContext& context)
{
    if (!panel.KikanMove()) {
        panel.SetStno(context.StartMonthIndex);
    }
    if (context.Rule == RangeRule::HalfOrWholeYear) {
        return ForceHalfOrWholeYear(panel, context,
                                    QStringLiteral("期中開始のため、計算対象期間は「通期」を設定します。\r"));
    }
    if (context.Rule == RangeRule::StartsOnAMonth) {
        MoveStartOffClosing(panel);
    } else if (context.Rule == RangeRule::EndsOnAClosing) {
        // A range of this kind ends on a closing: a month just before one is extended onto it.
        const int next = panel.Edno() + 1;
        if (next == panel.LastNo()) {
            panel.SetEdno(kYearEnd);
        } else if (panel.Edno() <= 14 && IsSummaryCell(panel, next)) {
            panel.SetEdno(next);
        }
    }
    return KikanRuleOutcome{};
}

} // namespace rendo
