#pragma once

namespace rendo {

// Days on the office-automation scale: day 0 is 30 December 1899 and the fraction is the time of day.
// For a negative value the day is the integer part truncated toward zero and the time is the absolute
// value of the fraction, so -1.25 is 29 December 1899, 06:00. A null date read from the database is 0.
using TDateTime = double;

struct YearMonthDay
{
    int year;
    int month;
    int day;

    friend bool operator==(const YearMonthDay&, const YearMonthDay&) = default;
};

struct TimeOfDay
{
    int hour;
    int minute;
    int second;
    int millisecond;

    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// Day numbers of the first and last representable dates, 1 January 1 and 31 December 9999.
inline constexpr int MinDateDay = -693593;
inline constexpr int MaxDateDay = 2958465;

// Gregorian rule; false for a year outside 1..9999, which cannot be a date.
bool IsLeapYear(int year);

// 0 for a year outside 1..9999 or a month outside 1..12.
int DaysInMonth(int year, int month);

// False, leaving `out` untouched, for a date outside 1/1/1 .. 9999/12/31 or a day the month does not have.
bool TryEncodeDate(int year, int month, int day, TDateTime& out);

// 0 (the null date) for a date TryEncodeDate refuses; use TryEncodeDate where that must be told apart.
TDateTime EncodeDate(int year, int month, int day);

// True when the day of `date` lies between 1/1/1 and 9999/12/31; false for NaN and infinities too.
bool IsValidDate(TDateTime date);

// The day of `date` as a whole number (truncated toward zero), with no time of day.
TDateTime DateOnly(TDateTime date);

// {0, 0, 0} for a value that is not a representable date.
YearMonthDay DecodeDate(TDateTime date);

// The time is taken to the nearest millisecond but never rounded into the next day, so that it stays
// on the day DecodeDate reports. {0, 0, 0, 0} for a value that is not a representable date.
TimeOfDay DecodeTime(TDateTime date);

// Day of the month, 0 for a value that is not a representable date.
int DayOfMonth(TDateTime date);

// Moves the day by n and keeps the time of day, also across day 0 where the sign of the value changes.
// 0 (the null date) when the date or the result is not representable.
TDateTime AddDays(TDateTime date, int n);

} // namespace rendo
