#pragma once

#include "TColor.h"

#include <QString>
#include <array>
#include <cstdint>

namespace rendo {

// One line of a structured message: its text, colour and, for a link line, the target.
struct TMessage2CaptionRec
{
    QString Text;
    TColor Color = 0;
    QString Link; // empty: a plain line
};

// The button kinds of a structured message, in the order buttons are given out.
enum class Message2Button : int
{
    Yes,
    No,
    OK,
    Cancel,
    Abort,
    Retry,
    Ignore,
    All,
    NoToAll,
    YesToAll,
    Help,
};
constexpr int kMessage2ButtonKinds = 11;
using Message2Buttons = std::uint16_t;
constexpr Message2Buttons Message2Bit(Message2Button kind)
{
    return static_cast<Message2Buttons>(1u << static_cast<int>(kind));
}

// A message with several lines, colours, links, custom button captions and an optional
// consent box, shown by ShowMessage2.
struct TMessage2InfoRec
{
    std::uint32_t MessageNo = 0; // 0: none; else a predefined message replaces the contents
    std::uint8_t Kind = 4;       // 0 warning, 1 error, 2 information, 3 confirmation, 4 none
    Message2Buttons Buttons = Message2Bit(Message2Button::OK);
    std::array<QString, 3> ButtonCaptions; // of the first, second and third shown button
    std::int32_t DefaultButton = 0;        // index 0 to 2 of the shown button with the focus
    QString Title;
    std::array<TMessage2CaptionRec, 10> Lines;
    std::int32_t AgreeMode = 0; // 0 none; 1 locks the first button until ticked; else unlocked
    QString AgreeCaption;       // empty or blank: no consent box
    bool AgreeChecked = false;  // initial tick; afterwards the tick the user left
};

// Clears the record and presets kind, buttons and title for a kind (0 to 3; other values
// give kind 4 with an empty title).
void InitMessage2Info(int kind, TMessage2InfoRec& info);
// When the message number names a predefined message, replaces the record's contents with
// it and returns true; an unknown number leaves the record as it is.
bool ApplyPredefinedMessage2(TMessage2InfoRec& info);
// Standard caption ("はい(&Y)" ...) and modal result (6 ...) of a button kind.
QString Message2ButtonCaption(Message2Button kind);
int Message2ButtonResult(Message2Button kind);
// The kinds that get buttons, in order, at most three.
int Message2ShownButtons(Message2Buttons buttons, std::array<Message2Button, 3>& shown);
// The message as the dialog copies it with Ctrl+C: separator, title, separator, ten lines,
// each followed by CR LF.
QString Message2ClipboardText(const TMessage2InfoRec& info);

// Shows the message through the message service and returns the modal result; the
// consent tick the user left is written back into the record.
int ShowMessage2(TMessage2InfoRec& info);

} // namespace rendo
