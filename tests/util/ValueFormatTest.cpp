#include "util/ValueFormat.h"

#include <gtest/gtest.h>

namespace rendo {
namespace {

TEST(ValueFormatTest, AmountsAndTotals)
{
    struct Case
    {
        Currency amount;
        const char* amountText;
        const char* totalText;
    };
    const Case cases[] = {
        {0, "", "0"},
        {12345000, "1235", "1235"}, // 1234.5 rounds away from zero
        {-12345000, "-1235", "-1235"},
        {12344999, "1234", "1234"},
        {4000, "", "0"},  // 0.4 yen comes to zero
        {-4000, "", "0"}, // and never "-0"
        {10000000000000, "1000000000", "1000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatAmount(c.amount), c.amountText) << c.amount;
        EXPECT_EQ(FormatTotal(c.amount), c.totalText) << c.amount;
    }
}

TEST(ValueFormatTest, RatesRoundTheLastDecimalHalfAwayFromZero)
{
    EXPECT_EQ(FormatRate3(625), "0.063"); // 0.0625
    EXPECT_EQ(FormatRate3(1250), "0.125");
    EXPECT_EQ(FormatRate3(0), "0.000");
    EXPECT_EQ(FormatRate3(9995), "1.000"); // 0.9995 carries
    EXPECT_EQ(FormatRate3(-625), "-0.063");
    EXPECT_EQ(FormatRate(Currency{3}, 3), "0.000");
    EXPECT_EQ(FormatRate5(0.02789), "0.02789");
    EXPECT_EQ(FormatRate5(0.0), "0.00000");
    EXPECT_EQ(FormatRate5(0.111111), "0.11111");
    EXPECT_EQ(FormatRate(0.0625, 3), "0.063");
    EXPECT_EQ(FormatRate(2.675, 2), "2.68");
    EXPECT_EQ(FormatRate(1.0, 3), "1.000");
}

TEST(ValueFormatTest, IntegersThousandsAndFlags)
{
    EXPECT_EQ(FormatInteger(0), "0");
    EXPECT_EQ(FormatInteger(-12), "-12");
    EXPECT_EQ(FormatThousands(0), "0");
    EXPECT_EQ(FormatThousands(999), "999");
    EXPECT_EQ(FormatThousands(1000), "1,000");
    EXPECT_EQ(FormatThousands(-1234567), "-1,234,567");
    EXPECT_EQ(BoolText(true), "TRUE");
    EXPECT_EQ(BoolText(false), "FALSE");
}

} // namespace
} // namespace rendo
