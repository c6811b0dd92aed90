/*
 * Passes messages to the installed service and reduces structured messages to what a plain show()
 * can carry. For those, showMessage2() derives a text, a kind and a button set from the record,
 * and hands back the result of show() unchanged.
 */
#include "MessageService.h"

#include "ConsoleMessageService.h"
#include "TMessage2InfoRec.h"

#include <array>

namespace rendo {
namespace {

MessageService* g_installed = nullptr;

} // namespace

// The order of the tests decides, not the bit values: mbYes | mbCancel gives mrYes although
// mbCancel is the lower bit. An empty set gives mrNone.
int DefaultResultOf(MessageButtons buttons)
{
    if (buttons & mbOK) {
        return mrOk;
    }
    if (buttons & mbYes) {
        return mrYes;
    }
    if (buttons & mbNo) {
        return mrNo;
    }
    if (buttons & mbCancel) {
        return mrCancel;
    }
    if (buttons & mbAbort) {
        return mrAbort;
    }
    if (buttons & mbRetry) {
        return mrRetry;
    }
    if (buttons & mbIgnore) {
        return mrIgnore;
    }
    return mrNone;
}

int MessageService::showMessage2(TMessage2InfoRec& info)
{
    // Must run before anything is read from the record, since the lines, kind and buttons below
    // are taken from it afterwards.
    ApplyPredefinedMessage2(info);
    QString text;
    for (const TMessage2CaptionRec& line : info.Lines) {
        if (line.Text.isEmpty()) {
            continue;
        }
        // The separator is added only once there is text, so skipped lines leave no stray CR: "A",
        // "", "B" becomes "A\rB".
        if (!text.isEmpty()) {
            text += QLatin1Char('\r');
        }
        text += line.Text;
    }
    // Any kind other than 0, 1 or 3 stays Information.
    MessageKind kind = MessageKind::Information;
    switch (info.Kind) {
    case 0:
        kind = MessageKind::Warning;
        break;
    case 1:
        kind = MessageKind::Error;
        break;
    case 3:
        kind = MessageKind::Confirmation;
        break;
    default:
        break;
    }
    // The plain buttons that the standard set can carry; the others answer as their first.
    std::array<Message2Button, 3> shown{};
    // Only the first count entries of shown are meaningful; the loop must not go past them.
    const int count = Message2ShownButtons(info.Buttons, shown);
    MessageButtons buttons = 0;
    for (int i = 0; i < count; ++i) {
        switch (shown[i]) {
        case Message2Button::Yes:
            buttons |= mbYes;
            break;
        case Message2Button::No:
            buttons |= mbNo;
            break;
        case Message2Button::OK:
            buttons |= mbOK;
            break;
        case Message2Button::Cancel:
            buttons |= mbCancel;
            break;
        case Message2Button::Abort:
            buttons |= mbAbort;
            break;
        case Message2Button::Retry:
            buttons |= mbRetry;
            break;
        case Message2Button::Ignore:
            buttons |= mbIgnore;
            break;
        default:
            break;
        }
    }
    // Without this, a record whose buttons have no standard flag would call show() with an empty
    // set.
    if (buttons == 0) {
        buttons = mbOK;
    }
    return show(kind, text, buttons);
}

MessageService& MessageService::instance()
{
    static ConsoleMessageService console;
    return g_installed ? *g_installed : console;
}

void MessageService::install(MessageService* service)
{
    g_installed = service;
}

int ShowMessage(MessageKind kind, const QString& text, MessageButtons buttons)
{
    return MessageService::instance().show(kind, text, buttons);
}

} // namespace rendo
