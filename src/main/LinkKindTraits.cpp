/*
 * Turns a kind code into the set of traits the wizard works from. Small builder functions start
 * from the default traits, or from another builder's, and change only what differs. A table filled
 * on first use pairs the codes with their results; ForKind copies a row out of it, and Pages turns
 * the page flags into an ordered list.
 */
#include "LinkKindTraits.h"

#include <array>

namespace rendo {
namespace {

struct KindRow
{
    const char* Code;
    LinkKindTraits Traits;
};

LinkKindTraits Grouped()
{
    // With no conditions page, CalculationConditionsBlock() turns false as well, since it is
    // derived from that flag.
    LinkKindTraits traits;
    traits.HasConditionsPage = false;
    traits.TaxModeLine = false;
    return traits;
}

LinkKindTraits Corporate()
{
    LinkKindTraits traits;
    traits.HasStatementPage = true;
    traits.Conditions = ConditionsStyle::Corporate;
    traits.Range = RangeRule::HalfOrWholeYear;
    traits.KeepsStatementSettings = true;
    traits.CorporateLimitsBlock = true;
    return traits;
}

LinkKindTraits ConsumptionTax()
{
    LinkKindTraits traits;
    traits.Conditions = ConditionsStyle::ConsumptionTax;
    traits.Range = RangeRule::StartsOnAMonth;
    traits.ConsumptionTaxKindBlock = true;
    traits.TaxModeLine = false;
    traits.ConsumptionTaxLimitsBlock = true;
    return traits;
}

LinkKindTraits IncomeTax()
{
    LinkKindTraits traits;
    traits.Conditions = ConditionsStyle::IncomeTax;
    traits.NeedsIndividualData = true;
    traits.IncomeKindBlock = true;
    return traits;
}

LinkKindTraits GroupedIncomeTax()
{
    // Built on Grouped(), so a change made there also reaches this kind.
    LinkKindTraits traits = Grouped();
    traits.NeedsIndividualData = true;
    traits.TakesRoundingFromData = true;
    return traits;
}

LinkKindTraits BusinessOverview()
{
    LinkKindTraits traits;
    traits.HasFormStylePage = true;
    traits.Range = RangeRule::EndsOnAClosing;
    return traits;
}

const std::array<KindRow, 11>& Kinds()
{
    // The size must equal the number of rows: a surplus element would have a null Code, which the
    // comparison in ForKind must not meet.
    static const std::array<KindRow, 11> kinds{{
        {"HJ", Corporate()},
        {"HJ_G", Grouped()},
        {"SY", ConsumptionTax()},
        {"UG", LinkKindTraits()},
        {"UG_G", BusinessOverview()},
        {"ST", IncomeTax()},
        {"ST_G", GroupedIncomeTax()},
        {"RC", Corporate()},
        {"RC_G", Grouped()},
        {"GC", Corporate()},
        {"GC_G", Grouped()},
    }};
    return kinds;
}

} // namespace

LinkKindTraits LinkKindTraits::ForKind(const std::string& kindCode)
{
    for (const KindRow& row : Kinds()) {
        // The whole code has to match, so "HJ_G" never lands on the "HJ" row and the row order is
        // free.
        if (kindCode == row.Code) {
            return row.Traits;
        }
    }
    return LinkKindTraits();
}

// For example, "UG_G" not launched gives page1, page2, page3, page10, page4, page5, while "HJ"
// launched gives page1, page2, page3, page9, page5.
QStringList LinkKindTraits::Pages(bool launched) const
{
    QStringList pages{QStringLiteral("page1"), QStringLiteral("page2")};
    if (HasConditionsPage) {
        pages << QStringLiteral("page3");
    }
    if (HasFormStylePage) {
        pages << QStringLiteral("page10");
    }
    if (HasStatementPage) {
        pages << QStringLiteral("page9");
    }
    if (!launched) {
        pages << QStringLiteral("page4");
    }
    pages << QStringLiteral("page5");
    return pages;
}

} // namespace rendo
