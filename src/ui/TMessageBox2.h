#pragma once

#include "util/TMessage2InfoRec.h"

#include <QDialog>
#include <QString>
#include <QUrl>
#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace rendo {

// The structured message box: up to ten lines (coloured, some of them links), up to three
// buttons with standard or custom captions and an optional consent box. It lays itself out
// around the lines of the record given to Prepare.
class TMessageBox2 : public QDialog
{
    Q_OBJECT

public:
    explicit TMessageBox2(QWidget* parent = nullptr);

    // Lays the dialog out for the record (a predefined message number replaces its contents)
    // before it is shown.
    void Prepare(const TMessage2InfoRec& info);

    // The record as prepared (after a predefined message and the consent rules were applied).
    const TMessage2InfoRec& Info() const { return m_info; }
    bool AgreeChecked() const;
    // 1 OK, 2 Cancel or Esc, ... as the buttons give it; 0 until the dialog was closed.
    int ModalResult() const { return result(); }

    // Shows the dialog modally over the owner, writes the consent tick back into the record and
    // returns the modal result.
    static int Execute(TMessage2InfoRec& info, QWidget* owner = nullptr);

    // Replaces how links are opened (tests must not start a browser); nullptr restores the
    // desktop's URL handler.
    static void SetLinkOpener(std::function<bool(const QUrl&)> opener);
    // The URL a link text stands for: a URL with a scheme as it is, anything else as the user
    // would have typed it into a browser.
    static QUrl LinkUrl(const QString& link);

public slots:
    // Closing through the title bar or Esc counts as Cancel.
    void reject() override;

signals:
    // A link line (index 0 to 9) was clicked; emitted after the link was handed to the opener.
    void LinkClicked(int lineIndex, const QString& link);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Handles the dialog's own keys whichever control has the focus; true when the key was used.
    bool HandleKey(QKeyEvent* event);
    void OpenLink(int lineIndex);
    void UpdateFirstButtonLock();
    void PlaceButtons(int clientWidth);
    void CentreOnScreen();

    TMessage2InfoRec m_info;
    QWidget* m_pnlClient;
    QLabel* m_image1;
    std::array<QLabel*, 10> m_labels{};
    QWidget* m_pnlAgree;
    QCheckBox* m_btnAgree;
    QWidget* m_pnlBottom;
    std::array<QPushButton*, 3> m_buttons{};
    std::array<int, 3> m_buttonResults{};
    int m_shownButtons = 0;
    int m_defaultButton = -1; // the button that gets the focus, -1: none shown
};

} // namespace rendo
