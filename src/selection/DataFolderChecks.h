#pragma once

#include "data/TDataInfomationRec.h"

#include <QString>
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

// What CheckDataAtPath says of a folder, as the callers of the check have always spelled it.
struct TDataCheck
{
    enum : int
    {
        // The folder may be opened.
        Usable = 1,
        // The status allows it, but the company database is absent.
        NoDatabase = 0,
        // Refused; the user has been told why.
        Refused = -1,
        EmptyPath = -2,
        // Refused because the data check found the data damaged.
        Damaged = -3
    };
};

// Whether the folder can be opened for processing kind 3 (a TDataCheck value).
int CheckDataAtPath(const std::string& path);
// CheckDataAtPath; when it raises, the data check alone decides between Damaged and Refused.
int CheckDataAtPathOrDamage(const std::string& path, const std::string& host);

// The state box of the data selection: title, the folder, the operator holding it and why the
// action is refused, as one error message.
void ShowDataStateBox(const QString& title, const std::string& path, const TDataInfomationRec& info,
                      const QString& reason);

// The data selection's notice that its grid does not answer now (a structured message).
void ShowDataListNotResponding();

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
