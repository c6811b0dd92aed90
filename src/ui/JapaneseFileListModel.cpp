/*
 * Replaces the display texts of three columns on their way from the file system model to the view
 * and passes the rest through. data finds the entry through mapToSource, asks the source model for
 * its raw facts and writes them with the default locale.
 */
#include "JapaneseFileListModel.h"

#include <QFileSystemModel>
#include <QLocale>

namespace rendo {
namespace {

// The columns of the file system model.
constexpr int kSizeColumn = 1;
constexpr int kKindColumn = 2;
constexpr int kDateColumn = 3;

} // namespace

JapaneseFileListModel::JapaneseFileListModel(QObject* parent) : QIdentityProxyModel(parent) {}

QVariant JapaneseFileListModel::data(const QModelIndex& index, int role) const
{
    // Looked up on each call, since the source is set after construction and may be replaced.
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || !index.isValid()) {
        return QIdentityProxyModel::data(index, role);
    }
    const QModelIndex source = mapToSource(index);
    // The file system model writes these with the process's locale, not the default one.
    const QLocale locale;
    switch (index.column()) {
    case kSizeColumn:
        // Units step by 1024 with one decimal, so 1536 bytes give 1.5 KB; a folder's size stays
        // blank.
        return files->isDir(source)
                   ? QString()
                   : locale.formattedDataSize(files->size(source), 1, QLocale::DataSizeTraditionalFormat);
    case kKindColumn:
        return files->isDir(source) ? QStringLiteral("ファイル フォルダー") : QIdentityProxyModel::data(index, role);
    case kDateColumn:
        return locale.toString(files->lastModified(source), QLocale::ShortFormat);
    default:
        return QIdentityProxyModel::data(index, role);
    }
}

} // namespace rendo
