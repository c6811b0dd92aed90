#pragma once

#include <QString>

namespace rendo {

// The reason of a failed system call in words an operator reads: a short Japanese phrase for the
// errno values a file or folder operation meets (a missing or read-only place, a full disk, a
// name too long, a file in use), else "エラー番号 N". Never the system's English text: every
// message that gives an operator the reason of a failed file operation takes it from here.
QString ErrnoText(int error);

} // namespace rendo
