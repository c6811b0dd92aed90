#pragma once

#include "LinkKindTraits.h"

#include <QString>
#include <string>
#include <vector>

namespace rendo {

class TxKikanPanel16;

// What the range rules need to know of the link and of the opened data set.
struct KikanRangeContext
{
    RangeRule Rule = RangeRule::Free;
    std::string BusinessPrefix;
    // The month number (1..12) at which the data set starts; 1 means the start of the fiscal year.
    int KaisiNo = 1;
    // The panel cell of that month.
    int StartMonthIndex = 0;
};

// One line of a structured message.
struct KikanNoticeLine
{
    QString Text;
    bool Red = false;
};

// What the window must do after a rule ran: show an information message (OK), or a structured
// information message, and whether the step to the next page may go on. The rules never show anything
// themselves.
struct KikanRuleOutcome
{
    bool Allowed = true;
    QString Information;
    std::vector<KikanNoticeLine> StructuredLines;
};

// Whether a cell of the panel is a quarter or year-end closing.
bool IsSummaryCell(const TxKikanPanel16& panel, int cell);

// The rules applied to the panel's range when the page of calculation conditions is left with Next. They
// correct the range on the panel; only the consumption-tax link of prefix "SY31" may refuse the step, when
// the range (dated with the year and closing day the panel was laid out with) ends before October 2019.
KikanRuleOutcome ApplyRangeRulesOnLeave(TxKikanPanel16& panel, const KikanRangeContext& context);

// The rules applied when the user committed a choice on the panel (mouse release or keyboard).
KikanRuleOutcome ApplyRangeRulesOnMouseUp(TxKikanPanel16& panel, const KikanRangeContext& context);

} // namespace rendo
