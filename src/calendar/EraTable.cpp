#include "EraTable.h"

#include <utility>

namespace rendo {

namespace {

TGengoArray& Table()
{
    static TGengoArray table;
    return table;
}

} // namespace

TGengoArray BuiltInEras()
{
    return {
        {"\x97\xDF\x98\x61", "R", EncodeDate(2019, 5, 1), 2019},   // 令和
        {"\x95\xBD\x90\xAC", "H", EncodeDate(1989, 1, 8), 1989},   // 平成
        {"\x8F\xBA\x98\x61", "S", EncodeDate(1926, 12, 25), 1926}, // 昭和
        {"\x91\xE5\x90\xB3", "T", EncodeDate(1912, 7, 30), 1912},  // 大正
        {"\x96\xBE\x8E\xA1", "M", EncodeDate(1868, 9, 8), 1868},   // 明治
    };
}

const TGengoArray& EraTable()
{
    return Table();
}

void SetEraTable(TGengoArray table)
{
    Table() = table.empty() ? BuiltInEras() : std::move(table);
}

void ClearEraTable()
{
    Table().clear();
}

} // namespace rendo
