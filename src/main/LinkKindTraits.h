#pragma once

#include <QStringList>
#include <string>

namespace rendo {

// How the page of calculation conditions behaves for a kind of link.
enum class ConditionsStyle
{
    // The month range as the data set gives it, with the tax group.
    Plain,
    // Corporate tax: a fixed range of the first half or the whole year, with its comment.
    Corporate,
    // Consumption tax: a range that moves freely, without the tax group.
    ConsumptionTax,
    // Income tax: the link group, and the groups rearranged by the data set's income kind.
    IncomeTax
};

// The rule the month range of the conditions page follows when the user chooses and when the page is left.
enum class RangeRule
{
    // The range as chosen.
    Free,
    // Corporate tax: the first half or the whole year, always from the data start.
    HalfOrWholeYear,
    // Consumption tax: the range starts on a month, never on a closing.
    StartsOnAMonth,
    // Business overview: a range that ends just before a closing is extended onto it.
    EndsOnAClosing
};

// What a kind of link (the descriptor's kind code) asks of the wizard: its pages, the data it accepts, the
// settings it keeps and the blocks of its summary. Built once from the kind code; plain values, so the
// pages and the summary ask it instead of testing kind codes. A code outside the table gets the traits of
// a plain link with the conditions page and nothing else.
struct LinkKindTraits
{
    static LinkKindTraits ForKind(const std::string& kindCode);

    // The pages "page3" (calculation conditions), "page9" (statement of changes in equity) and "page10"
    // (style of the business overview form).
    bool HasConditionsPage = true;
    bool HasStatementPage = false;
    bool HasFormStylePage = false;
    ConditionsStyle Conditions = ConditionsStyle::Plain;
    RangeRule Range = RangeRule::Free;

    // Only individual (sole proprietor) data sets are accepted.
    bool NeedsIndividualData = false;
    // The statement settings move from the data set into a file on selection and back after the export.
    bool KeepsStatementSettings = false;
    // The data set's rounding setting goes into the run values when the data page is left.
    bool TakesRoundingFromData = false;

    // The summary's blocks besides the data set's: the income kind, the consumption-tax kind, the
    // calculation conditions (with the tax mode line or without it), the corporate and the consumption-tax
    // limits.
    bool IncomeKindBlock = false;
    bool ConsumptionTaxKindBlock = false;
    bool TaxModeLine = true;
    bool CorporateLimitsBlock = false;
    bool ConsumptionTaxLimitsBlock = false;

    // The calculation conditions block follows the conditions page: without it the whole year is taken.
    bool CalculationConditionsBlock() const { return HasConditionsPage; }
    // The wizard's pages in order; a launched wizard has no file page ("page4"), its caller chose the file.
    QStringList Pages(bool launched) const;
};

} // namespace rendo
