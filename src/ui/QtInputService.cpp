/*
 * Answers requests for input, a save path or a computer name with dialogs. Each public method
 * passes its work to RunOnUiThread and returns the dialog's answer, so the owner window is also
 * looked up on the user-interface thread. The save dialog is prepared in a fixed order: Qt's own
 * widgets are chosen first, then come the proxy model and the column widths, and the proposed file
 * last.
 */
#include "QtInputService.h"

#include "ComputerChoiceDialog.h"
#include "DialogFont.h"
#include "JapaneseFileListModel.h"
#include "QtMessageService.h"
#include "TInputDlgBox.h"
#include "UiThread.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QRegularExpression>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>
#include <algorithm>

namespace rendo {
namespace {

// Every column of the list as wide as its texts, the names taking the rest, and the places at
// the left as wide as their names: a Japanese font is wider than Qt's guesses.
void FitColumns(QFileDialog& dialog)
{
    // Found by the object names inside Qt's own dialog; a part that is missing is left as it is.
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        // Must follow the line for all columns, which would otherwise overwrite it.
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    auto* places = dialog.findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (places && splitter && places->model()) {
        int widest = 0;
        for (int row = 0; row < places->model()->rowCount(); ++row) {
            widest = std::max(widest, places->sizeHintForIndex(places->model()->index(row, 0)).width());
        }
        const int width = widest + 2 * places->frameWidth() + places->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // With places needing 180 pixels in a dialog 640 wide, the sizes asked for are 180 and
        // 460; the list is never given less than the places.
        splitter->setSizes({width, std::max(dialog.width() - width, width)});
    }
}

std::optional<QString> ShowSaveDialog(const SaveFileRequest& request)
{
    QFileDialog dialog(DialogOwner(), request.title, request.initialFolder);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    // The same dialog on every desktop, and one that tests can drive.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setFont(DialogFont());
    // The dialog owns the proxy and gives it its file system model as source. Qt does this only
    // with its own widgets, so the native dialog has to be turned off before.
    dialog.setProxyModel(new JapaneseFileListModel(&dialog));
    FitColumns(dialog);
    const QStringList filters = NameFiltersOf(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
    }
    if (!request.defaultExtension.isEmpty()) {
        dialog.setDefaultSuffix(request.defaultExtension);
    }
    // An absolute proposal overrides initialFolder; of a relative one only the last part is used,
    // so out/a.xml proposes a.xml in initialFolder.
    if (!request.fileName.isEmpty()) {
        const QFileInfo proposed(request.fileName);
        if (proposed.isAbsolute()) {
            dialog.setDirectory(proposed.absolutePath());
        }
        dialog.selectFile(proposed.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

} // namespace

QtInputService::QtInputService()
{
    InputService::install(this);
}

QtInputService::~QtInputService()
{
    InputService::install(nullptr);
}

InputAnswer QtInputService::ask(const InputRequest& request)
{
    // Capturing by reference works because the caller waits until the dialog has closed.
    return RunOnUiThread([&] { return TInputDlgBox::Execute(request, DialogOwner()); });
}

std::optional<QString> QtInputService::askSaveFile(const SaveFileRequest& request)
{
    return RunOnUiThread([&] { return ShowSaveDialog(request); });
}

std::optional<QString> QtInputService::chooseComputer(const QString& title)
{
    return RunOnUiThread([&] { return ComputerChoiceDialog::Execute(title, DialogOwner()); });
}

QStringList NameFiltersOf(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Matches only the last pair of parentheses, so "Data (old) (*.xml)" keeps "Data (old)".
    static const QRegularExpression tail(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    // Steps by pairs; a last part without a partner is dropped, so an empty filter gives an empty
    // list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description.remove(tail);
        QString patterns = parts[i + 1].trimmed();
        // Qt separates patterns by spaces: "*.XML;*.TXT" becomes "*.XML *.TXT".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (patterns.isEmpty()) {
            continue;
        }
        result << (description.isEmpty() ? patterns : description + QStringLiteral(" (") + patterns + ')');
    }
    return result;
}

} // namespace rendo
