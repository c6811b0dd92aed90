#pragma once

#include "util/Currency.h"

#include <string>

namespace rendo {

// Amounts of the schedules. The register's values are Currency, but a sum or a product of
// two of them can leave the 64-bit range; such results are held in 128 bits (counting
// 1/10000 yen all the same) until they are written, so that every stored value gives an
// item instead of an overflow.
__extension__ typedef __int128 WideCurrency;

// a × b rounded to four decimal places, half to even.
WideCurrency WideMul(Currency a, Currency b);
// a × numerator ÷ denominator rounded once to four decimal places, half to even;
// denominator > 0.
WideCurrency WideMulDiv(WideCurrency a, std::int64_t numerator, std::int64_t denominator);
// RoundYen of util/Currency.h on the wide value: 0 truncates, 2 rounds a fraction away from
// zero, anything else rounds half away from zero.
WideCurrency WideRoundYen(int mode, WideCurrency amount);

// The "amount" and "total" formats (FormatAmount, FormatTotal) for the wide value.
std::string AmountText(WideCurrency amount);
std::string TotalText(WideCurrency amount);

} // namespace rendo
