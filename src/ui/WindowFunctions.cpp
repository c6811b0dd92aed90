/*
 * Free helper functions over Qt widgets that raise a window, drop its queued input, let a key
 * stand for a button, and find or measure windows. They keep no state between calls and do not
 * depend on one another.
 */
#include "WindowFunctions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace rendo {

void BringToFront(QWidget* window)
{
    if (!window) {
        return;
    }
    // The argument may be any child widget; it is the top-level window around it that gets raised.
    QWidget* top = window->window();
    if (top->isMinimized()) {
        top->showNormal();
    }
    top->raise();
    top->activateWindow();
}

void FlushInput(QWidget* window)
{
    if (!window) {
        return;
    }
    // Input that reached Qt while the thread was busy waits as posted events of the widgets.
    static const QEvent::Type kInput[] = {
        QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
        QEvent::MouseMove,        QEvent::KeyPress,           QEvent::KeyRelease};
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // findChildren goes down through all levels but leaves out the window itself.
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        for (QEvent::Type type : kInput) {
            // Discards the events undelivered, one type per call. Other kinds, such as paint
            // requests and timers, stay queued.
            QCoreApplication::removePostedEvents(widget, type);
        }
    }
}

bool ClickOnKey(QKeyEvent* event, int key, QAbstractButton* button)
{
    // The modifiers must match exactly, so Shift+F12 is not taken for F12. The event is left as it
    // was for the caller to handle.
    if (event->key() != key || event->modifiers() != Qt::NoModifier) {
        return false;
    }
    if (button && button->isEnabled()) {
        button->click();
    }
    // Accepted even when the button is missing or disabled, so that the key does not travel on to
    // a parent widget.
    event->accept();
    return true;
}

int TextWidth(const QString& text, const QFont& font, double factor)
{
    // The cast cuts off the fraction: a width of 101 with factor 0.5 gives 50.
    return static_cast<int>(QFontMetrics(font).horizontalAdvance(text) * factor);
}

QWidget* FindWindowByName(const QString& className, const QString& title)
{
    if (className.isEmpty() && title.isEmpty()) {
        return nullptr;
    }
    if (className.compare(QStringLiteral("desktop"), Qt::CaseInsensitive) == 0) {
        return nullptr;
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // An empty class name sets no condition, and neither does an empty title. Unlike the
        // desktop test above, these comparisons are case-sensitive.
        const bool classMatches = className.isEmpty() ||
                                  className == QString::fromLatin1(widget->metaObject()->className()) ||
                                  className == widget->objectName();
        const bool titleMatches = title.isEmpty() || title == widget->windowTitle();
        if (classMatches && titleMatches) {
            return widget;
        }
    }
    return nullptr;
}

WindowMetrics CurrentWindowMetrics()
{
    WindowMetrics metrics;
    const QStyle* style = QApplication::style();
    const QFontMetrics font(QApplication::font());
    // With a font height of 16, a margin of 2 and a panel width of 1 this is 16 + 4 + 2 = 22; the
    // item spacing serves only as a lower bound.
    metrics.MenuHeight = std::max(font.height() + 2 * style->pixelMetric(QStyle::PM_MenuBarVMargin) +
                                      2 * style->pixelMetric(QStyle::PM_MenuBarPanelWidth),
                                  style->pixelMetric(QStyle::PM_MenuBarItemSpacing));
    metrics.CaptionHeight = std::max(style->pixelMetric(QStyle::PM_TitleBarHeight), font.height());
    metrics.FrameHeight = style->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2;
    return metrics;
}

} // namespace rendo
