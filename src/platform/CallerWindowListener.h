#pragma once

#include "platform/MachineLayout.h"

#include <QString>
#include <optional>
#include <string>

namespace rendo {

// The receiving end of CallerWindowClient: stands for the calling program's window while
// a test or the caller tool plays that program. Binds <runFolder>/windows/<handle>.sock,
// creating the private folder when missing. A socket file left by a dead listener is
// replaced; one that still answers is never taken over.
class CallerWindowListener
{
public:
    explicit CallerWindowListener(std::string handle, const MachineLayout& layout = MachineLayout::current());
    // Closes and removes its socket (only its own, never one bound later by another).
    ~CallerWindowListener();
    CallerWindowListener(const CallerWindowListener&) = delete;
    CallerWindowListener& operator=(const CallerWindowListener&) = delete;

    bool isListening() const { return m_fd >= 0; }
    QString errorString() const { return m_error; }
    const std::string& socketPath() const { return m_socketPath; }

    // The next operation line without its LF, or nothing when none came within timeoutMs
    // (a negative timeout waits without limit; a line under way when the time runs out is
    // still waited for, up to a second). Connections of other users, connections
    // that close without a complete line, and lines that are too long or hold control
    // characters are passed over.
    std::optional<std::string> nextLine(int timeoutMs);

private:
    bool bindSocket(const std::string& folder);

    int m_fd = -1;
    std::string m_folder;
    std::string m_socketPath;
    // Identity of the socket file we bound, so that the destructor leaves a successor's alone.
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
    QString m_error;
};

} // namespace rendo
