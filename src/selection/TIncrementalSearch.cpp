/*
 * Collects typed characters into a search text and, once typing pauses, selects the next grid row
 * whose code begins with it. KeyTyped filters the keys and tells the caller whether it used one,
 * add extends the text and restarts the timer, and timeout runs the search and passes the row to
 * the select callback.
 */
#include "TIncrementalSearch.h"

#include "DataSentakuModel.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace rendo {

TIncrementalSearch::TIncrementalSearch(QTableView* grid, QWidget* window, std::function<void(int)> select)
    : QObject(window), m_grid(grid), m_select(std::move(select))
{
    m_box = new QLineEdit(window);
    m_box->setObjectName(QStringLiteral("edtIncrementalSearch"));
    m_box->setReadOnly(true);
    // The box only displays the text; refusing the focus leaves the keyboard with the control that
    // has it.
    m_box->setFocusPolicy(Qt::NoFocus);
    m_box->setFixedSize(90, 20);
    m_box->setStyleSheet(QStringLiteral("background: #FFFFC0; border: 1px solid #808080;"));
    m_box->hide();
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("IncrementalSearchTimer"));
    m_timer->setSingleShot(false);
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, [this] { timeout(); });
}

bool TIncrementalSearch::KeyTyped(const QKeyEvent& key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        return false;
    }
    const int code = key.key();
    const QString text = key.text();
    QString character;
    const bool keypad = key.modifiers() & Qt::KeypadModifier;
    if ((code >= Qt::Key_0 && code <= Qt::Key_9) || (code >= Qt::Key_A && code <= Qt::Key_Z)) {
        character = QChar(code);
    } else if (keypad && QStringLiteral("*+,-./").contains(text)) {
        character = text;
    } else if (!text.isEmpty() && QStringLiteral(":;@[\\]^,-./_").contains(text.at(0))) {
        character = text.left(1);
    }
    // contains() is true for an empty text, so a keypad key that produces no text is turned away
    // here.
    if (character.isEmpty()) {
        return false;
    }
    add(character);
    return true;
}

void TIncrementalSearch::Stop()
{
    m_timer->stop();
    m_box->hide();
}

void TIncrementalSearch::add(const QString& character)
{
    m_text += character;
    // From the ninth character on, the box keeps showing the first eight and the timer is not
    // restarted.
    if (m_text.size() > 8) {
        return;
    }
    m_box->setText(m_text);
    const QRect area = m_grid->geometry();
    m_box->move(area.left() + area.width() / 10 + 4, area.top() - 12);
    m_box->show();
    m_box->raise();
    // Each character gives the next a little longer, up to a second.
    m_timer->stop();
    // Starting from 0, the wait is 500 ms after the first character and 1000 ms after each further
    // one, until timeout sets the interval back to 0.
    m_timer->setInterval(std::min(m_timer->interval() + 500, 1000));
    m_timer->start();
}

void TIncrementalSearch::timeout()
{
    m_timer->stop();
    m_timer->setInterval(0);
    const QString text = m_text;
    m_text.clear();
    m_box->hide();
    const QAbstractItemModel* model = m_grid->model();
    const int count = model->rowCount();
    if (text.isEmpty() || count == 0) {
        return;
    }
    const QModelIndex current = m_grid->currentIndex();
    const int start = current.isValid() ? current.row() : -1;
    for (int step = 1; step <= count; ++step) {
        // With 5 rows and row 3 current, the order is 4, 0, 1, 2, 3, so the current row is tried
        // last. Without a current row, start is -1 and the search begins at row 0.
        const int row = (start + step) % count;
        const QString code = model->index(row, DataSentakuModel::ColCode).data().toString();
        if (code.startsWith(text, Qt::CaseInsensitive)) {
            m_select(row);
            return;
        }
    }
}

} // namespace rendo
