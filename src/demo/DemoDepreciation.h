#pragma once

#include "calendar/DateCalc.h"
#include "util/Currency.h"

namespace rendo {

// The depreciation the accounting product keeps in its asset register (KS_SISAN) for one
// fiscal year: the sample installation stores what the product would have computed, so that
// the figures of a schedule agree with each other (book value at the start less the
// depreciation of the year gives the book value at the end).
//
// The rules are those of the corporate tax law as the product applies them: old straight-line
// and declining-balance methods for assets acquired before 1 April 2007 (down to 5 % of the
// cost, then the remainder less 1 yen over five years), the new methods from that day (down
// to 1 yen; declining balance at 250 % until 31 March 2012 and at 200 % afterwards, with the
// guarantee amount switching to the revised rate), equal amortisation, lump-sum assets over
// 36 months, small-amount assets written off at once and leases over the lease period.

// Method codes of GSHOUHOU.
enum DepreciationMethod : int
{
    kNotDepreciated = 0,
    kStraightLine = 1,
    kDecliningBalance = 2,
    kEqualAmortisation = 3,
    kLumpSum = 4,
    kSmallAmount = 5,
    kLeasePeriod = 6,
};

struct DemoFiscalYear
{
    TDateTime start = 0;
    TDateTime end = 0;
    int sime = 99; // closing day: 1..28, or 99 for the end of the month
};

// The fiscal year `years` years later (earlier when negative), with the same closing day.
DemoFiscalYear ShiftFiscalYear(const DemoFiscalYear& year, int years);

struct DepreciationFacts
{
    int method = kNotDepreciated;
    TDateTime acquired = 0; // 0: no date (lump-sum assets only; counted from the year itself)
    int life = 0;           // useful life in years; lease period in years for leases
    Currency cost = 0;
    bool elect250 = false;           // TEIRITU250: keeps the 250 % method after 31 March 2012
    bool elect200 = false;           // TEIRITU200: moves a 250 % asset to 200 % from that day
    Currency residualGuarantee = 0;  // ZANKAHOSYOUGAKU of a lease
    int additionalPercent = 0;       // increased depreciation of the year, percent of the ordinary amount
    bool revisedCostEntered = false; // the revised cost was entered by hand (a round figure)
};

// The register values of the year, named after their columns.
struct DepreciationValues
{
    Currency KISOKIN = 0;
    Currency SYOURITU = 0;
    Currency FUTUSYOUKIN = 0;
    Currency WARISYOUKIN = 0;
    Currency SYOUKINKEI = 0;
    Currency MATUMISYOUKIN = 0;
    int SYOUKIKANSTR = 0;
    int SYOUKIKANEND = 0;
    Currency KAITEISYUTOKUKAGAKU = 0;
    Currency KAITEISYUTOKUKAGAKU_INPUT = 0;
    int ISINPKAITEISYUTOKUKAGAKU = 0;
    Currency SYUTOKUKAGAKUCHOSEI = 0;
};

// The values of `year` for the asset, every yearly amount brought to whole yen with the data
// set's rounding mode. Throws std::invalid_argument for facts the product would refuse (no
// date outside the lump-sum method, a useful life without a declining-balance rate).
DepreciationValues ComputeDepreciation(const DepreciationFacts& facts, const DemoFiscalYear& year, int roundingMode);

// Whether the declining-balance tables have a row for this useful life.
bool HasDecliningBalanceRates(int life);

} // namespace rendo
