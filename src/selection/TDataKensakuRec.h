#pragma once

#include <cstdint>
#include <string>

namespace rendo {

// One row of the search conditions (KENSAKUJYOKEN) in memory. Texts are CP932. SORTCOL is held
// as the grid column of the data selection (1 code, 3 name, 4 fiscal year, 5 period, 6 folder,
// 7 version, 0 list order); the stored code is converted on reading and writing (DataListSort.h).
struct TDataKensakuRec
{
    std::int32_t OPCODE = 0;
    std::int32_t LISTTYPE = 0;
    std::int32_t JYOKENUSE = 0; // 1: the conditions apply
    std::int32_t DATATYPE = 0;  // 0 any; -13 corporation or medical corporation
    std::int32_t CODETYPE = 0;  // 0 any sub-kind
    std::string DATACODE;
    std::string DATANAME;
    std::int32_t TANTO = 0;
    std::string DATAVER;
    std::string DATAVER2;
    std::int32_t VersionCompareKind = 0; // 0 same major and minor, 1 same major, 2 at least
    std::string SEIHINNAME;
    std::int32_t SORTCOL = 0;
    std::int32_t SORTTYPE = 0; // 0 ascending, 1 descending
    std::string Yobi1;
    std::string Yobi2;

    // The filter fields cleared; key and sort kept.
    void ClearFilter()
    {
        DATATYPE = 0;
        CODETYPE = 0;
        DATACODE.clear();
        DATANAME.clear();
        TANTO = 0;
        DATAVER.clear();
        DATAVER2.clear();
        VersionCompareKind = 0;
        SEIHINNAME.clear();
    }
};

} // namespace rendo
