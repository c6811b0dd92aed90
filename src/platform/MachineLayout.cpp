#include "MachineLayout.h"
#include "util/ErrnoText.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace rendo {
namespace {

std::string envOrEmpty(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeFolder()
{
    std::string home = envOrEmpty("HOME");
    if (home.empty()) {
        if (const passwd* pw = getpwuid(getuid())) {
            home = pw->pw_dir ? pw->pw_dir : "";
        }
    }
    return home.empty() ? std::string("/") : home;
}

std::string withoutTrailingSeparator(std::string path)
{
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

QString systemError(int error)
{
    return ErrnoText(error);
}

// Makes the folder and its missing parents, each private to the user.
bool makeFolders(const std::string& path, QString* error)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) == 0) {
        return true; // what it is gets checked when it is opened
    }
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash), error)) {
        return false;
    }
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error) {
            *error = QStringLiteral("フォルダ(%1)を作成できません。%2")
                         .arg(QString::fromStdString(path), systemError(errno));
        }
        return false;
    }
    return true;
}

// A folder of this user that nobody else can enter, opened (see openRunFolder).
int openPrivateFolder(const std::string& path, bool create, QString* error)
{
    const QString shown = QString::fromStdString(path);
    auto refuse = [error](const QString& reason) {
        if (error) {
            *error = reason;
        }
        return -1;
    };
    if (create && !makeFolders(path, error)) {
        return -1;
    }
    // Opened without following a link, and checked through the descriptor, so what was
    // checked is what the caller works in.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ELOOP || err == ENOTDIR) {
            return refuse(QStringLiteral("フォルダ(%1)がフォルダではありません。").arg(shown));
        }
        return refuse(QStringLiteral("フォルダ(%1)を開けません。%2").arg(shown, systemError(err)));
    }
    struct stat st = {};
    QString reason;
    if (::fstat(fd, &st) != 0) {
        reason = QStringLiteral("フォルダ(%1)を参照できません。%2").arg(shown, systemError(errno));
    } else if (st.st_uid != ::geteuid()) {
        reason = QStringLiteral("フォルダ(%1)の所有者が実行中のユーザーではありません。").arg(shown);
    } else if ((st.st_mode & 077) != 0) {
        if (!create) {
            reason = QStringLiteral("フォルダ(%1)に他のユーザーが入れます。").arg(shown);
        } else if (::fchmod(fd, 0700) != 0) {
            reason = QStringLiteral("フォルダ(%1)の属性を設定できません。%2").arg(shown, systemError(errno));
        }
    }
    if (!reason.isEmpty()) {
        ::close(fd);
        return refuse(reason);
    }
    return fd;
}

// The run folder when XDG_RUNTIME_DIR names none.
std::string fallbackRunFolder()
{
    return "/tmp/mirabos-rendo-" + std::to_string(getuid());
}

} // namespace

std::optional<MachineLayout> MachineLayout::underRoot(const std::string& root, QString* error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path absolute = fs::absolute(root, ec);
    const bool isFolder = !ec && fs::is_directory(absolute, ec);
    if (root.empty() || !isFolder) {
        if (error) {
            *error = QStringLiteral("MBRENDO_ROOT のフォルダ(%1)が見つかりません。").arg(QString::fromStdString(root));
        }
        return std::nullopt;
    }
    if (access(absolute.c_str(), R_OK | X_OK) != 0) {
        if (error) {
            *error = QStringLiteral("MBRENDO_ROOT のフォルダ(%1)を参照できません。").arg(QString::fromStdString(root));
        }
        return std::nullopt;
    }
    MachineLayout layout;
    layout.m_root = withoutTrailingSeparator(absolute.lexically_normal().string());
    layout.m_home = homeFolder();
    return layout;
}

MachineLayout MachineLayout::systemWide()
{
    MachineLayout layout;
    layout.m_home = homeFolder();
    const std::string runtime = withoutTrailingSeparator(envOrEmpty("XDG_RUNTIME_DIR"));
    const std::string fallback = fallbackRunFolder();
    // The fallback named there by provideRuntimeFolder is still the run folder itself.
    layout.m_runtime = runtime.empty() || runtime == fallback ? fallback : runtime + "/mirabos-rendo";
    return layout;
}

void MachineLayout::provideRuntimeFolder()
{
    if (!envOrEmpty("XDG_RUNTIME_DIR").empty()) {
        return;
    }
    const std::optional<MachineLayout> layout = fromEnvironment(nullptr);
    if (!layout) {
        return;
    }
    const std::string folder = layout->runFolder();
    struct stat st = {};
    if (::lstat(folder.c_str(), &st) != 0 && errno == ENOENT && !makeFolders(folder, nullptr)) {
        return;
    }
    // Not narrowed here: a folder others can enter is the start-up's to mend and to say.
    const int fd = openPrivateFolder(folder, false, nullptr);
    if (fd < 0) {
        return;
    }
    ::close(fd);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

std::optional<MachineLayout> MachineLayout::fromEnvironment(QString* error)
{
    const char* root = std::getenv("MBRENDO_ROOT");
    if (root == nullptr) {
        return systemWide();
    }
    return underRoot(root, error);
}

const MachineLayout& MachineLayout::current()
{
    static const MachineLayout layout = [] {
        QString error;
        std::optional<MachineLayout> found = fromEnvironment(&error);
        if (!found) {
            throw std::runtime_error(error.toStdString());
        }
        return *found;
    }();
    return layout;
}

std::string MachineLayout::systemDriveRoot() const
{
    return m_root.empty() ? std::string("/") : m_root;
}

std::string MachineLayout::commonAppData() const
{
    return m_root.empty() ? std::string("/var/lib") : m_root + "/ProgramData";
}

std::string MachineLayout::userAppData() const
{
    if (!m_root.empty()) {
        return m_root + "/AppData";
    }
    const std::string xdg = envOrEmpty("XDG_DATA_HOME");
    return xdg.empty() ? m_home + "/.local/share" : withoutTrailingSeparator(xdg);
}

std::string MachineLayout::documents() const
{
    return m_root.empty() ? m_home + "/Documents" : m_root + "/Documents";
}

std::string MachineLayout::desktop() const
{
    return m_root.empty() ? m_home + "/Desktop" : m_root + "/Desktop";
}

std::string MachineLayout::programFiles() const
{
    return m_root.empty() ? std::string("/opt") : m_root + "/Program Files";
}

std::string MachineLayout::systemFolder() const
{
    return m_root.empty() ? std::string("/usr/lib") : m_root + "/Windows/System32";
}

std::string MachineLayout::registryFile() const
{
    return m_root.empty() ? std::string("/etc/mirabos-rendo/registry.ini") : m_root + "/registry.ini";
}

std::string MachineLayout::runFolder() const
{
    return m_root.empty() ? m_runtime : m_root + "/run";
}

std::string MachineLayout::userTemp() const
{
    if (!m_root.empty()) {
        return m_root + "/AppData/Temp";
    }
    const std::string xdg = envOrEmpty("XDG_CACHE_HOME");
    return (xdg.empty() ? m_home + "/.cache" : withoutTrailingSeparator(xdg)) + "/mirabos-rendo/temp";
}

std::string MachineLayout::openUserTemp(QString* error) const
{
    const int fd = openUserTempFolder(true, error);
    if (fd < 0) {
        return std::string();
    }
    ::close(fd);
    return userTemp();
}

int MachineLayout::openUserTempFolder(bool create, QString* error) const
{
    return openPrivateFolder(userTemp(), create, error);
}

int MachineLayout::openRunFolder(bool create, QString* error) const
{
    return openPrivateFolder(runFolder(), create, error);
}

} // namespace rendo
