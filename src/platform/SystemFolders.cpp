#include "SystemFolders.h"

#include "ShellFileOperation.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace rendo {
namespace fs = std::filesystem;
namespace {

std::string withoutTrailingSeparator(std::string path)
{
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string lowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// "C:", "c:\", "C:/": a drive letter and nothing below it.
bool isBareDrive(const std::string& path)
{
    if (path.size() < 2 || path[1] != ':' ||
        !((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        return false;
    }
    return path.find_first_not_of("/\\", 2) == std::string::npos;
}

std::string orProgramFolder(const std::string& folder)
{
    return folder.empty() ? ProgramFolder() : withoutTrailingSeparator(folder);
}

// Mountinfo writes a space, tab, newline and backslash in names as "\ooo".
std::string decodeMountField(const std::string& field)
{
    std::string decoded;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            decoded += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            decoded += field[i];
        }
    }
    return decoded;
}

bool isInside(const std::string& path, const std::string& folder)
{
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              (folder == "/" || path[folder.size()] == '/'));
}

std::string trimSlashes(const std::string& text)
{
    const std::size_t first = text.find_first_not_of('/');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of('/') - first + 1);
}

// "//server/share" from a mount source; empty when the source has no recognisable server.
std::string networkBase(const std::string& fsType, const std::string& source)
{
    if (fsType == "cifs" || fsType == "smb3") {
        std::string unc = source;
        for (char& c : unc) {
            if (c == '\\') {
                c = '/';
            }
        }
        const std::string inner = trimSlashes(unc);
        return inner.empty() ? std::string() : "//" + inner;
    }
    std::string host;
    std::string share;
    if (!source.empty() && source.front() == '[') {
        // An IPv6 server: "[fe80::1]:/export".
        const std::size_t close = source.find("]:");
        if (close == std::string::npos) {
            return {};
        }
        host = source.substr(0, close + 1);
        share = source.substr(close + 2);
    } else {
        const std::size_t colon = source.find(':');
        if (colon == std::string::npos) {
            return {};
        }
        host = source.substr(0, colon);
        share = source.substr(colon + 1);
    }
    if (fsType == "fuse.sshfs") {
        host = host.substr(host.rfind('@') + 1);
    }
    if (host.empty()) {
        return {};
    }
    share = trimSlashes(share);
    return share.empty() ? "//" + host : "//" + host + "/" + share;
}

// A real folder (not reached through a link in its last part) of this user that nobody else
// can enter: files kept in the temporary folder are read back, so a folder others can write
// would let them choose what is read. Never changed here: TEMP may name a folder shared on
// purpose, which is then simply not used.
bool isPrivateFolder(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st = {};
    const bool ok = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool EnsureFolder(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos) {
        return false;
    }
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        return true;
    }
    if (isBareDrive(path)) {
        return false;
    }
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

std::string SystemFolder(const MachineLayout& layout)
{
    return withoutTrailingSeparator(layout.systemFolder());
}

std::string SystemFolder()
{
    try {
        return SystemFolder(MachineLayout::current());
    } catch (const std::exception&) {
        return {};
    }
}

std::string DocumentsFolder(const MachineLayout& layout)
{
    return orProgramFolder(layout.documents());
}

std::string DocumentsFolder()
{
    try {
        return DocumentsFolder(MachineLayout::current());
    } catch (const std::exception&) {
        return ProgramFolder();
    }
}

std::string AppDataFolder(bool common, const MachineLayout& layout)
{
    return orProgramFolder(common ? layout.commonAppData() : layout.userAppData());
}

std::string AppDataFolder(bool common)
{
    try {
        return AppDataFolder(common, MachineLayout::current());
    } catch (const std::exception&) {
        return ProgramFolder();
    }
}

std::string SpecialFolder(const std::string& keyword, const MachineLayout& layout)
{
    const std::string key = lowerAscii(keyword);
    if (key == "desktop") {
        return orProgramFolder(layout.desktop());
    }
    if (key == "mydocument") {
        return orProgramFolder(layout.documents());
    }
    if (key == "programfiles") {
        return orProgramFolder(layout.programFiles());
    }
    return ProgramFolder();
}

std::string SpecialFolder(const std::string& keyword)
{
    try {
        return SpecialFolder(keyword, MachineLayout::current());
    } catch (const std::exception&) {
        return ProgramFolder();
    }
}

std::string TempFolder(const std::string& defaultFolder)
{
    const char* temp = std::getenv("TEMP");
    if (temp != nullptr && *temp != '\0' && isPrivateFolder(withoutTrailingSeparator(temp))) {
        return withoutTrailingSeparator(temp);
    }
    return withoutTrailingSeparator(defaultFolder);
}

std::vector<MountEntry> ParseMountInfo(const std::string& text)
{
    std::vector<MountEntry> mounts;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        std::string word;
        while (words >> word) {
            fields.push_back(word);
        }
        // id, parent, device, root, mount point, options, optional fields..., "-", type, source, options
        std::size_t separator = 6;
        while (separator < fields.size() && fields[separator] != "-") {
            ++separator;
        }
        if (separator + 1 >= fields.size()) {
            continue;
        }
        MountEntry entry;
        entry.root = decodeMountField(fields[3]);
        entry.mountPoint = decodeMountField(fields[4]);
        entry.fsType = decodeMountField(fields[separator + 1]);
        if (separator + 2 < fields.size()) {
            entry.source = decodeMountField(fields[separator + 2]);
        }
        mounts.push_back(std::move(entry));
    }
    return mounts;
}

std::vector<MountEntry> ReadMountInfo(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        const int error = errno != 0 ? errno : ENOENT;
        throw std::system_error(error, std::generic_category(), file);
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        throw std::system_error(EIO, std::generic_category(), file);
    }
    return ParseMountInfo(text.str());
}

std::string NetworkName(const std::string& path, const std::vector<MountEntry>& mounts)
{
    const MountEntry* best = nullptr;
    for (const MountEntry& mount : mounts) {
        // A later mount on the same point hides the earlier one.
        if (isInside(path, mount.mountPoint) && (!best || mount.mountPoint.size() >= best->mountPoint.size())) {
            best = &mount;
        }
    }
    if (!best) {
        return {};
    }
    const std::string& type = best->fsType;
    if (type != "nfs" && type != "nfs4" && type != "cifs" && type != "smb3" && type != "fuse.sshfs") {
        return {};
    }
    const std::string base = networkBase(type, best->source);
    if (base.empty()) {
        return {};
    }
    const std::string below = best->mountPoint == "/" ? path : path.substr(best->mountPoint.size());
    const std::string inner = best->root == "/" ? std::string() : withoutTrailingSeparator(best->root);
    return withoutTrailingSeparator(base + inner + below);
}

std::string UncPath(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos) {
        return path;
    }
    const std::vector<MountEntry> mounts = ReadMountInfo();
    // Through links, to the file system the path really lies on.
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(fs::absolute(path, ec), ec);
    const std::string where = NormalizedPath(ec ? path : real.string());
    const std::string unc = NetworkName(where, mounts);
    return unc.empty() ? path : unc;
}

std::string ShortPath(const std::string& path)
{
    std::error_code ec;
    if (path.empty() || path.find('\0') != std::string::npos || !fs::exists(fs::symlink_status(path, ec))) {
        throw ConversionError("ファイルが見つかりません。");
    }
    return path;
}

std::vector<std::string> SubFolders(const std::string& path, bool namesOnly)
{
    std::vector<std::string> folders;
    if (path.empty() || path.find('\0') != std::string::npos) {
        return folders;
    }
    const std::string folder = withoutTrailingSeparator(path);
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code kind;
        if (!it->is_directory(kind)) {
            continue;
        }
        const std::string name = it->path().filename().string();
        folders.push_back(namesOnly ? name : (folder == "/" ? "/" + name : folder + "/" + name));
    }
    return folders;
}

std::string WindowsUserName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name) {
        return found->pw_name;
    }
    for (const char* name : {"USER", "LOGNAME"}) {
        if (const char* value = std::getenv(name); value && *value) {
            return value;
        }
    }
    return {};
}

std::string ComputerName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

std::string ProgramFolder()
{
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : withoutTrailingSeparator(program.parent_path().string());
}

} // namespace rendo
