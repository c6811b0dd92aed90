#include "TGenkaKikanRec.h"

#include "data/AccInfo.h"

namespace rendo {

TGenkaKikanRec TGenkaKikanRec::FromAccInfo()
{
    const TAccInfoRec& info = AccInfo();
    TGenkaKikanRec kikan;
    kikan.Kishu = info.Kishu;
    kikan.Kimatu = info.Kimatu;
    // The offsets of the data start and the year end from the year start, as the opening of
    // the data set worked them out.
    kikan.PeriodMonths = std::int64_t{info.EndOffset} - info.StartOffset + 1;
    kikan.SdaiHasuu1 = info.SdaiHasuu1;
    return kikan;
}

} // namespace rendo
