#include "CallerWindowClient.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace rendo {
namespace {

// Window handles are pointer-sized numbers; 20 digits hold any 64-bit value.
constexpr std::size_t kMaxHandleDigits = 20;
// A caller that does not take a line within this time counts as not answering.
constexpr int kSendTimeoutMs = 1000;

class SocketFd
{
public:
    explicit SocketFd(int fd) : m_fd(fd) {}
    ~SocketFd()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    SocketFd(const SocketFd&) = delete;
    SocketFd& operator=(const SocketFd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

CallerWindowClient::CallerWindowClient(std::string handle, const MachineLayout& layout)
    : m_handle(std::move(handle)), m_folder(socketFolder(layout)), m_valid(isValidHandle(m_handle))
{
    if (m_valid) {
        m_socketPath = m_folder + "/" + m_handle + ".sock";
        m_valid = m_socketPath.size() < sizeof(sockaddr_un::sun_path);
    }
    if (!m_valid) {
        m_socketPath.clear();
    }
}

bool CallerWindowClient::isValidHandle(std::string_view handle)
{
    if (handle.empty() || handle.size() > kMaxHandleDigits) {
        return false;
    }
    for (const char c : handle) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::string CallerWindowClient::socketFolder(const MachineLayout& layout)
{
    return layout.runFolder() + "/windows";
}

bool CallerWindowClient::isPrivateFolder(const std::string& folder, QString* error)
{
    const QString name = QString::fromStdString(folder);
    QString reason;
    struct stat st = {};
    if (::lstat(folder.c_str(), &st) != 0) {
        reason = QStringLiteral("フォルダ(%1)がありません。").arg(name);
    } else if (!S_ISDIR(st.st_mode)) {
        reason = QStringLiteral("%1 はフォルダではありません。").arg(name);
    } else if (st.st_uid != ::geteuid()) {
        reason = QStringLiteral("フォルダ(%1)の所有者が実行中のユーザーではありません。").arg(name);
    } else if ((st.st_mode & 077) != 0) {
        reason = QStringLiteral("フォルダ(%1)に他のユーザーが入れます。").arg(name);
    } else {
        return true;
    }
    if (error) {
        *error = reason;
    }
    return false;
}

bool CallerWindowClient::exists() const
{
    return deliver(std::string());
}

bool CallerWindowClient::enable(bool enabled)
{
    return deliver(enabled ? "ENABLE 1\n" : "ENABLE 0\n");
}

bool CallerWindowClient::foreground()
{
    return deliver("FOREGROUND\n");
}

bool CallerWindowClient::post(unsigned msg, std::int64_t wparam, std::int64_t lparam)
{
    return deliver("POST " + std::to_string(msg) + " " + std::to_string(wparam) + " " + std::to_string(lparam) + "\n");
}

bool CallerWindowClient::deliver(const std::string& line) const
{
    if (!m_valid || !isPrivateFolder(m_folder, nullptr)) {
        return false;
    }
    SocketFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) {
        return false;
    }
    // Bounds connect() (a caller with a full backlog) as well as send().
    const timeval timeout{kSendTimeoutMs / 1000, (kSendTimeoutMs % 1000) * 1000};
    if (::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) != 0) {
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, m_socketPath.c_str(), m_socketPath.size() + 1);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return false;
    }
    ucred peer{};
    socklen_t peerSize = sizeof peer;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 || peer.uid != ::geteuid()) {
        return false;
    }
    std::size_t sent = 0;
    while (sent < line.size()) {
        const ssize_t n = ::send(fd.get(), line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace rendo
