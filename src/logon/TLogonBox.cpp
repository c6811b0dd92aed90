#include "TLogonBox.h"

#include "TAppIniCreateBox.h"
#include "data/SharedSettings.h"
#include "ui/DialogFont.h"
#include "ui/WindowFunctions.h"
#include "util/Cp932.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>

namespace rendo {

namespace {

constexpr int kCodeLength = 9;
constexpr int kPasswordLength = 16;

void SetHint(QWidget* widget, const QString& hint)
{
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
}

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
      m_appIniCreateBox(new TAppIniCreateBox(std::move(settings), this))
{
    m_logon = std::make_unique<TLogon>(m_appIniCreateBox->Settings());
    build();
    const bool clientServer = m_logon->LastModeWasClientServer();
    (clientServer ? rbClientServer : rbStandalone)->setChecked(true);
    ConnectModeClick();
    m_created = true;
}

TLogonBox::~TLogonBox() = default;

void TLogonBox::build()
{
    setObjectName(QStringLiteral("LogonBox"));
    setWindowTitle(QStringLiteral("ログイン"));
    setFont(DialogFont());

    lblHeader1 = new QLabel(QStringLiteral("%1 を利用するには").arg(FromCp932(Shared().ProgramName)), this);
    lblHeader1->setObjectName(QStringLiteral("lblHeader1"));
    QFont bold = lblHeader1->font();
    bold.setBold(true);
    lblHeader1->setFont(bold);
    lblHeader2 = new QLabel(QStringLiteral("オペレータコードとパスワードを入力して下さい。"), this);
    lblHeader2->setObjectName(QStringLiteral("lblHeader2"));

    grpConnect = new QGroupBox(this);
    grpConnect->setObjectName(QStringLiteral("grpConnect"));
    rbStandalone = new QRadioButton(QStringLiteral("スタンドアロン"), grpConnect);
    rbStandalone->setObjectName(QStringLiteral("rbStandalone"));
    SetHint(rbStandalone, QStringLiteral("このコンピュータで管理しているデータを処理します。"));
    // The mnemonic marks a letter of the caption; the caption reads the same.
    rbClientServer = new QRadioButton(QStringLiteral("クライアント(&C/S)"), grpConnect);
    rbClientServer->setObjectName(QStringLiteral("rbClientServer"));
    SetHint(rbClientServer, QStringLiteral("ネットワークに接続して、サーバーで管理しているデータを処理します。"));
    btnServerSettei = new QPushButton(QStringLiteral("サーバー設定"), grpConnect);
    btnServerSettei->setObjectName(QStringLiteral("btnServerSettei"));
    SetHint(btnServerSettei, QStringLiteral("データサーバーの情報を設定します。"));
    btnServerSettei->setAutoDefault(false);

    grpOperator = new QGroupBox(this);
    grpOperator->setObjectName(QStringLiteral("grpOperator"));
    lblCode = new QLabel(QStringLiteral("コード:"), grpOperator);
    lblCode->setObjectName(QStringLiteral("lblCode"));
    edtCode = new QLineEdit(grpOperator);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    DigitsOnly(edtCode);
    lblCode->setBuddy(edtCode);
    lblPassword = new QLabel(QStringLiteral("パスワード:"), grpOperator);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    edtPassword = new QLineEdit(grpOperator);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setMaxLength(kPasswordLength);
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setAttribute(Qt::WA_InputMethodEnabled, false);
    edtPassword->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    edtPassword->installEventFilter(this);
    lblPassword->setBuddy(edtPassword);
    // The user-group mode is not offered by this program: the group stays hidden.
    lblGroup = new QLabel(QStringLiteral("グループ:"), grpOperator);
    lblGroup->setObjectName(QStringLiteral("lblGroup"));
    lblGroup->setVisible(false);
    edtGroup = new QLineEdit(grpOperator);
    edtGroup->setObjectName(QStringLiteral("edtGroup"));
    DigitsOnly(edtGroup);
    edtGroup->setVisible(false);
    lblGroup->setBuddy(edtGroup);

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnPasswordChange = new QPushButton(QStringLiteral("パスワードを変更 "), this);
    btnPasswordChange->setObjectName(QStringLiteral("btnPasswordChange"));
    btnPasswordChange->setVisible(false);

    connect(rbStandalone, &QRadioButton::toggled, this, &TLogonBox::ConnectModeClick);
    connect(rbClientServer, &QRadioButton::toggled, this, &TLogonBox::ConnectModeClick);
    connect(btnServerSettei, &QPushButton::clicked, this, &TLogonBox::btnServerSetteiClick);
    connect(btnOK, &QPushButton::clicked, this, &TLogonBox::OKBtnClick);
    connect(btnCancel, &QPushButton::clicked, this, &TLogonBox::reject);

    auto* connectLayout = new QHBoxLayout(grpConnect);
    connectLayout->addWidget(rbStandalone);
    connectLayout->addWidget(rbClientServer);
    connectLayout->addStretch(1);
    connectLayout->addWidget(btnServerSettei);

    auto* operatorLayout = new QGridLayout(grpOperator);
    operatorLayout->addWidget(lblCode, 0, 0);
    operatorLayout->addWidget(edtCode, 0, 1);
    operatorLayout->addWidget(lblPassword, 1, 0);
    operatorLayout->addWidget(edtPassword, 1, 1);
    operatorLayout->addWidget(lblGroup, 2, 0);
    operatorLayout->addWidget(edtGroup, 2, 1);
    operatorLayout->setColumnStretch(2, 1);
    const int fieldWidth = edtCode->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (kPasswordLength + 2);
    edtCode->setFixedWidth(fieldWidth);
    edtPassword->setFixedWidth(fieldWidth);
    edtGroup->setFixedWidth(fieldWidth);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPasswordChange);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader1);
    layout->addWidget(lblHeader2);
    layout->addSpacing(6);
    layout->addWidget(grpConnect);
    layout->addWidget(grpOperator);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(rbStandalone, rbClientServer);
    setTabOrder(rbClientServer, btnServerSettei);
    setTabOrder(btnServerSettei, edtCode);
    setTabOrder(edtCode, edtPassword);
    setTabOrder(edtPassword, btnOK);
    setTabOrder(btnOK, btnCancel);
}

void TLogonBox::ConnectModeClick()
{
    const bool clientServer = rbClientServer->isChecked();
    Shared().ConnectionMode = clientServer ? 1 : 0;
    btnServerSettei->setEnabled(clientServer);
}

void TLogonBox::btnServerSetteiClick()
{
    m_appIniCreateBox->exec();
}

void TLogonBox::OKBtnClick()
{
    const TLogon::Outcome outcome =
        m_logon->OKBtnClick(rbClientServer->isChecked(), edtCode->text(), edtPassword->text());
    if (outcome.modalResult != mrNone) {
        done(outcome.modalResult);
        return;
    }
    if (outcome.focusCode) {
        edtCode->setFocus();
        edtCode->selectAll();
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
        edtCode->setFocus();
    }
}

void TLogonBox::keyPressEvent(QKeyEvent* event)
{
    if (ClickOnKey(event, Qt::Key_F12, btnOK)) {
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TLogonBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtPassword && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter confirms the password, not the dialog: OK is one more Enter away.
            btnOK->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace rendo
