#pragma once

#include "MessageService.h"

#include <QString>

namespace rendo {

// Shows the text with each comma-separated piece on a line of its own (CR-separated),
// with one OK button. Anything from "//" on is a comment and not shown. At most 51
// pieces become lines; the rest of the text stays on the last one.
void ShowCommaLines(const QString& text, MessageKind kind);

} // namespace rendo
