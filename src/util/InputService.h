#pragma once

#include <QString>
#include <optional>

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
    QString initialText; // what the input starts with
    int maxLength = 0;   // 0: no limit
    bool masked = false;
    bool lettersAndDigitsOnly = false;
};

struct InputAnswer
{
    bool accepted = false; // false: the user closed the dialog other than with OK
    QString text;
};

// The file a save dialog proposes.
struct SaveFileRequest
{
    QString title;
    QString initialFolder;
    QString fileName; // proposed name or path; empty: none
    // Pairs of description and patterns, separated by "|": "中間ﾌｧｲﾙ (*.xml)|*.XML|すべてのﾌｧｲﾙ(*.*)|*.*".
    QString filter;
    QString defaultExtension;      // without the dot; added to a name typed without one
    bool confirmOverwrite = false; // ask before an existing file is chosen
};

// Every request for typed input, a file name or a computer goes through this one service, so
// that the windowed program shows its dialogs, the headless exporter answers from its
// settings, and tests answer from a queue and record what was asked.
class InputService
{
public:
    virtual ~InputService() = default;
    virtual InputAnswer ask(const InputRequest& request) = 0;
    // The path chosen in a save dialog; nothing when cancelled. The default refuses.
    virtual std::optional<QString> askSaveFile(const SaveFileRequest& request);
    // The name of a computer of the network chosen by the user; nothing when cancelled.
    // An empty title means "コンピュータを選択して下さい". The default refuses.
    virtual std::optional<QString> chooseComputer(const QString& title);

    // The process-wide service; one that refuses every request until another is installed,
    // since a program without windows has nobody to ask.
    static InputService& instance();
    // Installs a service the caller keeps alive; nullptr restores the refusing one.
    static void install(InputService* service);
};

// A password of at most 8 letters and digits, typed masked.
InputRequest PasswordRequest(const QString& caption, const QString& prompt, PromptColour colour, const QString& hint);

// Shorthands for InputService::instance().ask(...), askSaveFile(...), chooseComputer(...).
InputAnswer AskInput(const InputRequest& request);
std::optional<QString> AskSaveFileName(const SaveFileRequest& request);
std::optional<QString> ChooseComputer(const QString& title = QString());

} // namespace rendo
