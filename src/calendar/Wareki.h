#pragma once

#include "DateCalc.h"
#include "EraTable.h"

#include <cstdint>
#include <string>

namespace rendo {

struct TWarekiRec
{
    std::string EraName; // CP932 bytes, empty when no era applies
    std::string EraSign; // empty when no era applies
    std::uint16_t Year;  // year within the era, or the Western year when no era applies
    std::uint16_t Month;
    std::uint16_t Day;
};

// Era, era year, month and day of `date`, walking `eras` newest first. The walk stops at an entry with an
// empty name. A date older than every era is given in the last era walked, with an era year that may be
// 0 or negative, stored modulo 65536. Day 0 (the null date) and earlier days carry no era and the Western
// year. A value that is not a representable date gives an empty record with all numbers 0.
TWarekiRec ToWareki(TDateTime date, const TGengoArray& eras);

// The same against the process-wide era table.
TWarekiRec ToWareki(TDateTime date);

} // namespace rendo
