// The file page's check of the typed path: a file name is needed, and where the system asks for it, no
// file directly in the system drive's root.

#include "main/ExportFileCheck.h"

#include <gtest/gtest.h>

namespace rendo {
namespace {

const QString kNoFile = QStringLiteral("中間ﾌｧｲﾙが指定されていません。\r指定してから[次へ]をｸﾘｯｸしてください。\r");

QString DriveRootRefusal(const QString& drive)
{
    return QStringLiteral("ｼｽﾃﾑﾄﾞﾗｲﾌﾞ(%1)直下にﾌｧｲﾙは指定できません。\r").arg(drive) +
           QStringLiteral("別のﾄﾞﾗｲﾌﾞまたはﾌｫﾙﾀﾞを指定してから[次へ]をｸﾘｯｸしてください。\r");
}

TEST(ExportFileCheckTest, RefusesPathsWithoutAFileAndFilesInTheSystemDriveRoot)
{
    struct Case
    {
        QString path;
        QString drive;
        bool checksDrive;
        QString refusal;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("C:"), true, kNoFile},
        {QStringLiteral("/tmp/folder/"), QStringLiteral("/"), true, kNoFile},
        {QStringLiteral("D:\\out\\"), QStringLiteral("C:"), false, kNoFile},
        // Compared as text, case and all, a trailing separator added to either side.
        {QStringLiteral("/srv/root/out.xml"), QStringLiteral("/srv/root/"), true,
         DriveRootRefusal(QStringLiteral("/srv/root/"))},
        {QStringLiteral("/srv/Root/out.xml"), QStringLiteral("/srv/root"), true, QString()},
        {QStringLiteral("/srv/root/data/out.xml"), QStringLiteral("/srv/root"), true, QString()},
        {QStringLiteral("/out.xml"), QStringLiteral("/"), true, DriveRootRefusal(QStringLiteral("/"))},
        {QStringLiteral("/out.xml"), QStringLiteral("/"), false, QString()},
        {QStringLiteral("/srv/root/out.xml"), QStringLiteral("/srv/root"), true,
         DriveRootRefusal(QStringLiteral("/srv/root"))},
        // A bare name and a name without extension pass: neither is examined here.
        {QStringLiteral("out.xml"), QStringLiteral("/"), true, QString()},
        {QStringLiteral("/tmp/out"), QStringLiteral("/"), true, QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExportFileRefusal(c.path, c.drive, c.checksDrive), c.refusal)
            << c.path.toStdString() << " on " << c.drive.toStdString();
    }
}

} // namespace
} // namespace rendo
