#include "DataSetOpening.h"

#include "data/AccInfo.h"
#include "data/DataSetChecks.h"
#include "data/OperatorRights.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "export/TComDataExport.h"
#include "util/Cp932.h"
#include "util/DateTexts.h"
#include "util/Version.h"

namespace rendo {
namespace {

const QString kChooseAnother = QStringLiteral("データ選択画面を開き、別のデータを選択しますか？");

TDataSetOpenResult Refused(QStringList lines, bool close)
{
    if (close) {
        DM().fnAccDatClose(Shared().CurrentDataPath, 1, 0);
    }
    lines << kChooseAnother;
    return TDataSetOpenResult{false, !close, lines};
}

} // namespace

TDataSetOpenResult OpenCheckedDataSet(const std::string& requiredVersion)
{
    TDM& dm = DM();
    const std::string& path = Shared().CurrentDataPath;
    if (!dm.fnAccDatConnected(Shared().DatabaseHost, path, 1)) {
        return Refused({QStringLiteral("データの接続に失敗しました。")}, false);
    }
    if (!fnGetAccInfo()) {
        return Refused({QStringLiteral("データの接続に失敗しました。")}, true);
    }
    if (!IsAcceptableVersion(fnGetDataBaseVer(), requiredVersion)) {
        return Refused({QStringLiteral("このプログラムで処理できるデータバージョンに達していません。"),
                        QStringLiteral("データバージョン:") + QString::fromStdString(requiredVersion) +
                            QStringLiteral("以降のデータを選択して下さい。")},
                       true);
    }
    switch (CheckDataPassword()) {
    case DataPasswordAnswer::Matched:
        break;
    case DataPasswordAnswer::Mismatched:
        return Refused({QStringLiteral("このデータに設定されている「パスワード」と一致しませんでした。")}, true);
    case DataPasswordAnswer::Cancelled:
        // Nothing was typed wrong: the user gave up on this data set.
        return Refused({QStringLiteral("パスワードの入力がキャンセルされました。")}, true);
    }
    if (!fnGetExistsOpeDefSisetu(Shared().OperatorCode)) {
        return Refused({QStringLiteral("このデータを扱う権限がありません。")}, true);
    }
    if (!HasAllSitenRights(Shared().OperatorCode)) {
        return Refused(
            {QStringLiteral("このデータを扱う権限が不足しています。（支店毎の処理権限をすべて有していない）")}, true);
    }
    return TDataSetOpenResult{true, false, {}};
}

void FillRunValues(TComDataExport& descriptor)
{
    const TAccInfoRec& info = AccInfo();
    TExportRunValues& run = descriptor.Run();
    run.SelectedDataPath = Shared().CurrentDataPath;
    run.CompanyName = info.Shougou;
    run.FiscalYearNumber = info.Nendo;
    run.PeriodStart = info.Kishu;
    run.PeriodEnd = info.Kimatu;
    run.ClosingDay = info.Sime;
    run.TaxMode = info.TaxDefUH;
    run.SimplifiedTaxation = info.TaxKanni != 0;
    run.AccumulationMethod = 0;
    run.DataType = info.DataType;
    run.CodeType = info.CodeType;
    run.IncomeKind = 0;
    if (info.DataType == 2) {
        run.IncomeKind = info.CodeType == 2 ? 3 : info.CodeType == 4 ? 4 : 1;
    }
    // This program's kind takes the whole year of the data set.
    run.CalcStartMonth = info.StartMonthIndex;
    run.CalcEndMonth = info.EndMonthIndex;
    run.LastMonth = info.EndMonthIndex;
}

QStringList SourceSummaryLines(const TComDataExport& descriptor)
{
    const TExportRunValues& run = descriptor.Run();
    const QString pattern = QStringLiteral("yyyy年m月d日");
    QStringList lines;
    lines << QStringLiteral("【連動元情報】");
    lines << QStringLiteral(" 会社名        : %1").arg(FromCp932(run.CompanyName));
    if (run.FiscalYearNumber <= 0) {
        lines << QStringLiteral(" 会計年度      : %1 期").arg(QStringLiteral("-"));
    } else {
        lines << QStringLiteral(" 会計年度      : %1 期").arg(run.FiscalYearNumber);
    }
    lines << QStringLiteral(" 会計期間      : %1 ～ %2")
                 .arg(DateTextKanji(pattern, 1, run.PeriodStart), DateTextKanji(pattern, 1, run.PeriodEnd));
    return lines;
}

QStringList SummaryLines(const TComDataExport& descriptor, bool startedByUser)
{
    QStringList lines = SourceSummaryLines(descriptor);
    if (startedByUser) {
        lines << QString() << QStringLiteral("【中間ファイル】");
        lines << QStringLiteral(" %1").arg(QString::fromStdString(descriptor.Run().ExportFile));
    }
    return lines;
}

void CloseDown(bool dataSetOpen, bool loggedOn)
{
    TDM& dm = DM();
    const std::string& path = Shared().CurrentDataPath;
    if (dataSetOpen && !path.empty()) {
        if (!dm.IBDatabaseDAT.isConnected()) {
            dm.fnAccDatConnected(Shared().DatabaseHost, path, 0);
        }
        if (dm.IBDatabaseDAT.isConnected()) {
            dm.fnAccDatClose(std::string(), 1, 1);
        }
    }
    if (loggedOn) {
        if (dm.IBDatabaseDEF.isConnected() || dm.fnAccDefConnected(Shared().DatabaseHost, 1)) {
            DeleteLogonInfo();
        }
        try {
            dm.IBDatabaseDEF.detach();
        } catch (...) {
            // Gone all the same.
        }
    }
}

} // namespace rendo
