/*
 * Wraps one folder descriptor and does its lookups with the "at" system calls, which start from
 * that descriptor and not from the path text. Walks begin at Root and go on through child and
 * parent, each of which opens a new, separately owned descriptor. The stored path is only text
 * kept in step with those moves. Listing and flushing first reopen the folder through
 * openReadable.
 */
#include "ServerFolder.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace rendo {

ServerFolder::ServerFolder(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}

ServerFolder::~ServerFolder()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

ServerFolder::ServerFolder(ServerFolder&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path))
{
}

ServerFolder& ServerFolder::operator=(ServerFolder&& other) noexcept
{
    // Without this test a self-move would close the descriptor and then keep its stale number.
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

ServerFolder ServerFolder::Root()
{
    // O_PATH needs no read permission on the folder, but the descriptor serves only as a base for
    // lookups.
    const int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? ServerFolder() : ServerFolder(fd, "/");
}

std::string ServerFolder::entryPath(const std::string& name) const
{
    return m_path == "/" ? "/" + name : m_path + "/" + name;
}

ServerFolder ServerFolder::child(const std::string& name) const
{
    // O_NOFOLLOW guards only the last component, so name must be a single name without "/".
    const int fd = ::openat(m_fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return fd < 0 ? ServerFolder() : ServerFolder(fd, entryPath(name));
}

ServerFolder ServerFolder::parent() const
{
    const int fd = ::openat(m_fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    const std::size_t slash = m_path.rfind('/');
    // "/data/a" is cut to "/data"; "/data" has its slash at 0 and gives "/".
    return ServerFolder(fd, slash == 0 || slash == std::string::npos ? std::string("/") : m_path.substr(0, slash));
}

bool ServerFolder::statEntry(const std::string& name, struct stat& info) const
{
    return ::fstatat(m_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool ServerFolder::exists(const std::string& name) const
{
    struct stat info = {};
    return statEntry(name, info);
}

bool ServerFolder::isFolder(const std::string& name) const
{
    struct stat info = {};
    return statEntry(name, info) && S_ISDIR(info.st_mode);
}

bool ServerFolder::readLink(const std::string& name, std::string& target) const
{
    std::string buffer(4096, '\0');
    const ssize_t length = ::readlinkat(m_fd, name.c_str(), buffer.data(), buffer.size());
    // readlinkat cuts a long target without an error, so a full buffer counts as failure; 4095
    // bytes is the longest accepted.
    if (length < 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        return false;
    }
    target.assign(buffer.data(), static_cast<std::size_t>(length));
    return true;
}

bool ServerFolder::names(std::vector<std::string>& result) const
{
    const int fd = openReadable();
    DIR* const folder = fd < 0 ? nullptr : ::fdopendir(fd);
    if (folder == nullptr) {
        // fdopendir takes over the descriptor only when it succeeds.
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    // readdir returns null both at the end and on an error; only errno tells them apart.
    errno = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name(entry->d_name);
        if (name != "." && name != "..") {
            result.push_back(name);
        }
    }
    // Taken before closedir, which may change errno.
    const bool read = errno == 0;
    ::closedir(folder);
    return read;
}

bool ServerFolder::sync() const
{
    const int fd = openReadable();
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

int ServerFolder::openReadable() const
{
    // Opening "." anew gives each caller its own read position, so every listing starts at the
    // beginning.
    return ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace rendo
