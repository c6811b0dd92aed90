/*
 * Decides whether the intermediate file may go where the caller wants it and words each refusal;
 * an empty text means the check passed. ExportFileRefusal judges only the path as text and does
 * not touch the disk, while ExportFilePlaceRefusal looks at the folder first and then at a file
 * already there. Nothing is created or changed, so an answer holds only for the moment of the
 * call.
 */
#include "ExportFileCheck.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace rendo {
namespace {

bool EndsWithSeparator(const QString& path)
{
    return path.endsWith(QChar('/')) || path.endsWith(QChar('\\'));
}

QString WithTrailingSeparator(QString path)
{
    // A folder given as "C:" and one given as "C:/" become the same text here.
    if (!EndsWithSeparator(path)) {
        path += QChar('/');
    }
    return path;
}

QString PathText(const std::string& path)
{
    return QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size()));
}

bool IsFolder(const std::string& path)
{
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsReadOnlyFile(const std::string& path)
{
    struct stat st = {};
    // A missing file is not read-only: the save can still create it.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    // Root passes the write check below whatever the mode, so the mode bits decide instead: 0444
    // is read-only, 0644 is not.
    if (::geteuid() == 0) {
        return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    }
    // AT_EACCESS asks for the effective user, the one geteuid names. Only EACCES counts; another
    // failure, such as a read-only file system, is left to the save.
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

QString NoFolderText(const QString& folder, ExportFileAsker asker)
{
    if (asker == ExportFileAsker::FilePage) {
        return QStringLiteral("中間ﾌｧｲﾙのﾌｫﾙﾀﾞ「%1」がありません。\r"
                              "ﾌｫﾙﾀﾞを作成するか、別のﾌｫﾙﾀﾞを指定してから[次へ]をｸﾘｯｸしてください。\r")
            .arg(folder);
    }
    return QStringLiteral("中間ファイルのフォルダ「%1」がありません。\r"
                          "フォルダを作成するか、別のフォルダのファイルを --out で指定して下さい。")
        .arg(folder);
}

QString ReadOnlyText(const QString& file, ExportFileAsker asker)
{
    if (asker == ExportFileAsker::FilePage) {
        return QStringLiteral("中間ﾌｧｲﾙ「%1」は読み取り専用のため置き換えられません。\r"
                              "読み取り専用を解除するか、別のﾌｧｲﾙを指定してから[次へ]をｸﾘｯｸしてください。\r")
            .arg(file);
    }
    if (asker == ExportFileAsker::OutDirOption) {
        return QStringLiteral("中間ファイル「%1」は読み取り専用のため置き換えられません。\r"
                              "読み取り専用を解除するか、別のフォルダを --out-dir で指定して下さい。")
            .arg(file);
    }
    return QStringLiteral("中間ファイル「%1」は読み取り専用のため置き換えられません。\r"
                          "読み取り専用を解除するか、別のファイルを --out で指定して下さい。")
        .arg(file);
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
    // lastIndexOf gives -1 for a missing separator, so the larger index is the last separator of
    // either kind: "C:\work/a.xml" is cut at 7 and gives the folder "C:\work/".
    const int cut = std::max(path.lastIndexOf(QChar('/')), path.lastIndexOf(QChar('\\')));
    const QString folder = cut >= 0 ? path.left(cut + 1) : QString();
    if (!folder.isEmpty() && WithTrailingSeparator(folder) == WithTrailingSeparator(systemDrive)) {
        return QStringLiteral("ｼｽﾃﾑﾄﾞﾗｲﾌﾞ(%1)直下にﾌｧｲﾙは指定できません。").arg(systemDrive) + QChar('\r') +
               QStringLiteral("別のﾄﾞﾗｲﾌﾞまたはﾌｫﾙﾀﾞを指定してから[次へ]をｸﾘｯｸしてください。") + QChar('\r');
    }
    return QString();
}

QString ExportFilePlaceRefusal(const std::string& file, ExportFileAsker asker)
{
    const std::string folder = std::filesystem::path(file).parent_path().string();
    // A bare name such as "a.xml" has no parent path; its folder is the current directory.
    if (!IsFolder(folder.empty() ? std::string(".") : folder)) {
        return NoFolderText(PathText(folder), asker);
    }
    if (IsReadOnlyFile(file)) {
        return ReadOnlyText(PathText(file), asker);
    }
    return QString();
}

bool ExportFileExists(const std::string& file)
{
    struct stat st = {};
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace rendo
