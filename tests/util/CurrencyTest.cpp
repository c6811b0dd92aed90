/*
 * Checks money arithmetic on Currency, a 64-bit integer that counts ten-thousandths of a yen, so 1
 * yen is 10000. Rounding to whole yen follows a mode, products and quotients round half to even at
 * the fourth place, and a result that does not fit throws. Text that is no number gives zero
 * instead.
 */
#include "util/Currency.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace rendo {
namespace {

// The half added away from zero makes the truncating cast round to nearest, as yen * 10000 can
// land just below the integer meant.
constexpr Currency C(double yen)
{
    // Test literals only; every value used is exact at four places.
    return static_cast<Currency>(yen * 10000 + (yen < 0 ? -0.5 : 0.5));
}

TEST(CurrencyTest, RoundYenInItsThreeModes)
{
    struct Case
    {
        double amount;
        double truncated; // mode 0
        double halfAway;  // mode 1 and any other mode
        double up;        // mode 2
    };
    const Case cases[] = {
        {1234.5, 1234, 1235, 1235},
        {1234.4999, 1234, 1234, 1235},
        {1234.0, 1234, 1234, 1234},
        {0.0001, 0, 0, 1},
        {-1234.5, -1234, -1235, -1235},
        {-1234.4999, -1234, -1234, -1235},
        {-0.0001, 0, 0, -1},
        {-7.0, -7, -7, -7},
        {0.5, 0, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundYen(0, C(c.amount)), C(c.truncated)) << c.amount;
        EXPECT_EQ(RoundYen(1, C(c.amount)), C(c.halfAway)) << c.amount;
        // 7 stands for an unknown mode, which rounds like mode 1.
        EXPECT_EQ(RoundYen(7, C(c.amount)), C(c.halfAway)) << c.amount;
        EXPECT_EQ(RoundYen(2, C(c.amount)), C(c.up)) << c.amount;
    }
}

TEST(CurrencyTest, RoundYenAtTheEndsOfTheRange)
{
    const Currency max = std::numeric_limits<Currency>::max(); // ...5807: 0.5807 yen past a whole yen
    const Currency min = std::numeric_limits<Currency>::min();
    EXPECT_EQ(RoundYen(0, max), max - 5807);
    EXPECT_EQ(RoundYen(0, min), min + 5808);
    // The fraction 0.5807 rounds up to a whole yen beyond the largest value.
    EXPECT_THROW(RoundYen(1, max), std::overflow_error);
    EXPECT_THROW(RoundYen(2, min), std::overflow_error);
    // A fraction below half stays in range in mode 1.
    EXPECT_EQ(RoundYen(1, max - 1000), max - 5807);
}

TEST(CurrencyTest, ProductsAndQuotientsRoundHalfToEvenAtFourPlaces)
{
    // 0.0001 × 0.5 = 0.00005 -> 0.0000 (even); 0.0003 × 0.5 = 0.00015 -> 0.0002.
    EXPECT_EQ(CurrencyMul(1, 5000), 0);
    // Raw 3 × 5000 / 10000 is 1.5, which goes to the even 2.
    EXPECT_EQ(CurrencyMul(3, 5000), 2);
    EXPECT_EQ(CurrencyMul(-3, 5000), -2);
    EXPECT_EQ(CurrencyMul(C(1000000), C(0.125)), C(125000));
    // 100 ÷ 3 = 33.33333... ; 200 ÷ 3 = 66.66666...
    EXPECT_EQ(CurrencyDiv(C(100), C(3)), C(33.3333));
    EXPECT_EQ(CurrencyDiv(C(200), C(3)), C(66.6667));
    EXPECT_EQ(CurrencyMulDiv(C(100), 1, 3), C(33.3333));
    // The last two arguments are plain integers, not scaled amounts: 1 × 1 / 2 is 0.5, rounded to
    // 0.
    EXPECT_EQ(CurrencyMulDiv(C(0.0001), 1, 2), 0);
    EXPECT_EQ(CurrencyMulDiv(C(0.0003), 1, 2), 2);
    EXPECT_THROW(CurrencyDiv(C(1), 0), std::domain_error);
}

TEST(CurrencyTest, LargeProductsUseAWideIntermediate)
{
    // 900 billion yen × rate 0.9: the raw product exceeds 64 bits, the result does not.
    const Currency big = C(900000000000.0);
    // Scaled, this is 9e15 × 9000 = 8.1e19, above the 64-bit limit of about 9.2e18; dividing by
    // 10000 brings it back in range.
    EXPECT_EQ(CurrencyMul(big, C(0.9)), C(810000000000.0));
    EXPECT_THROW(CurrencyMul(std::numeric_limits<Currency>::max(), C(2)), std::overflow_error);
}

TEST(CurrencyTest, TextConversionsGiveZeroForNonNumbers)
{
    struct Case
    {
        const char* text;
        Currency value;
    };
    // Thousands separators and values out of range also count as non-numbers and do not throw.
    const Case cases[] = {
        {"1234.5", 12345000},
        {" -12 ", -120000},
        {"+0.0001", 1},
        {"0.00005", 0},
        {"0.00015", 2},
        {"abc", 0},
        {"", 0},
        {"1,000", 0},
        {"1.2.3", 0},
        {"-", 0},
        {"99999999999999999999", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextToCurrency(c.text), c.value) << c.text;
    }
    EXPECT_EQ(CurrencyToText(12345000), "1234.5");
    EXPECT_EQ(CurrencyToText(-1), "-0.0001");
    EXPECT_EQ(CurrencyToText(0), "0");
    // The smallest value has no positive counterpart in 64 bits, so it cannot simply be negated
    // before printing.
    EXPECT_EQ(CurrencyToText(std::numeric_limits<Currency>::min()), "-922337203685477.5808");
}

} // namespace
} // namespace rendo
