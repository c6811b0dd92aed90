#include "TInputDlgBox.h"

#include "DialogFont.h"
#include "UiColors.h"
#include "util/MessageService.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace rendo {

TInputDlgBox::TInputDlgBox(const InputRequest& request, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_prompt(new QLabel(request.prompt, this)), m_edit(new QLineEdit(this)), m_show(new QToolButton(this)),
      m_hint(new QLabel(request.hint, this)), m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("キャンセル"), this)), m_masked(request.masked)
{
    setObjectName(QStringLiteral("InputDlgBox"));
    setWindowTitle(request.caption);
    setFont(DialogFont());
    m_prompt->setObjectName(QStringLiteral("lblPrompt"));
    m_edit->setObjectName(QStringLiteral("edtInput"));
    m_show->setObjectName(QStringLiteral("btnShow"));
    m_hint->setObjectName(QStringLiteral("lblHint"));
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_edit->setAccessibleName(request.prompt.isEmpty() ? request.caption : request.prompt);
    m_edit->setAccessibleDescription(request.hint.isEmpty() ? QStringLiteral("入力して[OK]を押して下さい。")
                                                            : request.hint);
    m_show->setAccessibleName(QStringLiteral("表示"));
    m_show->setAccessibleDescription(QStringLiteral("入力した文字を表示します。もう一度押すと隠します。"));
    m_ok->setAccessibleName(QStringLiteral("OK"));
    m_ok->setAccessibleDescription(QStringLiteral("入力した内容で進みます。"));
    m_cancel->setAccessibleName(QStringLiteral("キャンセル"));
    m_cancel->setAccessibleDescription(QStringLiteral("入力をやめて閉じます。"));

    QPalette palette = m_prompt->palette();
    palette.setColor(QPalette::WindowText,
                     ToQColor(request.promptColour == PromptColour::Red ? clRed : clWindowText, palette));
    m_prompt->setPalette(palette);
    m_prompt->setBuddy(m_edit);

    if (request.maxLength > 0) {
        m_edit->setMaxLength(request.maxLength);
    }
    if (request.lettersAndDigitsOnly) {
        // ASCII letters and digits only, also for pasted text.
        m_edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]*")), m_edit));
    }
    if (request.masked || request.lettersAndDigitsOnly) {
        m_edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        m_edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                    Qt::ImhLatinOnly);
    }
    m_edit->setEchoMode(request.masked ? QLineEdit::Password : QLineEdit::Normal);
    m_edit->setText(request.initialText);
    m_edit->selectAll();
    m_show->setText(QStringLiteral("表示"));
    m_show->setToolTip(QStringLiteral("入力した文字を表示します。"));
    m_show->setCheckable(true);
    m_show->setVisible(request.masked);
    m_show->setFocusPolicy(Qt::TabFocus);
    connect(m_show, &QToolButton::toggled, this, [this] { ToggleMask(); });

    m_hint->setWordWrap(true);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &TInputDlgBox::accept);
    connect(m_cancel, &QPushButton::clicked, this, &TInputDlgBox::reject);

    auto* inputRow = new QHBoxLayout;
    inputRow->addWidget(m_edit, 1);
    inputRow->addWidget(m_show);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addLayout(inputRow);
    layout->addWidget(m_hint);
    layout->addLayout(buttons);
    setMinimumWidth(360);
    m_edit->setFocus();
}

QString TInputDlgBox::Text() const
{
    return m_edit->text();
}

void TInputDlgBox::SetText(const QString& text)
{
    m_edit->setText(text);
}

void TInputDlgBox::accept()
{
    // Only a completely empty field is refused; blanks count as input. Returning without calling
    // the base leaves the dialog running, with the cursor back in the field.
    if (m_edit->text().isEmpty()) {
        ShowMessage(MessageKind::Warning, QStringLiteral("入力してから[OK]ボタンを押して下さい。"), mbOK);
        m_edit->setFocus();
        return;
    }
    QDialog::accept();
}

void TInputDlgBox::ToggleMask()
{
    // An unmasked field has its show button hidden, and this test keeps its echo mode fixed even
    // if the button is toggled from code.
    if (!m_masked) {
        return;
    }
    m_edit->setEchoMode(m_show->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

InputAnswer TInputDlgBox::Execute(const InputRequest& request, QWidget* owner)
{
    TInputDlgBox box(request, owner);
    // The layout's size is needed before the centring below, as the box has not been shown yet.
    box.adjustSize();
    // Centred on the screen, whoever owns it.
    if (const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen()) {
        QRect frame = box.frameGeometry();
        // For a 360 by 160 frame on an available area of 1920 by 1040 at the origin, the centre is
        // (959, 519) and the top left corner becomes (780, 440). The available area leaves out the
        // taskbar.
        frame.moveCenter(screen->availableGeometry().center());
        box.move(frame.topLeft());
    }
    InputAnswer answer;
    answer.accepted = box.exec() == QDialog::Accepted;
    // After a cancel the typed text is not copied, so callers must test accepted before they use
    // text.
    if (answer.accepted) {
        answer.text = box.Text();
    }
    return answer;
}

} // namespace rendo
