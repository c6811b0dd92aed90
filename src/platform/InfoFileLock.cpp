#include "InfoFileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace rendo {

InfoFileLock::InfoFileLock(std::string lockPath, std::chrono::milliseconds wait) : m_path(std::move(lockPath))
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!tryLock()) {
        if (m_unusable || std::chrono::steady_clock::now() >= deadline) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

InfoFileLock::~InfoFileLock()
{
    if (m_fd >= 0) {
        ::unlink(m_path.c_str());
        ::close(m_fd);
    }
}

// One attempt: opens (making it when missing) and locks the lock file, without waiting.
bool InfoFileLock::tryLock()
{
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(m_path.c_str(), kFlags | O_CREAT | O_EXCL, 0444);
    if (fd >= 0) {
        // It holds nothing; everyone who may edit the folder must be able to open it.
        ::fchmod(fd, 0444);
    } else if (errno == EEXIST) {
        fd = ::open(m_path.c_str(), kFlags);
    }
    if (fd < 0) {
        // Gone again (released meanwhile), or not openable now (the creator's mode
        // until it is released): try again. A missing folder cannot be waited out.
        m_unusable = errno != ENOENT && errno != EACCES && errno != EEXIST;
        std::error_code ec;
        m_unusable = m_unusable || !std::filesystem::is_directory(std::filesystem::path(m_path).parent_path(), ec);
        return false;
    }
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        m_unusable = true;
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    struct stat named = {};
    if (::lstat(m_path.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
        ::close(fd); // removed by its holder before we locked it
        return false;
    }
    m_fd = fd;
    return true;
}

} // namespace rendo
