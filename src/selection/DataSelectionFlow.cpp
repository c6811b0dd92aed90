#include "DataSelectionFlow.h"

#include "DataFolderChecks.h"
#include "DataListTables.h"
#include "data/DataPaths.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "data/TDataStatus.h"
#include "util/Cp932.h"
#include "util/ShiftJisText.h"

#include <utility>

namespace rendo {

namespace {

// The one kind of processing this program asks the selection for: pick an existing data set.
constexpr int kPickExistingData = 3;

} // namespace

DataSelectionFlow::DataSelectionFlow(TDataSession session, int processKind, bool autoSharedTransfer)
    : m_session(std::move(session)), m_processKind(processKind), m_autoSharedTransfer(autoSharedTransfer)
{
}

TRowChoice DataSelectionFlow::ChooseRow(const TDataListRec* row) const
{
    Shared().DataDamageFound = false;
    if (!row || m_processKind != kPickExistingData) {
        return {};
    }
    if (row->NetDrive == 1 && row->KyoyuLock == 0 && !m_autoSharedTransfer) {
        return {TRowOutcome::StoredOnServer, {}};
    }
    TSelectionPaths paths{row->LocalPath, row->PasName};
    switch (CheckDataAtPathOrDamage(paths.CurrentDataPath, m_session.DatabaseHost)) {
    case TDataCheck::Usable:
        return {TRowOutcome::Chosen, std::move(paths)};
    case TDataCheck::NoDatabase:
        DM().DataForceDir(paths.CurrentDataPath, m_session.ConnectionMode);
        return {TRowOutcome::NeedsCreation, std::move(paths)};
    case TDataCheck::Damaged:
        return {TRowOutcome::Damaged, {}};
    default:
        return {TRowOutcome::Refused, {}};
    }
}

QString DataSelectionFlow::BeginCreation(const TRowChoice& choice, std::int32_t rec, quintptr window) const
{
    TDataInfomation info;
    info.setMode(m_session.ConnectionMode);
    info.SetDataStatus(choice.Paths.CurrentDataPath, TDataStatus::BeingCreated);
    return QStringLiteral("DataPath=%1\rDataListRec=%2\rPHandle=%3")
        .arg(FromCp932(choice.Paths.CurrentDataPath))
        .arg(rec)
        .arg(static_cast<qulonglong>(window));
}

TRowChoice DataSelectionFlow::CreationFinished(const TRowChoice& choice, bool createdOk) const
{
    if (createdOk) {
        return {TRowOutcome::Chosen, choice.Paths};
    }
    // Nothing was created: the folder is free again and there is no data to hand back.
    TDataInfomation info;
    info.setMode(m_session.ConnectionMode);
    info.SetDataStatus(choice.Paths.CurrentDataPath, TDataStatus::Free);
    return {};
}

TCancelFallback DataSelectionFlow::CancelFallback(const std::string& previousDataPath) const
{
    if (m_processKind != kPickExistingData) {
        return {};
    }
    const std::string candidate = TrimZenkaku(WithoutTrailingDelimiter(previousDataPath));
    const int mode = m_session.ConnectionMode;
    const bool modeKnown = mode == TConnectionMode::StandAlone || mode == TConnectionMode::ClientServer;
    if (!candidate.empty() && modeKnown &&
        !DM().DataFileExists(JoinDataPath(candidate, Shared().CompanyDbFileName), mode)) {
        // The folder check would only say that the folder has no data; say why.
        return {TCancelOutcome::PreviousDeleted, {}};
    }
    Shared().DataDamageFound = false;
    switch (CheckDataAtPathOrDamage(candidate, m_session.DatabaseHost)) {
    case TDataCheck::Usable:
        return {TCancelOutcome::KeepPrevious, {candidate, std::string()}};
    case TDataCheck::NoDatabase:
        return {TCancelOutcome::PreviousDeleted, {}};
    default:
        return {};
    }
}

} // namespace rendo
