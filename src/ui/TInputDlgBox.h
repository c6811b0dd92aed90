#pragma once

#include "util/InputService.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace rendo {

// The framework's input box: a prompt (normal or red), one line of input, a hint, OK and
// Cancel. In password mode the characters are masked and a button shows them; the limits of
// the request (length, letters and digits only) are enforced while typing, the input method
// is off, and OK with empty input is refused with a message.
class TInputDlgBox : public QDialog
{
    Q_OBJECT

public:
    explicit TInputDlgBox(const InputRequest& request, QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);

    // Shows the box modally and returns what the user gave.
    static InputAnswer Execute(const InputRequest& request, QWidget* owner = nullptr);

public slots:
    void accept() override;

private:
    void ToggleMask();

    QLabel* m_prompt;
    QLineEdit* m_edit;
    QToolButton* m_show;
    QLabel* m_hint;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_masked;
};

} // namespace rendo
