#include "TAppIniCreateBox.h"

#include "data/SharedSettings.h"
#include "shell/SettingsText.h"
#include "ui/DialogFont.h"
#include "ui/WindowFunctions.h"
#include "util/Cp932.h"
#include "util/InputService.h"
#include "util/MessageService.h"
#include "util/ShiftJisText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace rendo {

namespace {

void SetHint(QWidget* widget, const QString& hint)
{
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
}

// The server's data folder as the field shows it; the drive is put in front of it, so it
// starts with a separator.
QString ServerFolderText()
{
    QString folder = FromCp932(Shared().ServerDirName);
    if (!folder.startsWith(QLatin1Char('\\')) && !folder.startsWith(QLatin1Char('/'))) {
        folder.prepend(QLatin1Char('\\'));
    }
    return folder;
}

} // namespace

TAppIniCreateBox::TAppIniCreateBox(QWidget* parent) : TAppIniCreateBox(TAppIniSettings::ForApplication(), parent) {}

TAppIniCreateBox::TAppIniCreateBox(TAppIniSettings settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_settings(std::move(settings))
{
    build();
}

QStringList TAppIniCreateBox::Drives()
{
    QStringList drives;
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        drives << QStringLiteral("%1:").arg(QLatin1Char(letter));
    }
    return drives;
}

void TAppIniCreateBox::build()
{
    setObjectName(QStringLiteral("AppIniCreateBox"));
    setWindowTitle(QStringLiteral("データサーバーの設定"));
    setFont(DialogFont());

    lblHeader1 = new QLabel(QStringLiteral("データサーバーを利用するための設定を行います。"), this);
    lblHeader1->setObjectName(QStringLiteral("lblHeader1"));
    QFont bold = lblHeader1->font();
    bold.setBold(true);
    lblHeader1->setFont(bold);
    lblHeader2 = new QLabel(QStringLiteral("データサーバーの情報を入力して下さい。"), this);
    lblHeader2->setObjectName(QStringLiteral("lblHeader2"));

    grpServer = new QGroupBox(QStringLiteral("データサーバー"), this);
    grpServer->setObjectName(QStringLiteral("grpServer"));
    lblComputerName = new QLabel(QStringLiteral("コンピュータ名:"), grpServer);
    lblComputerName->setObjectName(QStringLiteral("lblComputerName"));
    edtComputerName = new QLineEdit(grpServer);
    edtComputerName->setObjectName(QStringLiteral("edtComputerName"));
    SetHint(edtComputerName, QStringLiteral("接続先のコンピューター名またはIPアドレスを入力して下さい。"));
    lblComputerName->setBuddy(edtComputerName);
    btnBrowse = new QPushButton(QStringLiteral("参照"), grpServer);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    SetHint(btnBrowse, QStringLiteral("ネットワークに接続されているコンピュータを表示します。"));

    lblDataPlace = new QLabel(QStringLiteral("データの場所:"), grpServer);
    lblDataPlace->setObjectName(QStringLiteral("lblDataPlace"));
    cmbDrive = new QComboBox(grpServer);
    cmbDrive->setObjectName(QStringLiteral("cmbDrive"));
    cmbDrive->addItems(Drives());
    SetHint(cmbDrive, QStringLiteral("データを置いてあるドライブを選択して下さい。"));
    lblDataPlace->setBuddy(cmbDrive);
    edtFolder = new QLineEdit(grpServer);
    edtFolder->setObjectName(QStringLiteral("edtFolder"));
    edtFolder->setReadOnly(true);
    edtFolder->setEnabled(false);

    // The account the databases are opened with: carried along, never shown.
    edtDbUser = new QLineEdit(this);
    edtDbUser->setObjectName(QStringLiteral("edtDbUser"));
    edtDbUser->setEnabled(false);
    edtDbUser->setVisible(false);
    edtDbPassword = new QLineEdit(this);
    edtDbPassword->setObjectName(QStringLiteral("edtDbPassword"));
    edtDbPassword->setEchoMode(QLineEdit::Password);
    edtDbPassword->setEnabled(false);
    edtDbPassword->setVisible(false);

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &TAppIniCreateBox::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TAppIniCreateBox::reject);
    connect(btnBrowse, &QPushButton::clicked, this, &TAppIniCreateBox::btnBrowseClick);

    auto* grid = new QGridLayout(grpServer);
    grid->addWidget(lblComputerName, 0, 0);
    grid->addWidget(edtComputerName, 0, 1, 1, 2);
    grid->addWidget(btnBrowse, 0, 3);
    grid->addWidget(lblDataPlace, 1, 0);
    grid->addWidget(cmbDrive, 1, 1);
    grid->addWidget(edtFolder, 1, 2, 1, 2);
    grid->setColumnStretch(2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader1);
    layout->addWidget(lblHeader2);
    layout->addSpacing(6);
    layout->addWidget(grpServer);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    edtComputerName->setMinimumWidth(200);

    setTabOrder(edtComputerName, btnBrowse);
    setTabOrder(btnBrowse, cmbDrive);
    setTabOrder(cmbDrive, btnOK);
    setTabOrder(btnOK, btnCancel);
}

void TAppIniCreateBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TAppIniCreateBox::FormShow()
{
    m_settings.ReadConnectionSection(1);
    const TSharedSettings& shared = Shared();
    edtComputerName->setText(FromCp932(shared.DatabaseHost));
    const int drive = cmbDrive->findText(FromCp932(UpperSettingText(DriveOf(shared.SystemDataFolder))));
    cmbDrive->setCurrentIndex(drive >= 0 ? drive : 0);
    edtFolder->setText(ServerFolderText());
    edtDbUser->setText(FromCp932(shared.DatabaseUser));
    edtDbPassword->setText(FromCp932(shared.DatabasePassword));
    edtComputerName->setFocus();
}

void TAppIniCreateBox::btnBrowseClick()
{
    const std::optional<QString> computer = ChooseComputer(
        QStringLiteral("サーバーのコンピュータを選択して下さい。サーバーのコンピュータがリストに無い場合は、"
                       "[ｷｬﾝｾﾙ]を押してコンピュータ名を入力して下さい。"));
    if (computer && !computer->isEmpty()) {
        edtComputerName->setText(*computer);
    }
    edtComputerName->setFocus();
}

void TAppIniCreateBox::accept()
{
    TSharedSettings& shared = Shared();
    const auto refuse = [](const QString& text, QWidget* focus) {
        ShowMessage(MessageKind::Error, text, mbYes);
        if (focus) {
            focus->setFocus();
        }
    };
    // Client/server needs the server's name; stand-alone has no host at all.
    const std::string host = TrimBlanks(LowerSettingText(ToCp932(edtComputerName->text())));
    if (shared.ConnectionMode != 0 && host.empty()) {
        refuse(QStringLiteral("コンピュータ名が指定されていません。\r入力してください。"), edtComputerName);
        return;
    }
    const std::string user = UpperSettingText(ToCp932(edtDbUser->text()));
    if (user.empty()) {
        refuse(QStringLiteral("データベースのユーザーが指定されていません。\r入力してください。"), nullptr);
        return;
    }
    const std::string password = LowerSettingText(ToCp932(edtDbPassword->text()));
    if (password.empty()) {
        refuse(QStringLiteral("データベースのパスワードが指定されていません。\r入力してください。"), nullptr);
        return;
    }

    shared.DatabaseHost = shared.ConnectionMode == 0 ? std::string() : host;
    shared.SystemDataFolder = LowerSettingText(ToCp932(cmbDrive->currentText() + edtFolder->text()));
    shared.DatabaseUser = user;
    shared.DatabasePassword = password;
    shared.HostedDesktop = false;
    if (!m_settings.SaveConnectionSettings()) {
        ShowMessage(MessageKind::Error,
                    QStringLiteral("設定ファイルに書き込めませんでした。\r%1").arg(m_settings.errorString()), mbOK);
        return;
    }
    done(mrOk);
}

void TAppIniCreateBox::reject()
{
    done(mrCancel);
}

void TAppIniCreateBox::keyPressEvent(QKeyEvent* event)
{
    if (ClickOnKey(event, Qt::Key_F12, btnOK)) {
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace rendo
