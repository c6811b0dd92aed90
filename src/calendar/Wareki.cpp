#include "Wareki.h"

#include <cmath>

namespace rendo {

TWarekiRec ToWareki(TDateTime date, const TGengoArray& eras)
{
    TWarekiRec rec{"", "", 0, 0, 0};
    if (!IsValidDate(date)) {
        return rec;
    }
    const YearMonthDay ymd = DecodeDate(date);
    rec.Month = static_cast<std::uint16_t>(ymd.month);
    rec.Day = static_cast<std::uint16_t>(ymd.day);

    // Eras are compared by whole days: an era starts at the beginning of its first day, whatever the time.
    const double day = std::trunc(date);
    if (day > 0) {
        for (const TGengoRec& era : eras) {
            if (era.Name.empty()) {
                break;
            }
            rec.EraName = era.Name;
            rec.EraSign = era.Sign;
            // 64-bit so that any 32-bit start year works; the 16-bit field keeps the value modulo 65536.
            const std::int64_t year = std::int64_t{ymd.year} - era.StartYear + 1;
            rec.Year = static_cast<std::uint16_t>(year);
            if (day >= std::trunc(era.StartDate)) {
                break;
            }
        }
    }
    if (rec.EraName.empty()) {
        rec.Year = static_cast<std::uint16_t>(ymd.year);
    }
    return rec;
}

TWarekiRec ToWareki(TDateTime date)
{
    return ToWareki(date, EraTable());
}

} // namespace rendo
