#include "ScheduleRows.h"

#include "ScheduleLayouts.h"
#include "calendar/FiscalMonths.h"
#include "calendar/Wareki.h"
#include "util/ShiftJisText.h"
#include "util/TMojiBunkatu.h"
#include "util/ValueFormat.h"

namespace rendo {
namespace {

// The first days of the new depreciation methods and of the 200 % method.
const TDateTime kApril2007 = EncodeDate(2007, 4, 1);
const TDateTime kApril2012 = EncodeDate(2012, 4, 1);
constexpr int kNameWidth = 16;

consteval std::size_t TG(std::string_view code)
{
    return ItemIndex(kTeigakuItems, code);
}
consteval std::size_t TR(std::string_view code)
{
    return ItemIndex(kTeirituItems, code);
}
consteval std::size_t LS(std::string_view code)
{
    return ItemIndex(kLeaseItems, code);
}
consteval std::size_t KT(std::string_view code)
{
    return ItemIndex(kKintouItems, code);
}
consteval std::size_t SG(std::string_view code)
{
    return ItemIndex(kShougakuItems, code);
}
consteval std::size_t IK(std::string_view code)
{
    return ItemIndex(kIkkatuItems, code);
}
consteval std::size_t IT(std::string_view code)
{
    return ItemIndex(kIkkatuToukiItems, code);
}

void Reset(std::vector<std::string>& values, std::size_t count)
{
    values.resize(count);
    for (std::string& value : values) {
        value.clear();
    }
}

std::string Integer(std::int64_t value)
{
    return FormatInteger(value);
}

std::string DepreciationMonths(const TSisanRec& asset)
{
    return Integer(asset.SYOUKIKANEND - asset.SYOUKIKANSTR + 1);
}

WideCurrency Sum(Currency a, Currency b)
{
    return static_cast<WideCurrency>(a) + b;
}

WideCurrency Difference(Currency a, Currency b)
{
    return static_cast<WideCurrency>(a) - b;
}

// A currency value × a rate of the tables (1/100000), four decimal places.
Currency TimesGuaranteeRate(Currency amount, std::int32_t guarantee)
{
    return CurrencyMulDiv(amount, guarantee, kGuaranteeScale);
}

// A rate of the tables in thousandths as a currency-scaled rate (1/10000).
Currency TableRate(std::int32_t thousandths)
{
    return static_cast<Currency>(thousandths) * (kCurrencyScale / kRateScale);
}

// The rows of the two large schedules share their head: names, the acquisition date twice,
// months, useful life and the book values.
struct HeadItems
{
    std::size_t zokusei, kname, meisyou, era, year, month, day, era2, year2, month2, months, periodMonths, life, cost,
        cost2, endValue, endValue2, depreciation, startValue;
};

void FillHead(const HeadItems& at, const TSisanRec& asset, const TGenkaKikanRec& kikan,
              std::vector<std::string>& values)
{
    values[at.zokusei] = "2";
    CutFixedInto(values[at.kname], asset.KNAME, kNameWidth);
    CutFixedInto(values[at.meisyou], asset.MEISYOU, kNameWidth);
    const TWarekiRec acquired = ToWareki(asset.SYUTODATE);
    values[at.era] = acquired.EraName;
    values[at.year] = Integer(acquired.Year);
    values[at.month] = Integer(acquired.Month);
    values[at.day] = Integer(acquired.Day);
    values[at.era2] = values[at.era];
    values[at.year2] = values[at.year];
    values[at.month2] = values[at.month];
    values[at.months] = DepreciationMonths(asset);
    values[at.periodMonths] = Integer(kikan.PeriodMonths);
    values[at.life] = Integer(asset.TAIYOUYY);
    values[at.cost] = AmountText(asset.SYUTOKIN);
    values[at.cost2] = values[at.cost];
    values[at.endValue] = AmountText(asset.MATUMISYOUKIN);
    values[at.endValue2] = values[at.endValue];
    values[at.depreciation] = AmountText(asset.SYOUKINKEI);
    values[at.startValue] = AmountText(Sum(asset.MATUMISYOUKIN, asset.SYOUKINKEI));
}

// Line 1 and line 2 of a name split at 16 bytes; a name of three or more lines gives none.
// A register may hold a name cut through a character at its 20 bytes; that half character
// becomes a space, as in the cut names, so that no lone lead byte reaches the file.
void SplitName(const std::string& name, std::string& line1, std::string& line2)
{
    TMojiBunkatu pieces;
    pieces.SplitByWidth(MendShiftJis(name), kNameWidth);
    if (pieces.Count() <= 2) {
        line1 = pieces.Piece(0);
        line2 = pieces.Piece(1);
    }
}

} // namespace

bool IsOldAsset(const TSisanRec& asset)
{
    return asset.SYUTODATE < kApril2007;
}

Currency FivePercentOfCost(const TSisanRec& asset)
{
    return RoundYen(0, CurrencyMulDiv(asset.SYUTOKIN, 5, 100));
}

bool IsFiveYearCase(const TSisanRec& asset, const TGenkaKikanRec& kikan)
{
    return kikan.Kishu >= kApril2007 && kikan.Kimatu >= kApril2007 &&
           static_cast<WideCurrency>(FivePercentOfCost(asset)) >= Sum(asset.MATUMISYOUKIN, asset.SYOUKINKEI);
}

DecliningBalanceTable ChooseRateTable(const TSisanRec& asset, const TGenkaKikanRec& kikan)
{
    const bool elect250 = asset.TEIRITU250 == 1;
    const bool elect200 = asset.TEIRITU200 == 1;
    if (kikan.Kimatu < kApril2007) {
        return DecliningBalanceTable::Rate250;
    }
    if (asset.SYUTODATE < kApril2012) {
        return elect200 && asset.SYUTODATE >= kApril2007 ? DecliningBalanceTable::Rate200
                                                         : DecliningBalanceTable::Rate250;
    }
    return elect250 && !elect200 ? DecliningBalanceTable::Rate250 : DecliningBalanceTable::Rate200;
}

void MakeTeigakuRow(const TSisanRec& asset, const TGenkaKikanRec& kikan, std::vector<std::string>& values)
{
    Reset(values, kTeigakuItems.size());
    static constexpr HeadItems kHead{
        TG("TEIGAKU_MEISAI_19_ZOKUSEI"), TG("TEIGAKU_MEISAI_19_0100"), TG("TEIGAKU_MEISAI_19_0300"),
        TG("TEIGAKU_MEISAI_19_0410"),    TG("TEIGAKU_MEISAI_19_0420"), TG("TEIGAKU_MEISAI_19_0430"),
        TG("TEIGAKU_MEISAI_19_0440"),    TG("TEIGAKU_MEISAI_19_0510"), TG("TEIGAKU_MEISAI_19_0520"),
        TG("TEIGAKU_MEISAI_19_0530"),    TG("TEIGAKU_MEISAI_19_0540"), TG("TEIGAKU_MEISAI_19_0550"),
        TG("TEIGAKU_MEISAI_19_0600"),    TG("TEIGAKU_MEISAI_19_0700"), TG("TEIGAKU_MEISAI_19_0900"),
        TG("TEIGAKU_MEISAI_19_1000"),    TG("TEIGAKU_MEISAI_19_1300"), TG("TEIGAKU_MEISAI_19_1400"),
        TG("TEIGAKU_MEISAI_19_1600")};
    FillHead(kHead, asset, kikan, values);

    if (IsOldAsset(asset)) {
        const Currency tenth = RoundYen(0, CurrencyMulDiv(asset.SYUTOKIN, 1, 10));
        values[TG("TEIGAKU_MEISAI_19_1700")] = AmountText(tenth);
        values[TG("TEIGAKU_MEISAI_19_1800")] = AmountText(FivePercentOfCost(asset));
        if (IsFiveYearCase(asset, kikan)) {
            values[TG("TEIGAKU_MEISAI_19_2400")] = TotalText(asset.SYOUKINKEI);
        } else {
            values[TG("TEIGAKU_MEISAI_19_1900")] = AmountText(Difference(asset.SYUTOKIN, tenth));
            values[TG("TEIGAKU_MEISAI_19_2000")] = FormatRate3(asset.SYOURITU);
            values[TG("TEIGAKU_MEISAI_19_2100")] = AmountText(asset.FUTUSYOUKIN);
            values[TG("TEIGAKU_MEISAI_19_2220")] = AmountText(asset.WARISYOUKIN);
            values[TG("TEIGAKU_MEISAI_19_2310")] = "(21)+(22)";
            values[TG("TEIGAKU_MEISAI_19_2320")] = TotalText(asset.SYOUKINKEI);
        }
    } else {
        values[TG("TEIGAKU_MEISAI_19_2500")] = AmountText(asset.KISOKIN);
        values[TG("TEIGAKU_MEISAI_19_2600")] = FormatRate3(asset.SYOURITU);
        values[TG("TEIGAKU_MEISAI_19_2700")] = AmountText(asset.FUTUSYOUKIN);
        values[TG("TEIGAKU_MEISAI_19_2820")] = AmountText(asset.WARISYOUKIN);
        values[TG("TEIGAKU_MEISAI_19_2900")] = TotalText(asset.SYOUKINKEI);
    }
    values[TG("TEIGAKU_MEISAI_19_3000")] = TotalText(asset.SYOUKINKEI);
    values[TG("TEIGAKU_MEISAI_19_3400")] = TotalText(asset.SYOUKINKEI);
    values[TG("TEIGAKU_MEISAI_19_3500")] = TotalText(asset.SYOUKINKEI);
}

void MakeTeirituRow(const TSisanRec& asset, const TGenkaKikanRec& kikan, std::vector<std::string>& values)
{
    Reset(values, kTeirituItems.size());
    static constexpr HeadItems kHead{
        TR("TEIRITU_MEISAI_19_ZOKUSEI"), TR("TEIRITU_MEISAI_19_0100"), TR("TEIRITU_MEISAI_19_0300"),
        TR("TEIRITU_MEISAI_19_0410"),    TR("TEIRITU_MEISAI_19_0420"), TR("TEIRITU_MEISAI_19_0430"),
        TR("TEIRITU_MEISAI_19_0440"),    TR("TEIRITU_MEISAI_19_0510"), TR("TEIRITU_MEISAI_19_0520"),
        TR("TEIRITU_MEISAI_19_0530"),    TR("TEIRITU_MEISAI_19_0540"), TR("TEIRITU_MEISAI_19_0550"),
        TR("TEIRITU_MEISAI_19_0600"),    TR("TEIRITU_MEISAI_19_0700"), TR("TEIRITU_MEISAI_19_0900"),
        TR("TEIRITU_MEISAI_19_1000"),    TR("TEIRITU_MEISAI_19_1300"), TR("TEIRITU_MEISAI_19_1400"),
        TR("TEIRITU_MEISAI_19_1600")};
    FillHead(kHead, asset, kikan, values);
    values[TR("TEIRITU_MEISAI_19_0450")] = Integer(asset.TEIRITU250);
    values[TR("TEIRITU_MEISAI_19_1800")] = AmountText(asset.KISOKIN);

    if (IsOldAsset(asset)) {
        values[TR("TEIRITU_MEISAI_19_1900")] = AmountText(FivePercentOfCost(asset));
        if (IsFiveYearCase(asset, kikan)) {
            values[TR("TEIRITU_MEISAI_19_2400")] = TotalText(asset.SYOUKINKEI);
        } else {
            values[TR("TEIRITU_MEISAI_19_2000")] = FormatRate3(asset.SYOURITU);
            values[TR("TEIRITU_MEISAI_19_2100")] = AmountText(asset.FUTUSYOUKIN);
            values[TR("TEIRITU_MEISAI_19_2220")] = AmountText(asset.WARISYOUKIN);
            values[TR("TEIRITU_MEISAI_19_2310")] = "(21)+(22)";
            values[TR("TEIRITU_MEISAI_19_2320")] = TotalText(asset.SYOUKINKEI);
        }
    } else {
        const bool elect200 = asset.TEIRITU200 == 1;
        // Before adjustment: the base amount at the stored rate.
        const WideCurrency beforeAdjustment = WideMul(asset.KISOKIN, asset.SYOURITU);
        if (elect200) {
            values[TR("TEIRITU_MEISAI_19_0910")] = AmountText(Difference(asset.SYUTOKIN, asset.SYUTOKUKAGAKUCHOSEI));
        }
        values[TR("TEIRITU_MEISAI_19_2500")] = FormatRate3(asset.SYOURITU);
        values[TR("TEIRITU_MEISAI_19_2600")] = AmountText(WideRoundYen(0, beforeAdjustment));
        // A useful life the tables do not know leaves the items that come from them empty.
        if (const TDecliningBalanceRateRec* rates =
                FindDecliningBalanceRates(ChooseRateTable(asset, kikan), asset.TAIYOUYY)) {
            const Currency guaranteeAmount =
                elect200 ? RoundYen(0, TimesGuaranteeRate(asset.SYUTOKUKAGAKUCHOSEI, rates->Guarantee))
                         : TimesGuaranteeRate(asset.SYUTOKIN, rates->Guarantee);
            values[TR("TEIRITU_MEISAI_19_2700")] = FormatRate5(static_cast<double>(rates->Guarantee) / kGuaranteeScale);
            values[TR("TEIRITU_MEISAI_19_2800")] = AmountText(RoundYen(0, guaranteeAmount));
            // A short year prorates the rates, but whether the year's depreciation falls short of the guarantee
            // amount is judged as in a full year: the base amount at the table's rate before proration, whatever
            // rate the register holds for the short year.
            const int months = FiscalYearMonths(kikan);
            const WideCurrency judged = months < 12 ? WideMul(asset.KISOKIN, TableRate(rates->Rate)) : beforeAdjustment;
            if (static_cast<WideCurrency>(guaranteeAmount) > judged) {
                const Currency revisedCost =
                    asset.ISINPKAITEISYUTOKUKAGAKU == 1 ? asset.KAITEISYUTOKUKAGAKU_INPUT : asset.KAITEISYUTOKUKAGAKU;
                values[TR("TEIRITU_MEISAI_19_2900")] = AmountText(revisedCost);
                values[TR("TEIRITU_MEISAI_19_3000")] = FormatRate3(TableRate(RatesOfYear(*rates, months).Revised));
                values[TR("TEIRITU_MEISAI_19_3100")] = AmountText(asset.FUTUSYOUKIN);
            }
        }
        values[TR("TEIRITU_MEISAI_19_3220")] = AmountText(asset.WARISYOUKIN);
        values[TR("TEIRITU_MEISAI_19_3300")] = TotalText(asset.SYOUKINKEI);
    }
    values[TR("TEIRITU_MEISAI_19_3400")] = TotalText(asset.SYOUKINKEI);
    values[TR("TEIRITU_MEISAI_19_3800")] = TotalText(asset.SYOUKINKEI);
    values[TR("TEIRITU_MEISAI_19_3900")] = TotalText(asset.SYOUKINKEI);
}

void MakeLeaseRow(const TSisanRec& asset, std::vector<std::string>& values)
{
    Reset(values, kLeaseItems.size());
    values[LS("LEASE_MEISAI_ZOKUSEI")] = "1";
    CutFixedInto(values[LS("LEASE_MEISAI_0100")], asset.KNAME, kNameWidth);
    CutFixedInto(values[LS("LEASE_MEISAI_0300")], asset.MEISYOU, kNameWidth);
    const TWarekiRec acquired = ToWareki(asset.SYUTODATE);
    values[LS("LEASE_MEISAI_0410")] = acquired.EraName;
    values[LS("LEASE_MEISAI_0420")] = Integer(acquired.Year);
    values[LS("LEASE_MEISAI_0430")] = Integer(acquired.Month);
    values[LS("LEASE_MEISAI_0440")] = Integer(acquired.Day);
    values[LS("LEASE_MEISAI_0510")] = values[LS("LEASE_MEISAI_0410")];
    values[LS("LEASE_MEISAI_0520")] = values[LS("LEASE_MEISAI_0420")];
    values[LS("LEASE_MEISAI_0530")] = values[LS("LEASE_MEISAI_0430")];
    values[LS("LEASE_MEISAI_1700")] = AmountText(asset.SYUTOKIN);
    values[LS("LEASE_MEISAI_1800")] = AmountText(asset.ZANKAHOSYOUGAKU);
    values[LS("LEASE_MEISAI_1900")] = AmountText(Difference(asset.SYUTOKIN, asset.ZANKAHOSYOUGAKU));
    values[LS("LEASE_MEISAI_2420")] = Integer(asset.TAIYOUYY);
    values[LS("LEASE_MEISAI_2500")] = DepreciationMonths(asset);
    values[LS("LEASE_MEISAI_2600")] = AmountText(asset.FUTUSYOUKIN);
}

void MakeKintouRow(const TSisanRec& asset, std::vector<std::string>& values)
{
    Reset(values, kKintouItems.size());
    values[KT("KINTOUSHOUKYAKU_MEISAI_ZOKUSEI")] = "1";
    CutFixedInto(values[KT("KINTOUSHOUKYAKU_MEISAI_0110")], asset.KNAME, kNameWidth);
    CutFixedInto(values[KT("KINTOUSHOUKYAKU_MEISAI_0130")], asset.MEISYOU, kNameWidth);
    const TWarekiRec acquired = ToWareki(asset.SYUTODATE);
    values[KT("KINTOUSHOUKYAKU_MEISAI_0210")] = acquired.EraName;
    values[KT("KINTOUSHOUKYAKU_MEISAI_0220")] = Integer(acquired.Year);
    values[KT("KINTOUSHOUKYAKU_MEISAI_0230")] = Integer(acquired.Month);
    values[KT("KINTOUSHOUKYAKU_MEISAI_0300")] = AmountText(asset.KISOKIN);
    // The amortisation period in months.
    values[KT("KINTOUSHOUKYAKU_MEISAI_0400")] = Integer(asset.TAIYOUYY * 12);
    values[KT("KINTOUSHOUKYAKU_MEISAI_0500")] = DepreciationMonths(asset);
    values[KT("KINTOUSHOUKYAKU_MEISAI_0600")] = AmountText(asset.SYOUKINKEI);
    values[KT("KINTOUSHOUKYAKU_MEISAI_0700")] = AmountText(asset.SYOUKINKEI);
}

void MakeShougakuRow(const TSisanRec& asset, std::vector<std::string>& values)
{
    Reset(values, kShougakuItems.size());
    SplitName(asset.KNAME, values[SG("SHOUGAKU_MEISAI_0110")], values[SG("SHOUGAKU_MEISAI_0120")]);
    SplitName(asset.MEISYOU, values[SG("SHOUGAKU_MEISAI_0310")], values[SG("SHOUGAKU_MEISAI_0320")]);
    const TWarekiRec acquired = ToWareki(asset.SYUTODATE);
    values[SG("SHOUGAKU_MEISAI_0410")] = acquired.EraName;
    values[SG("SHOUGAKU_MEISAI_0420")] = Integer(acquired.Year);
    values[SG("SHOUGAKU_MEISAI_0430")] = Integer(acquired.Month);
    values[SG("SHOUGAKU_MEISAI_0500")] = AmountText(asset.SYUTOKIN);
    values[SG("SHOUGAKU_MEISAI_0700")] = AmountText(asset.SYUTOKIN);
}

void MakeIkkatuRow(const TSisanRec& asset, std::vector<std::string>& values)
{
    Reset(values, kIkkatuItems.size());
    values[IK("IKKATU_MEISAI_0200")] = AmountText(asset.KISOKIN);
    values[IK("IKKATU_MEISAI_0300")] = DepreciationMonths(asset);
    values[IK("IKKATU_MEISAI_0400")] = AmountText(asset.SYOUKINKEI);
    values[IK("IKKATU_MEISAI_0500")] = AmountText(asset.SYOUKINKEI);
}

int FiscalYearMonths(const TGenkaKikanRec& kikan)
{
    // 0 is the null date: a data set without its year's dates states no length.
    const bool stated = DateOnly(kikan.Kishu) != 0 && DateOnly(kikan.Kimatu) != 0;
    const int months = stated ? CalendarMonthsOfPeriod(kikan.Kishu, kikan.Kimatu) : 0;
    // A fiscal year is at most twelve months; a year the data set cannot state keeps the full year.
    return months >= 1 && months <= 12 ? months : 12;
}

void MakeIkkatuTouki(WideCurrency kisokinSum, const TGenkaKikanRec& kikan, std::vector<std::string>& values)
{
    Reset(values, kIkkatuToukiItems.size());
    // The deduction limit is the total spread over 36 months, times the months of this fiscal year: a short
    // year (the first after incorporation, a moved year end) gets less than a third.
    const int months = FiscalYearMonths(kikan);
    const std::string share = AmountText(WideRoundYen(kikan.SdaiHasuu1, WideMulDiv(kisokinSum, months, 36)));
    values[IT("IKKATU_TOUKI_0200")] = AmountText(kisokinSum);
    values[IT("IKKATU_TOUKI_0300")] = Integer(months);
    values[IT("IKKATU_TOUKI_0400")] = share;
    values[IT("IKKATU_TOUKI_0500")] = share;
}

} // namespace rendo
