#pragma once

#include "DecliningBalanceRates.h"
#include "ScheduleAmounts.h"
#include "TGenkaKikanRec.h"
#include "TSisanRec.h"

#include <string>
#include <vector>

namespace rendo {

// The values of one schedule row for one asset of the register, in the order of the
// schedule's item table (ScheduleLayouts.h). `values` is resized to the item count and
// every value is set, so one vector serves every row of a schedule without allocating.
// The assets are taken as they come: the acquisition-date check is the loader's.

void MakeTeigakuRow(const TSisanRec& asset, const TGenkaKikanRec& kikan, std::vector<std::string>& values);
// In a fiscal year shorter than twelve months (FiscalYearMonths) the revised rate is the table's prorated
// (RatesOfYear), while the guarantee rate and amount are the table's as they stand and the guarantee test
// compares the guarantee amount with the base amount at the table's unprorated rate; the rates and amounts
// the register holds are written as they are.
void MakeTeirituRow(const TSisanRec& asset, const TGenkaKikanRec& kikan, std::vector<std::string>& values);
void MakeLeaseRow(const TSisanRec& asset, std::vector<std::string>& values);
void MakeKintouRow(const TSisanRec& asset, std::vector<std::string>& values);
void MakeShougakuRow(const TSisanRec& asset, std::vector<std::string>& values);
void MakeIkkatuRow(const TSisanRec& asset, std::vector<std::string>& values);
// The nine period totals of the lump-sum schedule from the sum of KISOKIN over its rows: the total, the
// months of the fiscal year (FiscalYearMonths) and the deduction limit, total × months ÷ 36 rounded to yen
// by the data set's rounding mode.
void MakeIkkatuTouki(WideCurrency kisokinSum, const TGenkaKikanRec& kikan, std::vector<std::string>& values);
// The calendar months of the fiscal year from its first to its last day, a part month counting as a whole
// one; 12 when a date is null or the dates give no count of 1..12. Every rule of a short year counts by it:
// the lump-sum limit and the declining-balance rates.
int FiscalYearMonths(const TGenkaKikanRec& kikan);

// Acquired before 1 April 2007 (the old depreciation methods).
bool IsOldAsset(const TSisanRec& asset);
// An old asset's cost × 5 % truncated to whole yen.
Currency FivePercentOfCost(const TSisanRec& asset);
// The old asset's book value at the start of the year is at most 5 % of its cost, in a year
// that starts and ends on or after 1 April 2007.
bool IsFiveYearCase(const TSisanRec& asset, const TGenkaKikanRec& kikan);
// The declining-balance table that a new asset's guarantee amount is taken from.
DecliningBalanceTable ChooseRateTable(const TSisanRec& asset, const TGenkaKikanRec& kikan);

} // namespace rendo
