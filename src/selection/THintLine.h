#pragma once

#include <QObject>

class QPlainTextEdit;
class QWidget;

namespace rendo {

// The hint line of a window: while a control of the window has the focus, the memo shows the
// hint of that control (its "rendoHint" property), or of the nearest of its parents that has one;
// nothing when none has.
class THintLine : public QObject
{
    Q_OBJECT
public:
    THintLine(QWidget* window, QPlainTextEdit* memo);

    // Shows the hint of a control of the window.
    void Show(QWidget* widget);

private:
    QWidget* m_window;
    QPlainTextEdit* m_memo;
};

} // namespace rendo
