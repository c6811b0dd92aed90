/*
 * Ties the table view to the data selection model and turns its clicks into signals that carry
 * plain row or column numbers. The setup is done once, in the constructor, from the connection
 * mode and the shared settings. The current row is not stored here: it lives in the view's
 * selection model, which the row methods read and set. A search by folder path ends in the same
 * call that sets the row.
 */
#include "TDataListGrid.h"

#include "DataSentakuModel.h"
#include "data/DataPaths.h"
#include "data/SharedSettings.h"
#include "ui/RowGridKeys.h"
#include "util/Cp932.h"
#include "util/ShiftJisText.h"

#include <QHeaderView>
#include <QTableView>

namespace rendo {

TDataListGrid::TDataListGrid(QTableView* view, DataSentakuModel* model, bool clientServer)
    : QObject(view), m_view(view), m_model(model)
{
    m_model->setAppDataFolder(FromCp932(Shared().AppDataFolder));
    // Comes before the column setup, because the header has no sections to size or hide until the
    // view has a model.
    m_view->setModel(m_model);
    m_view->horizontalHeader()->setSectionsClickable(true);
    for (int column = 0; column < DataSentakuModel::ColumnCount; ++column) {
        const int width = DataSentakuModel::ColumnWidth(column, clientServer);
        m_view->setColumnWidth(column, width);
        // A width of 0 means that the column is not shown in this mode. Hiding it keeps the column
        // numbers unchanged, so the ColLock test below still fits.
        m_view->setColumnHidden(column, width == 0);
    }
    applyColours();
    RowGridKeys::Install(m_view);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, &TDataListGrid::HeaderClicked);
    connect(m_view, &QTableView::clicked, this, [this, clientServer](const QModelIndex& index) {
        if (clientServer && index.isValid() && index.column() == DataSentakuModel::ColLock) {
            emit LockClicked(index.row());
        }
    });
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            emit RowActivated(index.row());
        }
    });
}

void TDataListGrid::applyColours()
{
    const DataSentakuModel::TColours colours =
        DataSentakuModel::ColoursFor(Shared().ConnectionMode, Shared().EditionKind);
    m_model->setColours(colours.Alternate, colours.Focus);
    // Works on a copy of the view's palette, so the roles not named here keep their colours.
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Highlight, colours.Highlight);
    palette.setColor(QPalette::HighlightedText, colours.Focus);
    // The same colours for the inactive state keep the current row just as visible while another
    // window has the focus.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, colours.Highlight);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, colours.Focus);
    m_view->setPalette(palette);
}

int TDataListGrid::CurrentRow() const
{
    const QModelIndex index = m_view->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void TDataListGrid::SetCurrentRow(int row, bool sixAbove)
{
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    if (sixAbove) {
        // Row 10 puts row 4 at the top, leaving six rows above it; row 3 puts row 0 there, with
        // only three above.
        const int top = row > 6 ? row - 6 : 0;
        m_view->scrollTo(m_model->index(top, DataSentakuModel::ColCode), QAbstractItemView::PositionAtTop);
    }
    const QModelIndex index = m_model->index(row, DataSentakuModel::ColCode);
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!sixAbove) {
        m_view->scrollTo(index);
    }
}

void TDataListGrid::ShowPath(const std::string& path)
{
    // A blank path is turned away, so that it cannot match a row without a folder.
    if (TrimBlanks(path).empty()) {
        return;
    }
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const TDataListRec* rec = m_model->record(row);
        // The first matching row wins, and rows hidden by the conditions are not searched because
        // the model holds only the shown ones.
        if (rec && SameDataPath(rec->LocalPath, path)) {
            SetCurrentRow(row, true);
            return;
        }
    }
}

} // namespace rendo
