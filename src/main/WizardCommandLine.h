#pragma once

#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>

namespace rendo {

// The wizard's command line: nothing (started by a user), or one argument of four comma fields
// from the program that starts it: its window handle, the message it wants at the end, the
// parameter of that message, and the path of the file to write.
struct TWizardCommandLine
{
    bool Launched = false; // one argument was given
    std::int64_t CallerWindow = 0;
    std::uint32_t CallerMessage = 0;
    std::int32_t CallerParameter = 0;
    std::string ExportFile; // native path; empty when the argument has fewer than four fields
};

// The arguments after the program name. Nothing for the argument error: more than one argument,
// or a first, second or third field that is not a decimal number of its range (a missing field
// counts as not a number), or a fourth comma: the path cannot hold a comma, so one is refused
// rather than cut short.
std::optional<TWizardCommandLine> ParseWizardCommandLine(const QStringList& arguments);

} // namespace rendo
