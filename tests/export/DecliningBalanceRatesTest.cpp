#include "export/DecliningBalanceRates.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace rendo {
namespace {

// "0.02789" as an integer of 10^-places, read independently of the compiled table.
std::int32_t Scaled(const std::string& text, int places)
{
    const std::size_t point = text.find('.');
    std::string digits = point == std::string::npos ? text : text.substr(0, point) + text.substr(point + 1);
    int decimals = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
    for (; decimals < places; ++decimals) {
        digits += '0';
    }
    return std::stoi(digits);
}

TEST(DecliningBalanceRatesTest, CompiledTablesHoldEveryRowOfTheRateFile)
{
    std::ifstream file(RENDO_RATES_TSV);
    ASSERT_TRUE(file) << RENDO_RATES_TSV;
    std::string line;
    int rows = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("life", 0) == 0) {
            continue;
        }
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; std::getline(fields, field, '\t');) {
            f.push_back(field);
        }
        ASSERT_EQ(f.size(), 7u) << line;
        const int life = std::stoi(f[0]);
        EXPECT_EQ(life, rows);
        const TDecliningBalanceRateRec* r250 = FindDecliningBalanceRates(DecliningBalanceTable::Rate250, life);
        const TDecliningBalanceRateRec* r200 = FindDecliningBalanceRates(DecliningBalanceTable::Rate200, life);
        ASSERT_NE(r250, nullptr);
        ASSERT_NE(r200, nullptr);
        EXPECT_EQ(r250->Rate, Scaled(f[1], 3)) << line;
        EXPECT_EQ(r250->Revised, Scaled(f[2], 3)) << line;
        EXPECT_EQ(r250->Guarantee, Scaled(f[3], 5)) << line;
        EXPECT_EQ(r200->Rate, Scaled(f[4], 3)) << line;
        EXPECT_EQ(r200->Revised, Scaled(f[5], 3)) << line;
        EXPECT_EQ(r200->Guarantee, Scaled(f[6], 5)) << line;
        ++rows;
    }
    EXPECT_EQ(rows, kLongestUsefulLife + 1);
}

TEST(DecliningBalanceRatesTest, TellingRowsOfTheOrdinance)
{
    const struct
    {
        int life;
        std::int32_t revised250, guarantee250, revised200, guarantee200;
    } cases[] = {
        {0, 0, 0, 0, 0},
        {1, 0, 0, 0, 0},
        {2, 0, 0, 0, 0},
        {3, 1000, 2789, 1000, 11089},
        {4, 1000, 5274, 1000, 12499},
        {5, 1000, 6249, 500, 10800},
        {6, 500, 5776, 334, 9911},
        {7, 500, 5496, 334, 8680},
        {8, 334, 5111, 334, 7909},
        {9, 334, 4731, 250, 7126},
        {10, 334, 4448, 250, 6552},
        {15, 200, 3217, 143, 4565},
        {20, 143, 2517, 112, 3486},
        {30, 84, 1766, 72, 2366},
        {50, 53, 1072, 42, 1440},
        {100, 26, 546, 20, 742},
    };
    for (const auto& c : cases) {
        const TDecliningBalanceRateRec* r250 = FindDecliningBalanceRates(DecliningBalanceTable::Rate250, c.life);
        const TDecliningBalanceRateRec* r200 = FindDecliningBalanceRates(DecliningBalanceTable::Rate200, c.life);
        ASSERT_TRUE(r250 && r200) << c.life;
        EXPECT_EQ(r250->Revised, c.revised250) << c.life;
        EXPECT_EQ(r250->Guarantee, c.guarantee250) << c.life;
        EXPECT_EQ(r200->Revised, c.revised200) << c.life;
        EXPECT_EQ(r200->Guarantee, c.guarantee200) << c.life;
    }
    for (const std::int64_t life : {std::int64_t{-1}, std::int64_t{101}, std::int64_t{1} << 40}) {
        EXPECT_EQ(FindDecliningBalanceRates(DecliningBalanceTable::Rate250, life), nullptr) << life;
        EXPECT_EQ(FindDecliningBalanceRates(DecliningBalanceTable::Rate200, life), nullptr) << life;
    }
}

TEST(DecliningBalanceRatesTest, AShortYearProratesTheRatesUpToTheThousandthButNotTheGuarantee)
{
    const auto r250 = DecliningBalanceTable::Rate250;
    const auto r200 = DecliningBalanceTable::Rate200;
    const struct
    {
        DecliningBalanceTable table;
        int life;
        int months;
        std::int32_t rate, revised, guarantee;
    } cases[] = {
        // Life 4 on 200 %: 0.500, 1.000, 0.12499. 0.500 × 7 / 12 = 0.29167, 1.000 × 7 / 12 = 0.58333.
        {r200, 4, 6, 250, 500, 12499},
        {r200, 4, 7, 292, 584, 12499},
        {r200, 4, 12, 500, 1000, 12499},
        // Life 15 on 200 %: 0.133, 0.143. × 6 / 12 = 0.0665, 0.0715; × 7 / 12 = 0.07758, 0.08342.
        {r200, 15, 6, 67, 72, 4565},
        {r200, 15, 7, 78, 84, 4565},
        // Life 8 on 250 %: 0.313, 0.334; one month gives 0.02608 and 0.02783.
        {r250, 8, 1, 27, 28, 5111},
        {r250, 8, 11, 287, 307, 5111},
        // Months that state no short year leave the row as it is.
        {r250, 8, 0, 313, 334, 5111},
        {r250, 8, 13, 313, 334, 5111},
    };
    for (const auto& c : cases) {
        const TDecliningBalanceRateRec* row = FindDecliningBalanceRates(c.table, c.life);
        ASSERT_NE(row, nullptr);
        const TDecliningBalanceRateRec year = RatesOfYear(*row, c.months);
        EXPECT_EQ(year.Rate, c.rate) << c.life << " years, " << c.months << " months";
        EXPECT_EQ(year.Revised, c.revised) << c.life << " years, " << c.months << " months";
        EXPECT_EQ(year.Guarantee, c.guarantee) << c.life << " years, " << c.months << " months";
    }
}

} // namespace
} // namespace rendo
