#include "WizardSummary.h"

#include "ExportFileCheck.h"
#include "LinkKindTraits.h"
#include "shell/DataSetOpening.h"

#include "calendar/FiscalMonths.h"
#include "export/TComDataExport.h"
#include "platform/SystemFolders.h"
#include "util/Cp932.h"
#include "util/DateTexts.h"

#include <algorithm>

namespace rendo {
namespace {

constexpr int kCellCount = 16;
constexpr int kYearEndCell = 15;
// DateTextKanji kind: the era's name.
constexpr int kEraName = 1;

QString RangeText(const TExportRunValues& run, const SummaryPageValues& page)
{
    const RangeDateSpan span = RangeDates(run.PeriodStart, run.ClosingDay, page.StartCell, page.EndCell, page.LastCell);
    QString text = DateTextKanji(QStringLiteral("yyyy年m月"), kEraName, span.Start);
    if (page.StartCell != page.EndCell) {
        text += QStringLiteral(" ～ ") + DateTextKanji(QStringLiteral("yy年m月"), kEraName, span.End);
    }
    return text;
}

void AppendIncomeKind(QStringList& lines, TExportRunValues& run, const SummaryPageValues& page)
{
    if (run.IncomeKind == 1 || run.IncomeKind == 2) {
        if (page.IncomeGroupVisible && page.BusinessIncomeChosen) {
            run.IncomeKind = 1;
        } else if (page.IncomeGroupVisible && page.OtherIncomeChosen) {
            run.IncomeKind = 2;
        }
    }
    // The tick is offered for every income kind (for real-estate and farming income it names their own
    // breakdown), so it is taken whatever the kind.
    run.IncludeBreakdown = page.IncludeBreakdown;

    lines << QString() << QStringLiteral("【データ区分】");
    static const char* const kNames[] = {"営業所得用", "その他所得用", "不動産所得用", "農業所得用"};
    if (run.IncomeKind >= 1 && run.IncomeKind <= 4) {
        lines << QStringLiteral(" 所得種類      : %1").arg(QString::fromUtf8(kNames[run.IncomeKind - 1]));
    }
}

void AppendConsumptionTaxKind(QStringList& lines, const TExportRunValues& run)
{
    const QString method = run.AccumulationMethod != 0 ? QStringLiteral("積上方式") : QStringLiteral("原則方式");
    lines << QString() << QStringLiteral("【データ区分】");
    lines << QStringLiteral(" 法人個人区分  : %1")
                 .arg(run.DataType == 2 ? QStringLiteral("個人") : QStringLiteral("法人"));
    lines << QStringLiteral(" 課税区分      : %1")
                 .arg(run.SimplifiedTaxation ? QStringLiteral("簡易") : QStringLiteral("原則"));
    lines << QStringLiteral(" 売上税額計算  : %1").arg(method);
    if (!run.SimplifiedTaxation) {
        lines << QStringLiteral(" 仕入税額計算  : %1").arg(method);
    }
}

void AppendConsumptionTaxLimits(QStringList& lines, const TComDataExport& descriptor)
{
    lines << QString() << QStringLiteral("【制約事項】");
    lines << QStringLiteral(" １）「課税標準額に対する消費税額の計算の特例の適用」には対応しておりません。");
    if (descriptor.Run().SimplifiedTaxation) {
        return;
    }
    if (descriptor.BusinessPrefix() == "SY13") {
        lines << QStringLiteral(" ２）付表２の項目⑩、⑪の金額については連動を行いません。");
        return;
    }
    lines << QStringLiteral(" ２）以下の輸入消費税区分は連動を行いません。");
    lines << QStringLiteral("       521～523　課税輸入");
    lines << QStringLiteral("       571～573　課税輸入返還");
    lines << QStringLiteral("       721～723　課税輸入");
    lines << QStringLiteral("       771～773　課税輸入返還");
    if (descriptor.BusinessPrefix() == "SY26") {
        lines << QStringLiteral(" ３）付表２の項目⑬の金額については連動を行いません。");
    }
}

} // namespace

int CellMonthNumber(int cell)
{
    // Counted from 1, every fourth cell is a closing that repeats the month before it.
    const int n = std::clamp(cell, 0, kCellCount - 1) + 1;
    return n - n / 4;
}

TDateTime CellClosingDate(int cell, int sime, TDateTime periodStart)
{
    return ClosingDate(CellMonthNumber(cell) - 1, sime, periodStart);
}

RangeDateSpan RangeDates(TDateTime periodStart, int sime, int startCell, int endCell, int lastCell)
{
    const int endMonthCell = lastCell != kYearEndCell && endCell == lastCell ? endCell - 1 : endCell;
    return RangeDateSpan{CellClosingDate(startCell, sime, periodStart),
                         CellClosingDate(endMonthCell, sime, periodStart)};
}

std::string ResolveExportFile(const std::string& path)
{
    if (path.empty() || path.find_first_of("/\\") != std::string::npos) {
        return path;
    }
    return ResolveExportFile(path, DocumentsFolder());
}

std::string ResolveExportFile(const std::string& path, const std::string& documentsFolder)
{
    if (path.empty() || path.find_first_of("/\\") != std::string::npos) {
        return path;
    }
    return documentsFolder + "/" + path;
}

QStringList BuildSummaryLines(TComDataExport& descriptor, const SummaryPageValues& page)
{
    TExportRunValues& run = descriptor.Run();
    const LinkKindTraits kind = LinkKindTraits::ForKind(descriptor.KindCode());
    QStringList lines = SourceSummaryLines(descriptor);

    if (kind.IncomeKindBlock) {
        AppendIncomeKind(lines, run, page);
    }
    if (kind.ConsumptionTaxKindBlock) {
        AppendConsumptionTaxKind(lines, run);
    }

    if (!kind.CalculationConditionsBlock()) {
        // These kinds have no conditions page: the whole year of the data set.
        run.CalcStartMonth = page.DataStartMonthIndex;
        run.CalcEndMonth = page.DataEndMonthIndex;
        run.LastMonth = page.DataEndMonthIndex;
    } else {
        run.CalcStartMonth = page.StartCell;
        run.CalcEndMonth = page.EndCell;
        run.LastMonth = page.LastCell;
        run.TaxMode = page.TaxIncludedChosen ? 0 : 1;
        lines << QString() << QStringLiteral("【計算条件】");
        lines << QStringLiteral(" 計算対象期間  : ") + RangeText(run, page);
        if (kind.TaxModeLine) {
            lines << (run.TaxMode == 1 ? QStringLiteral(" 消費税計算区分: 税抜き")
                                       : QStringLiteral(" 消費税計算区分: 税込み"));
        }
    }

    if (page.StartedByUser) {
        run.ExportFile = ResolveExportFile(page.ExportFileText.toStdString());
        lines << QString() << QStringLiteral("【中間ファイル】");
        lines << QStringLiteral(" %1").arg(QString::fromStdString(run.ExportFile));
        if (ExportFileExists(run.ExportFile)) {
            lines << QStringLiteral(" （既存のファイルを置き換えます）");
        }
    }

    if (kind.CorporateLimitsBlock) {
        lines << QString() << QStringLiteral("【制約事項】");
        lines << QStringLiteral(" １）法人決算書＞個別注記表タブ＞テンプレートで「ミラボス連動」選択時に限り、");
        lines << QStringLiteral(" 　　個別注記表の連動を行います。");
    }
    if (kind.ConsumptionTaxLimitsBlock) {
        AppendConsumptionTaxLimits(lines, descriptor);
    }
    return lines;
}

} // namespace rendo
