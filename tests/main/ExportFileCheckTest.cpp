// The file page's check of the typed path: a file name is needed, and where the system asks for it, no
// file directly in the system drive's root.

#include "main/ExportFileCheck.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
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

// The place of the file, as the exporter words its refusals: a folder that is missing or no folder, and a
// read-only file, reached directly or through a link; a writable file, a new one and a bare name pass.
TEST(ExportFileCheckTest, RefusesAMissingFolderAndAReadOnlyFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string root = folder.path().toStdString();
    namespace fs = std::filesystem;
    std::ofstream(root + "/read-only.xml") << "earlier";
    fs::permissions(root + "/read-only.xml", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_symlink(root + "/read-only.xml", root + "/link.xml");
    std::ofstream(root + "/writable.xml") << "earlier";
    const auto noFolder = [](const std::string& path) {
        return QStringLiteral("中間ファイルのフォルダ「%1」がありません。\r"
                              "フォルダを作成するか、別のフォルダのファイルを --out で指定して下さい。")
            .arg(QString::fromStdString(path));
    };
    const auto readOnly = [](const std::string& path) {
        return QStringLiteral("中間ファイル「%1」は読み取り専用のため置き換えられません。\r"
                              "読み取り専用を解除するか、別のファイルを --out で指定して下さい。")
            .arg(QString::fromStdString(path));
    };
    const struct
    {
        std::string path;
        QString refusal;
    } cases[] = {
        {root + "/missing/deeper/out.xml", noFolder(root + "/missing/deeper")},
        {root + "/writable.xml/out.xml", noFolder(root + "/writable.xml")},
        {root + "/read-only.xml", readOnly(root + "/read-only.xml")},
        {root + "/link.xml", readOnly(root + "/link.xml")},
        {root + "/writable.xml", QString()},
        {root + "/new.xml", QString()},
        {"bare-name.xml", QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExportFilePlaceRefusal(c.path, ExportFileAsker::OutOption), c.refusal) << c.path;
    }
}

} // namespace
} // namespace rendo
