#include "DataFolderChecks.h"

#include "TDataSentakuListCtl.h"

#include "DataListTables.h"
#include "data/DataPaths.h"
#include "data/DataSetHolderLock.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "util/Cp932.h"
#include "util/MessageService.h"
#include "util/ShiftJisText.h"

#include <QStringList>

namespace rendo {
namespace {

const QString kNoData = QStringLiteral("このフォルダには財務データがありません。\r");

bool StatusAllowed(int status)
{
    return status == 1 || (Shared().ConnectionMode == 1 && status == 2);
}

// The state box of the selection: the folder, the locking operator and why it is refused.
void ShowStateBox(const std::string& path, const TDataInfomationRec& rec, int status)
{
    const std::int64_t groupBase = static_cast<std::int64_t>(Shared().GroupId) * 10000;
    const std::int64_t code = groupBase > 0 ? rec.OpCode % groupBase : rec.OpCode;
    QStringList lines;
    lines << QStringLiteral("選択データの状態") << QStringLiteral("【データフォルダ】")
          << QStringLiteral("　") + FromCp932(path) << QString() << QStringLiteral("【オペレータ】")
          << QStringLiteral("　%1").arg(code) << QString() << QStringLiteral("【オペレータ名】")
          << QStringLiteral("　") + FromCp932(rec.OpName) << QString()
          << QStringLiteral("このデータは%1のため処理が行えません。").arg(DataStatusName(status));
    if (status == 2) {
        lines.back() += QStringLiteral("\r前回、異常終了した場合は情報ボタンを押してデータの状態を回復して下さい。");
    }
    ShowMessage(MessageKind::Error, lines.join(QChar('\r')));
}

} // namespace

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
    if (status == 0 || status == 10 || !refuseBusy || StatusAllowed(status)) {
        return status;
    }
    ShowStateBox(path, rec, status);
    return status;
}

int CheckDataAtPath(const std::string& candidate)
{
    const std::string path = TrimZenkaku(candidate);
    if (path.empty()) {
        return -2;
    }
    const int mode = Shared().ConnectionMode;
    if (mode != 0 && mode != 1) {
        ShowMessage(MessageKind::Error, QStringLiteral("製品タイプ不整合のためデータを起動できませんでした。\r"));
        return -1;
    }
    // A stand-alone data set left "in use" by a program that died is taken back with a notice;
    // one a live program holds stays refused by the state box below.
    RecoverAbandonedDataSet(path);
    const int status = CheckDataFolderState(path, true, true);
    if (status == 1 || (mode == 1 && status == 2)) {
        const std::string file = JoinDataPath(path, Shared().CompanyDbFileName);
        if (mode == 0) {
            return DM().DataFileExists(file, 0) ? 1 : 0;
        }
        if (DM().ServerFileOperation("FExist", file, std::string())) {
            return 1;
        }
        ShowMessage(MessageKind::Warning, kNoData, mbYes);
        return -1;
    }
    return Shared().DataDamageFound ? -3 : -1;
}

std::optional<TSharedPathState> StandAloneSharedState(const std::string& localPath)
{
    TDataSentakuListCtl list;
    list.setConnectionMode(0);
    list.SetDataPlace(Shared().CurrentDataPlace);
    TSharedPathState state;
    if (!list.ConvLocalPathToSharePath(localPath, state.SharePath, state.KyoyuLock, state.NetDrive)) {
        return std::nullopt;
    }
    return state;
}

} // namespace rendo
