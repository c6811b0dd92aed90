#pragma once

#include "DataListKey.h"

#include <string>

namespace rendo {

// The checks run on a company data set when it is opened, the data check that marks a
// damaged database file, and the end-of-work removal of the log-on row. All work on the data
// module DM() and follow its transaction rule.

// The data version of the open company database, "major.minor1.minor2" from ACCVERSION
// row 1; "0.0.0" when it cannot be read. Commits a running company transaction first and
// reads in a fresh one. Errors are reported; "0.0.0".
std::string fnGetDataBaseVer();

// How the data password box ended.
enum class DataPasswordAnswer
{
    Matched,    // no data password, or the user typed it within three tries
    Mismatched, // three wrong answers
    Cancelled,  // the box was closed other than with OK (Esc, キャンセル, the close box)
};

// Asks for the data set's own password (AccInfo().DataPassword) when it has one, up to three
// times; a cancel ends the asking at once.
DataPasswordAnswer CheckDataPassword();

// The damage-check setting of the system registry: on unless set to 0.
bool DamageCheckEnabled();

// Runs the installed data check (TDM::DataCheckHook) on a data set: 1 sound, 0 damaged, -1
// the check could not run. 1 without a check when no check is installed, or when force is
// not 1 and the damage-check setting is off.
int RunDataCheck(const std::string& host, const std::string& dataPath, int force, int quiet);

// The data check: validates the folder's company database file (CheckAccDatFile). Damage sets
// Shared().DataDamageFound, tells the user unless quiet, and marks the data set damaged in its
// data-list row (DATA_STATUS 1) and its information (status 10). A check that cannot run marks
// nothing and, unless quiet, tells the user why. 1 sound, 0 damaged, -1 not checked.
int CheckAccDatDamage(const std::string& host, const std::string& dataPath, int quiet);

// Takes back the damaged mark of a data set whose database now validates: runs the data check
// (CheckAccDatDamage, whatever the damage-check setting) and, when the file is sound, sets the
// information's status to 1 and the data-list row's DATA_STATUS to 0. True when cleared; a
// damaged file keeps (or gets again) both marks, and a check that cannot run changes nothing.
bool ClearDamageMark(const std::string& host, const std::string& dataPath);

// The data-list key of a data folder: in stand-alone mode from the path, when it is a slot
// folder under the system data folder (GetDataListKeyInDataFolder); in client/server modes
// from DATALIST of the system database (ROWNO 0 there). Both 0 when not found or on an error.
TDataListKey GetDataListKey(const std::string& dataPath);

// Removes the logged-on operator's rows from LOGONUSERLIST. Errors are reported; false.
bool DeleteLogonInfo();

} // namespace rendo
