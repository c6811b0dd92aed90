#include "TLogonBox.h"
#include "ui_TLogonBox.h"

#include "TAppIniCreateBox.h"
#include "data/SharedSettings.h"
#include "ui/DialogFont.h"
#include "ui/WindowFunctions.h"
#include "util/Cp932.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QShowEvent>

namespace rendo {

namespace {

constexpr int kCodeLength = 9;
constexpr int kPasswordLength = 16;

// Digits only, also for pasted text; the length limit cuts what is longer.
void DigitsOnly(QLineEdit* edit)
{
    edit->setMaxLength(kCodeLength);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
}

} // namespace

TLogonBox::TLogonBox(QWidget* parent) : TLogonBox(TAppIniSettings::ForApplication(), parent) {}

TLogonBox::TLogonBox(TAppIniSettings settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui::TLogonBox>()), m_appIniCreateBox(new TAppIniCreateBox(std::move(settings), this))
{
    m_logon = std::make_unique<TLogon>(m_appIniCreateBox->Settings());
    setFont(DialogFont());
    m_ui->setupUi(this);
    m_ui->lblHeader1->setText(m_ui->lblHeader1->text().arg(FromCp932(Shared().ProgramName)));
    SetUpFields();

    connect(m_ui->rbStandalone, &QRadioButton::toggled, this, &TLogonBox::ConnectModeClick);
    connect(m_ui->rbClientServer, &QRadioButton::toggled, this, &TLogonBox::ConnectModeClick);
    connect(m_ui->btnServerSettei, &QPushButton::clicked, this, &TLogonBox::btnServerSetteiClick);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &TLogonBox::OKBtnClick);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &TLogonBox::reject);

    const bool clientServer = m_logon->LastModeWasClientServer();
    (clientServer ? m_ui->rbClientServer : m_ui->rbStandalone)->setChecked(true);
    ConnectModeClick();
    m_created = true;
}

TLogonBox::~TLogonBox() = default;

// What the layout file cannot say: the input rules, the hidden controls of modes this program
// does not offer, and one width for the three fields that fits the longest password.
void TLogonBox::SetUpFields()
{
    DigitsOnly(m_ui->edtCode);
    QLineEdit* password = m_ui->edtPassword;
    password->setAttribute(Qt::WA_InputMethodEnabled, false);
    password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    password->installEventFilter(this);
    // The user-group mode is not offered by this program: the group stays hidden.
    m_ui->lblGroup->setVisible(false);
    DigitsOnly(m_ui->edtGroup);
    m_ui->edtGroup->setVisible(false);
    m_ui->btnPasswordChange->setVisible(false);

    const int fieldWidth = m_ui->edtCode->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (kPasswordLength + 2);
    for (QLineEdit* field : {m_ui->edtCode, m_ui->edtPassword, m_ui->edtGroup}) {
        field->setFixedWidth(fieldWidth);
    }
}

void TLogonBox::ConnectModeClick()
{
    const bool clientServer = m_ui->rbClientServer->isChecked();
    m_logon->ChooseMode(clientServer);
    m_ui->btnServerSettei->setEnabled(clientServer);
}

void TLogonBox::btnServerSetteiClick()
{
    m_appIniCreateBox->exec();
}

void TLogonBox::OKBtnClick()
{
    const TLogon::Outcome outcome =
        m_logon->OKBtnClick(m_ui->rbClientServer->isChecked(), m_ui->edtCode->text(), m_ui->edtPassword->text());
    if (outcome.modalResult != mrNone) {
        done(outcome.modalResult);
        return;
    }
    if (outcome.focusCode) {
        m_ui->edtCode->setFocus();
        m_ui->edtCode->selectAll();
    }
}

void TLogonBox::reject()
{
    done(mrCancel);
}

void TLogonBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        m_ui->edtCode->setFocus();
    }
}

void TLogonBox::keyPressEvent(QKeyEvent* event)
{
    if (ClickOnKey(event, Qt::Key_F12, m_ui->btnOK)) {
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TLogonBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->edtPassword && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter confirms the password, not the dialog: OK is one more Enter away.
            m_ui->btnOK->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace rendo
