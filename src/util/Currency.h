#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rendo {

// Amounts count 1/10000 yen, as NUMERIC(18,4) stores them. Arithmetic on them is exact:
// products and quotients go through a 128-bit intermediate and are rounded to four
// decimal places, half to even. A result outside the 64-bit range throws std::overflow_error.
using Currency = std::int64_t;

constexpr Currency kCurrencyScale = 10000;

constexpr Currency CurrencyFromYen(std::int64_t yen)
{
    return yen * kCurrencyScale;
}

// a × b, both currency values (a rate is a currency value too).
Currency CurrencyMul(Currency a, Currency b);
// a × b for a plain integer b.
Currency CurrencyMulInt(Currency a, std::int64_t b);
// a ÷ b, both currency values; b = 0 throws std::domain_error.
Currency CurrencyDiv(Currency a, Currency b);
// a × numerator ÷ denominator (such as S × 1/3 or a cost × months ÷ 12), rounded once.
Currency CurrencyMulDiv(Currency a, std::int64_t numerator, std::int64_t denominator);

// Whole yen by rounding mode: 0 truncates toward zero; 2 rounds any fraction away from
// zero; any other mode rounds half away from zero. A whole yen beyond the 64-bit range
// throws std::overflow_error.
Currency RoundYen(int mode, Currency amount);

// The text as an amount: optional blanks and sign, digits, optional decimal point and
// digits (more than four decimals are rounded half to even); false for anything else.
bool TryParseCurrency(std::string_view text, Currency& value);
// 0 when the text is not a number.
Currency TextToCurrency(std::string_view text);
// Shortest decimal text of the amount: "1234.5", "-0.0001", "0".
std::string CurrencyToText(Currency value);

} // namespace rendo
