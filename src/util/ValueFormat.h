#pragma once

#include "Currency.h"

#include <string>

namespace rendo {

// Texts of values as the intermediate file and the screens write them (ASCII).

// Whole yen, a fraction rounded half away from zero, minus sign, no separators; an
// amount that comes to zero gives empty text.
std::string FormatAmount(Currency amount);
// As FormatAmount, but zero gives "0".
std::string FormatTotal(Currency amount);
// A rate with a fixed number of decimals ("%1.3f", "%1.5f"), the last one rounded half
// away from zero on the decimal value: from a currency value exactly, from a real
// number through its shortest decimal form (0.0625 gives "0.063").
std::string FormatRate(Currency rate, int places);
std::string FormatRate(double rate, int places);
inline std::string FormatRate3(Currency rate)
{
    return FormatRate(rate, 3);
}
inline std::string FormatRate5(double rate)
{
    return FormatRate(rate, 5);
}
// "%d".
std::string FormatInteger(long long value);
// Thousands separators, "#,##0".
std::string FormatThousands(long long value);
// "TRUE" or "FALSE".
std::string BoolText(bool flag);

} // namespace rendo
