#include "DecliningBalanceRates.h"

#include <array>
#include <string_view>

namespace rendo {
namespace {

// A decimal of the table as an integer of 10^-places; anything else stops the compilation.
consteval std::int32_t Fixed(std::string_view text, int places)
{
    std::int64_t value = 0;
    int decimals = -1;
    for (const char c : text) {
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9') {
            throw "not a rate";
        }
        value = value * 10 + (c - '0');
        if (decimals >= 0) {
            ++decimals;
        }
    }
    if (text.empty() || decimals > places) {
        throw "not a rate of the table's precision";
    }
    for (int i = decimals < 0 ? 0 : decimals; i < places; ++i) {
        value *= 10;
    }
    if (value > 0x7fffffff) {
        throw "rate out of range";
    }
    return static_cast<std::int32_t>(value);
}

consteval TDecliningBalanceRateRec Rates(std::string_view rate, std::string_view revised, std::string_view guarantee)
{
    return {Fixed(rate, 3), Fixed(revised, 3), Fixed(guarantee, 5)};
}

struct RateRow
{
    int Life;
    TDecliningBalanceRateRec Rate250;
    TDecliningBalanceRateRec Rate200;
};

// Generated from declining_balance_rates.tsv, one line per row:
// RateRow{life, Rates(rate, revised, guarantee) of 250 %, the same of 200 %}.
constexpr auto kRows = std::to_array<RateRow>({
#include "DecliningBalanceRateRows.inc"
});

consteval bool RowsAreTheUsefulLives()
{
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        if (kRows[i].Life != static_cast<int>(i)) {
            return false;
        }
    }
    return kRows.size() == kLongestUsefulLife + 1;
}
static_assert(RowsAreTheUsefulLives(), "the rate file must hold the useful lives 0 to 100 in order");

} // namespace

const TDecliningBalanceRateRec* FindDecliningBalanceRates(DecliningBalanceTable table, std::int64_t usefulLife)
{
    if (usefulLife < 0 || usefulLife > kLongestUsefulLife) {
        return nullptr;
    }
    const RateRow& row = kRows[static_cast<std::size_t>(usefulLife)];
    return table == DecliningBalanceTable::Rate250 ? &row.Rate250 : &row.Rate200;
}

TDecliningBalanceRateRec RatesOfYear(const TDecliningBalanceRateRec& row, int months)
{
    if (months < 1 || months >= 12) {
        return row;
    }
    // The table's rates are not negative, so adding 11 before dividing rounds up.
    const auto prorated = [months](std::int32_t rate) {
        return static_cast<std::int32_t>((std::int64_t{rate} * months + 11) / 12);
    };
    return {prorated(row.Rate), prorated(row.Revised), row.Guarantee};
}

} // namespace rendo
