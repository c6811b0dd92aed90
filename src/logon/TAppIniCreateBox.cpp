#include "TAppIniCreateBox.h"
#include "ui_TAppIniCreateBox.h"

#include "ui/DialogFont.h"
#include "ui/WindowFunctions.h"
#include "util/InputService.h"
#include "util/MessageService.h"

#include <QKeyEvent>
#include <QShowEvent>

namespace rendo {

TAppIniCreateBox::TAppIniCreateBox(QWidget* parent) : TAppIniCreateBox(TAppIniSettings::ForApplication(), parent) {}

TAppIniCreateBox::TAppIniCreateBox(TAppIniSettings settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui::TAppIniCreateBox>()), m_entry(std::make_unique<TConnectionEntry>(std::move(settings)))
{
    setFont(DialogFont());
    m_ui->setupUi(this);
    m_ui->cmbDrive->addItems(TConnectionEntry::Drives());
    // The account the databases are opened with: carried along, never shown.
    m_ui->edtDbUser->setVisible(false);
    m_ui->edtDbPassword->setVisible(false);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &TAppIniCreateBox::accept);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &TAppIniCreateBox::reject);
    connect(m_ui->btnBrowse, &QPushButton::clicked, this, &TAppIniCreateBox::btnBrowseClick);
}

TAppIniCreateBox::~TAppIniCreateBox() = default;

void TAppIniCreateBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TAppIniCreateBox::FormShow()
{
    const TConnectionEntry::Fields fields = m_entry->Read();
    m_ui->edtComputerName->setText(fields.host);
    ShowDrive(!fields.drive.isEmpty());
    m_ui->cmbDrive->setCurrentIndex(m_ui->cmbDrive->findText(fields.drive));
    m_ui->edtFolder->setText(fields.folder);
    m_ui->edtDbUser->setText(fields.user);
    m_ui->edtDbPassword->setText(fields.password);
    m_ui->edtComputerName->setFocus();
}

// A folder without a drive takes the drive list's place too.
void TAppIniCreateBox::ShowDrive(bool onDrive)
{
    m_ui->cmbDrive->setVisible(onDrive);
    m_ui->grid->addWidget(m_ui->edtFolder, 1, onDrive ? 2 : 1, 1, onDrive ? 2 : 3);
    m_ui->lblDataPlace->setBuddy(onDrive ? static_cast<QWidget*>(m_ui->cmbDrive) : m_ui->edtFolder);
}

void TAppIniCreateBox::btnBrowseClick()
{
    const std::optional<QString> computer = ChooseComputer(
        QStringLiteral("サーバーのコンピュータを選択して下さい。サーバーのコンピュータがリストに無い場合は、"
                       "[ｷｬﾝｾﾙ]を押してコンピュータ名を入力して下さい。"));
    if (computer && !computer->isEmpty()) {
        m_ui->edtComputerName->setText(*computer);
    }
    m_ui->edtComputerName->setFocus();
}

void TAppIniCreateBox::accept()
{
    const TConnectionEntry::Outcome outcome = m_entry->Accept(
        {m_ui->edtComputerName->text(), m_ui->cmbDrive->isHidden() ? QString() : m_ui->cmbDrive->currentText(),
         m_ui->edtFolder->text(), m_ui->edtDbUser->text(), m_ui->edtDbPassword->text()});
    if (outcome.focusHost) {
        m_ui->edtComputerName->setFocus();
    }
    if (outcome.accepted) {
        done(mrOk);
    }
}

void TAppIniCreateBox::reject()
{
    done(mrCancel);
}

void TAppIniCreateBox::keyPressEvent(QKeyEvent* event)
{
    if (ClickOnKey(event, Qt::Key_F12, m_ui->btnOK)) {
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace rendo
