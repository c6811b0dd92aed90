#pragma once

#include "TDataListRec.h"
#include "data/TDataInfomationRec.h"
#include "data/TDataSession.h"

#include <string>

namespace rendo {

class TDataSentakuListCtl;

// What the user left in the data details dialog after OK, as the write-back takes it. Texts are
// CP932.
struct TDataDetailsAnswer
{
    std::string DisplayName;
    int UpdateLock = 0;
    int ReadOnly = 0;
    bool ClearStatus = false;
    bool Rebuilt = false;
    // The folder's information as the dialog read it.
    TDataInfomationRec Info;
};

// The data details of one row of the data selection written back where they are kept: the
// folder's information file, the company database's data information and the data list, under
// the session it is given (connection mode, database host), on the connected data module.
//
// Apply writes the name and the two prohibitions only while the folder's status allows it
// (free; in client/server also in use), after telling the user why not otherwise; a status the
// user chose to clear becomes free, except a damaged mark: that is taken back only when the data
// check finds the company database sound (ClearDamageMark), and the user is told either way. The
// row in memory takes what was written, and is written to the data list when anything was.
// Database errors of the data list are reported by the list; a failed file or database write
// leaves the other places written.
class TDataDetailsWriteBack
{
public:
    TDataDetailsWriteBack(TDataSentakuListCtl& list, TDataSession session);

    // Whether a shared row left on the server may not be edited here.
    static bool EditAllowed(const TDataListRec& row);
    // The data check run before the details open, for a named row not yet shown as damaged: true
    // when it finds the data damaged (the check has then marked it so and told the user).
    bool FindsDamage(const TDataListRec& row) const;
    // Writes the answer back for the row (member index child, or -1 for the row itself) and its
    // folder, as the details dialog was shown it. True when the row's data were rebuilt, so that
    // it must be refreshed from its folder.
    bool Apply(TDataSentakuRec& parent, int child, const std::string& folder, const TDataDetailsAnswer& answer);

private:
    bool statusAllows(int status) const;
    // Clears the folder's status as the user chose; false when a damaged mark stays.
    bool clearStatus(TDataListRec& row, const std::string& folder, int status) const;
    void writeDetails(TDataSentakuRec& parent, TDataListRec& row, const std::string& folder,
                      const TDataDetailsAnswer& answer) const;

    TDataSentakuListCtl& m_list;
    TDataSession m_session;
};

} // namespace rendo
