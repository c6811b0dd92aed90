#include "calendar/Wareki.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace rendo {
namespace {

const std::string Reiwa = "\x97\xDF\x98\x61";  // 令和
const std::string Heisei = "\x95\xBD\x90\xAC"; // 平成
const std::string Showa = "\x8F\xBA\x98\x61";  // 昭和
const std::string Taisho = "\x91\xE5\x90\xB3"; // 大正
const std::string Meiji = "\x96\xBE\x8E\xA1";  // 明治

struct Case
{
    const char* what;
    TDateTime date;
    std::string name;
    std::string sign;
    unsigned year;
    unsigned month;
    unsigned day;
};

void ExpectWareki(const TWarekiRec& rec, const Case& c)
{
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rec.EraName, c.name);
    EXPECT_EQ(rec.EraSign, c.sign);
    EXPECT_EQ(rec.Year, c.year);
    EXPECT_EQ(rec.Month, c.month);
    EXPECT_EQ(rec.Day, c.day);
}

TEST(ToWareki, EraChangesWithTheBuiltInEras)
{
    const Case cases[] = {
        {"last day of Heisei", EncodeDate(2019, 4, 30), Heisei, "H", 31, 4, 30},
        {"late on the last day of Heisei", EncodeDate(2019, 4, 30) + 0.999, Heisei, "H", 31, 4, 30},
        {"first day of Reiwa", EncodeDate(2019, 5, 1), Reiwa, "R", 1, 5, 1},
        {"Reiwa later on", EncodeDate(2024, 2, 29) + 0.5, Reiwa, "R", 6, 2, 29},
        {"last day of Showa", EncodeDate(1989, 1, 7), Showa, "S", 64, 1, 7},
        {"first day of Heisei", EncodeDate(1989, 1, 8), Heisei, "H", 1, 1, 8},
        {"first day of Showa", EncodeDate(1926, 12, 25), Showa, "S", 1, 12, 25},
        {"last day of Taisho", EncodeDate(1926, 12, 24), Taisho, "T", 15, 12, 24},
        {"first day of Taisho", EncodeDate(1912, 7, 30), Taisho, "T", 1, 7, 30},
        {"last day of Meiji", EncodeDate(1912, 7, 29), Meiji, "M", 45, 7, 29},
        {"day 1 of the scale", 1, Meiji, "M", 32, 12, 31},
    };
    const TGengoArray eras = BuiltInEras();
    for (const Case& c : cases) {
        ExpectWareki(ToWareki(c.date, eras), c);
    }
}

TEST(ToWareki, DayZeroAndEarlierCarryNoEra)
{
    const Case cases[] = {
        {"null date", 0, "", "", 1899, 12, 30},
        {"day 0 with a time", 0.75, "", "", 1899, 12, 30},
        {"day 0 with a time, negative form", -0.5, "", "", 1899, 12, 30},
        {"day -1", -1.25, "", "", 1899, 12, 29},
        {"before Meiji", EncodeDate(1868, 9, 7), "", "", 1868, 9, 7},
        {"first representable day", EncodeDate(1, 1, 1), "", "", 1, 1, 1},
    };
    const TGengoArray eras = BuiltInEras();
    for (const Case& c : cases) {
        ExpectWareki(ToWareki(c.date, eras), c);
    }
}

TEST(ToWareki, DatesOlderThanEveryEraUseTheLastEraWithAWrappedYear)
{
    const TGengoArray onlyReiwa = {{Reiwa, "R", EncodeDate(2019, 5, 1), 2019}};
    ExpectWareki(ToWareki(EncodeDate(2019, 4, 30), onlyReiwa), {"year 1 before the start", 0, Reiwa, "R", 1, 4, 30});
    ExpectWareki(ToWareki(EncodeDate(2018, 6, 1), onlyReiwa), {"year 0", 0, Reiwa, "R", 0, 6, 1});
    ExpectWareki(ToWareki(EncodeDate(1900, 1, 1), onlyReiwa), {"negative year", 0, Reiwa, "R", 65536 - 118, 1, 1});

    // The year is worked out wide enough for any 32-bit start year before it is cut to 16 bits.
    const TGengoArray farAway = {{"far", "F", EncodeDate(9999, 1, 1), std::numeric_limits<std::int32_t>::max()},
                                 {"old", "O", EncodeDate(9000, 1, 1), std::numeric_limits<std::int32_t>::min()}};
    const std::int64_t expected = std::int64_t{2024} - std::numeric_limits<std::int32_t>::min() + 1;
    ExpectWareki(ToWareki(EncodeDate(2024, 3, 1), farAway),
                 {"extreme start year", 0, "old", "O", static_cast<unsigned>(expected % 65536), 3, 1});
}

TEST(ToWareki, TablesWithoutUsableEntriesGiveTheWesternYear)
{
    const TDateTime date = EncodeDate(2024, 7, 15);
    ExpectWareki(ToWareki(date, TGengoArray{}), {"empty table", 0, "", "", 2024, 7, 15});

    const TGengoArray blankFirst = {{"", "", EncodeDate(2019, 5, 1), 2019},
                                    {Heisei, "H", EncodeDate(1989, 1, 8), 1989}};
    ExpectWareki(ToWareki(date, blankFirst), {"blank first entry", 0, "", "", 2024, 7, 15});

    // A blank name ends the table: an older date stays in the era walked last.
    const TGengoArray blankMiddle = {{Reiwa, "R", EncodeDate(2019, 5, 1), 2019},
                                     {"", "", EncodeDate(1989, 1, 8), 1989},
                                     {Heisei, "H", EncodeDate(1989, 1, 8), 1989}};
    ExpectWareki(ToWareki(EncodeDate(2000, 1, 1), blankMiddle),
                 {"blank middle entry", 0, Reiwa, "R", 65536 - 18, 1, 1});
}

TEST(ToWareki, ValuesThatAreNoDateGiveAnEmptyRecord)
{
    const TGengoArray eras = BuiltInEras();
    for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     MaxDateDay + 1.0, MinDateDay - 1.0}) {
        ExpectWareki(ToWareki(v, eras), {"not a date", 0, "", "", 0, 0, 0});
    }
}

class ProcessWideWareki : public testing::Test
{
protected:
    void SetUp() override { ClearEraTable(); }
    void TearDown() override { ClearEraTable(); }
};

TEST_F(ProcessWideWareki, UsesWhateverTableIsInstalled)
{
    const TDateTime date = EncodeDate(2019, 5, 1);
    ExpectWareki(ToWareki(date), {"nothing installed", 0, "", "", 2019, 5, 1});

    SetEraTable({});
    ExpectWareki(ToWareki(date), {"fallback eras", 0, Reiwa, "R", 1, 5, 1});

    const std::string future = "\x83\x65\x83\x58\x83\x67"; // テスト
    SetEraTable({{future, "X", EncodeDate(2030, 4, 1), 2030}, {Reiwa, "R", EncodeDate(2019, 5, 1), 2019}});
    ExpectWareki(ToWareki(EncodeDate(2031, 1, 1)), {"custom newest era", 0, future, "X", 2, 1, 1});
    ExpectWareki(ToWareki(EncodeDate(2030, 3, 31)), {"custom table, older era", 0, Reiwa, "R", 12, 3, 31});
    // Heisei is gone with the built-in table, so 1990 counts back from Reiwa.
    ExpectWareki(ToWareki(EncodeDate(1990, 6, 1)), {"built-ins replaced", 0, Reiwa, "R", 65536 - 28, 6, 1});
}

} // namespace
} // namespace rendo
