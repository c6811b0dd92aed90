#include "ValueFormat.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace rendo {
namespace {

// Decimal digits of a non-negative value given as integer digits and fraction digits,
// rounded half away from zero to places decimals.
std::string RoundDecimal(std::string integerPart, std::string fractionPart, int places)
{
    const auto keep = static_cast<std::size_t>(places);
    bool roundUp = fractionPart.size() > keep && fractionPart[keep] >= '5';
    fractionPart.resize(keep, '0');
    std::string digits = integerPart + fractionPart;
    if (roundUp) {
        std::size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
                continue;
            }
            ++digits[i];
            roundUp = false;
            break;
        }
        if (roundUp) {
            digits.insert(digits.begin(), '1');
        }
    }
    const std::size_t integerDigits = digits.size() - keep;
    std::string text = digits.substr(0, integerDigits);
    if (keep > 0) {
        text += "." + digits.substr(integerDigits);
    }
    return text;
}

bool IsAllZero(const std::string& text)
{
    return text.find_first_not_of("0.") == std::string::npos;
}

std::string Signed(bool negative, const std::string& magnitude)
{
    return negative && !IsAllZero(magnitude) ? "-" + magnitude : magnitude;
}

} // namespace

std::string FormatAmount(Currency amount)
{
    const Currency yen = RoundYen(1, amount) / kCurrencyScale;
    return yen == 0 ? std::string() : std::to_string(yen);
}

std::string FormatTotal(Currency amount)
{
    return std::to_string(RoundYen(1, amount) / kCurrencyScale);
}

std::string FormatRate(Currency rate, int places)
{
    if (places < 0) {
        places = 0;
    }
    const bool negative = rate < 0;
    const auto magnitude = negative ? 0 - static_cast<std::uint64_t>(rate) : static_cast<std::uint64_t>(rate);
    const std::string fraction = std::to_string(magnitude % kCurrencyScale + kCurrencyScale).substr(1);
    return Signed(negative, RoundDecimal(std::to_string(magnitude / kCurrencyScale), fraction, places));
}

std::string FormatRate(double rate, int places)
{
    if (places < 0) {
        places = 0;
    }
    if (!std::isfinite(rate)) {
        return std::string();
    }
    char buffer[64];
    // Shortest form that reads back as the same double, in plain notation.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(rate), std::chars_format::fixed);
    if (ec != std::errc()) {
        return std::string();
    }
    const std::string text(buffer, end);
    const std::size_t point = text.find('.');
    const std::string integerPart = point == std::string::npos ? text : text.substr(0, point);
    const std::string fractionPart = point == std::string::npos ? std::string() : text.substr(point + 1);
    return Signed(std::signbit(rate), RoundDecimal(integerPart, fractionPart, places));
}

std::string FormatInteger(long long value)
{
    return std::to_string(value);
}

std::string FormatThousands(long long value)
{
    const bool negative = value < 0;
    const auto magnitude =
        negative ? 0 - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) {
        digits.insert(static_cast<std::size_t>(i), ",");
    }
    return negative ? "-" + digits : digits;
}

std::string BoolText(bool flag)
{
    return flag ? "TRUE" : "FALSE";
}

} // namespace rendo
