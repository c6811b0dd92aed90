/*
 * Turns the open data set's company, fiscal year and period into the texts of the working paper,
 * and derives the default file name from the first two.
 */
#include "TWorkingPaperHeader.h"

#include "calendar/Wareki.h"
#include "data/AccInfo.h"
#include "util/Cp932.h"

namespace rendo {

TWorkingPaperHeader TWorkingPaperHeader::FromAccInfo()
{
    const TAccInfoRec& info = AccInfo();
    TWorkingPaperHeader header;
    // The same texts as the summary's source block, so the paper and the summary agree.
    header.Company = FromCp932(info.Shougou).trimmed();
    // Year 25 gives "25 期"; zero or less gives "- 期".
    header.FiscalYear = info.Nendo > 0 ? QStringLiteral("%1 期").arg(info.Nendo) : QStringLiteral("- 期");
    header.Period = QStringLiteral("%1 ～ %2").arg(EraDateText(info.Kishu), EraDateText(info.Kimatu));
    header.Printed = QDate::currentDate();
    return header;
}

QString EraDateText(TDateTime date)
{
    // Tested before the conversion, so a null or invalid date leaves its side of the period blank.
    if (date <= 0 || !IsValidDate(date)) {
        return QString();
    }
    const TWarekiRec w = ToWareki(date);
    if (w.EraName.empty()) {
        return QString::asprintf("%d年%2d月%2d日", w.Year, w.Month, w.Day);
    }
    return FromCp932(w.EraName) + QString::asprintf("%2d年%2d月%2d日", w.Year, w.Month, w.Day);
}

QString WorkingPaperFileName(const TWorkingPaperHeader& header)
{
    QString name = header.Company + QChar('_') + header.FiscalYear + QStringLiteral("_減価償却明細表");
    QString safe;
    for (const QChar c : name) {
        // Spaces go first, so a tab is dropped and not replaced; isSpace includes the full-width
        // space. "A/B 商店" and "25 期" give "A_B商店_25期_減価償却明細表.pdf".
        if (c.isSpace()) {
            continue;
        }
        const bool forbidden = c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c);
        safe += forbidden ? QChar('_') : c;
    }
    return safe + QStringLiteral(".pdf");
}

} // namespace rendo
