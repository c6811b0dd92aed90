#pragma once

#include <cstdint>
#include <string>

namespace rendo {

// The data-list key of a data folder: REC of the slot and ROWNO of a member data set (0 for
// a slot's own data set, both 0 when not found).
struct TDataListKey
{
    std::int32_t Rec = 0;
    std::int32_t RowNo = 0;
};

// The key of a folder of the installation whose data folder (the system data folder) is
// dataFolder: the path must be "<dataFolder>/DATA/<REC>[/<ROWNO>...]" (or CB_DATA), or
// "<dataFolder>/<REC>..." when dataFolder is itself such a folder, names compared as data
// paths are (ASCII case, either separator, spaces ignored). Any other path has no key, so
// that a copy elsewhere that still reads ".../DATA/<n>" never stands for a slot of the list;
// so has every path when dataFolder is empty. With memberFolder, a member data set's folder
// name (as spelled in path) is handed back there, else it is left empty.
TDataListKey GetDataListKeyInDataFolder(const std::string& path, const std::string& dataFolder,
                                        std::string* memberFolder = nullptr);

} // namespace rendo
