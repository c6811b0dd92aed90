#pragma once

#include <cstdint>

namespace rendo {

// The sorts of the data selection's grid, one per sortable column (DataSentakuModel::Column):
// the code KENSAKUJYOKEN.SORTCOL stores for it and the order kind the data list is loaded with
// (TDataSentakuListCtl::Execute).

// SORTCOL as stored.
struct TStoredSortCode
{
    enum : std::int32_t
    {
        ListOrder = 0,
        Name = 1,
        Nendo = 2,
        Period = 3,
        Folder = 4,
        Version = 5,
        Code = 6
    };
};

// The order kinds of the data list's loading.
struct TListOrderKind
{
    enum : int
    {
        CallersOrder = 0,
        ByRec = 1,
        ByName = 2,
        ByNendo = 3,
        ByPeriod = 4,
        ByFolder = 5,
        ByVersion = 6,
        ByCode = 7
    };
};

// Whether a click on the column's header sorts.
bool IsSortColumn(int column);

// The grid's sort: a sortable column (list order is column 0, or -1 as some stored rows have it)
// and its direction.
struct TGridSort
{
    int Column = 0;
    bool Descending = false;
};
// The sort after a click on a sortable column's header: the same column again turns the order
// round, another column sorts ascending.
TGridSort SortAfterClick(TGridSort sort, int column);
// The order kind of a column's sort; list order (ByRec) for any other column.
int OrderKindOfColumn(int column);
// Stored code to grid column and back; unknown values give list order.
std::int32_t SortCodeToColumn(std::int32_t code);
std::int32_t SortColumnToCode(std::int32_t column);

} // namespace rendo
