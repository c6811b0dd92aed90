#include "ExportFileCheck.h"

#include <algorithm>

namespace rendo {
namespace {

bool EndsWithSeparator(const QString& path)
{
    return path.endsWith(QChar('/')) || path.endsWith(QChar('\\'));
}

QString WithTrailingSeparator(QString path)
{
    if (!EndsWithSeparator(path)) {
        path += QChar('/');
    }
    return path;
}

} // namespace

QString ExportFileRefusal(const QString& path, const QString& systemDrive, bool checksSystemDrive)
{
    if (path.isEmpty() || EndsWithSeparator(path)) {
        return QStringLiteral("中間ﾌｧｲﾙが指定されていません。\r指定してから[次へ]をｸﾘｯｸしてください。\r");
    }
    if (!checksSystemDrive) {
        return QString();
    }
    const int cut = std::max(path.lastIndexOf(QChar('/')), path.lastIndexOf(QChar('\\')));
    const QString folder = cut >= 0 ? path.left(cut + 1) : QString();
    if (!folder.isEmpty() && WithTrailingSeparator(folder) == WithTrailingSeparator(systemDrive)) {
        return QStringLiteral("ｼｽﾃﾑﾄﾞﾗｲﾌﾞ(%1)直下にﾌｧｲﾙは指定できません。").arg(systemDrive) + QChar('\r') +
               QStringLiteral("別のﾄﾞﾗｲﾌﾞまたはﾌｫﾙﾀﾞを指定してから[次へ]をｸﾘｯｸしてください。") + QChar('\r');
    }
    return QString();
}

} // namespace rendo
