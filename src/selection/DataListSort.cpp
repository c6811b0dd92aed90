#include "DataListSort.h"

#include "DataSentakuModel.h"

namespace rendo {

namespace {

struct TSortEntry
{
    int Column;
    std::int32_t StoredCode;
    int OrderKind;
};

constexpr TSortEntry kSorts[] = {
    {DataSentakuModel::ColNo, TStoredSortCode::ListOrder, TListOrderKind::ByRec},
    {DataSentakuModel::ColCode, TStoredSortCode::Code, TListOrderKind::ByCode},
    {DataSentakuModel::ColName, TStoredSortCode::Name, TListOrderKind::ByName},
    {DataSentakuModel::ColNendo, TStoredSortCode::Nendo, TListOrderKind::ByNendo},
    {DataSentakuModel::ColPeriod, TStoredSortCode::Period, TListOrderKind::ByPeriod},
    {DataSentakuModel::ColFolder, TStoredSortCode::Folder, TListOrderKind::ByFolder},
    {DataSentakuModel::ColVersion, TStoredSortCode::Version, TListOrderKind::ByVersion},
};

const TSortEntry* EntryOfColumn(int column)
{
    for (const TSortEntry& entry : kSorts) {
        if (entry.Column == column) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

bool IsSortColumn(int column)
{
    return EntryOfColumn(column) != nullptr;
}

TGridSort SortAfterClick(TGridSort sort, int column)
{
    const bool same = column == DataSentakuModel::ColNo ? sort.Column == -1 || sort.Column == DataSentakuModel::ColNo
                                                        : sort.Column == column;
    return {column, same ? !sort.Descending : false};
}

int OrderKindOfColumn(int column)
{
    const TSortEntry* entry = EntryOfColumn(column);
    return entry ? entry->OrderKind : TListOrderKind::ByRec;
}

std::int32_t SortCodeToColumn(std::int32_t code)
{
    for (const TSortEntry& entry : kSorts) {
        if (entry.StoredCode == code) {
            return entry.Column;
        }
    }
    return DataSentakuModel::ColNo;
}

std::int32_t SortColumnToCode(std::int32_t column)
{
    const TSortEntry* entry = EntryOfColumn(column);
    return entry ? entry->StoredCode : TStoredSortCode::ListOrder;
}

} // namespace rendo
