#pragma once

#include "TDataListRec.h"
#include "data/TDataInfomationRec.h"
#include "data/TDataSession.h"

namespace rendo {

class TDataSentakuListCtl;

// What a click on the lock column of a row comes to.
enum class TLockOutcome
{
    // Nothing changed (no data in the folder, or a lock the folder no longer has).
    Nothing,
    // Locked for the session's operator.
    Locked,
    // The operator's own lock taken off.
    Unlocked,
    // The folder's status (Status) forbids it: the user is to be told.
    RefusedStatus,
    // Locked by another operator (Info names them): the user is to be told.
    RefusedOtherOperator,
};

struct TLockResult
{
    TLockOutcome Outcome = TLockOutcome::Nothing;
    int Status = 0;
    // The folder's information as read for the decision.
    TDataInfomationRec Info;
};

// The lock column of the data selection (client/server): a data set is locked for the operator
// of the session (status 3 in its information, DATALOCK the operator's log-in code in the data
// list) or the operator's own lock is taken off (status 1, DATALOCK 0). A folder without data
// is reported by the folder check and changes nothing; a refusal changes nothing either. Works
// on the connected data module; errors of the data list are reported by the list, after the
// folder's status was already written.
class TDataLockToggle
{
public:
    TDataLockToggle(TDataSentakuListCtl& list, TDataSession session);

    // Locks or unlocks the row's data set; the row takes its new DATALOCK.
    TLockResult Toggle(TDataListRec& row);

private:
    // The operator's code within the session's group (the log-in code).
    std::int32_t operatorInGroup() const;

    TDataSentakuListCtl& m_list;
    TDataSession m_session;
};

} // namespace rendo
