#include "CallerWindowListener.h"

#include "CallerWindowClient.h"
#include "util/ErrnoText.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace rendo {
namespace {

// The longest operation line ("POST" with three numbers is about 50 bytes).
constexpr std::size_t kMaxLineLength = 256;
// A client writes its line right after connecting; one that stays silent longer is dropped.
constexpr int kLineWaitMs = 1000;
// How long a look at an existing socket may wait for it to answer.
constexpr int kProbeTimeoutMs = 1000;

using Clock = std::chrono::steady_clock;

class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int take()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Holds an exclusive flock on the socket folder, so that two listeners never replace the
// same stale socket at once and a departing listener never removes a newcomer's socket.
class FolderLock
{
public:
    explicit FolderLock(const std::string& folder)
        : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
    {
        if (m_fd.get() >= 0) {
            int rc;
            do {
                rc = ::flock(m_fd.get(), LOCK_EX);
            } while (rc != 0 && errno == EINTR);
            m_locked = rc == 0;
        }
    }
    ~FolderLock()
    {
        if (m_locked) {
            ::flock(m_fd.get(), LOCK_UN);
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool locked() const { return m_locked; }

private:
    Fd m_fd;
    bool m_locked = false;
};

QString systemError(int error)
{
    return ErrnoText(error);
}

bool ensureFolder(const std::string& path, QString* error)
{
    struct stat st = {};
    if (::lstat(path.c_str(), &st) == 0) {
        return true; // what it is gets checked by the caller
    }
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !ensureFolder(path.substr(0, slash), error)) {
        return false;
    }
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        *error =
            QStringLiteral("フォルダ(%1)を作成できません。%2").arg(QString::fromStdString(path), systemError(errno));
        return false;
    }
    return true;
}

sockaddr_un addressOf(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

enum class Probe
{
    Answers,
    Dead,
    Gone,
    Failed
};

// What is behind an existing socket file: a live listener, nobody, or nothing any more.
Probe probe(const std::string& path)
{
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const timeval timeout{kProbeTimeoutMs / 1000, (kProbeTimeoutMs % 1000) * 1000};
    if (fd.get() < 0 || ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) != 0) {
        return Probe::Failed;
    }
    const sockaddr_un address = addressOf(path);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return Probe::Answers;
    }
    switch (errno) {
    case ECONNREFUSED:
        return Probe::Dead;
    case ENOENT:
        return Probe::Gone;
    case EAGAIN: // a listener too busy to take the connection is still alive
        return Probe::Answers;
    default:
        return Probe::Failed;
    }
}

int millisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, INT_MAX));
}

// The one line of an accepted connection, or nothing.
std::optional<std::string> readLine(int fd, int waitMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    std::string line;
    char buffer[kMaxLineLength];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, millisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return std::nullopt;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (n <= 0) {
            return std::nullopt; // closed before the line was complete
        }
        line.append(buffer, static_cast<std::size_t>(n));
        const std::size_t end = line.find('\n');
        if (end != std::string::npos) {
            line.resize(end);
            break;
        }
        if (line.size() > kMaxLineLength) {
            return std::nullopt;
        }
    }
    if (line.empty() || line.size() > kMaxLineLength) {
        return std::nullopt;
    }
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return std::nullopt;
        }
    }
    return line;
}

} // namespace

CallerWindowListener::CallerWindowListener(std::string handle, const MachineLayout& layout)
    : m_folder(CallerWindowClient::socketFolder(layout))
{
    if (!CallerWindowClient::isValidHandle(handle)) {
        m_error = QStringLiteral("ウィンドウハンドル(%1)が正しくありません。").arg(QString::fromStdString(handle));
        return;
    }
    m_socketPath = m_folder + "/" + handle + ".sock";
    if (m_socketPath.size() >= sizeof(sockaddr_un::sun_path)) {
        m_error = QStringLiteral("ソケットのパス(%1)が長すぎます。").arg(QString::fromStdString(m_socketPath));
        return;
    }
    if (!ensureFolder(m_folder, &m_error) || !CallerWindowClient::isPrivateFolder(m_folder, &m_error)) {
        return;
    }
    bindSocket(m_folder);
}

CallerWindowListener::~CallerWindowListener()
{
    if (m_fd < 0) {
        return;
    }
    {
        FolderLock lock(m_folder);
        struct stat st = {};
        if (lock.locked() && ::lstat(m_socketPath.c_str(), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode) {
            ::unlink(m_socketPath.c_str());
        }
    }
    ::close(m_fd);
}

bool CallerWindowListener::bindSocket(const std::string& folder)
{
    const QString path = QString::fromStdString(m_socketPath);
    FolderLock lock(folder);
    if (!lock.locked()) {
        m_error = QStringLiteral("フォルダ(%1)をロックできません。").arg(QString::fromStdString(folder));
        return false;
    }
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) {
        m_error = QStringLiteral("ソケットを作成できません。%1").arg(systemError(errno));
        return false;
    }
    const sockaddr_un address = addressOf(m_socketPath);
    // One try, and one more after a stale socket file is removed.
    for (int attempt = 0;; ++attempt) {
        if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            break;
        }
        if (errno != EADDRINUSE || attempt > 0) {
            m_error = QStringLiteral("ソケット(%1)を作成できません。%2").arg(path, systemError(errno));
            return false;
        }
        struct stat st = {};
        if (::lstat(m_socketPath.c_str(), &st) == 0 && !S_ISSOCK(st.st_mode)) {
            m_error = QStringLiteral("%1 はソケットではありません。").arg(path);
            return false;
        }
        switch (probe(m_socketPath)) {
        case Probe::Answers:
            m_error = QStringLiteral("ウィンドウ(%1)は既に待ち受け中です。").arg(path);
            return false;
        case Probe::Dead:
            if (::unlink(m_socketPath.c_str()) != 0 && errno != ENOENT) {
                m_error = QStringLiteral("古いソケット(%1)を削除できません。%2").arg(path, systemError(errno));
                return false;
            }
            break;
        case Probe::Gone:
            break;
        case Probe::Failed:
            m_error = QStringLiteral("ソケット(%1)を確認できません。%2").arg(path, systemError(errno));
            return false;
        }
    }
    struct stat st = {};
    if (::listen(fd.get(), SOMAXCONN) != 0 || ::lstat(m_socketPath.c_str(), &st) != 0) {
        m_error = QStringLiteral("ソケット(%1)で待ち受けできません。%2").arg(path, systemError(errno));
        ::unlink(m_socketPath.c_str());
        return false;
    }
    m_device = st.st_dev;
    m_inode = st.st_ino;
    m_fd = fd.take();
    return true;
}

std::optional<std::string> CallerWindowListener::nextLine(int timeoutMs)
{
    if (m_fd < 0) {
        return std::nullopt;
    }
    const bool unlimited = timeoutMs < 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(unlimited ? 0 : timeoutMs);
    for (;;) {
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, unlimited ? -1 : millisecondsLeft(deadline));
        if (ready < 0 && errno != EINTR) {
            return std::nullopt;
        }
        if (ready == 0) {
            return std::nullopt;
        }
        if (ready > 0) {
            Fd connection(::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC));
            ucred peer{};
            socklen_t peerSize = sizeof peer;
            if (connection.get() >= 0 &&
                ::getsockopt(connection.get(), SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) == 0 &&
                peer.uid == ::geteuid()) {
                // A line already on its way is taken even when the deadline passes meanwhile:
                // the client has been told that it was delivered.
                if (std::optional<std::string> line = readLine(connection.get(), kLineWaitMs)) {
                    return line;
                }
            }
        }
        if (!unlimited && millisecondsLeft(deadline) == 0) {
            return std::nullopt;
        }
    }
}

} // namespace rendo
