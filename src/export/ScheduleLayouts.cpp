#include "ScheduleLayouts.h"

#include <stdexcept>

namespace rendo {
namespace {

const std::array<TScheduleLayout, kScheduleKindCount> kLayouts = {{
    {kKindTeigaku, 1, "HJK160119", "TEIGAKU_MEISAI_19", kTeigakuItems, {}, {}},
    {kKindTeiritu, 2, "HJK160219", "TEIRITU_MEISAI_19", kTeirituItems, {}, {}},
    {kKindLease, 6, "HJK160419", "LEASE_MEISAI", kLeaseItems, "LEASE_OTHER", kLeaseOtherItems},
    {kKindKintou, 3, "HJK160619", "KINTOUSHOUKYAKU_MEISAI", kKintouItems, {}, {}},
    {kKindShougaku, 5, "HJK160719", "SHOUGAKU_MEISAI", kShougakuItems, {}, {}},
    {kKindIkkatu, 4, "HJK160819", "IKKATU_MEISAI", kIkkatuItems, "IKKATU_TOUKI", kIkkatuToukiItems},
}};

} // namespace

const TScheduleLayout& ScheduleLayout(int kind)
{
    if (kind < 1 || kind > kScheduleKindCount) {
        throw std::out_of_range("schedule kind");
    }
    return kLayouts[static_cast<std::size_t>(kind - 1)];
}

} // namespace rendo
