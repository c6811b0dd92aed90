#include "ScheduleAmounts.h"

#include "util/ValueFormat.h"

#include <limits>

namespace rendo {
namespace {

__extension__ typedef unsigned __int128 WideMagnitude;

// Values that FormatAmount can round to whole yen without leaving the 64-bit range.
bool FitsFormat(WideCurrency amount)
{
    constexpr WideCurrency kLimit = std::numeric_limits<Currency>::max() - kCurrencyScale;
    return amount <= kLimit && amount >= -kLimit;
}

std::string WideToText(WideCurrency value)
{
    const bool negative = value < 0;
    WideMagnitude magnitude = negative ? static_cast<WideMagnitude>(0) - static_cast<WideMagnitude>(value)
                                       : static_cast<WideMagnitude>(value);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    return negative ? "-" + digits : digits;
}

} // namespace

WideCurrency WideMul(Currency a, Currency b)
{
    return WideMulDiv(static_cast<WideCurrency>(a) * b, 1, kCurrencyScale);
}

WideCurrency WideMulDiv(WideCurrency a, std::int64_t numerator, std::int64_t denominator)
{
    const WideCurrency product = a * numerator;
    WideCurrency quotient = product / denominator;
    const WideCurrency remainder = product % denominator;
    const WideCurrency twice = (remainder < 0 ? -remainder : remainder) * 2;
    if (twice > denominator || (twice == denominator && quotient % 2 != 0)) {
        quotient += product < 0 ? -1 : 1;
    }
    return quotient;
}

WideCurrency WideRoundYen(int mode, WideCurrency amount)
{
    const WideCurrency whole = amount / kCurrencyScale * kCurrencyScale;
    const WideCurrency fraction = amount - whole;
    if (mode == 0 || fraction == 0) {
        return whole;
    }
    const WideCurrency away = amount < 0 ? -kCurrencyScale : kCurrencyScale;
    if (mode == 2) {
        return whole + away;
    }
    return fraction * 2 >= kCurrencyScale || fraction * 2 <= -kCurrencyScale ? whole + away : whole;
}

std::string AmountText(WideCurrency amount)
{
    if (FitsFormat(amount)) {
        return FormatAmount(static_cast<Currency>(amount));
    }
    return WideToText(WideRoundYen(1, amount) / kCurrencyScale);
}

std::string TotalText(WideCurrency amount)
{
    if (FitsFormat(amount)) {
        return FormatTotal(static_cast<Currency>(amount));
    }
    return WideToText(WideRoundYen(1, amount) / kCurrencyScale);
}

} // namespace rendo
