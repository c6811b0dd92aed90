#pragma once

#include "calendar/DateCalc.h"
#include "util/Currency.h"

#include <cstdint>
#include <string>

namespace rendo {

// The columns of one asset of the register (KS_SISAN, with the account name from KAMOKUMST)
// that the schedules read. Texts are CP932; a null value reads as 0 or empty.
struct TSisanRec
{
    std::string KANRI;   // management number, at most 20 bytes
    std::string KNAME;   // account name
    std::string MEISYOU; // asset name, at most 20 bytes
    TDateTime SYUTODATE = 0;
    std::int64_t TAIYOUYY = 0;
    Currency SYUTOKIN = 0;
    Currency KISOKIN = 0;
    Currency SYOURITU = 0;
    Currency FUTUSYOUKIN = 0;
    Currency WARISYOUKIN = 0;
    Currency SYOUKINKEI = 0;
    Currency MATUMISYOUKIN = 0;
    std::int64_t SYOUKIKANSTR = 0;
    std::int64_t SYOUKIKANEND = 0;
    Currency KAITEISYUTOKUKAGAKU = 0;
    Currency KAITEISYUTOKUKAGAKU_INPUT = 0;
    std::int64_t ISINPKAITEISYUTOKUKAGAKU = 0;
    std::int64_t TEIRITU250 = 0; // 0 as well when the register has no such column
    std::int64_t TEIRITU200 = 0;
    Currency SYUTOKUKAGAKUCHOSEI = 0;
    Currency ZANKAHOSYOUGAKU = 0;
};

} // namespace rendo
