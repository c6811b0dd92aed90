#include "DataFolderChecks.h"

#include "TDataSentakuListCtl.h"

#include "DataListTables.h"
#include "data/DataPaths.h"
#include "data/DataSetChecks.h"
#include "data/DataSetHolderLock.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "data/TDataStatus.h"
#include "util/Cp932.h"
#include "util/MessageService.h"
#include "util/ShiftJisText.h"
#include "util/TMessage2InfoRec.h"

#include <QStringList>

namespace rendo {
namespace {

const QString kNoData = QStringLiteral("このフォルダには財務データがありません。\r");

bool StatusAllowed(int status)
{
    return status == TDataStatus::Free ||
           (Shared().ConnectionMode == TConnectionMode::ClientServer && status == TDataStatus::InUse);
}

void ShowStateBox(const std::string& path, const TDataInfomationRec& rec, int status)
{
    QString reason = QStringLiteral("このデータは%1のため処理が行えません。").arg(DataStatusName(status));
    if (status == TDataStatus::InUse) {
        reason += QStringLiteral("\r前回、異常終了した場合は情報ボタンを押してデータの状態を回復して下さい。");
    }
    ShowDataStateBox(QStringLiteral("選択データの状態"), path, rec, reason);
}

} // namespace

void ShowDataStateBox(const QString& title, const std::string& path, const TDataInfomationRec& info,
                      const QString& reason)
{
    const std::int64_t groupBase = static_cast<std::int64_t>(Shared().GroupId) * 10000;
    const std::int64_t code = groupBase > 0 ? info.OpCode % groupBase : info.OpCode;
    QStringList lines;
    lines << title << QStringLiteral("【データフォルダ】") << QStringLiteral("　") + FromCp932(path) << QString()
          << QStringLiteral("【オペレータ】") << QStringLiteral("　%1").arg(code) << QString()
          << QStringLiteral("【オペレータ名】") << QStringLiteral("　") + FromCp932(info.OpName) << QString() << reason;
    ShowMessage(MessageKind::Error, lines.join(QChar('\r')));
}

void ShowDataListNotResponding()
{
    TMessage2InfoRec info;
    InitMessage2Info(2, info);
    info.Lines[0].Text = QStringLiteral("データリストが応答状態ではないので処理は行えません。");
    ShowMessage2(info);
}

int CheckDataFolderState(const std::string& path, bool showMessages, bool refuseBusy)
{
    TDM& dm = DM();
    const int mode = Shared().ConnectionMode;
    if (!dm.DataFileExists(JoinDataPath(path, Shared().CompanyDbFileName), mode)) {
        if (showMessages) {
            ShowMessage(MessageKind::Warning, kNoData, mbYes);
            return 0;
        }
        return 1;
    }
    TDataInfomation info;
    info.setMode(mode);
    TDataInfomationRec rec;
    info.ReadIniFile(Shared().DatabaseHost, path, rec);
    const int status = rec.Status;
    if (status == TDataStatus::Unknown || status == TDataStatus::Damaged || !refuseBusy || StatusAllowed(status)) {
        return status;
    }
    ShowStateBox(path, rec, status);
    return status;
}

int CheckDataAtPath(const std::string& candidate)
{
    const std::string path = TrimZenkaku(candidate);
    if (path.empty()) {
        return TDataCheck::EmptyPath;
    }
    const int mode = Shared().ConnectionMode;
    if (mode != TConnectionMode::StandAlone && mode != TConnectionMode::ClientServer) {
        ShowMessage(MessageKind::Error, QStringLiteral("製品タイプ不整合のためデータを起動できませんでした。\r"));
        return TDataCheck::Refused;
    }
    // A stand-alone data set left "in use" by a program that died is taken back with a notice;
    // one a live program holds stays refused by the state box below.
    RecoverAbandonedDataSet(path);
    const int status = CheckDataFolderState(path, true, true);
    if (StatusAllowed(status)) {
        const std::string file = JoinDataPath(path, Shared().CompanyDbFileName);
        if (mode == TConnectionMode::StandAlone) {
            return DM().DataFileExists(file, mode) ? TDataCheck::Usable : TDataCheck::NoDatabase;
        }
        if (DM().ServerFileOperation("FExist", file, std::string())) {
            return TDataCheck::Usable;
        }
        ShowMessage(MessageKind::Warning, kNoData, mbYes);
        return TDataCheck::Refused;
    }
    return Shared().DataDamageFound ? TDataCheck::Damaged : TDataCheck::Refused;
}

int CheckDataAtPathOrDamage(const std::string& path, const std::string& host)
{
    try {
        return CheckDataAtPath(path);
    } catch (const std::exception&) {
        return RunDataCheck(host, path, 0, 0) == 0 ? TDataCheck::Damaged : TDataCheck::Refused;
    }
}

std::optional<TSharedPathState> StandAloneSharedState(const std::string& localPath)
{
    TDataSentakuListCtl list;
    list.setConnectionMode(TConnectionMode::StandAlone);
    list.SetDataPlace(Shared().CurrentDataPlace);
    TSharedPathState state;
    if (!list.ConvLocalPathToSharePath(localPath, state.SharePath, state.KyoyuLock, state.NetDrive)) {
        return std::nullopt;
    }
    return state;
}

} // namespace rendo
