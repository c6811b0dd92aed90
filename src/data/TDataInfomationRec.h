#pragma once

#include <cstdint>
#include <string>

namespace rendo {

// The summary of one data set with its usage status, as kept in the folder's "vxacc.ini"
// (section DATASTS: the first eight fields, DATAINFO: the rest, in this order). Texts are
// CP932; dates are texts "yyyy/mm/dd".
struct TDataInfomationRec
{
    std::uint8_t Status = 1; // 0 unreachable, 1 not in use, 2 in use, 3 locked, 7 pasting, 10 damaged
    std::int32_t OpCode = 0;
    std::string OpName;
    std::uint8_t ShareStatus = 1; // 1 shared copy not taken out, 2 taken out
    std::int32_t ShareOpCode = 0;
    std::string ShareOpName;
    std::int32_t UpdateLock = 0;
    std::int32_t ReadOnly = 0;

    std::string DataListName;
    std::string Code;
    std::int32_t DataKbn = 0;
    std::int32_t CodeKbn = 0;
    std::string Shougou;
    std::string Kana;
    std::int32_t Nendo = 0;
    std::string Kishu;
    std::string Kimatu;
    std::int32_t Tanto = 0;
    std::int32_t Siten = 0;
    std::int32_t SitenCnt = 0;
    std::int32_t Bumon = 0;
    std::int32_t BumonCnt = 0;
    std::int32_t Siwake = 0;
    std::int32_t TotalSiwake = 0;
    std::int32_t VerMajor = 0;
    std::int32_t VerMinor1 = 0;
    std::int32_t VerMinor2 = 0;
    std::string VerName; // VERSION2, the product version name
    std::uint8_t GassanKbn = 0;
    std::int32_t UseMyNumber = 0;
    std::uint8_t CloudShare = 0;
};

// Every field to its default.
inline void InitDataInfoRec(TDataInfomationRec& rec)
{
    rec = TDataInfomationRec{};
}

} // namespace rendo
