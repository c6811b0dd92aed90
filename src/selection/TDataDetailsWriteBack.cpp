/*
 * Carries the edited details of one row to its folder, the company database and the data list,
 * updating the record in memory on the way. Apply reads the folder's state once, and that one
 * status decides both whether the details are written and how a requested clearing is done. The
 * list is written after both steps, so that it takes in the fields either of them changed. The two
 * checks made before editing stand apart and write nothing to the row.
 */
#include "TDataDetailsWriteBack.h"

#include "DataFolderChecks.h"
#include "TDataListRowRefresh.h"
#include "TDataSentakuListCtl.h"
#include "data/DataSetChecks.h"
#include "data/SharedSettings.h"
#include "data/TDataInfomation.h"
#include "data/TDataStatus.h"
#include "util/Cp932.h"
#include "util/MessageService.h"
#include "util/ShiftJisText.h"

#include <utility>

namespace rendo {

TDataDetailsWriteBack::TDataDetailsWriteBack(TDataSentakuListCtl& list, TDataSession session)
    : m_list(list), m_session(std::move(session))
{
}

bool TDataDetailsWriteBack::EditAllowed(const TDataListRec& row)
{
    // Only NetDrive 1 together with KyoyuLock 0 refuses the edit; every other combination allows
    // it.
    return !(row.NetDrive == 1 && row.KyoyuLock == 0);
}

bool TDataDetailsWriteBack::FindsDamage(const TDataListRec& row) const
{
    // A free slot (no period) and a row already shown as damaged are not checked again.
    if (TrimBlanks(row.PeriodText).empty() || row.DataStatus == 1 || row.LocalPath.empty()) {
        return false;
    }
    // Reset first, so that a finding left by an earlier check is not taken for this one's. A
    // result of 0 from the check counts as damage.
    Shared().DataDamageFound = false;
    return RunDataCheck(m_session.DatabaseHost, row.LocalPath, 0, 0) == 0;
}

bool TDataDetailsWriteBack::statusAllows(int status) const
{
    return status == TDataStatus::Free ||
           (m_session.ConnectionMode == TConnectionMode::ClientServer && status == TDataStatus::InUse);
}

bool TDataDetailsWriteBack::clearStatus(TDataListRec& row, const std::string& folder, int status) const
{
    TDataInfomation information;
    information.setMode(m_session.ConnectionMode);
    // Any status but damaged is overwritten with free straight away, with no check of the
    // database.
    if (status != TDataStatus::Damaged) {
        information.SetDataStatus(folder, TDataStatus::Free);
        row.DataLock = 0;
        return true;
    }
    const QString folderLine = QStringLiteral("【データフォルダ】%1").arg(FromCp932(folder));
    // The check has told the user what it found; the mark stays until the database validates.
    if (!ClearDamageMark(m_session.DatabaseHost, folder)) {
        // ClearDamageMark can return false without the check having found damage; the row is
        // marked only when the shared flag says it did.
        if (Shared().DataDamageFound) {
            row.DataStatus = 1;
        }
        ShowMessage(MessageKind::Warning,
                    QStringLiteral("破損の状態はクリアしませんでした。\r%1\r"
                                   "データを破損前の状態に戻した後、もう一度「情報」ボタンからデータの状態をクリアして"
                                   "下さい。")
                        .arg(folderLine),
                    mbOK);
        return false;
    }
    row.DataStatus = 0;
    row.DataLock = 0;
    ShowMessage(MessageKind::Information,
                QStringLiteral("データ検証で問題がなかったため、破損の状態をクリアしました。\r%1").arg(folderLine),
                mbOK);
    return true;
}

void TDataDetailsWriteBack::writeDetails(TDataSentakuRec& parent, TDataListRec& row, const std::string& folder,
                                         const TDataDetailsAnswer& answer) const
{
    row.EntText = answer.DisplayName;
    row.UpdateLock = answer.UpdateLock;
    row.ReadOnly = answer.ReadOnly;
    // Apply passes the parent itself as the row when child is negative, so equal addresses mean
    // the data set's own row. A member's name is left to NumberChildNames, which is given the
    // whole parent and so runs after EntText is set.
    if (&row == &parent) {
        row.DispName = row.EntText;
    } else {
        TDataSentakuListCtl::NumberChildNames(parent);
    }
    TDataInfomation information;
    information.setMode(m_session.ConnectionMode);
    information.WriteIniValue(folder, "DATAINFO", false, row.EntText, "DATALISTNAME");
    information.WriteIniValue(folder, "DATASTS", false, std::to_string(row.UpdateLock), "UPDATE_LOCK");
    information.WriteIniValue(folder, "DATASTS", false, std::to_string(row.ReadOnly), "READ_ONLY");
    // Starts from what the dialog read, so that the fields not edited here go back as they were.
    TDataInfomationRec info = answer.Info;
    info.DataListName = row.EntText;
    info.UpdateLock = row.UpdateLock;
    info.ReadOnly = row.ReadOnly;
    information.UpdateDataInfomation(m_session.DatabaseHost, folder, info);
}

bool TDataDetailsWriteBack::Apply(TDataSentakuRec& parent, int child, const std::string& folder,
                                  const TDataDetailsAnswer& answer)
{
    // A child of 0 or more must be a valid index into the parent's Children.
    TDataListRec& row = child < 0 ? parent : parent.Children[static_cast<std::size_t>(child)];
    const int status = CheckDataFolderState(folder, true, false);
    const bool allowed = statusAllows(status);
    if (allowed) {
        writeDetails(parent, row, folder, answer);
    }
    // A status that forbids writing the details can still be cleared, so either result is enough
    // to write the row to the list.
    const bool cleared = answer.ClearStatus && clearStatus(row, folder, status);
    if (allowed || cleared) {
        TDataListRowRefresh::WriteRow(m_list, row);
    }
    if (answer.Rebuilt) {
        // DataSentakuRows::RefreshRow skips the folder of a row whose DataStatus is 1, so the mark
        // is taken off before the refresh that the true result asks for.
        row.DataStatus = 0;
        return true;
    }
    return false;
}

} // namespace rendo
