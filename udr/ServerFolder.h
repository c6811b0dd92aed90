#pragma once

#include <string>
#include <sys/stat.h>
#include <vector>

namespace rendo {

// A folder of the server's held open by a descriptor, with the real path it was reached by.
// Everything under it is reached relative to the descriptor and no link is ever followed by
// the system: a folder swapped for a link after it was opened cannot send the work elsewhere.
// The path is the one the folder had when it was opened; the descriptor is what is worked on.
// Failures give an invalid folder or false, set errno and leave nothing behind; nothing throws.
class ServerFolder
{
public:
    ServerFolder() = default;
    ~ServerFolder();
    ServerFolder(ServerFolder&& other) noexcept;
    ServerFolder& operator=(ServerFolder&& other) noexcept;
    ServerFolder(const ServerFolder&) = delete;
    ServerFolder& operator=(const ServerFolder&) = delete;

    // The file system root.
    static ServerFolder Root();

    bool valid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }
    std::string entryPath(const std::string& name) const;

    // A folder in this one; invalid when name is not a folder here, a link included.
    ServerFolder child(const std::string& name) const;
    // The folder this one is in; the root's is the root.
    ServerFolder parent() const;

    // What name is here, a link as the link.
    bool statEntry(const std::string& name, struct stat& info) const;
    bool exists(const std::string& name) const;
    bool isFolder(const std::string& name) const;
    bool readLink(const std::string& name, std::string& target) const;
    // The names in the folder, "." and ".." left out, in no order.
    bool names(std::vector<std::string>& result) const;
    // Flushes the folder's entries to the disk.
    bool sync() const;
    // A descriptor of the folder that may be read, changed or flushed; -1 on failure.
    int openReadable() const;

private:
    ServerFolder(int fd, std::string path);

    int m_fd = -1;
    std::string m_path;
};

} // namespace rendo
