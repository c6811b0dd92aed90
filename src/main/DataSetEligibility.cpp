#include "DataSetEligibility.h"

#include "selection/DataListTables.h"
#include "selection/TDataListRec.h"

namespace rendo {

QString DataVersionText(const TDataListRec& row)
{
    return QStringLiteral("%1.%2.%3").arg(row.VerMajor).arg(row.VerMinor1).arg(row.VerMinor2);
}

std::optional<QString> NotOfferedReason(const TDataListRec& row, int major, const std::string& requiredVersion)
{
    if (row.DataType != 1 && row.DataType != 3) {
        QString kind = QStringLiteral("法人・医療法人以外");
        for (const TDataKindEntry& entry : DataKindTable()) {
            if (entry.DataType == row.DataType && entry.CodeType == row.CodeType) {
                kind = entry.Name;
            }
        }
        return QStringLiteral("このデータは%1のデータのため書き出せません。書き出せるのは法人と医療法人のデータです"
                              "（--list で一覧を表示できます）。")
            .arg(kind);
    }
    if (row.VerMajor < major) {
        return QStringLiteral("このプログラムで処理できるデータバージョンに達していません。\r"
                              "データバージョン:%1以降のデータを選択して下さい。")
            .arg(QString::fromStdString(requiredVersion));
    }
    if (row.VerMajor != major) {
        return QStringLiteral("このデータのデータバージョン %1 はこのプログラムでは処理できません。"
                              "書き出せるのはデータバージョン %2 のデータです（--list で一覧を表示できます）。")
            .arg(DataVersionText(row))
            .arg(major);
    }
    if (row.Gassan > TGassanKind::ConsolidatedWithBranches) {
        return QStringLiteral("合算・分散データの構成データは単独では書き出せません（--list で一覧を表示できます）。");
    }
    return std::nullopt;
}

} // namespace rendo
