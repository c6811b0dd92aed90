#pragma once

#include <cstdint>
#include <string>

namespace rendo {

// One row of the search conditions (KENSAKUJYOKEN) in memory. Texts are CP932. SORTCOL is held
// as the grid column of the data selection (1 code, 3 name, 4 fiscal year, 5 period, 6 folder,
// 7 version, 0 list order); the stored code is converted on reading and writing.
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

// Stored sort code to grid column and back; unknown values give list order.
inline std::int32_t SortCodeToColumn(std::int32_t code)
{
    switch (code) {
    case 1:
        return 3;
    case 2:
        return 4;
    case 3:
        return 5;
    case 4:
        return 6;
    case 5:
        return 7;
    case 6:
        return 1;
    default:
        return 0;
    }
}

inline std::int32_t SortColumnToCode(std::int32_t column)
{
    switch (column) {
    case 3:
        return 1;
    case 4:
        return 2;
    case 5:
        return 3;
    case 6:
        return 4;
    case 7:
        return 5;
    case 1:
        return 6;
    default:
        return 0;
    }
}

} // namespace rendo
