#include "main/KikanRangeRules.h"

#include "calendar/DateCalc.h"
#include "calendar/FiscalMonths.h"
#include "ui/TxKikanPanel16.h"

#include <gtest/gtest.h>
#include <utility>

namespace rendo {
namespace {

const QString kLeaveNotice = QStringLiteral("期中開始のため、計算対象期間は通期に設定します。\r");
const QString kClickNotice = QStringLiteral("期中開始のため、計算対象期間は「通期」を設定します。\r");

// The conditions page's panel, laid out as leaving the data page lays it: a fiscal year from the given
// start with `months` accounting months, month-end closing, the data starting in month `kaisiNo`.
struct PanelFixture
{
    PanelFixture(bool kikanMove, int kaisiNo, int months = 12, TDateTime yearStart = EncodeDate(2024, 4, 1))
    {
        panel.SetKikanMove(kikanMove);
        panel.SetPeriod(99, yearStart, AddDays(AddMonths(months, yearStart), -1), AddMonths(kaisiNo - 1, yearStart));
        startIndex = PanelPosOfMonth(kaisiNo);
    }
    void Range(int start, int end)
    {
        panel.SetStno(start);
        panel.SetEdno(end);
    }
    KikanRangeContext Context(const std::string& kind, int kaisiNo, const std::string& prefix = "RC25") const
    {
        return KikanRangeContext{LinkKindTraits::ForKind(kind).Range, prefix, kaisiNo, startIndex};
    }

    TxKikanPanel16 panel;
    int startIndex = 0;
};

// Data from the start of the year: the corporate kinds calculate the first half or the whole year from
// the start, without a message, on leaving the page and on a click alike.
TEST(KikanRangeRules, CorporateKindsChooseHalfOrWholeYear)
{
    const struct
    {
        int start;
        int end;
        int expectedEnd;
    } cases[] = {{0, 0, 7}, {2, 5, 7}, {0, 7, 7}, {0, 8, 15}, {3, 12, 15}, {0, 15, 15}};
    for (const std::string kind : {"HJ", "RC", "GC"}) {
        for (const auto& c : cases) {
            for (const bool onLeave : {true, false}) {
                PanelFixture f(false, 1);
                f.Range(c.start, c.end);
                const KikanRuleOutcome outcome = onLeave ? ApplyRangeRulesOnLeave(f.panel, f.Context(kind, 1))
                                                         : ApplyRangeRulesOnMouseUp(f.panel, f.Context(kind, 1));
                EXPECT_TRUE(outcome.Allowed);
                EXPECT_TRUE(outcome.Information.isEmpty());
                EXPECT_TRUE(outcome.StructuredLines.empty());
                EXPECT_EQ(f.panel.Stno(), 0) << kind << " " << c.start << ".." << c.end;
                EXPECT_EQ(f.panel.Edno(), c.expectedEnd) << kind << " " << c.start << ".." << c.end;
            }
        }
    }
}

// Data starting in the third month: any range becomes the start to the year end. The start is brought back
// first, so only an end before the year end is announced, with a text that differs between leaving the
// page and a click.
TEST(KikanRangeRules, CorporateKindStartedDuringTheYearTakesTheWholeYear)
{
    PanelFixture f(false, 3);
    ASSERT_EQ(f.startIndex, 2);
    for (const auto& [start, end] : {std::pair{2, 2}, std::pair{2, 7}, std::pair{4, 15}, std::pair{5, 9}}) {
        f.Range(start, end);
        KikanRuleOutcome outcome = ApplyRangeRulesOnLeave(f.panel, f.Context("HJ", 3));
        EXPECT_TRUE(outcome.Allowed);
        EXPECT_EQ(outcome.Information, end == 15 ? QString() : kLeaveNotice) << start << ".." << end;
        EXPECT_EQ(f.panel.Stno(), 2);
        EXPECT_EQ(f.panel.Edno(), 15);

        f.Range(start, end);
        outcome = ApplyRangeRulesOnMouseUp(f.panel, f.Context("GC", 3));
        EXPECT_EQ(outcome.Information, end == 15 ? QString() : kClickNotice) << start << ".." << end;
        EXPECT_EQ(f.panel.Stno(), 2);
        EXPECT_EQ(f.panel.Edno(), 15);
    }

    f.Range(2, 15);
    EXPECT_TRUE(ApplyRangeRulesOnLeave(f.panel, f.Context("RC", 3)).Information.isEmpty());
    EXPECT_TRUE(ApplyRangeRulesOnMouseUp(f.panel, f.Context("RC", 3)).Information.isEmpty());
    EXPECT_EQ(f.panel.Edno(), 15);
}

// A fiscal year of six months ends on cell 7: the whole year is start to 7, and once chosen it is not
// announced again.
TEST(KikanRangeRules, ShortYearWholeYearEndsOnItsClosing)
{
    PanelFixture f(false, 2, 6);
    ASSERT_EQ(f.panel.LastNo(), 7);
    f.Range(1, 4);
    EXPECT_EQ(ApplyRangeRulesOnLeave(f.panel, f.Context("HJ", 2)).Information, kLeaveNotice);
    EXPECT_EQ(f.panel.Stno(), 1);
    EXPECT_EQ(f.panel.Edno(), 7);
    EXPECT_TRUE(ApplyRangeRulesOnLeave(f.panel, f.Context("HJ", 2)).Information.isEmpty());
    EXPECT_TRUE(ApplyRangeRulesOnMouseUp(f.panel, f.Context("HJ", 2)).Information.isEmpty());
}

// The consumption-tax kind never starts on a closing cell; a month cell stays where it is.
TEST(KikanRangeRules, ConsumptionTaxStartLeavesClosingCells)
{
    const struct
    {
        int start;
        int end;
        int expectedStart;
    } cases[] = {{3, 5, 2}, {7, 7, 6}, {11, 14, 10}, {15, 15, 14}, {0, 15, 0}, {4, 6, 4}};
    for (const auto& c : cases) {
        for (const bool onLeave : {true, false}) {
            PanelFixture f(true, 1);
            f.Range(c.start, c.end);
            const KikanRuleOutcome outcome = onLeave ? ApplyRangeRulesOnLeave(f.panel, f.Context("SY", 1, "SY26"))
                                                     : ApplyRangeRulesOnMouseUp(f.panel, f.Context("SY", 1, "SY26"));
            EXPECT_TRUE(outcome.Allowed);
            EXPECT_TRUE(outcome.Information.isEmpty());
            EXPECT_EQ(f.panel.Stno(), c.expectedStart) << c.start;
            EXPECT_EQ(f.panel.Edno(), c.end) << c.start;
        }
    }
}

// The 2019 form: a range ending before October 2019 is refused with the two lines, the second red; a
// range reaching October passes, and so does the same early range under another prefix.
TEST(KikanRangeRules, ConsumptionTaxFormOf2019RefusesEarlierRanges)
{
    const struct
    {
        std::string prefix;
        int start;
        int end;
        bool allowed;
    } cases[] = {
        {"SY31", 0, 6, false}, // ends September 2019
        {"SY31", 0, 7, false}, // the quarter closing of September
        {"SY31", 0, 8, true},  // October 2019
        {"SY31", 3, 15, true}, // a start on a closing moves back; the year end counts
        {"SY26", 0, 6, true},
    };
    for (const auto& c : cases) {
        PanelFixture f(true, 1, 12, EncodeDate(2019, 4, 1));
        f.Range(c.start, c.end);
        const KikanRuleOutcome outcome = ApplyRangeRulesOnLeave(f.panel, f.Context("SY", 1, c.prefix));
        EXPECT_EQ(outcome.Allowed, c.allowed) << c.prefix << " " << c.start << ".." << c.end;
        EXPECT_TRUE(outcome.Information.isEmpty());
        if (c.allowed) {
            EXPECT_TRUE(outcome.StructuredLines.empty());
        } else {
            ASSERT_EQ(outcome.StructuredLines.size(), 2u);
            EXPECT_EQ(outcome.StructuredLines[0].Text,
                      QStringLiteral("指定した集計期間は本連動コンポーネントの対象外の期間です。"));
            EXPECT_FALSE(outcome.StructuredLines[0].Red);
            EXPECT_EQ(outcome.StructuredLines[1].Text,
                      QStringLiteral("※本連動コンポーネントは令和元年度以降の申告書に対応しています"));
            EXPECT_TRUE(outcome.StructuredLines[1].Red);
        }
    }
    // A click never refuses.
    PanelFixture f(true, 1, 12, EncodeDate(2019, 4, 1));
    f.Range(0, 2);
    EXPECT_TRUE(ApplyRangeRulesOnMouseUp(f.panel, f.Context("SY", 1, "SY31")).Allowed);
}

// Where the range cannot be moved, a click brings the start back to the data start and keeps the end.
TEST(KikanRangeRules, FixedRangeClickReturnsTheStart)
{
    PanelFixture f(false, 4);
    f.Range(9, 9);
    const KikanRuleOutcome outcome = ApplyRangeRulesOnMouseUp(f.panel, f.Context("UG", 4));
    EXPECT_TRUE(outcome.Allowed);
    EXPECT_TRUE(outcome.Information.isEmpty());
    EXPECT_EQ(f.panel.Stno(), 4);
    EXPECT_EQ(f.panel.Edno(), 9);

    // Leaving the page changes nothing for the kinds without rules of their own.
    f.Range(6, 9);
    EXPECT_TRUE(ApplyRangeRulesOnLeave(f.panel, f.Context("UG", 4)).Allowed);
    EXPECT_EQ(f.panel.Stno(), 6);
    EXPECT_EQ(f.panel.Edno(), 9);
}

// The depreciation kind with the style page: a month just before a closing extends onto it.
TEST(KikanRangeRules, DepreciationKindEndsOnClosings)
{
    const struct
    {
        int months;
        int end;
        int expectedEnd;
    } cases[] = {
        {12, 1, 1},   {12, 2, 3}, {12, 6, 7}, {12, 10, 11}, {12, 13, 13}, {12, 14, 15},
        {12, 15, 15}, {12, 3, 3}, {6, 6, 7},  {6, 5, 5},    {5, 5, 6},
    };
    for (const auto& c : cases) {
        PanelFixture f(false, 1, c.months);
        f.Range(0, c.end);
        EXPECT_TRUE(ApplyRangeRulesOnMouseUp(f.panel, f.Context("UG_G", 1)).Allowed);
        EXPECT_EQ(f.panel.Stno(), 0);
        EXPECT_EQ(f.panel.Edno(), c.expectedEnd) << c.months << " months, end " << c.end;
    }
}

} // namespace
} // namespace rendo
