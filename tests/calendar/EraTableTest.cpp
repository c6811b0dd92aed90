#include "calendar/EraTable.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cmath>
#include <string>
#include <vector>

namespace rendo {
namespace {

// Converts with the C library's own code tables, so a wrong byte in the built-in names shows up.
std::string Utf8ToCp932(const std::string& utf8)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv has no CP932";
        return {};
    }
    std::string in = utf8;
    std::vector<char> out(in.size() * 2 + 8);
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    EXPECT_NE(rc, static_cast<size_t>(-1)) << utf8;
    return std::string(out.data(), out.size() - outLeft);
}

TEST(BuiltInEras, FiveErasNewestFirstWithCp932Names)
{
    struct Expected
    {
        const char* utf8Name;
        const char* sign;
        YearMonthDay start;
    };
    const Expected expected[] = {
        {"令和", "R", {2019, 5, 1}},  {"平成", "H", {1989, 1, 8}}, {"昭和", "S", {1926, 12, 25}},
        {"大正", "T", {1912, 7, 30}}, {"明治", "M", {1868, 9, 8}},
    };
    const TGengoArray eras = BuiltInEras();
    ASSERT_EQ(eras.size(), std::size(expected));
    for (size_t i = 0; i < eras.size(); ++i) {
        SCOPED_TRACE(expected[i].sign);
        EXPECT_EQ(eras[i].Name, Utf8ToCp932(expected[i].utf8Name));
        EXPECT_EQ(eras[i].Name.size(), 4u);
        EXPECT_EQ(eras[i].Sign, expected[i].sign);
        const YearMonthDay start = DecodeDate(eras[i].StartDate);
        EXPECT_EQ(start.year, expected[i].start.year);
        EXPECT_EQ(start.month, expected[i].start.month);
        EXPECT_EQ(start.day, expected[i].start.day);
        EXPECT_EQ(eras[i].StartYear, expected[i].start.year);
        EXPECT_EQ(eras[i].StartDate, std::trunc(eras[i].StartDate)) << "start dates carry no time of day";
    }
}

class ProcessEraTable : public testing::Test
{
protected:
    void SetUp() override { ClearEraTable(); }
    void TearDown() override { ClearEraTable(); }
};

TEST_F(ProcessEraTable, EmptyUntilSetAndClearedAgain)
{
    EXPECT_TRUE(EraTable().empty());
    SetEraTable(BuiltInEras());
    EXPECT_EQ(EraTable().size(), 5u);
    ClearEraTable();
    EXPECT_TRUE(EraTable().empty());
}

TEST_F(ProcessEraTable, RowsReplaceTheBuiltInErasAsGiven)
{
    const TGengoArray rows = {
        {"\x83\x65\x83\x58\x83\x67", "X", EncodeDate(2030, 4, 1), 2030}, // テスト
        {"\x97\xDF\x98\x61", "R", EncodeDate(2019, 5, 1), 2019},         // 令和
    };
    SetEraTable(rows);
    ASSERT_EQ(EraTable().size(), 2u);
    EXPECT_EQ(EraTable()[0].Name, rows[0].Name);
    EXPECT_EQ(EraTable()[0].Sign, "X");
    EXPECT_EQ(EraTable()[0].StartDate, rows[0].StartDate);
    EXPECT_EQ(EraTable()[0].StartYear, 2030);
    EXPECT_EQ(EraTable()[1].Sign, "R");

    // A later table replaces the earlier one entirely rather than adding to it.
    SetEraTable({rows[1]});
    ASSERT_EQ(EraTable().size(), 1u);
    EXPECT_EQ(EraTable()[0].Sign, "R");
}

TEST_F(ProcessEraTable, AnEmptyTableFallsBackToTheBuiltInEras)
{
    SetEraTable({{"x", "X", 1, 1900}});
    SetEraTable({});
    const TGengoArray builtIn = BuiltInEras();
    ASSERT_EQ(EraTable().size(), builtIn.size());
    for (size_t i = 0; i < builtIn.size(); ++i) {
        EXPECT_EQ(EraTable()[i].Name, builtIn[i].Name);
        EXPECT_EQ(EraTable()[i].Sign, builtIn[i].Sign);
        EXPECT_EQ(EraTable()[i].StartDate, builtIn[i].StartDate);
        EXPECT_EQ(EraTable()[i].StartYear, builtIn[i].StartYear);
    }
}

} // namespace
} // namespace rendo
