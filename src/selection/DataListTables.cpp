#include "DataListTables.h"

#include "data/DataPaths.h"
#include "data/SharedSettings.h"
#include "util/ShiftJisText.h"

#include <array>
#include <cstdio>

namespace rendo {

namespace {

bool IsSeparatorAt(std::string_view path, std::size_t pos)
{
    return path[pos] == '/' || path[pos] == '\\';
}

std::string FourDigits(std::int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.4d", value);
    return text;
}

} // namespace

std::vector<std::string> PathComponents(std::string_view path)
{
    std::vector<std::string> names(1);
    for (std::size_t pos = 0; pos < path.size();) {
        const std::size_t length = CharLengthAt(path, pos);
        if (length == 1 && IsSeparatorAt(path, pos)) {
            names.emplace_back();
        } else {
            names.back().append(path, pos, length);
        }
        pos += length;
    }
    return names;
}

std::string WithoutTrailingDelimiter(std::string_view path)
{
    // A separator is only a separator where a character starts, so walk from the front.
    std::size_t keep = 0;
    for (std::size_t pos = 0; pos < path.size();) {
        const std::size_t length = CharLengthAt(path, pos);
        if (!(length == 1 && IsSeparatorAt(path, pos))) {
            keep = pos + length;
        }
        pos += length;
    }
    return std::string(path.substr(0, keep));
}

std::string LastComponent(std::string_view path)
{
    const std::vector<std::string> names = PathComponents(WithoutTrailingDelimiter(path));
    return names.back();
}

std::string LocalPathOf(const TDataListRec& row, const std::string& systemDataFolder)
{
    const std::string pasName = WithoutTrailingDelimiter(row.PasName);
    if (row.NetDrive != 1 || pasName.empty()) {
        return pasName;
    }
    if (row.Gassan <= TGassanKind::ConsolidatedWithBranches) {
        return systemDataFolder + "/" + FourDigits(row.Rec);
    }
    if (row.Gassan == TGassanKind::Member) {
        return systemDataFolder + "/" + FourDigits(row.Rec) + "/" + LastComponent(pasName);
    }
    return pasName;
}

void SetLocalPath(TDataListRec& row)
{
    row.LocalPath = LocalPathOf(row, Shared().SystemDataFolder);
    if (row.LocalPath == WithoutTrailingDelimiter(row.PasName)) {
        row.NetDrive = 0;
    }
}

QString DataStatusName(int status)
{
    switch (status) {
    case 0:
    case 1:
        return QStringLiteral("－");
    case 2:
        return QStringLiteral("使用中");
    case 3:
        return QStringLiteral("データロック中");
    case 4:
        return QStringLiteral("保存中");
    case 5:
        return QStringLiteral("復元中");
    case 6:
        return QStringLiteral("コピー中");
    case 7:
        return QStringLiteral("貼り付け中");
    case 8:
        return QStringLiteral("削除中");
    case 9:
        return QStringLiteral("新規作成中");
    case 10:
        return QStringLiteral("破損");
    default:
        return QStringLiteral("状態不明");
    }
}

std::span<const TDataKindEntry> DataKindTable()
{
    static const std::array<TDataKindEntry, 6> table{{
        {QStringLiteral("法人"), 1, 1},
        {QStringLiteral("個人(一般)"), 2, 1},
        {QStringLiteral("個人(不動産)"), 2, 2},
        {QStringLiteral("医療法人"), 3, 1},
        {QStringLiteral("個人(クリニック)"), 2, 3},
        {QStringLiteral("個人(農業)"), 2, 4},
    }};
    return table;
}

} // namespace rendo
