#pragma once

#include "data/DataPaths.h"

#include "TDataListRec.h"

#include <QString>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rendo {

// Paths of the data list. PASNAME keeps whatever separator its writer used, so both "/" and
// "\" separate folders (found on CP932 character boundaries only: "\" is also the trail byte of
// common double-byte characters); paths built here use the native "/".

// The folder names of a path, split at either separator; empty names (a leading or doubled
// separator) are kept.
std::vector<std::string> PathComponents(std::string_view path);
// The path without trailing separators.
std::string WithoutTrailingDelimiter(std::string_view path);
// The last folder name of a path (trailing separators ignored).
std::string LastComponent(std::string_view path);

// The folder where a row's data set is worked on: PasName without its trailing separator; for a
// row on the shared server (NetDrive 1) the local working copy under the system data folder,
// "<folder>/<REC as four digits>", with the member folder's name added for a member row (Gassan 10).
std::string LocalPathOf(const TDataListRec& row, const std::string& systemDataFolder);
// Stores LocalPathOf the row (with Shared().SystemDataFolder) in LocalPath; a row whose local
// path is its PasName is no shared row (NetDrive 0).
void SetLocalPath(TDataListRec& row);

// The name of a data set's usage status for people.
QString DataStatusName(int status);

// A data kind the user can choose, with the DATATYPE and CODETYPE it stands for.
struct TDataKindEntry
{
    QString Name;
    std::int32_t DataType;
    std::int32_t CodeType;
};
// The data kinds in the order they are offered.
std::span<const TDataKindEntry> DataKindTable();

} // namespace rendo
