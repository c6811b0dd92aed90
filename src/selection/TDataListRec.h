#pragma once

#include "calendar/DateCalc.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rendo {

// The values of a row's Gassan, as the data list stores them.
struct TGassanKind
{
    enum : std::uint8_t
    {
        Normal = 0,
        // Consolidated data, without and with branches; member rows hang under them.
        Consolidated = 1,
        ConsolidatedWithBranches = 2,
        // A member row (distributed member data) of a consolidated data set.
        Member = 10
    };
};

// One row of the data list (DATALIST, DATALIST_EX or CHILD_DATALIST) in memory. Texts are
// CP932 bytes; PasName is kept as the system database holds it.
struct TDataListRec
{
    std::int32_t Rec = 0;
    std::int32_t RowNo = 0; // 0 for a slot's own row, from 1 for a member row
    std::int32_t GroupId = 0;
    std::string DataCode;
    std::string EntText;
    std::string Shougou;
    std::int32_t Nendo = 0;
    std::string PeriodText;
    TDateTime Kishu = 0;
    TDateTime Kimatu = 0;
    std::int32_t NetDrive = 0;
    std::string PasName;
    std::string LocalPath;
    std::int32_t DataType = 0;
    std::int32_t CodeType = 0;
    std::int32_t DataLock = 0;
    std::int32_t KyoyuLock = 0;
    std::int32_t Tantou = 0;
    std::int32_t VerMajor = 0;
    std::int32_t VerMinor1 = 0;
    std::int32_t VerMinor2 = 0;
    std::string VerText;
    std::int32_t UpdateLock = 0;
    std::uint8_t Gassan = 0; // 0 normal, 1 and 2 consolidated, 10 member row
    std::string DispName;
    std::uint8_t DataStatus = 0;
    std::string Yobi1;
    std::string Yobi2;
    std::string Yobi3;
    // Working fields of the dialogs; cleared on load.
    std::int32_t WorkValue = 0;
    std::string WorkText;
    std::uint8_t Cloud = 0;
    std::int32_t ReadOnly = 0;
};

using TDataListArray = std::vector<TDataListRec>;

// A row with its member rows (the children of a consolidated data set).
struct TDataSentakuRec : TDataListRec
{
    TDataListArray Children;

    std::int32_t ChildCount() const { return static_cast<std::int32_t>(Children.size()); }
};

// The loaded list.
using TDataSentakuRecArray = std::vector<TDataSentakuRec>;
// Indexes into a TDataSentakuRecArray (the rows that pass a display filter).
using TDataSentakuRecDispArray = std::vector<std::int32_t>;

} // namespace rendo
