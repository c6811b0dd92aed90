#pragma once

#include "calendar/DateCalc.h"

#include <cstdint>

namespace rendo {

// What the schedules take from the open data set's fiscal year.
struct TGenkaKikanRec
{
    TDateTime Kishu = 0;           // first day of the fiscal year
    TDateTime Kimatu = 0;          // last day of the fiscal year
    std::int64_t PeriodMonths = 0; // accounting months from the data start to the year end, both counted
    int SdaiHasuu1 = 0;            // rounding mode of depreciation amounts

    // From AccInfo() of the open data set.
    static TGenkaKikanRec FromAccInfo();
};

} // namespace rendo
