#pragma once

#include "TLogon.h"

#include <QDialog>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace rendo {

class TAppIniCreateBox;
class TAppIniSettings;

// "ログイン": the operator's code and password and the choice between the data on this
// computer (スタンドアロン) and on a database server (クライアント(C/S)). The log-on itself is
// TLogon's; this dialog gathers the input and acts on the outcome.
//
// It opens on the connection mode of the last log-on. Choosing a mode sets ConnectionMode at
// once and enables "サーバー設定" (the owned TAppIniCreateBox) for client/server only. OK (also
// F12 while enabled) logs on: modal result 1 after a log-on, 2 after a database error of the
// log-on test; any refusal leaves the dialog open. Enter in the password field moves to OK;
// Esc and キャンセル end with 2.
class TLogonBox : public QDialog
{
    Q_OBJECT

public:
    // The system settings file of this process.
    explicit TLogonBox(QWidget* parent = nullptr);
    TLogonBox(TAppIniSettings settings, QWidget* parent);
    ~TLogonBox() override;

    // True when the dialog was built completely; the program ends otherwise.
    bool Created() const { return m_created; }
    // The server-settings dialog the log-on owns; also the keeper of the settings file.
    TAppIniCreateBox* AppIniCreateBox() const { return m_appIniCreateBox; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void ConnectModeClick();
    void btnServerSetteiClick();
    void OKBtnClick();

    TAppIniCreateBox* m_appIniCreateBox;
    std::unique_ptr<TLogon> m_logon;
    bool m_created = false;

    QLabel* lblHeader1;
    QLabel* lblHeader2;
    QGroupBox* grpConnect;
    QRadioButton* rbStandalone;
    QRadioButton* rbClientServer;
    QPushButton* btnServerSettei;
    QGroupBox* grpOperator;
    QLabel* lblCode;
    QLineEdit* edtCode;
    QLabel* lblPassword;
    QLineEdit* edtPassword;
    QLabel* lblGroup;
    QLineEdit* edtGroup;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnPasswordChange;
};

} // namespace rendo
