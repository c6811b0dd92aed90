#include "DemoDepreciation.h"

#include "calendar/FiscalMonths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace rendo {

namespace {

constexpr Currency kYen = kCurrencyScale;

// Rows of the declining-balance tables of the ordinance on useful lives for the lives the
// demonstration uses: rates and revised rates in thousandths, guarantee rates in 1/100000.
struct DecliningRow
{
    int life;
    int rate250;
    int revised250;
    int guarantee250;
    int rate200;
    int revised200;
    int guarantee200;
};

constexpr std::array kDecliningRows{
    DecliningRow{2, 1000, 0, 0, 1000, 0, 0},
    DecliningRow{3, 833, 1000, 2789, 667, 1000, 11089},
    DecliningRow{4, 625, 1000, 5274, 500, 1000, 12499},
    DecliningRow{5, 500, 1000, 6249, 400, 500, 10800},
    DecliningRow{6, 417, 500, 5776, 333, 334, 9911},
    DecliningRow{7, 357, 500, 5496, 286, 334, 8680},
    DecliningRow{8, 313, 334, 5111, 250, 334, 7909},
    DecliningRow{9, 278, 334, 4731, 222, 250, 7126},
    DecliningRow{10, 250, 334, 4448, 200, 250, 6552},
    DecliningRow{11, 227, 250, 4123, 182, 200, 5992},
    DecliningRow{12, 208, 250, 3870, 167, 200, 5566},
    DecliningRow{13, 192, 200, 3633, 154, 167, 5180},
    DecliningRow{14, 179, 200, 3389, 143, 167, 4854},
    DecliningRow{15, 167, 200, 3217, 133, 143, 4565},
    DecliningRow{16, 156, 167, 3063, 125, 143, 4294},
    DecliningRow{17, 147, 167, 2905, 118, 125, 4038},
    DecliningRow{18, 139, 143, 2757, 111, 112, 3884},
    DecliningRow{19, 132, 143, 2616, 105, 112, 3693},
    DecliningRow{20, 125, 143, 2517, 100, 112, 3486},
    DecliningRow{30, 83, 84, 1766, 67, 72, 2366},
    DecliningRow{50, 50, 53, 1072, 40, 42, 1440},
};

struct DecliningRates
{
    Currency rate;
    Currency revised;
    std::int64_t guarantee; // 1/100000
};

DecliningRates decliningRates(int life, bool table250)
{
    for (const DecliningRow& row : kDecliningRows) {
        if (row.life == life) {
            return table250 ? DecliningRates{row.rate250 * 10, row.revised250 * 10, row.guarantee250}
                            : DecliningRates{row.rate200 * 10, row.revised200 * 10, row.guarantee200};
        }
    }
    throw std::invalid_argument("no declining-balance rate for a useful life of " + std::to_string(life) + " years");
}

// Old straight-line rate: 1/life cut to three places; the new one rounds up instead.
Currency oldStraightLineRate(int life)
{
    return 1000 / life * 10;
}

Currency newStraightLineRate(int life)
{
    return (1000 + life - 1) / life * 10;
}

// Old declining-balance rate: 1 - 0.1^(1/life) to three places.
Currency oldDecliningRate(int life)
{
    const long double rate = 1.0L - std::pow(0.1L, 1.0L / static_cast<long double>(life));
    return static_cast<Currency>(std::llround(rate * 1000.0L)) * 10;
}

const TDateTime kNewMethodsFrom = EncodeDate(2007, 4, 1);
const TDateTime k200PercentFrom = EncodeDate(2012, 4, 1);

Currency atLeastZero(Currency value)
{
    return std::max<Currency>(value, 0);
}

// What runs from one year to the next.
struct AssetState
{
    Currency bookValue = 0;
    bool switched = false;     // the guarantee test has moved the asset to the revised rate
    Currency revisedCost = 0;  // book value at the start of the year of the switch
    Currency enteredCost = 0;  // the figure typed in its place, when entered by hand
    bool adjusted = false;     // moved from 250 % to 200 % by the election
    Currency adjustedCost = 0; // book value at the start of the first 200 % year
};

// One year of one asset; `floor` is the book value the year may not go below.
struct YearAmounts
{
    Currency base = 0;
    Currency rate = 0;
    Currency ordinary = 0;
    Currency floor = 0;
};

class YearComputation
{
public:
    YearComputation(const DepreciationFacts& facts, const DemoFiscalYear& year, int months, int roundingMode)
        : m_facts(facts), m_year(year), m_months(months), m_mode(roundingMode),
          m_periodMonths(MonthsBetween(year.sime, year.start, year.end) + 1)
    {
    }

    YearAmounts run(AssetState& state) const
    {
        switch (m_facts.method) {
        case kStraightLine:
        case kDecliningBalance:
            return m_facts.acquired < kNewMethodsFrom ? oldMethod(state) : newMethod(state);
        case kEqualAmortisation:
            return {m_facts.cost, 0,
                    std::min(state.bookValue, yen(CurrencyMulDiv(m_facts.cost, m_months, m_facts.life * 12))), 0};
        case kLumpSum:
            // A whole third of the cost each year, whatever the month of acquisition.
            return {m_facts.cost, 0, std::min(state.bookValue, yen(CurrencyMulDiv(m_facts.cost, m_periodMonths, 36))),
                    0};
        case kSmallAmount:
            return {m_facts.cost, 0, state.bookValue, 0};
        case kLeasePeriod: {
            const Currency base = m_facts.cost - m_facts.residualGuarantee;
            const Currency amount = yen(CurrencyMulDiv(base, m_months, m_facts.life * 12));
            return {base, 0, std::min(amount, atLeastZero(state.bookValue - m_facts.residualGuarantee)),
                    m_facts.residualGuarantee};
        }
        default:
            return {};
        }
    }

private:
    Currency yen(Currency amount) const { return RoundYen(m_mode, amount); }
    Currency prorated(Currency yearly) const { return yen(CurrencyMulDiv(yearly, m_months, m_periodMonths)); }

    YearAmounts oldMethod(AssetState& state) const
    {
        const bool straight = m_facts.method == kStraightLine;
        const Currency rate = straight ? oldStraightLineRate(m_facts.life) : oldDecliningRate(m_facts.life);
        const Currency fivePercent = RoundYen(0, CurrencyMulDiv(m_facts.cost, 5, 100));
        const bool fiveYearsAllowed = m_year.start >= kNewMethodsFrom && m_year.end >= kNewMethodsFrom;
        if (fiveYearsAllowed && state.bookValue <= fivePercent) {
            // The last 5 % less the memo value of 1 yen, spread evenly over 60 months.
            const Currency base = fivePercent - kYen;
            const Currency amount = yen(CurrencyMulDiv(base, m_months, 60));
            return {base, rate, std::min(amount, atLeastZero(state.bookValue - kYen)), kYen};
        }
        const Currency base =
            straight ? m_facts.cost - RoundYen(0, CurrencyMulDiv(m_facts.cost, 10, 100)) : state.bookValue;
        const Currency amount = prorated(CurrencyMul(base, rate));
        return {base, rate, std::min(amount, atLeastZero(state.bookValue - fivePercent)), fivePercent};
    }

    bool uses250Table() const
    {
        if (m_year.end < kNewMethodsFrom) {
            return true;
        }
        if (m_facts.acquired < k200PercentFrom) {
            return !(m_facts.elect200 && m_year.end >= k200PercentFrom);
        }
        return m_facts.elect250 && !m_facts.elect200;
    }

    YearAmounts newMethod(AssetState& state) const
    {
        if (m_facts.method == kStraightLine) {
            const Currency rate = newStraightLineRate(m_facts.life);
            const Currency amount = prorated(CurrencyMul(m_facts.cost, rate));
            return {m_facts.cost, rate, std::min(amount, atLeastZero(state.bookValue - kYen)), kYen};
        }
        const bool table250 = uses250Table();
        const DecliningRates rates = decliningRates(m_facts.life, table250);
        Currency guarantee = CurrencyMulDiv(m_facts.cost, rates.guarantee, 100000);
        if (!table250 && m_facts.elect200 && m_facts.acquired < k200PercentFrom) {
            // The election starts the asset afresh at 200 %, its book value taken as the cost.
            if (!state.adjusted) {
                state.adjusted = true;
                state.adjustedCost = state.bookValue;
                state.switched = false;
            }
            guarantee = RoundYen(0, CurrencyMulDiv(state.adjustedCost, rates.guarantee, 100000));
        }
        const Currency beforeAdjustment = CurrencyMul(state.bookValue, rates.rate);
        if (!state.switched && guarantee > beforeAdjustment) {
            state.switched = true;
            state.revisedCost = state.bookValue;
            if (m_facts.revisedCostEntered) {
                // Typed in as a round figure of thousands.
                state.enteredCost = state.revisedCost / (1000 * kYen) * (1000 * kYen);
            }
        }
        const Currency yearly =
            state.switched
                ? CurrencyMul(m_facts.revisedCostEntered ? state.enteredCost : state.revisedCost, rates.revised)
                : beforeAdjustment;
        return {state.bookValue, rates.rate, std::min(prorated(yearly), atLeastZero(state.bookValue - kYen)), kYen};
    }

    const DepreciationFacts& m_facts;
    const DemoFiscalYear& m_year;
    int m_months;
    int m_mode;
    int m_periodMonths;
};

} // namespace

DemoFiscalYear ShiftFiscalYear(const DemoFiscalYear& year, int years)
{
    DemoFiscalYear shifted = year;
    shifted.start = AddMonths(12 * years, year.start);
    shifted.end = AddDays(AddMonths(12 * (years + 1), year.start), -1);
    return shifted;
}

bool HasDecliningBalanceRates(int life)
{
    return std::any_of(kDecliningRows.begin(), kDecliningRows.end(),
                       [life](const DecliningRow& row) { return row.life == life; });
}

DepreciationValues ComputeDepreciation(const DepreciationFacts& facts, const DemoFiscalYear& year, int roundingMode)
{
    DepreciationValues values;
    values.MATUMISYOUKIN = facts.cost;
    if (facts.method < kStraightLine || facts.method > kLeasePeriod) {
        return values;
    }
    if (facts.life <= 0 && facts.method != kSmallAmount && facts.method != kLumpSum) {
        throw std::invalid_argument("a depreciable asset needs a useful life");
    }
    TDateTime acquired = facts.acquired;
    if (acquired == 0) {
        if (facts.method != kLumpSum) {
            throw std::invalid_argument("only a lump-sum asset may lack its acquisition date");
        }
        acquired = year.start;
    }
    if (acquired > year.end) {
        // Registered ahead of its use: nothing to depreciate yet.
        values.KISOKIN = facts.cost;
        return values;
    }

    int firstYear = 0;
    while (acquired < ShiftFiscalYear(year, firstYear).start) {
        --firstYear;
    }
    DepreciationFacts known = facts;
    known.acquired = acquired;
    AssetState state;
    state.bookValue = facts.cost;
    for (int k = firstYear; k <= 0; ++k) {
        const DemoFiscalYear current = ShiftFiscalYear(year, k);
        const bool wholeYear = k != firstYear || facts.method == kLumpSum;
        const int offset = wholeYear ? 0 : MonthsBetween(current.sime, current.start, acquired);
        const int months = MonthsBetween(current.sime, current.start, current.end) + 1 - offset;
        const Currency startValue = state.bookValue;
        const YearAmounts amounts = YearComputation(known, current, months, roundingMode).run(state);
        Currency additional = 0;
        if (k == 0 && facts.additionalPercent > 0) {
            additional = RoundYen(roundingMode, CurrencyMulDiv(amounts.ordinary, facts.additionalPercent, 100));
            additional = std::min(additional, atLeastZero(startValue - amounts.ordinary - amounts.floor));
        }
        state.bookValue = startValue - amounts.ordinary - additional;
        if (k == 0) {
            values.KISOKIN = amounts.base;
            values.SYOURITU = amounts.rate;
            values.FUTUSYOUKIN = amounts.ordinary;
            values.WARISYOUKIN = additional;
            values.SYOUKINKEI = amounts.ordinary + additional;
            values.MATUMISYOUKIN = state.bookValue;
            values.SYOUKIKANSTR = offset + 1;
            values.SYOUKIKANEND = offset + months;
            if (state.switched) {
                values.KAITEISYUTOKUKAGAKU = state.revisedCost;
                if (facts.revisedCostEntered) {
                    values.KAITEISYUTOKUKAGAKU_INPUT = state.enteredCost;
                    values.ISINPKAITEISYUTOKUKAGAKU = 1;
                }
            }
            if (state.adjusted) {
                values.SYUTOKUKAGAKUCHOSEI = state.adjustedCost;
            }
        }
    }
    return values;
}

} // namespace rendo
