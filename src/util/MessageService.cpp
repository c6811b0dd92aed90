#include "MessageService.h"

#include "ConsoleMessageService.h"

namespace rendo {
namespace {

MessageService* g_installed = nullptr;

} // namespace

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
