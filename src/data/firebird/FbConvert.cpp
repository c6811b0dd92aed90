/*
 * Converts column values from a Firebird message buffer to text, integers, doubles, Currency and
 * dates, and turns dates into engine timestamps. Each reader of a column handles NULL first, then
 * switches on the column type. Integer columns stay in integer arithmetic on the way to integers
 * and amounts, while text columns pass through ToText to the parsing functions. Failures leave by
 * exception, with separate errors for a failed conversion and for numeric overflow. Nothing is
 * kept between calls.
 */
#include "FbConvert.h"

#include "FbError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace rendo::FbConvert {

namespace {

// Firebird counts dates from 17 November 1858; TDateTime from 30 December 1899.
constexpr int kIscDateOfDayZero = 15018;
constexpr double kTicksPerDay = 864000000.0; // ISC_TIME counts 1/10000 s

// Wide enough for the largest step in rescale: a 64-bit value times 10^18 stays below 10^37, while
// this type holds about 1.7 × 10^38.
__extension__ typedef __int128 Int128;

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

[[noreturn]] void throwConversion(const std::string& what, std::string_view value = {})
{
    std::string message = "conversion error: " + what;
    if (!value.empty()) {
        message += " \"" + std::string(value) + "\"";
    }
    throw EFirebirdError::conversionError(message);
}

[[noreturn]] void throwOverflow(const std::string& what)
{
    throw EFirebirdError("arithmetic exception, numeric overflow: " + what, EFirebirdError::kArithmeticSqlCode,
                         EFirebirdError::kArithmeticError);
}

Int128 powerOfTen(int exponent)
{
    Int128 result = 1;
    for (int i = 0; i < exponent; ++i) {
        result *= 10;
    }
    return result;
}

// value × 10^-divisorExponent rounded half to even.
Int128 divideHalfEven(Int128 value, int divisorExponent)
{
    const Int128 divisor = powerOfTen(divisorExponent);
    Int128 quotient = value / divisor;
    const Int128 remainder = value % divisor;
    const Int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
    // Division truncates toward zero, so the remainder decides. 25 by 10 gives 2 remainder 5, a
    // tie with an even quotient, and stays 2; 35 gives 3, which is odd, and becomes 4.
    if (twice > divisor || (twice == divisor && quotient % 2 != 0)) {
        // The sign comes from value because the quotient may be 0: -7 by 10 gives 0 remainder -7
        // and must become -1.
        quotient += value < 0 ? -1 : 1;
    }
    return quotient;
}

// A scaled integer (value × 10^scale) at another scale, rounded half to even.
std::int64_t rescale(std::int64_t value, int scale, int targetScale, const char* what)
{
    // From scale -2 to -4, 12345 is multiplied by 100 to 1234500. From -6 to -4, 1234550 is
    // divided by 100, and the tie at 12345.5 goes to the even 12346.
    Int128 result = value;
    if (scale > targetScale) {
        if (scale - targetScale > 18) { // beyond any 64-bit value
            if (value != 0) {
                throwOverflow(what);
            }
            return 0;
        }
        result *= powerOfTen(scale - targetScale);
    } else if (scale < targetScale) {
        if (targetScale - scale > 30) { // far below half a unit
            return 0;
        }
        result = divideHalfEven(result, targetScale - scale);
    }
    // Checked while still 128 bits wide, as the cast below would silently cut the value.
    if (result > std::numeric_limits<std::int64_t>::max() || result < std::numeric_limits<std::int64_t>::min()) {
        throwOverflow(what);
    }
    return static_cast<std::int64_t>(result);
}

std::int64_t doubleToScaled(double value, int scale, const char* what)
{
    // nearbyint follows the current rounding mode, half to even by default: 2.5 at scale 0 gives
    // 2, and 1.25 at scale -4 gives 12500.
    const double scaled = std::nearbyint(value * std::pow(10.0, -scale));
    // The range is tested on the double, since casting one that is out of range is undefined. 2^63
    // itself does not fit and is excluded, while -2^63 does fit; NaN is not finite and also ends
    // as overflow.
    if (!std::isfinite(scaled) || scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0) {
        throwOverflow(what);
    }
    return static_cast<std::int64_t>(scaled);
}

TDateTime iscToDateTime(ISC_DATE date, ISC_TIME time)
{
    const double days = static_cast<double>(date) - kIscDateOfDayZero;
    const double fraction = static_cast<double>(time) / kTicksPerDay;
    // Before day 0 the fraction still counts forward from midnight: -1.25 is 29 Dec 1899 06:00.
    return days >= 0 ? days + fraction : days - fraction;
}

// The integer of a SMALLINT, INTEGER or BIGINT column, before its scale.
std::int64_t readScaled(const FbColumnValue& value)
{
    // The default reads any other type as a 64-bit integer, so callers must have checked the type.
    switch (value.type) {
    case SQL_SHORT:
        return ReadAs<short>(value.data);
    case SQL_LONG:
        return ReadAs<ISC_LONG>(value.data);
    default:
        return ReadAs<ISC_INT64>(value.data);
    }
}

} // namespace

std::string ScaledToText(std::int64_t value, int scale)
{
    // The sign is cut from the text rather than the number negated, as the lowest 64-bit value has
    // no positive counterpart.
    std::string digits = std::to_string(value);
    if (value < 0) {
        digits.erase(0, 1);
    }
    if (scale > 0) {
        if (value != 0) {
            digits.append(static_cast<std::size_t>(scale), '0');
        }
    } else if (scale < 0) {
        const auto places = static_cast<std::size_t>(-scale);
        // Pads so that a digit stands before the point: 5 at scale -2 becomes "005", then "0.05".
        // The trimming below turns "15.00" into "15." and then "15".
        if (digits.size() <= places) {
            digits.insert(0, places + 1 - digits.size(), '0');
        }
        digits.insert(digits.size() - places, ".");
        while (digits.back() == '0') {
            digits.pop_back();
        }
        if (digits.back() == '.') {
            digits.pop_back();
        }
    }
    return (value < 0 ? "-" : "") + digits;
}

std::string DoubleToText(double value)
{
    char buffer[64];
    // Fifteen digits hide the noise of binary fractions: 0.1 + 0.2 prints as 0.3.
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

std::string DateToText(TDateTime value, bool withTime)
{
    const YearMonthDay ymd = DecodeDate(value);
    const TimeOfDay tod = DecodeTime(value);
    char buffer[40];
    // Milliseconds count in this test but are not printed, so half a second past midnight shows
    // 00:00:00 rather than a bare date.
    if (withTime && (tod.hour != 0 || tod.minute != 0 || tod.second != 0 || tod.millisecond != 0)) {
        std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d:%02d", ymd.year, ymd.month, ymd.day, tod.hour,
                      tod.minute, tod.second);
    } else {
        std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", ymd.year, ymd.month, ymd.day);
    }
    return buffer;
}

ISC_TIMESTAMP ToTimestamp(TDateTime value)
{
    if (!IsValidDate(value)) {
        throwConversion("not a representable date");
    }
    // The reverse of iscToDateTime, with the fraction taken without its sign: -1.25 gives day -1,
    // date 15017, and a quarter of a day, 216000000 ticks.
    const double day = std::trunc(value);
    auto ticks = static_cast<long long>(std::llround(std::fabs(value - day) * kTicksPerDay));
    // A fraction just under 1 can round up to 864000000, a full day; it is held at the last tick
    // rather than carried into the next date.
    ticks = std::min<long long>(ticks, static_cast<long long>(kTicksPerDay) - 1);
    ISC_TIMESTAMP result;
    result.timestamp_date = static_cast<ISC_DATE>(static_cast<long long>(day) + kIscDateOfDayZero);
    result.timestamp_time = static_cast<ISC_TIME>(ticks);
    return result;
}

std::int64_t TextToInteger(std::string_view text)
{
    const std::string_view trimmed = trimBlanks(text);
    std::string_view digits = trimmed;
    // from_chars accepts a minus but not a plus, so the plus is removed by hand.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range) {
        throwOverflow("integer text");
    }
    // The parse must reach the last character, or "12abc" and "12.5" would pass as 12.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        throwConversion("text is not an integer", text);
    }
    return value;
}

double TextToDouble(std::string_view text)
{
    std::string_view digits = trimBlanks(text);
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    double value = 0;
    // from_chars takes a point as the decimal sign whatever the locale.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        throwConversion("text is not a number", text);
    }
    return value;
}

Currency TextToCurrency(std::string_view text)
{
    Currency amount = 0;
    if (!TryParseCurrency(text, amount)) {
        throwConversion("text is not an amount", text);
    }
    return amount;
}

std::string ToText(const FbColumnValue& value)
{
    if (value.isNull) {
        return {};
    }
    const unsigned char* p = value.data;
    switch (value.type) {
    case SQL_TEXT:
        return std::string(reinterpret_cast<const char*>(p), value.length);
    case SQL_VARYING:
        // The first two bytes hold the actual length, and the characters follow them.
        return std::string(reinterpret_cast<const char*>(p) + sizeof(unsigned short), ReadAs<unsigned short>(p));
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return ScaledToText(readScaled(value), value.scale);
    case SQL_FLOAT:
        return DoubleToText(ReadAs<float>(p));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return DoubleToText(ReadAs<double>(p));
    case SQL_TIMESTAMP:
        return DateToText(ToDate(value), true);
    case SQL_TYPE_DATE:
        return DateToText(ToDate(value), false);
    case SQL_TYPE_TIME: {
        const TimeOfDay tod = DecodeTime(ToDate(value));
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", tod.hour, tod.minute, tod.second);
        return buffer;
    }
    case SQL_BOOLEAN:
        return ReadAs<unsigned char>(p) ? "True" : "False";
    default:
        throwConversion("field " + std::string(value.name) + " has a type that cannot be read");
    }
}

std::int64_t ToInteger(const FbColumnValue& value)
{
    if (value.isNull) {
        return 0;
    }
    switch (value.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // Rounds instead of truncating: 125 at scale -1 is 12.5 and gives 12, while 135 gives 14.
        return rescale(readScaled(value), value.scale, 0, "integer");
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return doubleToScaled(ToDouble(value), 0, "integer");
    case SQL_BOOLEAN:
        return ReadAs<unsigned char>(value.data) ? 1 : 0;
    case SQL_TEXT:
    case SQL_VARYING:
        // ToText keeps the padding of a CHAR column; TextToInteger trims it.
        return TextToInteger(ToText(value));
    default:
        throwConversion("field " + std::string(value.name) + " cannot be read as an integer");
    }
}

double ToDouble(const FbColumnValue& value)
{
    if (value.isNull) {
        return 0;
    }
    switch (value.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const auto raw = static_cast<double>(readScaled(value));
        // Dividing by 100 is more exact than multiplying by 0.01, which a double cannot hold
        // exactly. Integers beyond 2^53 may already have lost digits in the cast above.
        return value.scale < 0 ? raw / std::pow(10.0, -value.scale) : raw * std::pow(10.0, value.scale);
    }
    case SQL_FLOAT:
        return ReadAs<float>(value.data);
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return ReadAs<double>(value.data);
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
        return ToDate(value);
    case SQL_BOOLEAN:
        return ReadAs<unsigned char>(value.data) ? 1 : 0;
    case SQL_TEXT:
    case SQL_VARYING:
        return TextToDouble(ToText(value));
    default:
        throwConversion("field " + std::string(value.name) + " cannot be read as a number");
    }
}

Currency ToCurrency(const FbColumnValue& value)
{
    if (value.isNull) {
        return 0;
    }
    switch (value.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // No double is involved, so large amounts keep their last digits.
        return rescale(readScaled(value), value.scale, -4, "currency");
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return doubleToScaled(ToDouble(value), -4, "currency");
    case SQL_BOOLEAN:
        return ReadAs<unsigned char>(value.data) ? kCurrencyScale : 0;
    case SQL_TEXT:
    case SQL_VARYING:
        return TextToCurrency(ToText(value));
    default:
        throwConversion("field " + std::string(value.name) + " cannot be read as an amount");
    }
}

TDateTime ToDate(const FbColumnValue& value)
{
    if (value.isNull) {
        return 0;
    }
    switch (value.type) {
    case SQL_TIMESTAMP: {
        const auto stamp = ReadAs<ISC_TIMESTAMP>(value.data);
        return iscToDateTime(stamp.timestamp_date, stamp.timestamp_time);
    }
    case SQL_TYPE_DATE:
        return iscToDateTime(ReadAs<ISC_DATE>(value.data), 0);
    case SQL_TYPE_TIME:
        // A TIME has no day, so only the fraction remains: 216000000 ticks give 0.25, which is
        // 06:00 on day 0.
        return static_cast<double>(ReadAs<ISC_TIME>(value.data)) / kTicksPerDay;
    default:
        throwConversion("field " + std::string(value.name) + " cannot be read as a date");
    }
}

} // namespace rendo::FbConvert
