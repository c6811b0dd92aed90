/*
 * Handles Home and End for a view before the view sees them. eventFilter lets other events
 * through, works out a target cell in the first or last row, and then either extends the selection
 * or moves to the target. A handled key ends here, so the view does not move a second time.
 */
#include "RowGridKeys.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>

namespace rendo {

void RowGridKeys::Install(QAbstractItemView* view)
{
    // The view is the filter's parent and deletes it, so the caller keeps nothing.
    view->installEventFilter(new RowGridKeys(view));
}

RowGridKeys::RowGridKeys(QAbstractItemView* view) : QObject(view), m_view(view) {}

bool RowGridKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view || event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl and the keypad flag make no difference; with Alt held the key goes on to the view.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::ControlModifier | Qt::KeypadModifier);
    if ((key->key() != Qt::Key_Home && key->key() != Qt::Key_End) ||
        (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)) {
        return QObject::eventFilter(watched, event);
    }
    const QAbstractItemModel* model = m_view->model();
    const QModelIndex root = m_view->rootIndex();
    const int rows = model ? model->rowCount(root) : 0;
    if (rows == 0) {
        return true;
    }
    const QModelIndex current = m_view->currentIndex();
    int column = current.isValid() ? current.column() : 0;
    // With columns 0 and 1 of three hidden, the start is column 2; the last column is taken even
    // if hidden.
    if (const auto* table = qobject_cast<QTableView*>(m_view); table && !current.isValid()) {
        while (column + 1 < model->columnCount(root) && table->isColumnHidden(column)) {
            ++column;
        }
    }
    const QModelIndex target = model->index(key->key() == Qt::Key_Home ? 0 : rows - 1, column, root);
    const bool extend = modifiers == Qt::ShiftModifier && current.isValid() &&
                        (m_view->selectionMode() == QAbstractItemView::ExtendedSelection ||
                         m_view->selectionMode() == QAbstractItemView::MultiSelection);
    if (extend) {
        // Done before the current index moves, as that is one end of the range: from row 5 of 20,
        // Shift+End adds rows 5 to 19 to what is selected.
        m_view->selectionModel()->select(QItemSelection(current, target),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    } else {
        // Explicit: the view's own choice would read Ctrl, still held, as adding a row.
        const auto command = m_view->selectionMode() == QAbstractItemView::NoSelection
                                 ? QItemSelectionModel::NoUpdate
                                 : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        m_view->selectionModel()->setCurrentIndex(target, command);
    }
    m_view->scrollTo(target);
    return true;
}

} // namespace rendo
