#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace rendo {

// The checks the data selection makes before it accepts a folder, without the dialog.
// Messages go through the message service.

// The folder's status when it may be processed: the company database file must exist
// (0 with a warning when showMessages, else 1) and the status of its information must be
// allowed ({1} stand-alone, {1, 2} client/server). A status that is not allowed is returned
// after telling the user why, unless refuseBusy is false; 0 (unreachable) and 10 (damaged)
// are returned as they are.
int CheckDataFolderState(const std::string& path, bool showMessages, bool refuseBusy);

// Whether the folder can be opened for processing kind 3: 1 yes; 0 the status allows it but
// the company database is absent; -1 refused; -2 an empty path; -3 refused because the data
// check found the data damaged.
int CheckDataAtPath(const std::string& path);

// Where a stand-alone data path is registered on the shared server, and whether it is shared
// (NetDrive 1) and fetched to this computer (KyoyuLock 1). Nothing when the conversion failed.
struct TSharedPathState
{
    std::string SharePath;
    std::int32_t KyoyuLock = 0;
    std::int32_t NetDrive = 0;
};
std::optional<TSharedPathState> StandAloneSharedState(const std::string& localPath);

} // namespace rendo
