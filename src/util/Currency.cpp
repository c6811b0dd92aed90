/*
 * Calculates with amounts held as scaled 64-bit integers, rounds them and converts them to and
 * from text. Products and quotients are formed in 128 bits, rounded by DivideHalfEven where a
 * division is involved, and brought back by Narrow, which throws when they do not fit. The parser
 * shares that rounding but reports failure through its return value and then leaves the caller's
 * value untouched.
 */
#include "Currency.h"

#include <limits>
#include <stdexcept>

namespace rendo {
namespace {

// GCC's 128-bit integer; __extension__ keeps -Wpedantic quiet about it.
__extension__ typedef __int128 Int128;

Currency Narrow(Int128 value)
{
    // A bare cast would silently drop the upper bits of a value that is too large.
    if (value > std::numeric_limits<Currency>::max() || value < std::numeric_limits<Currency>::min()) {
        throw std::overflow_error("amount out of range");
    }
    return static_cast<Currency>(value);
}

// numerator ÷ denominator rounded half to even.
Int128 DivideHalfEven(Int128 numerator, Int128 denominator)
{
    if (denominator == 0) {
        throw std::domain_error("division by zero");
    }
    // With the denominator made positive, the sign of the numerator alone gives the direction of
    // rounding below.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    Int128 quotient = numerator / denominator;
    Int128 remainder = numerator % denominator;
    const Int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
    // 25 / 10 leaves 5, a tie, and the even quotient 2 stays; 35 / 10 is a tie too, and the odd 3
    // becomes 4.
    if (twice > denominator || (twice == denominator && (quotient % 2) != 0)) {
        // The sign comes from the numerator because the quotient may be 0: -7 / 10 truncates to 0
        // and must become -1.
        quotient += numerator < 0 ? -1 : 1;
    }
    return quotient;
}

} // namespace

Currency CurrencyMul(Currency a, Currency b)
{
    // Both factors carry the scale, so it is divided out once: 1.5 × 2 is 15000 × 20000 / 10000 =
    // 30000, which is 3.
    return Narrow(DivideHalfEven(static_cast<Int128>(a) * b, kCurrencyScale));
}

Currency CurrencyMulInt(Currency a, std::int64_t b)
{
    return Narrow(static_cast<Int128>(a) * b);
}

Currency CurrencyDiv(Currency a, Currency b)
{
    // The two scales would cancel, so one is multiplied in first: 1 ÷ 3 is 10000 × 10000 / 30000,
    // rounded to 3333, which is 0.3333.
    return Narrow(DivideHalfEven(static_cast<Int128>(a) * kCurrencyScale, b));
}

Currency CurrencyMulDiv(Currency a, std::int64_t numerator, std::int64_t denominator)
{
    return Narrow(DivideHalfEven(static_cast<Int128>(a) * numerator, denominator));
}

Currency RoundYen(int mode, Currency amount)
{
    const Currency whole = amount / kCurrencyScale * kCurrencyScale; // toward zero
    const Currency fraction = amount - whole;
    if (mode == 0 || fraction == 0) {
        return whole;
    }
    const Currency away = amount < 0 ? -kCurrencyScale : kCurrencyScale;
    const Currency half = kCurrencyScale / 2;
    // In mode 1, 12345 has the fraction 2345 and falls to 10000, while 15000 goes on to 20000 and
    // -15000 to -20000. Mode 2 skips this test.
    if (mode != 2 && fraction < half && fraction > -half) {
        return whole;
    }
    // The next whole yen away from zero may lie beyond the 64-bit range.
    Currency rounded = 0;
    if (__builtin_add_overflow(whole, away, &rounded)) {
        throw std::overflow_error("amount out of range");
    }
    return rounded;
}

bool TryParseCurrency(std::string_view text, Currency& value)
{
    std::size_t pos = 0;
    std::size_t end = text.size();
    // Tabs and line ends count as blanks too. The cast keeps bytes from 0x80 up from comparing as
    // negative numbers.
    while (pos < end && static_cast<unsigned char>(text[pos]) <= 0x20) {
        ++pos;
    }
    while (end > pos && static_cast<unsigned char>(text[end - 1]) <= 0x20) {
        --end;
    }
    bool negative = false;
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    Int128 digits = 0;
    int decimals = 0;
    bool anyDigit = false;
    bool point = false;
    constexpr Int128 kLimit = static_cast<Int128>(1) << 100;
    for (; pos < end; ++pos) {
        const char c = text[pos];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') {
            return false;
        }
        anyDigit = true;
        // Tested before the multiplication, so digits stays near ten times the limit at most and
        // still has room for the scaling by up to 10000 below.
        if (digits > kLimit) {
            return false;
        }
        digits = digits * 10 + (c - '0');
        if (point) {
            ++decimals;
        }
    }
    // Refuses an empty text, a lone sign and a lone point, while "5." and ".5" pass.
    if (!anyDigit) {
        return false;
    }
    if (negative) {
        digits = -digits;
    }
    Int128 scaled = digits;
    if (decimals <= 4) {
        // "1.5" arrives as 15 with one decimal and is multiplied by ten three times, giving 15000.
        for (int i = decimals; i < 4; ++i) {
            scaled *= 10;
        }
    } else {
        Int128 divisor = 1;
        // "0.00015" arrives as 15 with five decimals, so the divisor is 10 and the tie rounds to
        // the even 2, which is 0.0002.
        for (int i = 4; i < decimals && divisor < kLimit; ++i) {
            divisor *= 10;
        }
        scaled = DivideHalfEven(digits, divisor);
    }
    if (scaled > std::numeric_limits<Currency>::max() || scaled < std::numeric_limits<Currency>::min()) {
        return false;
    }
    value = static_cast<Currency>(scaled);
    return true;
}

Currency TextToCurrency(std::string_view text)
{
    Currency value = 0;
    return TryParseCurrency(text, value) ? value : 0;
}

std::string CurrencyToText(Currency value)
{
    const bool negative = value < 0;
    // Through unsigned arithmetic so that the most negative value has a magnitude too.
    const auto magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string text = std::to_string(magnitude / kCurrencyScale);
    std::uint64_t fraction = magnitude % kCurrencyScale;
    if (fraction != 0) {
        // Adding the scale keeps the leading zeros: a fraction of 50 becomes 10050, then "0050",
        // and finally "005" once the trailing zero is gone.
        std::string decimals = std::to_string(fraction + kCurrencyScale).substr(1);
        while (!decimals.empty() && decimals.back() == '0') {
            decimals.pop_back();
        }
        text += "." + decimals;
    }
    return negative ? "-" + text : text;
}

} // namespace rendo
