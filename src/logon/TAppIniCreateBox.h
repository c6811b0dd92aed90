#pragma once

#include "AppIniCreate.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rendo {

// "データサーバーの設定": the computer name of the database server and the drive of the
// server's data folder. It owns the connection part of the settings file, so the log-on dialog
// also reads and writes the settings through it (Settings()).
//
// Each time it is shown it reads the SERVER section into the shared settings and fills its
// fields from them. OK (also F12) takes the host in lower case, the drive + server folder in
// lower case, the database user in upper case and the password in lower case into the shared
// settings and writes the section of the current ConnectionMode; a missing host (client/server
// only), user or password is refused with a message and nothing is written. Esc, キャンセル and
// the close button end with modal result 2; what was read on showing stays in the shared
// settings.
class TAppIniCreateBox : public QDialog
{
    Q_OBJECT

public:
    // The system settings file of this process.
    explicit TAppIniCreateBox(QWidget* parent = nullptr);
    TAppIniCreateBox(TAppIniSettings settings, QWidget* parent);

    TAppIniSettings& Settings() { return m_settings; }

    // The drives the list offers, "C:" to "Z:".
    static QStringList Drives();

public slots:
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void FormShow();
    void btnBrowseClick();

    TAppIniSettings m_settings;
    QLabel* lblHeader1;
    QLabel* lblHeader2;
    QGroupBox* grpServer;
    QLabel* lblComputerName;
    QLineEdit* edtComputerName;
    QPushButton* btnBrowse;
    QLabel* lblDataPlace;
    QComboBox* cmbDrive;
    QLineEdit* edtFolder;
    QLineEdit* edtDbUser;
    QLineEdit* edtDbPassword;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

} // namespace rendo
