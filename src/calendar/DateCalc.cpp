#include "DateCalc.h"

#include <cmath>
#include <cstdint>

namespace rendo {

namespace {

// Day 0 of the scale counted from 1 January 1970, the epoch of the civil-day arithmetic below.
constexpr std::int64_t ScaleOffset = 25569;
constexpr std::int64_t MillisecondsPerDay = 86400000;

bool YearInRange(int year)
{
    return year >= 1 && year <= 9999;
}

// Days from 1 January 1970 in the proleptic Gregorian calendar; 400-year cycles keep it exact for any year.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d)
{
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

YearMonthDay CivilFromDays(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

} // namespace

bool IsLeapYear(int year)
{
    if (!YearInRange(year)) {
        return false;
    }
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (!YearInRange(year) || month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && IsLeapYear(year) ? 29 : Days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out)
{
    if (day < 1 || day > DaysInMonth(year, month)) {
        return false;
    }
    out = static_cast<TDateTime>(DaysFromCivil(year, month, day) + ScaleOffset);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result = 0;
    TryEncodeDate(year, month, day, result);
    return result;
}

bool IsValidDate(TDateTime date)
{
    if (!std::isfinite(date)) {
        return false;
    }
    const double day = std::trunc(date);
    return day >= MinDateDay && day <= MaxDateDay;
}

TDateTime DateOnly(TDateTime date)
{
    // Adding 0.0 turns the -0.0 that trunc gives for -0.5 into a plain 0.
    return std::trunc(date) + 0.0;
}

YearMonthDay DecodeDate(TDateTime date)
{
    if (!IsValidDate(date)) {
        return {0, 0, 0};
    }
    return CivilFromDays(static_cast<std::int64_t>(std::trunc(date)) - ScaleOffset);
}

TimeOfDay DecodeTime(TDateTime date)
{
    if (!IsValidDate(date)) {
        return {0, 0, 0, 0};
    }
    const double fraction = std::fabs(date - std::trunc(date));
    std::int64_t ms = std::llround(fraction * static_cast<double>(MillisecondsPerDay));
    if (ms >= MillisecondsPerDay) {
        ms = MillisecondsPerDay - 1;
    }
    return {static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
            static_cast<int>(ms % 1000)};
}

int DayOfMonth(TDateTime date)
{
    return DecodeDate(date).day;
}

TDateTime AddDays(TDateTime date, int n)
{
    if (!IsValidDate(date)) {
        return 0;
    }
    // Plain addition would be wrong once the sign flips: 0.25 - 1 = -0.75 reads as day 0, 18:00.
    const double day = std::trunc(date);
    const double time = std::fabs(date - day);
    const double newDay = day + n;
    if (newDay < MinDateDay || newDay > MaxDateDay) {
        return 0;
    }
    return newDay < 0 ? newDay - time : newDay + time;
}

} // namespace rendo
