#include "export/ScheduleRows.h"
#include "export/ScheduleLayouts.h"

#include "calendar/EraTable.h"
#include "util/Cp932.h"
#include "util/ValueFormat.h"

#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace rendo {
namespace {

constexpr Currency Yen(std::int64_t yen)
{
    return CurrencyFromYen(yen);
}

// The items of a row that carry a value, with their values.
template <std::size_t N>
std::map<std::string, std::string> Filled(const std::array<std::string_view, N>& items,
                                          const std::vector<std::string>& values)
{
    EXPECT_EQ(values.size(), N);
    std::map<std::string, std::string> filled;
    for (std::size_t i = 0; i < N && i < values.size(); ++i) {
        if (!values[i].empty()) {
            filled.emplace(std::string(items[i]), values[i]);
        }
    }
    return filled;
}

template <std::size_t N>
std::string ValueOf(const std::array<std::string_view, N>& items, const std::vector<std::string>& values,
                    std::string_view code)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (items[i] == code) {
            return values.at(i);
        }
    }
    ADD_FAILURE() << "no item " << code;
    return {};
}

// Keys of the filled items that carry the given suffixes, for comparing which items a case fills.
std::vector<std::string> Keys(const std::map<std::string, std::string>& filled, const std::string& prefix)
{
    std::vector<std::string> keys;
    for (const auto& [code, value] : filled) {
        keys.push_back(code.substr(prefix.size()));
    }
    return keys;
}

class ScheduleRowsTest : public ::testing::Test
{
protected:
    void SetUp() override { SetEraTable({}); }
    void TearDown() override { ClearEraTable(); }

    // A fiscal year from 1 April 2024 to 31 March 2025, twelve months.
    static TGenkaKikanRec Kikan()
    {
        TGenkaKikanRec kikan;
        kikan.Kishu = EncodeDate(2024, 4, 1);
        kikan.Kimatu = EncodeDate(2025, 3, 31);
        kikan.PeriodMonths = 12;
        kikan.SdaiHasuu1 = 1;
        return kikan;
    }
    static TSisanRec Asset(TDateTime acquired)
    {
        TSisanRec asset;
        asset.KNAME = ToCp932(QStringLiteral("器具備品"));
        asset.MEISYOU = "PC-01";
        asset.SYUTODATE = acquired;
        asset.TAIYOUYY = 10;
        asset.SYUTOKIN = Yen(1234567);
        asset.KISOKIN = Yen(800000);
        asset.SYOURITU = 1000; // 0.100
        asset.FUTUSYOUKIN = Yen(80000);
        asset.WARISYOUKIN = Yen(1000);
        asset.SYOUKINKEI = Yen(81000);
        asset.MATUMISYOUKIN = Yen(719000);
        asset.SYOUKIKANSTR = 1;
        asset.SYOUKIKANEND = 12;
        return asset;
    }
    std::vector<std::string> m_values;
};

TEST_F(ScheduleRowsTest, LayoutsHoldTheItemTablesOfTheSixForms)
{
    struct Case
    {
        int kind;
        int method;
        const char* form;
        const char* row;
        std::size_t items;
        const char* first;
        const char* last;
        const char* extra;
        std::size_t extraItems;
    };
    const Case cases[] = {
        {1, 1, "HJK160119", "TEIGAKU_MEISAI_19", 61, "TEIGAKU_MEISAI_19_ZOKUSEI", "TEIGAKU_MEISAI_19_4700", "", 0},
        {2, 2, "HJK160219", "TEIRITU_MEISAI_19", 69, "TEIRITU_MEISAI_19_ZOKUSEI", "TEIRITU_MEISAI_19_5100", "", 0},
        {3, 6, "HJK160419", "LEASE_MEISAI", 60, "LEASE_MEISAI_ZOKUSEI", "LEASE_MEISAI_4300", "LEASE_OTHER", 2},
        {4, 3, "HJK160619", "KINTOUSHOUKYAKU_MEISAI", 17, "KINTOUSHOUKYAKU_MEISAI_ZOKUSEI",
         "KINTOUSHOUKYAKU_MEISAI_1200", "", 0},
        {5, 5, "HJK160719", "SHOUGAKU_MEISAI", 15, "SHOUGAKU_MEISAI_0110", "SHOUGAKU_MEISAI_0700", "", 0},
        {6, 4, "HJK160819", "IKKATU_MEISAI", 15, "IKKATU_MEISAI_0110", "IKKATU_MEISAI_1000", "IKKATU_TOUKI", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const TScheduleLayout& layout = ScheduleLayout(c.kind);
        EXPECT_EQ(layout.Method, c.method);
        EXPECT_EQ(layout.FormCode, c.form);
        EXPECT_EQ(layout.RowElement, c.row);
        ASSERT_EQ(layout.Items.size(), c.items);
        EXPECT_EQ(layout.Items.front(), c.first);
        EXPECT_EQ(layout.Items.back(), c.last);
        EXPECT_EQ(layout.ExtraElement, c.extra);
        EXPECT_EQ(layout.ExtraItems.size(), c.extraItems);
    }
    // The declining-balance table writes 2510 before 2500 and 2610 before 2600.
    EXPECT_LT(ItemIndex(kTeirituItems, "TEIRITU_MEISAI_19_2510"), ItemIndex(kTeirituItems, "TEIRITU_MEISAI_19_2500"));
    EXPECT_LT(ItemIndex(kTeirituItems, "TEIRITU_MEISAI_19_2610"), ItemIndex(kTeirituItems, "TEIRITU_MEISAI_19_2600"));
    EXPECT_EQ(ItemIndex(kTeirituItems, "TEIRITU_MEISAI_19_2600") + 1,
              ItemIndex(kTeirituItems, "TEIRITU_MEISAI_19_2700"));
    EXPECT_THROW(ScheduleLayout(0), std::out_of_range);
    EXPECT_THROW(ScheduleLayout(7), std::out_of_range);
}

TEST_F(ScheduleRowsTest, StraightLineRowsFillTheItemsOfTheirCase)
{
    const std::string prefix = "TEIGAKU_MEISAI_19_";
    const std::vector<std::string> head = {"0100", "0300", "0410", "0420", "0430", "0440",   "0510", "0520",
                                           "0530", "0540", "0550", "0600", "0700", "0900",   "1000", "1300",
                                           "1400", "1600", "3000", "3400", "3500", "ZOKUSEI"};
    const auto with = [&](std::vector<std::string> extra) {
        extra.insert(extra.end(), head.begin(), head.end());
        std::sort(extra.begin(), extra.end());
        return extra;
    };
    struct Case
    {
        const char* name;
        TDateTime acquired;
        Currency endValue;
        std::vector<std::string> filled;
    };
    const Case cases[] = {
        {"old", EncodeDate(2007, 3, 31), Yen(719000),
         with({"1700", "1800", "1900", "2000", "2100", "2220", "2310", "2320"})},
        // Book value at the start 61,728 = 5 % of the cost: the five-year case.
        {"old, five years", EncodeDate(2000, 5, 1), Yen(61728) - Yen(81000), with({"1700", "1800", "2400"})},
        {"new", EncodeDate(2007, 4, 1), Yen(719000), with({"2500", "2600", "2700", "2820", "2900"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSisanRec asset = Asset(c.acquired);
        asset.MATUMISYOUKIN = c.endValue;
        MakeTeigakuRow(asset, Kikan(), m_values);
        EXPECT_EQ(Keys(Filled(kTeigakuItems, m_values), prefix), c.filled);
    }

    TSisanRec asset = Asset(EncodeDate(2007, 3, 31));
    MakeTeigakuRow(asset, Kikan(), m_values);
    const std::map<std::string, std::string> expected = {
        {"TEIGAKU_MEISAI_19_ZOKUSEI", "2"},
        {"TEIGAKU_MEISAI_19_0100", ToCp932(QStringLiteral("器具備品")) + std::string(8, ' ')},
        {"TEIGAKU_MEISAI_19_0300", "PC-01" + std::string(11, ' ')},
        {"TEIGAKU_MEISAI_19_0410", ToCp932(QStringLiteral("平成"))},
        {"TEIGAKU_MEISAI_19_0420", "19"},
        {"TEIGAKU_MEISAI_19_0430", "3"},
        {"TEIGAKU_MEISAI_19_0440", "31"},
        {"TEIGAKU_MEISAI_19_0510", ToCp932(QStringLiteral("平成"))},
        {"TEIGAKU_MEISAI_19_0520", "19"},
        {"TEIGAKU_MEISAI_19_0530", "3"},
        {"TEIGAKU_MEISAI_19_0540", "12"},
        {"TEIGAKU_MEISAI_19_0550", "12"},
        {"TEIGAKU_MEISAI_19_0600", "10"},
        {"TEIGAKU_MEISAI_19_0700", "1234567"},
        {"TEIGAKU_MEISAI_19_0900", "1234567"},
        {"TEIGAKU_MEISAI_19_1000", "719000"},
        {"TEIGAKU_MEISAI_19_1300", "719000"},
        {"TEIGAKU_MEISAI_19_1400", "81000"},
        {"TEIGAKU_MEISAI_19_1600", "800000"},
        {"TEIGAKU_MEISAI_19_1700", "123456"},
        {"TEIGAKU_MEISAI_19_1800", "61728"},
        {"TEIGAKU_MEISAI_19_1900", "1111111"},
        {"TEIGAKU_MEISAI_19_2000", "0.100"},
        {"TEIGAKU_MEISAI_19_2100", "80000"},
        {"TEIGAKU_MEISAI_19_2220", "1000"},
        {"TEIGAKU_MEISAI_19_2310", "(21)+(22)"},
        {"TEIGAKU_MEISAI_19_2320", "81000"},
        {"TEIGAKU_MEISAI_19_3000", "81000"},
        {"TEIGAKU_MEISAI_19_3400", "81000"},
        {"TEIGAKU_MEISAI_19_3500", "81000"},
    };
    EXPECT_EQ(Filled(kTeigakuItems, m_values), expected);
}

TEST_F(ScheduleRowsTest, FiveYearCaseNeedsAYearFromApril2007AndABookValueWithinFivePercent)
{
    struct Case
    {
        TDateTime kishu;
        TDateTime kimatu;
        Currency endValue;
        Currency depreciation;
        bool fiveYears;
    };
    // 5 % of the cost of 1,234,567 yen is 61,728 yen.
    const Case cases[] = {
        {EncodeDate(2007, 3, 1), EncodeDate(2008, 2, 29), 0, 0, false},
        {EncodeDate(2007, 4, 1), EncodeDate(2008, 3, 31), 0, 0, true},
        {EncodeDate(2007, 4, 1), EncodeDate(2008, 3, 31), Yen(61000), Yen(728), true},
        {EncodeDate(2007, 4, 1), EncodeDate(2008, 3, 31), Yen(61000), Yen(729), false},
        {EncodeDate(2024, 4, 1), EncodeDate(2025, 3, 31), Yen(61728), 0, true},
    };
    for (const Case& c : cases) {
        TSisanRec asset = Asset(EncodeDate(2000, 1, 1));
        asset.MATUMISYOUKIN = c.endValue;
        asset.SYOUKINKEI = c.depreciation;
        TGenkaKikanRec kikan = Kikan();
        kikan.Kishu = c.kishu;
        kikan.Kimatu = c.kimatu;
        EXPECT_EQ(IsFiveYearCase(asset, kikan), c.fiveYears) << c.endValue << " " << c.depreciation;

        MakeTeirituRow(asset, kikan, m_values);
        const std::map<std::string, std::string> filled = Filled(kTeirituItems, m_values);
        EXPECT_EQ(filled.count("TEIRITU_MEISAI_19_1900"), 1u);
        EXPECT_EQ(filled.count("TEIRITU_MEISAI_19_2400"), c.fiveYears ? 1u : 0u);
        EXPECT_EQ(filled.count("TEIRITU_MEISAI_19_2320"), c.fiveYears ? 0u : 1u);
        EXPECT_EQ(filled.count("TEIRITU_MEISAI_19_2500"), 0u);
    }
}

TEST_F(ScheduleRowsTest, OldAndNewDecliningBalanceRowsFillTheItemsOfTheirCase)
{
    const std::string prefix = "TEIRITU_MEISAI_19_";
    const std::vector<std::string> head = {"0100", "0300", "0410", "0420", "0430", "0440", "0450", "0510",
                                           "0520", "0530", "0540", "0550", "0600", "0700", "0900", "1000",
                                           "1300", "1400", "1600", "1800", "3400", "3800", "3900", "ZOKUSEI"};
    const auto with = [&](std::vector<std::string> extra) {
        extra.insert(extra.end(), head.begin(), head.end());
        std::sort(extra.begin(), extra.end());
        return extra;
    };
    TSisanRec old = Asset(EncodeDate(2007, 3, 31));
    MakeTeirituRow(old, Kikan(), m_values);
    EXPECT_EQ(Keys(Filled(kTeirituItems, m_values), prefix), with({"1900", "2000", "2100", "2220", "2310", "2320"}));

    // New, 200 % table (acquired from April 2012), life 10: g = 0.06552, G = 80,888.8 > C = 80,000.
    TSisanRec asset = Asset(EncodeDate(2015, 6, 15));
    asset.KAITEISYUTOKUKAGAKU = Yen(500000);
    asset.KAITEISYUTOKUKAGAKU_INPUT = Yen(510000);
    MakeTeirituRow(asset, Kikan(), m_values);
    EXPECT_EQ(Keys(Filled(kTeirituItems, m_values), prefix),
              with({"2500", "2600", "2700", "2800", "2900", "3000", "3100", "3220", "3300"}));
    EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_0450"), "0");
    EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_2500"), "0.100");
    EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_2600"), "80000");
    EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_2700"), "0.06552");
    EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_2800"), "80888");
    EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_2900"), "500000");
    EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_3000"), "0.250");
    EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_3100"), "80000");
    // The entered revised cost applies when its flag is 1.
    asset.ISINPKAITEISYUTOKUKAGAKU = 1;
    MakeTeirituRow(asset, Kikan(), m_values);
    EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_2900"), "510000");
}

TEST_F(ScheduleRowsTest, RateTableFollowsTheYearTheAcquisitionAndTheElections)
{
    struct Case
    {
        TDateTime kimatu;
        TDateTime acquired;
        int elect250;
        int elect200;
        DecliningBalanceTable table;
    };
    const auto r250 = DecliningBalanceTable::Rate250;
    const auto r200 = DecliningBalanceTable::Rate200;
    const TDateTime y2025 = EncodeDate(2025, 3, 31);
    const Case cases[] = {
        {EncodeDate(2007, 3, 31), EncodeDate(2006, 5, 1), 0, 1, r250},
        {y2025, EncodeDate(2012, 3, 31), 0, 0, r250},
        {y2025, EncodeDate(2012, 3, 31), 0, 1, r200},
        {y2025, EncodeDate(2007, 3, 31), 0, 1, r250},
        {y2025, EncodeDate(2012, 4, 1), 0, 0, r200},
        {y2025, EncodeDate(2012, 4, 1), 1, 0, r250},
        {y2025, EncodeDate(2012, 4, 1), 1, 1, r200},
        {y2025, EncodeDate(2012, 4, 1), 2, 0, r200}, // a flag is set only by 1
    };
    for (const Case& c : cases) {
        TSisanRec asset = Asset(c.acquired);
        asset.TEIRITU250 = c.elect250;
        asset.TEIRITU200 = c.elect200;
        TGenkaKikanRec kikan = Kikan();
        kikan.Kimatu = c.kimatu;
        EXPECT_EQ(ChooseRateTable(asset, kikan), c.table)
            << c.acquired << " " << c.elect250 << " " << c.elect200 << " " << c.kimatu;
    }
}

TEST_F(ScheduleRowsTest, GuaranteeAmountTestSetsTheRevisedItems)
{
    // Life 10 on the 250 % table: g = 0.04448, revised rate 0.334. Cost 1,000,000 gives G = 44,480.
    struct Case
    {
        const char* name;
        std::int64_t life;
        Currency kisokin;
        Currency syouritu;
        int elect200;
        Currency chosei;
        const char* g;        // 2700
        const char* gAmount;  // 2800
        const char* revised;  // 3000, empty when G is not above C
        const char* c;        // 2600
        const char* adjusted; // 0910
    };
    const Case cases[] = {
        {"G above C", 10, Yen(177920) - 4, 2500, 0, 0, "0.04448", "44480", "0.334", "44479", ""},
        {"G equal to C", 10, Yen(177920), 2500, 0, 0, "0.04448", "44480", "", "44480", ""},
        {"G below C", 10, Yen(400000), 2500, 0, 0, "0.04448", "44480", "", "100000", ""},
        {"life 0", 0, Yen(400000), 2500, 0, 0, "0.00000", "", "", "100000", ""},
        {"life 2, C negative", 2, -Yen(400000), 2500, 0, 0, "0.00000", "", "0.000", "-100000", ""},
        {"life above the tables", 101, Yen(400000), 2500, 0, 0, "", "", "", "100000", ""},
        {"life below the tables", -1, Yen(400000), 2500, 0, 0, "", "", "", "100000", ""},
        // With the 200 % election, G comes from the adjusted cost, truncated: 700,001 × 0.06552 = 45,864.06552.
        {"200 % election", 10, Yen(100000), 2500, 1, Yen(700001), "0.06552", "45864", "0.250", "25000", "299999"},
        // Truncated, G equals C (183,456 × 0.25 = 45,864): the guarantee amount is not above it.
        {"200 % election, G truncated to C", 10, Yen(183456), 2500, 1, Yen(700001), "0.06552", "45864", "", "45864",
         "299999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSisanRec asset = Asset(EncodeDate(2010, 4, 1));
        asset.SYUTOKIN = Yen(1000000);
        asset.TAIYOUYY = c.life;
        asset.KISOKIN = c.kisokin;
        asset.SYOURITU = c.syouritu;
        asset.TEIRITU200 = c.elect200;
        asset.SYUTOKUKAGAKUCHOSEI = c.chosei;
        asset.KAITEISYUTOKUKAGAKU = Yen(333);
        MakeTeirituRow(asset, Kikan(), m_values);
        EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_2700"), c.g);
        EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_2800"), c.gAmount);
        EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_2600"), c.c);
        EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_3000"), c.revised);
        const bool revised = *c.revised != '\0';
        EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_2900"), revised ? "333" : "");
        EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_3100"), revised ? "80000" : "");
        EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_0910"), c.adjusted);
        EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_3300"), "81000");
    }
}

TEST_F(ScheduleRowsTest, AShortYearProratesTheRevisedRateButJudgesTheGuaranteeByTheFullRate)
{
    // Cost 1,000,000 on the 200 % table. Life 4: rate 0.500, revised 1.000, g = 0.12499, G = 124,990.
    // Life 10: 0.200, 0.250, g = 0.06552, G = 65,520. Life 15: 0.133, 0.143, g = 0.04565, G = 45,650.
    // The stored rate is the register's own (here prorated as the year's depreciation is); 2600 follows it.
    struct Case
    {
        const char* name;
        TDateTime kishu, kimatu;
        std::int64_t life;
        Currency kisokin;
        Currency syouritu;
        const char* c;       // 2600
        const char* g;       // 2700
        const char* gAmount; // 2800
        const char* revised; // 3000, empty when the guarantee test does not hold
    };
    const TDateTime april = EncodeDate(2024, 4, 1);
    const TDateTime september = EncodeDate(2024, 9, 30);
    const TDateTime october = EncodeDate(2024, 10, 31);
    const Case cases[] = {
        // 1.000 × 6 / 12 and 1.000 × 7 / 12 = 0.58333; 200,000 × 0.500 = 100,000 falls short of G.
        {"6 months, life 4", april, september, 4, Yen(200000), 2500, "50000", "0.12499", "124990", "0.500"},
        {"7 months, life 4", april, october, 4, Yen(200000), 2920, "58400", "0.12499", "124990", "0.584"},
        // 300,000 × 0.500 = 150,000 is above G: no revised rate, though the stored prorated rate gives less.
        {"6 months, full rate above G", april, september, 4, Yen(300000), 2500, "75000", "0.12499", "124990", ""},
        {"7 months, full rate above G", april, october, 4, Yen(300000), 2920, "87600", "0.12499", "124990", ""},
        // 0.143 × 6 / 12 = 0.0715 and × 7 / 12 = 0.08342: a fraction below the thousandth rounds up.
        {"6 months, life 15", april, september, 15, Yen(300000), 670, "20100", "0.04565", "45650", "0.072"},
        {"7 months, life 15", april, october, 15, Yen(300000), 780, "23400", "0.04565", "45650", "0.084"},
        {"12 months, life 15", april, EncodeDate(2025, 3, 31), 15, Yen(300000), 1330, "39900", "0.04565", "45650",
         "0.143"},
        // From 15 April to 31 October is seven months, the part month counting whole: 0.250 × 7 / 12 = 0.14583.
        {"7 months from mid-month, life 10", EncodeDate(2024, 4, 15), october, 10, Yen(300000), 1170, "35100",
         "0.06552", "65520", "0.146"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSisanRec asset = Asset(EncodeDate(2015, 6, 15));
        asset.SYUTOKIN = Yen(1000000);
        asset.TAIYOUYY = c.life;
        asset.KISOKIN = c.kisokin;
        asset.SYOURITU = c.syouritu;
        asset.KAITEISYUTOKUKAGAKU = Yen(333);
        TGenkaKikanRec kikan = Kikan();
        kikan.Kishu = c.kishu;
        kikan.Kimatu = c.kimatu;
        MakeTeirituRow(asset, kikan, m_values);
        EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_2500"), FormatRate3(c.syouritu));
        EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_2600"), c.c);
        EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_2700"), c.g);
        EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_2800"), c.gAmount);
        EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_3000"), c.revised);
        const bool revised = *c.revised != '\0';
        EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_2900"), revised ? "333" : "");
        EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_3100"), revised ? "80000" : "");
    }

    // The straight-line rows and the old declining-balance rows write the register's rate: a short year
    // leaves them as a full year has them.
    TGenkaKikanRec shortYear = Kikan();
    shortYear.Kimatu = october;
    for (const TDateTime acquired : {EncodeDate(2007, 3, 31), EncodeDate(2015, 6, 15)}) {
        const TSisanRec asset = Asset(acquired);
        MakeTeigakuRow(asset, Kikan(), m_values);
        const std::vector<std::string> fullYear = m_values;
        MakeTeigakuRow(asset, shortYear, m_values);
        EXPECT_EQ(m_values, fullYear) << acquired;
    }
    const TSisanRec old = Asset(EncodeDate(2007, 3, 31));
    MakeTeirituRow(old, Kikan(), m_values);
    const std::vector<std::string> fullYear = m_values;
    MakeTeirituRow(old, shortYear, m_values);
    EXPECT_EQ(m_values, fullYear);
}

TEST_F(ScheduleRowsTest, AmountsAtTheEdgesOfTheRangeNeitherOverflowNorWrap)
{
    constexpr Currency kMax = std::numeric_limits<Currency>::max();
    constexpr Currency kMin = std::numeric_limits<Currency>::min();
    TSisanRec asset = Asset(EncodeDate(2015, 6, 15));
    asset.SYUTOKIN = kMax;
    asset.MATUMISYOUKIN = kMax;
    asset.SYOUKINKEI = kMax;
    asset.KISOKIN = kMax;
    asset.SYOURITU = kMax;
    asset.SYUTOKUKAGAKUCHOSEI = kMin;
    asset.TEIRITU200 = 1;
    MakeTeirituRow(asset, Kikan(), m_values);
    EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_0700"), "922337203685478");
    EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_1600"), "1844674407370955");
    // (2^63 - 1)^2 / 10^8 yen, truncated.
    EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_2600"), "850705917302346158473969077842");
    EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_0910"), "1844674407370955");
    EXPECT_EQ(ValueOf(kTeirituItems, m_values, "TEIRITU_MEISAI_19_3400"), "922337203685478");

    // An old asset at the bottom of the range: the five-year case, as 5 % of the cost is above the sum.
    asset = Asset(EncodeDate(2000, 1, 1));
    asset.SYUTOKIN = kMin;
    asset.MATUMISYOUKIN = kMin;
    asset.SYOUKINKEI = kMin;
    MakeTeigakuRow(asset, Kikan(), m_values);
    EXPECT_EQ(ValueOf(kTeigakuItems, m_values, "TEIGAKU_MEISAI_19_0700"), "-922337203685478");
    EXPECT_EQ(ValueOf(kTeigakuItems, m_values, "TEIGAKU_MEISAI_19_1600"), "-1844674407370955");
    EXPECT_EQ(ValueOf(kTeigakuItems, m_values, "TEIGAKU_MEISAI_19_1700"), "-92233720368547");
    EXPECT_EQ(ValueOf(kTeigakuItems, m_values, "TEIGAKU_MEISAI_19_2400"), "-922337203685478");
    asset.MATUMISYOUKIN = kMax;
    asset.SYOUKINKEI = kMax;
    MakeTeigakuRow(asset, Kikan(), m_values);
    EXPECT_EQ(ValueOf(kTeigakuItems, m_values, "TEIGAKU_MEISAI_19_1900"), "-830103483316931");

    // Negative amounts round half away from zero; a zero total is "0", a zero amount empty.
    asset = Asset(EncodeDate(2015, 6, 15));
    asset.SYUTOKIN = -Yen(1234567) - 5000;
    asset.SYOUKINKEI = 0;
    MakeTeigakuRow(asset, Kikan(), m_values);
    EXPECT_EQ(ValueOf(kTeigakuItems, m_values, "TEIGAKU_MEISAI_19_0700"), "-1234568");
    EXPECT_EQ(ValueOf(kTeigakuItems, m_values, "TEIGAKU_MEISAI_19_1400"), "");
    EXPECT_EQ(ValueOf(kTeigakuItems, m_values, "TEIGAKU_MEISAI_19_2900"), "0");
    EXPECT_EQ(ValueOf(kTeigakuItems, m_values, "TEIGAKU_MEISAI_19_3000"), "0");

    TGenkaKikanRec truncating = Kikan();
    truncating.SdaiHasuu1 = 0;
    MakeIkkatuTouki(static_cast<WideCurrency>(kMax) * 3, truncating, m_values);
    EXPECT_EQ(m_values[0], "2767011611056433");
    EXPECT_EQ(m_values[2], "922337203685477");
}

TEST_F(ScheduleRowsTest, NamesAreCutToSixteenBytesWithoutHalfCharacters)
{
    const std::string kanji = ToCp932(QStringLiteral("機械装置")); // 8 bytes
    struct Case
    {
        std::string name;
        std::string cut;
    };
    const Case cases[] = {
        {"abc", "abc" + std::string(13, ' ')},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
        // The 16th byte is the lead byte of a double-byte character: it becomes a space.
        {"ABCDEFGHIJKLMNO" + ToCp932(QStringLiteral("機")) + "RS", "ABCDEFGHIJKLMNO "},
        // A lead byte left alone at the end of a name is no character either.
        {"ABCDEFGHIJKLMNO\x8B", "ABCDEFGHIJKLMNO "},
        {kanji + kanji + "AB\x8B", kanji + kanji},
    };
    for (const Case& c : cases) {
        TSisanRec asset = Asset(EncodeDate(2015, 6, 15));
        asset.MEISYOU = c.name;
        asset.KNAME = c.name;
        MakeLeaseRow(asset, m_values);
        EXPECT_EQ(ValueOf(kLeaseItems, m_values, "LEASE_MEISAI_0300"), c.cut);
        EXPECT_EQ(ValueOf(kLeaseItems, m_values, "LEASE_MEISAI_0100"), c.cut);
        MakeKintouRow(asset, m_values);
        EXPECT_EQ(ValueOf(kKintouItems, m_values, "KINTOUSHOUKYAKU_MEISAI_0130"), c.cut);
    }
}

TEST_F(ScheduleRowsTest, SmallAmountNamesSplitIntoTwoLines)
{
    const std::string ki = ToCp932(QStringLiteral("機"));
    struct Case
    {
        std::string name;
        std::string line1;
        std::string line2;
    };
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP", "QRST"},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP", ""},
        {"", "", ""},
        {"ABCDEFGHIJKLMNO" + ki + "RS", "ABCDEFGHIJKLMNO", ki + "RS"},
        // A name of 20 bytes cut through a character by the register: the half character
        // becomes a space, so no lone lead byte reaches the file.
        {ToCp932(QStringLiteral("機械装置機械装置")) + "ABC\x8B", ToCp932(QStringLiteral("機械装置機械装置")), "ABC "},
        // Three lines fill neither.
        {std::string(33, 'A'), "", ""},
    };
    for (const Case& c : cases) {
        TSisanRec asset = Asset(EncodeDate(2024, 6, 1));
        asset.MEISYOU = c.name;
        asset.KNAME = c.name;
        MakeShougakuRow(asset, m_values);
        EXPECT_EQ(ValueOf(kShougakuItems, m_values, "SHOUGAKU_MEISAI_0310"), c.line1) << c.name;
        EXPECT_EQ(ValueOf(kShougakuItems, m_values, "SHOUGAKU_MEISAI_0320"), c.line2) << c.name;
        EXPECT_EQ(ValueOf(kShougakuItems, m_values, "SHOUGAKU_MEISAI_0110"), c.line1) << c.name;
        EXPECT_EQ(ValueOf(kShougakuItems, m_values, "SHOUGAKU_MEISAI_0120"), c.line2) << c.name;
    }
}

TEST_F(ScheduleRowsTest, SmallerSchedulesCopyTheRegister)
{
    TSisanRec asset = Asset(EncodeDate(2024, 6, 1));
    asset.TAIYOUYY = 5;
    asset.SYOUKIKANSTR = 3;
    asset.SYOUKIKANEND = 12;
    const std::string reiwa = ToCp932(QStringLiteral("令和"));

    MakeKintouRow(asset, m_values);
    EXPECT_EQ(Keys(Filled(kKintouItems, m_values), "KINTOUSHOUKYAKU_MEISAI_"),
              (std::vector<std::string>{"0110", "0130", "0210", "0220", "0230", "0300", "0400", "0500", "0600", "0700",
                                        "ZOKUSEI"}));
    EXPECT_EQ(ValueOf(kKintouItems, m_values, "KINTOUSHOUKYAKU_MEISAI_0400"), "60");
    EXPECT_EQ(ValueOf(kKintouItems, m_values, "KINTOUSHOUKYAKU_MEISAI_0500"), "10");
    EXPECT_EQ(ValueOf(kKintouItems, m_values, "KINTOUSHOUKYAKU_MEISAI_0210"), reiwa);
    EXPECT_EQ(ValueOf(kKintouItems, m_values, "KINTOUSHOUKYAKU_MEISAI_0220"), "6");

    MakeLeaseRow(asset, m_values);
    EXPECT_EQ(Keys(Filled(kLeaseItems, m_values), "LEASE_MEISAI_"),
              (std::vector<std::string>{"0100", "0300", "0410", "0420", "0430", "0440", "0510", "0520", "0530", "1700",
                                        "1900", "2420", "2500", "2600", "ZOKUSEI"}));
    EXPECT_EQ(ValueOf(kLeaseItems, m_values, "LEASE_MEISAI_1900"), "1234567");
    asset.ZANKAHOSYOUGAKU = Yen(234567);
    MakeLeaseRow(asset, m_values);
    EXPECT_EQ(ValueOf(kLeaseItems, m_values, "LEASE_MEISAI_1800"), "234567");
    EXPECT_EQ(ValueOf(kLeaseItems, m_values, "LEASE_MEISAI_1900"), "1000000");

    MakeShougakuRow(asset, m_values);
    EXPECT_EQ(Keys(Filled(kShougakuItems, m_values), "SHOUGAKU_MEISAI_"),
              (std::vector<std::string>{"0110", "0310", "0410", "0420", "0430", "0500", "0700"}));

    asset.SYUTODATE = 0;
    MakeIkkatuRow(asset, m_values);
    EXPECT_EQ(Filled(kIkkatuItems, m_values), (std::map<std::string, std::string>{{"IKKATU_MEISAI_0200", "800000"},
                                                                                  {"IKKATU_MEISAI_0300", "10"},
                                                                                  {"IKKATU_MEISAI_0400", "81000"},
                                                                                  {"IKKATU_MEISAI_0500", "81000"}}));
}

TEST_F(ScheduleRowsTest, LumpSumTotalsTakeAThirdOfATwelveMonthYearByTheDataSetsRounding)
{
    const WideCurrency sum = Yen(100000) + Yen(200000) + Yen(300001);
    const struct
    {
        int mode;
        const char* share;
    } cases[] = {{0, "200000"}, {1, "200000"}, {2, "200001"}, {7, "200000"}};
    TGenkaKikanRec kikan = Kikan();
    for (const auto& c : cases) {
        kikan.SdaiHasuu1 = c.mode;
        MakeIkkatuTouki(sum, kikan, m_values);
        EXPECT_EQ(m_values, (std::vector<std::string>{"600001", "12", c.share, c.share, "", "", "", "", ""})) << c.mode;
    }
    // Half a yen: modes 1 and 2 round up, 0 truncates.
    kikan.SdaiHasuu1 = 1;
    MakeIkkatuTouki(Yen(1) + 5000, kikan, m_values);
    EXPECT_EQ(m_values[2], "1"); // 1.5 / 3 = 0.5
    MakeIkkatuTouki(Yen(2), kikan, m_values);
    EXPECT_EQ(m_values[2], "1"); // 0.6667
    kikan.SdaiHasuu1 = 0;
    MakeIkkatuTouki(Yen(2), kikan, m_values);
    EXPECT_EQ(m_values[2], "");
    kikan.SdaiHasuu1 = 2;
    MakeIkkatuTouki(-Yen(2), kikan, m_values);
    EXPECT_EQ(m_values[2], "-1");
}

TEST_F(ScheduleRowsTest, LumpSumLimitOfAShortYearIsTheTotalTimesItsMonthsOver36)
{
    const WideCurrency sum = Yen(600001);
    const struct
    {
        const char* what;
        TDateTime kishu, kimatu;
        int mode;
        const char* months;
        const char* share;
    } cases[] = {
        // 600,001 × 6 / 36 = 100,000.1667
        {"six months", EncodeDate(2024, 4, 1), EncodeDate(2024, 9, 30), 0, "6", "100000"},
        {"six months, rounded up", EncodeDate(2024, 4, 1), EncodeDate(2024, 9, 30), 2, "6", "100001"},
        {"a part month counts whole", EncodeDate(2024, 4, 15), EncodeDate(2024, 9, 30), 1, "6", "100000"},
        // 600,001 / 36 = 16,666.6944
        {"one month", EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29), 1, "1", "16667"},
        {"a few days", EncodeDate(2024, 3, 20), EncodeDate(2024, 3, 31), 0, "1", "16666"},
        // 600,001 × 11 / 36 = 183,333.6389
        {"eleven months to a closing day", EncodeDate(2024, 4, 21), EncodeDate(2025, 3, 20), 1, "11", "183334"},
        {"twelve months to a closing day", EncodeDate(2024, 4, 21), EncodeDate(2025, 4, 20), 1, "12", "200000"},
        // Dates that state no fiscal year keep the full year.
        {"no dates", 0, 0, 1, "12", "200000"},
        {"end before start", EncodeDate(2024, 4, 1), EncodeDate(2024, 3, 31), 1, "12", "200000"},
        {"longer than a year", EncodeDate(2024, 4, 1), EncodeDate(2025, 4, 1), 1, "12", "200000"},
    };
    for (const auto& c : cases) {
        TGenkaKikanRec kikan = Kikan();
        kikan.Kishu = c.kishu;
        kikan.Kimatu = c.kimatu;
        kikan.SdaiHasuu1 = c.mode;
        MakeIkkatuTouki(sum, kikan, m_values);
        EXPECT_EQ(m_values, (std::vector<std::string>{"600001", c.months, c.share, c.share, "", "", "", "", ""}))
            << c.what;
    }
}

} // namespace
} // namespace rendo

#include "export/TGenkaSchedule.h"

namespace rendo {
namespace {

// The store of a schedule grows by blocks: rows before and after a block boundary, values
// whose length takes more than one byte, and a row larger than a block all read back as
// they were added.
TEST(TGenkaScheduleStore, RowsReadBackAcrossBlocks)
{
    TGenkaSchedule schedule(ScheduleLayout(kKindShougaku));
    const std::size_t items = schedule.ItemCount();
    std::vector<std::vector<std::string>> added;
    for (std::size_t row = 0; row < 1500; ++row) {
        std::vector<std::string> values(items);
        for (std::size_t item = 0; item < items; ++item) {
            values[item] = std::string((row * 7 + item * 13) % 300, static_cast<char>('A' + (row + item) % 26));
        }
        if (row == 700) {
            values[3] = std::string((std::size_t{3} << 19) + 5, '\x87'); // 1.5 MB: a block of its own
        }
        schedule.AddRow(values);
        added.push_back(std::move(values));
    }
    ASSERT_EQ(schedule.RowCount(), added.size());
    std::vector<std::string_view> read;
    for (std::size_t row = 0; row < added.size(); ++row) {
        schedule.ReadRow(row, read);
        ASSERT_EQ(std::vector<std::string>(read.begin(), read.end()), added[row]) << "row " << row;
    }
    EXPECT_THROW(schedule.AddRow(std::vector<std::string>(items + 1)), std::invalid_argument);
    EXPECT_THROW(schedule.ReadRow(added.size(), read), std::out_of_range);
    schedule.Clear();
    EXPECT_TRUE(schedule.Empty());
}

} // namespace
} // namespace rendo
