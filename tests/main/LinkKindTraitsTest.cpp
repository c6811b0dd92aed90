// The link kinds as data: every kind code with its pages, its range rule, the data it accepts, the settings it keeps
// and the blocks of its summary, without a window.

#include "main/LinkKindTraits.h"

#include <gtest/gtest.h>

namespace rendo {
namespace {

struct KindCase
{
    const char* code;
    QStringList userPages;
    ConditionsStyle conditions;
    RangeRule range;
    bool individualData;
    bool statementSettings;
    bool roundingFromData;
    // The summary's blocks: income kind, consumption-tax kind, conditions, tax mode line, corporate limits,
    // consumption-tax limits, as a string of 0 and 1.
    const char* summaryBlocks;
};

std::string SummaryBlocks(const LinkKindTraits& kind)
{
    std::string blocks;
    for (bool block : {kind.IncomeKindBlock, kind.ConsumptionTaxKindBlock, kind.CalculationConditionsBlock(),
                       kind.CalculationConditionsBlock() && kind.TaxModeLine, kind.CorporateLimitsBlock,
                       kind.ConsumptionTaxLimitsBlock}) {
        blocks += block ? '1' : '0';
    }
    return blocks;
}

TEST(LinkKindTraitsTest, EveryKindCodeHasItsPagesDataSettingsAndSummary)
{
    const QStringList grouped{"page1", "page2", "page4", "page5"};
    const QStringList corporate{"page1", "page2", "page3", "page9", "page4", "page5"};
    const QStringList plain{"page1", "page2", "page3", "page4", "page5"};
    const KindCase cases[] = {
        {"HJ", corporate, ConditionsStyle::Corporate, RangeRule::HalfOrWholeYear, false, true, false, "001110"},
        {"RC", corporate, ConditionsStyle::Corporate, RangeRule::HalfOrWholeYear, false, true, false, "001110"},
        {"GC", corporate, ConditionsStyle::Corporate, RangeRule::HalfOrWholeYear, false, true, false, "001110"},
        {"HJ_G", grouped, ConditionsStyle::Plain, RangeRule::Free, false, false, false, "000000"},
        {"RC_G", grouped, ConditionsStyle::Plain, RangeRule::Free, false, false, false, "000000"},
        {"GC_G", grouped, ConditionsStyle::Plain, RangeRule::Free, false, false, false, "000000"},
        {"ST_G", grouped, ConditionsStyle::Plain, RangeRule::Free, true, false, true, "000000"},
        {"ST", plain, ConditionsStyle::IncomeTax, RangeRule::Free, true, false, false, "101100"},
        {"SY", plain, ConditionsStyle::ConsumptionTax, RangeRule::StartsOnAMonth, false, false, false, "011001"},
        {"UG", plain, ConditionsStyle::Plain, RangeRule::Free, false, false, false, "001100"},
        {"UG_G",
         {"page1", "page2", "page3", "page10", "page4", "page5"},
         ConditionsStyle::Plain,
         RangeRule::EndsOnAClosing,
         false,
         false,
         false,
         "001100"},
        // A code outside the table: a plain link with the conditions page.
        {"XX", plain, ConditionsStyle::Plain, RangeRule::Free, false, false, false, "001100"},
    };
    for (const KindCase& c : cases) {
        const LinkKindTraits kind = LinkKindTraits::ForKind(c.code);
        EXPECT_EQ(kind.Pages(false), c.userPages) << c.code;
        QStringList launched = c.userPages;
        launched.removeAll(QStringLiteral("page4"));
        EXPECT_EQ(kind.Pages(true), launched) << c.code << ": the caller chose the file";
        EXPECT_EQ(kind.HasConditionsPage, c.userPages.contains(QStringLiteral("page3"))) << c.code;
        EXPECT_EQ(kind.Conditions, c.conditions) << c.code;
        EXPECT_EQ(kind.Range, c.range) << c.code;
        EXPECT_EQ(kind.NeedsIndividualData, c.individualData) << c.code;
        EXPECT_EQ(kind.KeepsStatementSettings, c.statementSettings) << c.code;
        EXPECT_EQ(kind.TakesRoundingFromData, c.roundingFromData) << c.code;
        EXPECT_EQ(SummaryBlocks(kind), c.summaryBlocks) << c.code;
    }
}

} // namespace
} // namespace rendo
