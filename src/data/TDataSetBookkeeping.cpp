#include "TDataSetBookkeeping.h"

#include "DbErrorLog.h"
#include "SharedSettings.h"
#include "TDataSession.h"
#include "TDataStatus.h"
#include "firebird/FbError.h"
#include "util/Cp932.h"
#include "util/MessageService.h"

#include <QString>
#include <utility>

namespace rendo {

TDataSetBookkeeping::TDataSetBookkeeping() = default;

TDataSetBookkeeping::TDataSetBookkeeping(TSeihinVersionList versions) : m_info(std::move(versions)) {}

bool TDataSetBookkeeping::readRecord(TDataInfomationRec& rec)
{
    // The bookkeeping outlives log-ons: each opening and closing is done for the session of its time.
    const TDataSession session = TDataSession::Current();
    m_info.setSession(session);
    m_info.setMode(session.ConnectionMode);
    try {
        return m_info.GetDataInfoRec(rec);
    } catch (const EFirebirdError& error) {
        // Only a dynamic SQL error comes this far: an older layout lacking a column. The opening
        // or closing goes on and the failure is on record in the error log, but the engine's own
        // words are not the operator's business: the version check of the opening names the data
        // version instead.
        ReportDbError(error, "TDataInfomation.GetDataInfoRec", QString());
    } catch (const std::exception& error) {
        ShowErrorDetail(QStringLiteral("基本情報の取得に失敗しました。\r(iniファイル)"),
                        QString::fromUtf8(error.what()), MessageKind::Error);
    }
    return false;
}

void TDataSetBookkeeping::afterConnect(const std::string& dataPath)
{
    TDataInfomationRec rec;
    const bool read = readRecord(rec);
    if (Shared().ConnectionMode != TConnectionMode::StandAlone) {
        return;
    }
    // Held until the close, so that a later run can tell this "in use" from one left by a
    // program that died. The opening checks have passed already: a lock that cannot be taken
    // leaves the data set marked in use all the same.
    m_holder.acquire(dataPath);
    bool marked = false;
    if (!read) {
        marked = m_info.SetDataStatus(dataPath, TDataStatus::InUse);
    } else {
        rec.Status = TDataStatus::InUse;
        rec.OpCode = Shared().OperatorCode;
        rec.OpName = Shared().OperatorName;
        marked = m_info.WriteIniFile(dataPath, std::string(), rec);
    }
    if (!marked) {
        // The data set is used all the same; other programs only cannot see that it is.
        ShowMessage(MessageKind::Warning,
                    QStringLiteral("データの情報ファイルに「使用中」を書き込めませんでした。\r"
                                   "【データフォルダ】%1\r"
                                   "処理は続けますが、他のプログラムからはこのデータが使用中に見えません。"
                                   "ディスクの空き容量と書き込みの権限を確認して下さい。")
                        .arg(FromCp932(dataPath)),
                    mbOK);
    }
}

void TDataSetBookkeeping::beforeClose(const std::string& dataPath, int updateInformation, int refreshList)
{
    if (updateInformation != 1 && refreshList != 1) {
        return;
    }
    TDataInfomationRec rec;
    const bool read = readRecord(rec);
    rec.Status = 1;
    if (updateInformation == 1 && Shared().ConnectionMode == TConnectionMode::StandAlone) {
        if (read) {
            m_info.WriteIniFile(dataPath, std::string(), rec);
        } else {
            m_info.SetDataStatus(dataPath, 1);
        }
    }
    if (updateInformation == 1) {
        m_holder.release();
    }
    if (refreshList == 1 && read && m_refresh) {
        try {
            m_refresh(dataPath, rec);
        } catch (const std::exception& error) {
            // The close must go on whatever the refresh met.
            ShowErrorDetail(QString(), QString::fromUtf8(error.what()), MessageKind::Error);
        }
    }
}

} // namespace rendo
