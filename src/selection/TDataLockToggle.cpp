#include "TDataLockToggle.h"

#include "DataFolderChecks.h"
#include "TDataListRowRefresh.h"
#include "data/TDataInfomation.h"
#include "data/TDataStatus.h"

#include <utility>

namespace rendo {

TDataLockToggle::TDataLockToggle(TDataSentakuListCtl& list, TDataSession session)
    : m_list(list), m_session(std::move(session))
{
}

std::int32_t TDataLockToggle::operatorInGroup() const
{
    const std::int64_t groupBase = static_cast<std::int64_t>(m_session.GroupId) * 10000;
    return static_cast<std::int32_t>(groupBase > 0 ? m_session.OperatorCode % groupBase : m_session.OperatorCode);
}

TLockResult TDataLockToggle::Toggle(TDataListRec& row)
{
    const std::string folder = row.LocalPath;
    TLockResult result;
    result.Status = CheckDataFolderState(folder, true, false);
    if (result.Status == TDataStatus::Unknown) {
        return result;
    }
    TDataInfomation information;
    information.setMode(m_session.ConnectionMode);
    information.ReadIniFile(m_session.DatabaseHost, folder, result.Info);
    if (result.Status > TDataStatus::Locked) {
        result.Outcome = TLockOutcome::RefusedStatus;
        return result;
    }
    if (row.DataLock != 0) {
        if (result.Status != TDataStatus::Locked) {
            return result;
        }
        if (result.Info.OpCode != m_session.OperatorCode) {
            result.Outcome = TLockOutcome::RefusedOtherOperator;
            return result;
        }
        information.SetDataStatus(folder, TDataStatus::Free);
        row.DataLock = 0;
        result.Outcome = TLockOutcome::Unlocked;
    } else {
        information.SetDataStatus(folder, TDataStatus::Locked);
        row.DataLock = operatorInGroup();
        result.Outcome = TLockOutcome::Locked;
    }
    TDataListRowRefresh::WriteRow(m_list, row);
    return result;
}

} // namespace rendo
