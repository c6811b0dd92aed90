#include "calendar/DateCalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace rendo {

void PrintTo(const YearMonthDay& v, std::ostream* os)
{
    *os << v.year << '/' << v.month << '/' << v.day;
}

void PrintTo(const TimeOfDay& v, std::ostream* os)
{
    *os << v.hour << ':' << v.minute << ':' << v.second << '.' << v.millisecond;
}

namespace {

struct Anchor
{
    int year;
    int month;
    int day;
    double serial;
};

// Day numbers worked out independently from a proleptic Gregorian calendar (days since 30 December 1899).
constexpr Anchor Anchors[] = {
    {1, 1, 1, -693593},   {1600, 2, 29, -109512}, {1700, 3, 1, -72987}, {1868, 9, 8, -11435},    {1899, 12, 29, -1},
    {1899, 12, 30, 0},    {1900, 1, 1, 2},        {1900, 2, 28, 60},    {1900, 3, 1, 61},        {1912, 7, 30, 4595},
    {1926, 12, 25, 9856}, {1989, 1, 7, 32515},    {1989, 1, 8, 32516},  {2000, 2, 29, 36585},    {2000, 3, 1, 36586},
    {2019, 4, 30, 43585}, {2019, 5, 1, 43586},    {2024, 2, 29, 45351}, {9999, 12, 31, 2958465},
};

TEST(DateCalcEncode, KnownDaysEncodeAndDecode)
{
    for (const Anchor& a : Anchors) {
        SCOPED_TRACE(testing::Message() << a.year << '/' << a.month << '/' << a.day);
        TDateTime encoded = -12345;
        ASSERT_TRUE(TryEncodeDate(a.year, a.month, a.day, encoded));
        EXPECT_EQ(encoded, a.serial);
        EXPECT_EQ(EncodeDate(a.year, a.month, a.day), a.serial);
        EXPECT_EQ(DecodeDate(a.serial), (YearMonthDay{a.year, a.month, a.day}));
        EXPECT_EQ(DayOfMonth(a.serial), a.day);
    }
}

// Walks every representable day: each decodes to the calendar successor of the one before and encodes back.
TEST(DateCalcEncode, EveryDayFollowsTheCalendarAndRoundTrips)
{
    YearMonthDay prev = DecodeDate(MinDateDay);
    ASSERT_EQ(prev, (YearMonthDay{1, 1, 1}));
    for (int serial = MinDateDay + 1; serial <= MaxDateDay; ++serial) {
        const YearMonthDay cur = DecodeDate(serial);
        YearMonthDay expected = prev;
        if (++expected.day > DaysInMonth(expected.year, expected.month)) {
            expected.day = 1;
            if (++expected.month > 12) {
                expected.month = 1;
                ++expected.year;
            }
        }
        ASSERT_EQ(cur, expected) << "serial " << serial;
        ASSERT_EQ(EncodeDate(cur.year, cur.month, cur.day), serial);
        prev = cur;
    }
    EXPECT_EQ(prev, (YearMonthDay{9999, 12, 31}));
}

TEST(DateCalcEncode, LeapYearsFollowTheGregorianRule)
{
    struct Case
    {
        int year;
        bool leap;
    };
    const Case cases[] = {{1900, false}, {2000, true}, {2024, true}, {2023, false}, {1600, true}, {2100, false},
                          {4, true},     {1, false},   {9996, true}, {0, false},    {-4, false},  {10000, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
        EXPECT_EQ(DaysInMonth(c.year, 2), c.year >= 1 && c.year <= 9999 ? (c.leap ? 29 : 28) : 0) << c.year;
    }
}

TEST(DateCalcEncode, InvalidDatesAreRefusedAndLeaveTheOutputAlone)
{
    struct Case
    {
        int year;
        int month;
        int day;
    };
    const Case cases[] = {{0, 1, 1},     {10000, 1, 1}, {-1, 6, 1},   {1900, 2, 29}, {2023, 2, 29}, {2024, 2, 30},
                          {2024, 4, 31}, {2024, 13, 1}, {2024, 0, 1}, {2024, 1, 0},  {2024, 1, -1}, {2024, 1, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << '/' << c.month << '/' << c.day);
        TDateTime out = 123.5;
        EXPECT_FALSE(TryEncodeDate(c.year, c.month, c.day, out));
        EXPECT_EQ(out, 123.5);
        EXPECT_EQ(EncodeDate(c.year, c.month, c.day), 0.0);
    }
    EXPECT_EQ(DaysInMonth(2024, 0), 0);
    EXPECT_EQ(DaysInMonth(2024, 13), 0);
}

TEST(DateCalcDecode, ValuesOutsideTheRangeDecodeToZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {
        MinDateDay - 1.0, MaxDateDay + 1.0, -1e300, 1e300, inf, -inf, std::numeric_limits<double>::quiet_NaN()};
    for (double v : values) {
        EXPECT_EQ(DecodeDate(v), (YearMonthDay{0, 0, 0})) << v;
        EXPECT_EQ(DecodeTime(v), (TimeOfDay{0, 0, 0, 0})) << v;
        EXPECT_EQ(DayOfMonth(v), 0) << v;
        EXPECT_FALSE(IsValidDate(v)) << v;
    }
    // The day is truncated toward zero, so a time of day does not push the end days out of range.
    EXPECT_EQ(DecodeDate(MinDateDay - 0.75), (YearMonthDay{1, 1, 1}));
    EXPECT_EQ(DecodeTime(MinDateDay - 0.75), (TimeOfDay{18, 0, 0, 0}));
    EXPECT_EQ(DecodeDate(MaxDateDay + 0.999), (YearMonthDay{9999, 12, 31}));
}

TEST(DateCalcDecode, DateAndTimeOfDayOnBothSidesOfDayZero)
{
    struct Case
    {
        double value;
        YearMonthDay date;
        TimeOfDay time;
    };
    const Case cases[] = {
        {0.0, {1899, 12, 30}, {0, 0, 0, 0}},           {0.25, {1899, 12, 30}, {6, 0, 0, 0}},
        {-0.5, {1899, 12, 30}, {12, 0, 0, 0}},         {-1.0, {1899, 12, 29}, {0, 0, 0, 0}},
        {-1.25, {1899, 12, 29}, {6, 0, 0, 0}},         {-2.75, {1899, 12, 28}, {18, 0, 0, 0}},
        {1.75, {1899, 12, 31}, {18, 0, 0, 0}},         {60.5, {1900, 2, 28}, {12, 0, 0, 0}},
        {36585.999, {2000, 2, 29}, {23, 58, 33, 600}}, {-109512.125, {1600, 2, 29}, {3, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeDate(c.value), c.date) << c.value;
        EXPECT_EQ(DecodeTime(c.value), c.time) << c.value;
    }
}

TEST(DateCalcDecode, TimeRoundsToMillisecondsButStaysOnItsDay)
{
    const double ms = (10 * 3600000.0 + 11 * 60000.0 + 12 * 1000.0 + 345) / 86400000.0;
    EXPECT_EQ(DecodeTime(45000 + ms), (TimeOfDay{10, 11, 12, 345}));
    EXPECT_EQ(DecodeTime(-45000 - ms), (TimeOfDay{10, 11, 12, 345}));

    // A hair before midnight would round to 24:00; it must stay the last millisecond of the same day.
    const double lateDay = std::nextafter(45001.0, 0.0);
    EXPECT_EQ(DecodeDate(lateDay), DecodeDate(45000));
    EXPECT_EQ(DecodeTime(lateDay), (TimeOfDay{23, 59, 59, 999}));
    const double lateNegative = std::nextafter(-45001.0, 0.0);
    EXPECT_EQ(DecodeDate(lateNegative), DecodeDate(-45000));
    EXPECT_EQ(DecodeTime(lateNegative), (TimeOfDay{23, 59, 59, 999}));
}

TEST(DateCalcDecode, DateOnlyCutsTowardZero)
{
    EXPECT_EQ(DateOnly(2.75), 2.0);
    EXPECT_EQ(DateOnly(-1.25), -1.0);
    EXPECT_EQ(DateOnly(-2.75), -2.0);
    // -0.5 is day 0 at noon; its day must be a plain 0, not -0, so that it prints and compares as the null date.
    EXPECT_EQ(DateOnly(-0.5), 0.0);
    EXPECT_FALSE(std::signbit(DateOnly(-0.5)));
}

TEST(DateCalcAddDays, MovesTheDayAndKeepsTheTimeAcrossDayZero)
{
    struct Case
    {
        double date;
        int n;
        YearMonthDay day;
        TimeOfDay time;
    };
    const Case cases[] = {
        {0.25, -1, {1899, 12, 29}, {6, 0, 0, 0}},   {1.25, -2, {1899, 12, 29}, {6, 0, 0, 0}},
        {-1.25, 2, {1899, 12, 31}, {6, 0, 0, 0}},   {-1.25, 1, {1899, 12, 30}, {6, 0, 0, 0}},
        {-0.75, -1, {1899, 12, 29}, {18, 0, 0, 0}}, {60, 1, {1900, 3, 1}, {0, 0, 0, 0}},
        {36584.5, 1, {2000, 2, 29}, {12, 0, 0, 0}}, {45351, -365, {2023, 3, 1}, {0, 0, 0, 0}},
        {45351, 366, {2025, 3, 1}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.date << " + " << c.n);
        const TDateTime moved = AddDays(c.date, c.n);
        EXPECT_EQ(DecodeDate(moved), c.day);
        EXPECT_EQ(DecodeTime(moved), c.time);
    }
}

TEST(DateCalcAddDays, ResultsOutsideTheRangeGiveTheNullDate)
{
    EXPECT_EQ(AddDays(MaxDateDay, 1), 0.0);
    EXPECT_EQ(AddDays(MinDateDay, -1), 0.0);
    EXPECT_EQ(AddDays(100, std::numeric_limits<int>::max()), 0.0);
    EXPECT_EQ(AddDays(std::numeric_limits<double>::quiet_NaN(), 1), 0.0);
    EXPECT_EQ(DecodeDate(AddDays(MaxDateDay, 0)), (YearMonthDay{9999, 12, 31}));
    EXPECT_EQ(DecodeDate(AddDays(MinDateDay + 1, -1)), (YearMonthDay{1, 1, 1}));
}

} // namespace
} // namespace rendo
