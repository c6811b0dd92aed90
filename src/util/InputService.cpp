/*
 * Forwards each shorthand call to whichever service instance() returns at that moment, so a change
 * made through install() takes effect from the next request.
 */
#include "InputService.h"

namespace rendo {
namespace {

class RefusingInputService : public InputService
{
public:
    // The empty answer has accepted false, so callers handle it exactly like a dialog the user
    // closed.
    InputAnswer ask(const InputRequest&) override { return {}; }
};

// Not owned: install() only swaps this pointer and never deletes the service it replaces.
InputService* g_installed = nullptr;

} // namespace

std::optional<QString> InputService::askSaveFile(const SaveFileRequest&)
{
    return std::nullopt;
}

std::optional<QString> InputService::chooseComputer(const QString&)
{
    return std::nullopt;
}

InputService& InputService::instance()
{
    // Built on the first call and kept as the fallback, even while another service is installed.
    static RefusingInputService refusing;
    return g_installed ? *g_installed : refusing;
}

void InputService::install(InputService* service)
{
    g_installed = service;
}

InputRequest PasswordRequest(const QString& caption, const QString& prompt, PromptColour colour, const QString& hint)
{
    InputRequest request;
    request.caption = caption;
    request.prompt = prompt;
    request.promptColour = colour;
    request.hint = hint;
    request.maxLength = 8;
    request.masked = true;
    request.lettersAndDigitsOnly = true;
    return request;
}

InputAnswer AskInput(const InputRequest& request)
{
    return InputService::instance().ask(request);
}

std::optional<QString> AskSaveFileName(const SaveFileRequest& request)
{
    return InputService::instance().askSaveFile(request);
}

std::optional<QString> ChooseComputer(const QString& title)
{
    return InputService::instance().chooseComputer(title);
}

} // namespace rendo
