#include "ServerDataRoots.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace rendo {
namespace {

constexpr const char* kSettingsName = "rendo_udr.conf";
// A list of folders; anything larger is not a settings file of ours.
constexpr off_t kMaxSettingsBytes = 64 * 1024;
// The key of a line that names a system database rather than a data root.
constexpr std::string_view kSystemDatabaseKey = "system-database";

std::string trimmed(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

bool holdsParentStep(const std::string& path)
{
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t end = path.find('/', begin);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (path.compare(begin, end - begin, "..") == 0) {
            return true;
        }
        begin = end + 1;
    }
    return false;
}

// The whole file, or nothing when it is missing; nullopt when it is there but not to be
// trusted or read.
std::optional<std::string> readSettings(const std::string& file, bool& missing)
{
    missing = false;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        missing = errno == ENOENT;
        return std::nullopt;
    }
    std::optional<std::string> text;
    struct stat info = {};
    // Whoever may write the list may widen it: only its owner and group.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IWOTH) == 0 &&
        info.st_size <= kMaxSettingsBytes) {
        std::string bytes;
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0 &&
               bytes.size() + static_cast<std::size_t>(got) <= static_cast<std::size_t>(kMaxSettingsBytes)) {
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        if (got == 0) {
            text = std::move(bytes);
        }
    }
    ::close(fd);
    return text;
}

// An absolute path without a ".." step or a NUL byte that is not "/" itself.
bool acceptablePath(const std::string& line)
{
    return !line.empty() && line.front() == '/' && line.find('\0') == std::string::npos && !holdsParentStep(line) &&
           line.find_first_not_of('/') != std::string::npos;
}

std::vector<std::string> resolved(const std::vector<std::string>& folders)
{
    std::vector<std::string> roots;
    for (const std::string& folder : folders) {
        char real[PATH_MAX];
        if (::realpath(folder.c_str(), real) == nullptr) {
            continue;
        }
        struct stat info = {};
        const std::string root(real);
        if (root != "/" && ::stat(real, &info) == 0 && S_ISDIR(info.st_mode)) {
            roots.push_back(root);
        }
    }
    return roots;
}

} // namespace

std::vector<std::string> DefaultServerDataRoots()
{
    return {"/srv/rendo/data"};
}

std::vector<std::string> DefaultServerSystemDatabases()
{
    return {"/srv/rendo/data/vxaccdef.fdb"};
}

std::string ServerDataRootsFile(const std::string& moduleFolder)
{
    return moduleFolder + "/" + kSettingsName;
}

ServerModuleSettings LoadServerModuleSettings(const std::string& moduleFolder)
{
    bool missing = false;
    const std::optional<std::string> text = readSettings(ServerDataRootsFile(moduleFolder), missing);
    if (!text) {
        return missing ? ServerModuleSettings{resolved(DefaultServerDataRoots()), DefaultServerSystemDatabases()}
                       : ServerModuleSettings{};
    }
    std::vector<std::string> folders;
    std::vector<std::string> databases;
    std::size_t begin = 0;
    while (begin < text->size()) {
        std::size_t end = text->find('\n', begin);
        if (end == std::string::npos) {
            end = text->size();
        }
        std::string line = trimmed(text->substr(begin, end - begin));
        begin = end + 1;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::vector<std::string>* list = &folders;
        if (line.compare(0, kSystemDatabaseKey.size(), kSystemDatabaseKey) == 0) {
            const std::string rest = trimmed(line.substr(kSystemDatabaseKey.size()));
            if (rest.empty() || rest.front() != '=') {
                return {};
            }
            line = trimmed(rest.substr(1));
            list = &databases;
        }
        if (!acceptablePath(line)) {
            return {};
        }
        list->push_back(line);
    }
    return {resolved(folders), databases};
}

std::vector<std::string> LoadServerDataRoots(const std::string& moduleFolder)
{
    return LoadServerModuleSettings(moduleFolder).roots;
}

} // namespace rendo
