#pragma once

#include "platform/MachineLayout.h"

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

namespace rendo {

// The window of the program that started the wizard, reached through the Unix socket
// <runFolder>/windows/<handle>.sock that the caller listens on. Every operation is one
// connection carrying one LF-terminated line: "ENABLE 0", "ENABLE 1", "FOREGROUND" or
// "POST <msg> <wparam> <lparam>". Like posting to a window, an operation only delivers
// and never waits for the caller to act on it; it fails when nobody listens.
class CallerWindowClient
{
public:
    // The handle comes from the command line, so it is checked before it becomes part of
    // a path: only 1 to 20 decimal digits make a valid client.
    explicit CallerWindowClient(std::string handle, const MachineLayout& layout = MachineLayout::current());

    static bool isValidHandle(std::string_view handle);
    // The folder holding the callers' sockets.
    static std::string socketFolder(const MachineLayout& layout);
    // Whether the folder may be trusted with the sockets: a real folder (not a link) of
    // the effective user that nobody else may enter. false and a reason otherwise.
    static bool isPrivateFolder(const std::string& folder, QString* error);

    bool isValid() const { return m_valid; }
    const std::string& handle() const { return m_handle; }
    // Empty for an invalid handle.
    const std::string& socketPath() const { return m_socketPath; }

    // Whether a caller listens on the handle.
    bool exists() const;
    bool enable(bool enabled);
    bool foreground();
    bool post(unsigned msg, std::int64_t wparam, std::int64_t lparam);

private:
    // Connects, checks that the listener is of our own user, sends the line.
    bool deliver(const std::string& line) const;

    std::string m_handle;
    std::string m_folder;
    std::string m_socketPath;
    bool m_valid = false;
};

} // namespace rendo
