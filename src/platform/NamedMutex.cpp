#include "NamedMutex.h"

#include "MachineLayout.h"
#include "util/ErrnoText.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace rendo {
namespace {

// Longest accepted name; with ".lock" it stays far below the file system's name limit.
constexpr std::size_t kMaxNameLength = 200;

// An exists() check holds a shared lock for an instant; a creator that meets one tries
// again for a short while before it takes the flag as held by another.
constexpr int kCreateAttempts = 20;
constexpr auto kCreateRetryPause = std::chrono::milliseconds(5);

std::string lockPath(const std::string& name, const MachineLayout& layout)
{
    return layout.runFolder() + "/" + name + ".lock";
}

int flockRetrying(int fd, int operation)
{
    int rc;
    do {
        rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

QString systemError(int error)
{
    return ErrnoText(error);
}

// Closes the run folder's descriptor when the look or the creation is done.
class FolderFd
{
public:
    explicit FolderFd(int fd) : m_fd(fd) {}
    ~FolderFd()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FolderFd(const FolderFd&) = delete;
    FolderFd& operator=(const FolderFd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

NamedMutex::~NamedMutex()
{
    release();
}

NamedMutex::NamedMutex(NamedMutex&& other) noexcept
    : m_fd(other.m_fd), m_name(std::move(other.m_name)), m_error(std::move(other.m_error))
{
    other.m_fd = -1;
    other.m_name.clear();
}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        m_name = std::move(other.m_name);
        m_error = std::move(other.m_error);
        other.m_fd = -1;
        other.m_name.clear();
    }
    return *this;
}

bool NamedMutex::isValidName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxNameLength) {
        return false;
    }
    for (const char c : name) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                             c == '.' || c == '-';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

bool NamedMutex::exists(const std::string& name, const MachineLayout& layout)
{
    if (!isValidName(name)) {
        return false;
    }
    // A flag in a folder that is not this user's own private one counts for nothing: create()
    // refuses it with the reason.
    const FolderFd folder(layout.openRunFolder(false, nullptr));
    if (folder.get() < 0) {
        return false;
    }
    const std::string file = name + ".lock";
    const int fd = ::openat(folder.get(), file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return false; // never created, so never held
    }
    struct stat st = {};
    bool held = false;
    // A shared lock conflicts with a holder's exclusive one but not with other lookers,
    // so two programs checking at the same moment do not see each other as holders.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
        held = flockRetrying(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    }
    ::close(fd); // also drops the shared lock
    return held;
}

bool NamedMutex::exists(const std::string& name)
{
    return exists(name, MachineLayout::current());
}

bool NamedMutex::create(const std::string& name, const MachineLayout& layout)
{
    release();
    m_error.clear();
    if (!isValidName(name)) {
        m_error = QStringLiteral("名前(%1)は使用できません。").arg(QString::fromStdString(name));
        return false;
    }
    const FolderFd folder(layout.openRunFolder(true, &m_error));
    if (folder.get() < 0) {
        return false;
    }
    const std::string path = lockPath(name, layout);
    const std::string file = name + ".lock";
    const int fd =
        ::openat(folder.get(), file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) {
        m_error = QStringLiteral("ファイル(%1)を開けません。%2").arg(QString::fromStdString(path), systemError(errno));
        return false;
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        m_error = QStringLiteral("ファイル(%1)が通常のファイルではありません。").arg(QString::fromStdString(path));
        ::close(fd);
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        // Put there by another user while the folder was open to others.
        m_error =
            QStringLiteral("ファイル(%1)の所有者が実行中のユーザーではありません。").arg(QString::fromStdString(path));
        ::close(fd);
        return false;
    }
    for (int attempt = 1;; ++attempt) {
        if (flockRetrying(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            m_name = name;
            return true;
        }
        const int error = errno;
        if (error != EWOULDBLOCK) {
            m_error = QStringLiteral("ファイル(%1)をロックできません。%2")
                          .arg(QString::fromStdString(path), systemError(error));
            break;
        }
        if (attempt == kCreateAttempts) {
            break; // held by another: not an error
        }
        std::this_thread::sleep_for(kCreateRetryPause);
    }
    ::close(fd);
    return false;
}

bool NamedMutex::create(const std::string& name)
{
    return create(name, MachineLayout::current());
}

void NamedMutex::release()
{
    if (m_fd < 0) {
        return;
    }
    // Unlock explicitly: a child forked meanwhile shares the open file and would
    // otherwise keep the lock alive after our close.
    flockRetrying(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
    m_name.clear();
}

} // namespace rendo
