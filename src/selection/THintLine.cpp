/*
 * Follows the application's focus changes and, for those inside its window, searches from the
 * focused control upwards for a hint to display.
 */
#include "THintLine.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QWidget>

namespace rendo {

namespace {

const char* const kHintProperty = "rendoHint";

} // namespace

THintLine::THintLine(QWidget* window, QPlainTextEdit* memo) : QObject(window), m_window(window), m_memo(memo)
{
    // now is null when the application loses the focus; the last hint then stays.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_window->isAncestorOf(now)) {
            Show(now);
        }
    });
}

void THintLine::Show(QWidget* widget)
{
    // The walk stops below the window, so a hint set on the window itself is not used.
    for (QWidget* w = widget; w && w != m_window; w = w->parentWidget()) {
        const QVariant hint = w->property(kHintProperty);
        if (hint.isValid()) {
            m_memo->setPlainText(hint.toString());
            return;
        }
    }
    m_memo->clear();
}

} // namespace rendo
