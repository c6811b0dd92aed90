#pragma once

#include "TDataListRec.h"
#include "data/TDataSession.h"

#include <QString>
#include <string>

namespace rendo {

// The paths a data selection hands back (Shared().CurrentDataPath and RegisteredDataPath).
struct TSelectionPaths
{
    std::string CurrentDataPath;
    std::string RegisteredDataPath;
};

// What choosing a row of the data selection comes to.
enum class TRowOutcome
{
    // Nothing to choose (no row, or a processing kind other than 3); nothing was checked.
    Nothing,
    // Hand back Paths and close with OK.
    Chosen,
    // A shared row not fetched to this computer: the user is to fetch it first.
    StoredOnServer,
    // The folder (now made) has no company database: the user may have the data created there.
    NeedsCreation,
    // The data check found the data damaged: the row is to show so, then be refreshed.
    Damaged,
    // Refused, the user told why by the check: the row is to be refreshed.
    Refused,
};

struct TRowChoice
{
    TRowOutcome Outcome = TRowOutcome::Nothing;
    // For Chosen and NeedsCreation: the row's folder and its registered folder.
    TSelectionPaths Paths;
};

// What the cancelled selection falls back on: the data chosen before, when it can still be used.
enum class TCancelOutcome
{
    // Nothing changes (no previous data, or it was refused and the user told why).
    Nothing,
    // The previous data stays chosen: Paths, without a registered folder.
    KeepPrevious,
    // The previous data is gone: the user is to be told.
    PreviousDeleted,
};

struct TCancelFallback
{
    TCancelOutcome Outcome = TCancelOutcome::Nothing;
    TSelectionPaths Paths;
};

// The decisions of the data selection dialog, without its windows: which folder a chosen row
// gives, the launch of the data creation for a folder without data, and the fallback of a
// cancelled selection. It works under the session it is given (connection mode, database host)
// on the connected data module; the checks it runs tell the user of their refusals themselves
// (through the message service), the outcomes say what is left for the caller to show. It
// writes no shared setting except Shared().DataDamageFound, which every check starts by clearing;
// the caller applies the paths. A status that cannot be written leaves the folder's status as it
// was; a check that raises is decided by the data check alone (CheckDataAtPathOrDamage).
class DataSelectionFlow
{
public:
    DataSelectionFlow(TDataSession session, int processKind, bool autoSharedTransfer);

    // The row the user chose (nullptr: none usable). For NeedsCreation the folder has been made.
    TRowChoice ChooseRow(const TDataListRec* row) const;

    // The launch of the data creation for a NeedsCreation choice: BeginCreation marks the folder
    // as being created (status 9) and gives the parameter lines of the creation process; the
    // launch's result then makes it Chosen, or frees the folder again (status 1) and gives
    // Nothing when the process did not end with OK.
    QString BeginCreation(const TRowChoice& choice, std::int32_t rec, quintptr window) const;
    TRowChoice CreationFinished(const TRowChoice& choice, bool createdOk) const;

    // What a cancelled selection leaves chosen, from the data path chosen before it opened.
    TCancelFallback CancelFallback(const std::string& previousDataPath) const;

private:
    TDataSession m_session;
    int m_processKind;
    bool m_autoSharedTransfer;
};

} // namespace rendo
