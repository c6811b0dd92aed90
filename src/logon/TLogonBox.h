#pragma once

#include "TLogon.h"

#include <QDialog>
#include <memory>

namespace rendo {

namespace Ui {
class TLogonBox;
}

class TAppIniCreateBox;
class TAppIniSettings;

// "ログイン": the operator's code and password and the choice between the data on this
// computer (スタンドアロン) and on a database server (クライアント(C/S)). The log-on itself is
// TLogon's; this dialog gathers the input and acts on the outcome. The layout is TLogonBox.ui.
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
    void SetUpFields();
    void ConnectModeClick();
    void btnServerSetteiClick();
    void OKBtnClick();

    const std::unique_ptr<Ui::TLogonBox> m_ui;
    TAppIniCreateBox* m_appIniCreateBox;
    std::unique_ptr<TLogon> m_logon;
    bool m_created = false;
};

} // namespace rendo
