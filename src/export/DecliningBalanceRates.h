#pragma once

#include <cstdint>

namespace rendo {

// The declining-balance rate tables of the ordinance on useful lives, one row per useful
// life from 0 to 100 years, compiled from declining_balance_rates.tsv beside this file.
// Rates are exact integers: the rate and the revised rate in thousandths, the guarantee
// rate in hundred-thousandths, as the tables print them.

enum class DecliningBalanceTable
{
    Rate250, // 250 % method (acquired from 1 April 2007 to 31 March 2012)
    Rate200, // 200 % method (acquired from 1 April 2012)
};

struct TDecliningBalanceRateRec
{
    std::int32_t Rate = 0;      // 償却率, 1/1000
    std::int32_t Revised = 0;   // 改定償却率, 1/1000
    std::int32_t Guarantee = 0; // 保証率, 1/100000
};

inline constexpr std::int32_t kRateScale = 1000;
inline constexpr std::int32_t kGuaranteeScale = 100000;
inline constexpr int kLongestUsefulLife = 100;

// The row of the useful life; nullptr when the tables have no such row (outside 0..100).
const TDecliningBalanceRateRec* FindDecliningBalanceRates(DecliningBalanceTable table, std::int64_t usefulLife);

// The rates of a fiscal year of `months` months: in a year shorter than twelve, the rate and the revised
// rate are the row's × months ÷ 12 with a fraction of a thousandth rounded up; the guarantee rate is the
// row's in every year. Months outside 1..11 give the row as it stands.
TDecliningBalanceRateRec RatesOfYear(const TDecliningBalanceRateRec& row, int months);

} // namespace rendo
