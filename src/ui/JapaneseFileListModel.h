#pragma once

#include <QIdentityProxyModel>

namespace rendo {

// The save dialog's file list as a Japanese desktop shows it, whatever the process's locale:
// sizes, kinds and dates of the file system model written with the default (Japanese) locale,
// a folder's kind as "ファイル フォルダー". Only the display texts change; sorting and every
// other role come from the file system model. A source model that is not a file system model
// is shown as it is.
class JapaneseFileListModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    explicit JapaneseFileListModel(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

} // namespace rendo
