#pragma once

#include <QString>

namespace rendo {

struct TMessage2InfoRec;

enum class MessageKind
{
    Information,
    Warning,
    Error,
    Confirmation
};

// Buttons of a message, combinable.
enum MessageButton : unsigned
{
    mbOK = 1u << 0,
    mbCancel = 1u << 1,
    mbYes = 1u << 2,
    mbNo = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
};
using MessageButtons = unsigned;

// Modal results, numbered as the dialogs of the framework number them.
enum ModalResult : int
{
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

// The result of pressing the first button of the set (OK, Yes, ... in that order).
int DefaultResultOf(MessageButtons buttons);

// Every message for the user goes through this one service, so that the windowed
// program shows dialogs, the headless exporter prints, and tests answer and record.
// Lines inside one text are separated by a single CR.
class MessageService
{
public:
    virtual ~MessageService() = default;
    virtual int show(MessageKind kind, const QString& text, MessageButtons buttons) = 0;
    // A structured message (several lines, colours, links, consent box). The default
    // applies a predefined message, joins the non-empty lines with CR and shows them with
    // show(); the windowed program shows the structured dialog instead. Returns the modal
    // result and leaves the consent tick in the record.
    virtual int showMessage2(TMessage2InfoRec& info);

    // The process-wide service; a console service until another is installed.
    static MessageService& instance();
    // Installs a service the caller keeps alive; nullptr restores the console service.
    static void install(MessageService* service);
};

// Shorthand for MessageService::instance().show(...).
int ShowMessage(MessageKind kind, const QString& text, MessageButtons buttons = mbOK);

} // namespace rendo
