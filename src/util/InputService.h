#pragma once

#include <QString>

namespace rendo {

enum class PromptColour
{
    Normal, // the window text colour
    Red,
};

// What the user is asked to type. The dialog enforces the limits; the caller still treats
// the answer as untrusted text.
struct InputRequest
{
    QString caption;
    QString prompt;
    PromptColour promptColour = PromptColour::Normal;
    QString hint;
    int maxLength = 0; // 0: no limit
    bool masked = false;
    bool lettersAndDigitsOnly = false;
};

struct InputAnswer
{
    bool accepted = false; // false: the user closed the dialog other than with OK
    QString text;
};

// Every request for typed input goes through this one service, so that the windowed program
// shows its input dialog, the headless exporter answers from its settings, and tests answer
// from a queue and record what was asked.
class InputService
{
public:
    virtual ~InputService() = default;
    virtual InputAnswer ask(const InputRequest& request) = 0;

    // The process-wide service; one that refuses every request until another is installed,
    // since a program without windows has nobody to ask.
    static InputService& instance();
    // Installs a service the caller keeps alive; nullptr restores the refusing one.
    static void install(InputService* service);
};

// A password of at most 8 letters and digits, typed masked.
InputRequest PasswordRequest(const QString& caption, const QString& prompt, PromptColour colour, const QString& hint);

// Shorthand for InputService::instance().ask(...).
InputAnswer AskInput(const InputRequest& request);

} // namespace rendo
