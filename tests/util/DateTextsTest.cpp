/*
 * Checks how dates become text and text becomes dates, in the Western calendar and in Japanese
 * eras. A TDateTime counts days, with the time of day as the fraction. Whether era years appear is
 * a global switch, and the era table is global too, so the fixture sets the table before each test
 * and resets both afterwards; a test that wants eras turns the switch on itself.
 */
#include "util/DateTexts.h"
#include "calendar/EraTable.h"

#include <gtest/gtest.h>

namespace rendo {
namespace {

// Each test sets the era display it needs and the built-in eras.
class DateTextsTest : public ::testing::Test
{
protected:
    void SetUp() override { SetEraTable(BuiltInEras()); }
    // Runs after a failed test as well, so the switch does not leak into the next one.
    void TearDown() override
    {
        SetEraDisplay(false);
        ClearEraTable();
    }
};

TEST_F(DateTextsTest, DateTextByKind)
{
    // 13:07 is 787 minutes of the day's 1440.
    const TDateTime date = EncodeDate(2024, 3, 5) + (13 * 60 + 7) / 1440.0;
    EXPECT_EQ(DateText(2, date), "24/03/05");
    EXPECT_EQ(DateText(4, date), "2024/03/05");
    EXPECT_EQ(DateText(0, date), "2024/03/05 13:07");
    // Zero means "no date" and gives empty text; TextToDate returns the same zero for text it
    // cannot read.
    EXPECT_EQ(DateText(4, 0), "");
}

TEST_F(DateTextsTest, TextToDateGivesZeroForNonDates)
{
    EXPECT_EQ(TextToDate("2024/03/05"), EncodeDate(2024, 3, 5));
    EXPECT_EQ(TextToDate("2024/3/5"), EncodeDate(2024, 3, 5));
    EXPECT_DOUBLE_EQ(TextToDate("2024/03/05 12:00"), EncodeDate(2024, 3, 5) + 0.5);
    // Includes a day that does not exist, a missing day and trailing characters: the whole text
    // has to be a valid date.
    const char* bad[] = {"", "abc", "2024/02/30", "2024/13/01", "2024/03", "2024/03/05 25:00", "2024/03/05x"};
    for (const char* text : bad) {
        EXPECT_EQ(TextToDate(text), 0) << text;
    }
    // What DateText writes, TextToDate reads back.
    EXPECT_EQ(TextToDate(DateText(4, EncodeDate(1999, 12, 31))), EncodeDate(1999, 12, 31));
}

TEST_F(DateTextsTest, PeriodTextInBothCalendars)
{
    const TDateTime from = EncodeDate(2023, 4, 1);
    const TDateTime to = EncodeDate(2024, 3, 31);
    SetEraDisplay(true);
    // 2019 is year 1 of the era R, so 2023 is year 5 and 2024 year 6.
    EXPECT_EQ(PeriodText(from, to), QString::fromUtf8("R 05/04/01 ～ R 06/03/31"));
    SetEraDisplay(false);
    EXPECT_EQ(PeriodText(from, to), QString::fromUtf8("2023/04/01 ～ 2024/03/31"));
}

TEST_F(DateTextsTest, DateTextKanjiWithEraDisplayOn)
{
    SetEraDisplay(true);
    const TDateTime date = EncodeDate(2023, 4, 1);
    struct Case
    {
        const char* pattern;
        int kind;
        const char* text;
    };
    // Kind 1 puts the era's name in front, 2 its letter, 0 nothing. A single m or d is filled to
    // two places with a blank, mm and dd with a zero. With eras on, the slash pattern gives empty
    // text.
    const Case cases[] = {
        {"yyyy年m月d日", 1, "令和  5年 4月 1日"},
        {"yyyy年m月d日", 2, "R  5年 4月 1日"},
        {"yyyy年m月d日", 0, "5年 4月 1日"},
        {"yy年mm月dd日", 1, "令和 05年04月01日"},
        {"y年", 1, "令和 5年"},
        {"yyyy年 m月 d日", 1, "令和  5年 4月 1日"},
        {"yyyy年 mm月", 2, "R 05年 04月"},
        {"yyyy/mm/dd", 1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateTextKanji(QString::fromUtf8(c.pattern), c.kind, date), QString::fromUtf8(c.text)) << c.pattern;
    }
}

TEST_F(DateTextsTest, DateTextKanjiWithEraDisplayOff)
{
    const TDateTime date = EncodeDate(2023, 4, 1);
    struct Case
    {
        const char* pattern;
        const char* text;
    };
    // The same slash pattern does give a date when eras are off, and a lone y becomes the full
    // year with 年.
    const Case cases[] = {
        {"yyyy年m月d日", "2023年 4月 1日"},
        {"yy年m月d日", "23年 4月 1日"},
        {"yy年m月", "23年 4月"},
        {"y", "2023年"},
        {"yyyy年 m月 d日", "2023年 4月 1日"},
        {"yy年 m月 d日", "23年 4月 1日"},
        {"yyyy/mm/dd", "2023/04/01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateTextKanji(QString::fromUtf8(c.pattern), 1, date), QString::fromUtf8(c.text)) << c.pattern;
    }
}

TEST_F(DateTextsTest, DateTextSlashKinds)
{
    // The first day of the era, so the year is 1.
    const TDateTime date = EncodeDate(2019, 5, 1);
    SetEraDisplay(true);
    EXPECT_EQ(DateTextSlash(QStringLiteral("yyyy/mm/dd"), 2, date), QStringLiteral("R 01/05/01"));
    // Kind 3 drops the blank after the letter that kind 2 writes.
    EXPECT_EQ(DateTextSlash(QStringLiteral("y/m/d"), 3, date), QStringLiteral("R1/5/1"));
    EXPECT_EQ(DateTextSlash(QStringLiteral("yyyy/mm/dd"), 0, date), QStringLiteral("01/05/01"));
    // yy2 drops that blank even under kind 2; with eras off it is a two-digit year.
    EXPECT_EQ(DateTextSlash(QStringLiteral("yy2/mm/dd"), 2, date), QStringLiteral("R01/05/01"));
    EXPECT_EQ(DateTextSlash(QStringLiteral("dd"), 2, date), QString());
    SetEraDisplay(false);
    EXPECT_EQ(DateTextSlash(QStringLiteral("yyyy/m/d"), 2, date), QStringLiteral("2019/ 5/ 1"));
    EXPECT_EQ(DateTextSlash(QStringLiteral("yy2/mm/dd"), 2, date), QStringLiteral("19/05/01"));
    EXPECT_EQ(DateTextSlash(QStringLiteral("yyyy-mm-dd"), 2, date), QStringLiteral("2019-05-01"));
}

TEST_F(DateTextsTest, FormatDatePatternKnowsMinutesAfterHours)
{
    const TDateTime date = EncodeDate(2024, 12, 9) + (8 * 60 + 5) / 1440.0;
    // mm is the month after yyyy but the minutes after hh: 12 and 05 here.
    EXPECT_EQ(FormatDatePattern(QStringLiteral("yyyy/mm/dd hh:mm"), date), QStringLiteral("2024/12/09 08:05"));
    EXPECT_EQ(FormatDatePattern(QStringLiteral("y/m/d h:n"), date), QStringLiteral("24/12/9 8:5"));
    // Quoted letters are copied and not read as a year.
    EXPECT_EQ(FormatDatePattern(QStringLiteral("'yy' yyyy"), date), QStringLiteral("yy 2024"));
}

} // namespace
} // namespace rendo
