#pragma once

#include "TConnectionEntry.h"

#include <QDialog>
#include <memory>

namespace rendo {

namespace Ui {
class TAppIniCreateBox;
}

// "データサーバーの設定": the computer name of the database server and its data folder as the
// server sees it. It owns the connection part of the settings file, so the log-on dialog
// also reads and writes the settings through it (Settings()). What the fields show and what OK
// does with them is TConnectionEntry's; the layout is TAppIniCreateBox.ui.
//
// Each time it is shown it reads the SERVER section into the shared settings and fills its
// fields from them: the drive list appears only for a folder on a drive, beside the folder on
// it; any other folder fills the folder field alone. OK (also F12) takes the host in lower
// case, the folder (as read when left as shown, else as typed), the database user in upper
// case and the password in lower case into the shared settings and writes the section of the
// current ConnectionMode; a missing host (client/server only), user or password is refused
// with a message and nothing is written. Esc, キャンセル and the close button end with modal
// result 2; what was read on showing stays in the shared settings.
class TAppIniCreateBox : public QDialog
{
    Q_OBJECT

public:
    // The system settings file of this process.
    explicit TAppIniCreateBox(QWidget* parent = nullptr);
    TAppIniCreateBox(TAppIniSettings settings, QWidget* parent);
    ~TAppIniCreateBox() override;

    TAppIniSettings& Settings() { return m_entry->Settings(); }

public slots:
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void ShowDrive(bool onDrive);
    void btnBrowseClick();

    const std::unique_ptr<Ui::TAppIniCreateBox> m_ui;
    const std::unique_ptr<TConnectionEntry> m_entry;
};

} // namespace rendo
