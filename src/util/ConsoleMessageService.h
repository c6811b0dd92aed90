#pragma once

#include "MessageService.h"

namespace rendo {

// Messages for a program without windows: printed to standard error, one line per
// line of the text, answered with the first button.
class ConsoleMessageService : public MessageService
{
public:
    int show(MessageKind kind, const QString& text, MessageButtons buttons) override;
};

} // namespace rendo
