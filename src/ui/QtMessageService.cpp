/*
 * Shows messages to the user and turns the button pressed into a result code. show and
 * showMessage2 both run their dialogs through RunOnUiThread. The standard message is built in
 * ShowStandard, which goes through kButtons, adds a button for each known bit set in the mask and
 * remembers its result. After the box closes, the clicked button is looked up in that list.
 * DialogOwner supplies the parent window for these dialogs and for the input dialogs.
 */
#include "QtMessageService.h"

#include "TMessageBox2.h"
#include "UiThread.h"
#include "util/TMessage2InfoRec.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

namespace rendo {
namespace {

// One possible button: button is its bit in the MessageButtons mask, caption is UTF-8, and result
// is what the caller gets back.
struct StandardButton
{
    MessageButton button;
    const char* caption;
    int result;
    QMessageBox::ButtonRole role;
};

// In the order the buttons stand in the dialog.
constexpr StandardButton kButtons[] = {
    {mbYes, "はい", mrYes, QMessageBox::YesRole},          {mbNo, "いいえ", mrNo, QMessageBox::NoRole},
    {mbOK, "OK", mrOk, QMessageBox::AcceptRole},           {mbCancel, "キャンセル", mrCancel, QMessageBox::RejectRole},
    {mbAbort, "中止", mrAbort, QMessageBox::RejectRole},   {mbRetry, "再試行", mrRetry, QMessageBox::AcceptRole},
    {mbIgnore, "無視", mrIgnore, QMessageBox::AcceptRole},
};

QMessageBox::Icon IconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

int ShowStandard(MessageKind kind, const QString& text, MessageButtons buttons)
{
    // An empty mask would leave no button to answer with, so it means OK.
    if (buttons == 0) {
        buttons = mbOK;
    }
    // Each carriage return becomes a line feed of its own, so one alone is enough to separate two
    // lines.
    QMessageBox box(IconOf(kind), QtMessageService::TitleOf(kind), QString(text).replace(QLatin1Char('\r'), '\n'),
                    QMessageBox::NoButton, DialogOwner());
    box.setObjectName(QStringLiteral("MessageDlg"));
    // Otherwise Qt would guess the format, and a text that looks like HTML would lose its tags.
    box.setTextFormat(Qt::PlainText);
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        // The text can be selected, so it takes the focus: a screen reader reads it there.
        label->setAccessibleName(box.text());
        label->setAccessibleDescription(QStringLiteral("メッセージの本文です。"));
    }
    QPushButton* escape = nullptr;
    QPushButton* first = nullptr;
    std::vector<std::pair<QAbstractButton*, int>> results;
    for (const StandardButton& b : kButtons) {
        if (!(buttons & b.button)) {
            continue;
        }
        QPushButton* button = box.addButton(QString::fromUtf8(b.caption), b.role);
        button->setObjectName(QStringLiteral("btn%1").arg(b.result));
        button->setAccessibleName(button->text());
        button->setAccessibleDescription(QStringLiteral("メッセージに「%1」と答えます。").arg(button->text()));
        results.emplace_back(button, b.result);
        if (!first) {
            first = button;
        }
        // Esc answers Cancel, else No, as the platform's dialog does; with neither it does nothing.
        if (b.button == mbCancel || (b.button == mbNo && !escape)) {
            // No comes before Cancel in kButtons: with Yes, No and Cancel, No is taken first and
            // Cancel then replaces it.
            escape = button;
        }
    }
    box.setDefaultButton(first);
    if (escape) {
        box.setEscapeButton(escape);
    } else if (results.size() == 1) {
        box.setEscapeButton(first);
    }
    // The value of exec is not used: with buttons added by caption, clickedButton tells which one
    // it was.
    box.exec();
    for (const auto& [button, result] : results) {
        if (box.clickedButton() == button) {
            return result;
        }
    }
    // Closed by the window's close box: as Esc.
    for (const auto& [button, result] : results) {
        if (button == escape) {
            return result;
        }
    }
    return DefaultResultOf(buttons);
}

} // namespace

QtMessageService::QtMessageService()
{
    MessageService::install(this);
}

QtMessageService::~QtMessageService()
{
    MessageService::install(nullptr);
}

QString QtMessageService::TitleOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information:
        return QStringLiteral("情報");
    case MessageKind::Warning:
        return QStringLiteral("警告");
    case MessageKind::Error:
        return QStringLiteral("エラー");
    case MessageKind::Confirmation:
        return QStringLiteral("確認");
    }
    return QString();
}

int QtMessageService::show(MessageKind kind, const QString& text, MessageButtons buttons)
{
    return RunOnUiThread([&] { return ShowStandard(kind, text, buttons); });
}

int QtMessageService::showMessage2(TMessage2InfoRec& info)
{
    return RunOnUiThread([&] { return TMessageBox2::Execute(info, DialogOwner()); });
}

QWidget* DialogOwner()
{
    // The modal window comes first because it blocks the others; with no active window the result
    // is null and the dialog has no parent.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return QApplication::activeWindow();
}

} // namespace rendo
