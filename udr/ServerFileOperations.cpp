#include "ServerFileOperations.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace rendo {
namespace fs = std::filesystem;
namespace {

bool isInside(const std::string& path, const std::string& folder)
{
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              (folder == "/" || path[folder.size()] == '/'));
}

bool underAnyRoot(const std::string& path, const std::vector<std::string>& roots)
{
    return std::any_of(roots.begin(), roots.end(), [&path](const std::string& root) { return isInside(path, root); });
}

bool isRoot(const std::string& path, const std::vector<std::string>& roots)
{
    return std::find(roots.begin(), roots.end(), path) != roots.end();
}

// The names of an absolute path, "." and empty names dropped. False for a relative path,
// which would depend on the server's working folder, for a NUL byte, which the system calls
// would cut short, and for a ".." step: after a link, ".." is not the folder before it.
bool splitAbsolute(const std::string& path, std::vector<std::string>& names)
{
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) {
        return false;
    }
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t end = path.find('/', begin);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string name = path.substr(begin, end - begin);
        if (name == "..") {
            return false;
        }
        if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        begin = end + 1;
    }
    return true;
}

std::string joined(const std::vector<std::string>& names, std::size_t count)
{
    std::string path;
    for (std::size_t i = 0; i < count; ++i) {
        path += "/" + names[i];
    }
    return path.empty() ? std::string("/") : path;
}

// The real folder of the first count names, links followed. Names that do not exist yet
// are appended as they are: nothing can lie under a missing folder. A name that is there
// but cannot be resolved (a dangling link) gives an empty text: what lies under it would not
// be where it was checked.
std::string realFolder(const std::vector<std::string>& names, std::size_t count)
{
    for (std::size_t existing = count;; --existing) {
        const std::string prefix = joined(names, existing);
        char real[PATH_MAX];
        if (::realpath(prefix.c_str(), real) != nullptr) {
            std::string folder(real);
            for (std::size_t i = existing; i < count; ++i) {
                folder = (folder == "/" ? "" : folder) + "/" + names[i];
            }
            return folder;
        }
        struct stat info = {};
        if (errno != ENOENT || existing == 0 || ::lstat(prefix.c_str(), &info) == 0 || errno != ENOENT) {
            return {};
        }
    }
}

// The path as the operations use it: its folders resolved, its last name as given, so that
// a link there is worked on as the link. Empty when the path is malformed, or when it or the
// place a link there leads to is outside the roots. Checks and operations both use this
// form, so what was checked is what gets touched.
std::string located(const std::string& path, const std::vector<std::string>& roots)
{
    std::vector<std::string> names;
    if (!splitAbsolute(path, names) || names.empty()) {
        return {};
    }
    const std::string folder = realFolder(names, names.size() - 1);
    if (folder.empty()) {
        return {};
    }
    const std::string entry = (folder == "/" ? "" : folder) + "/" + names.back();
    if (!underAnyRoot(entry, roots)) {
        return {};
    }
    struct stat info = {};
    if (::lstat(entry.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char real[PATH_MAX];
        if (::realpath(entry.c_str(), real) == nullptr || !underAnyRoot(real, roots)) {
            return {};
        }
    }
    return entry;
}

// Both for located paths.
std::string lastComponent(const std::string& normal)
{
    return normal.substr(normal.rfind('/') + 1);
}

std::string parentOf(const std::string& normal)
{
    const std::size_t slash = normal.rfind('/');
    return slash == 0 ? std::string("/") : normal.substr(0, slash);
}

std::string join(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

fs::file_status linkStatus(const std::string& path)
{
    std::error_code ec;
    return fs::symlink_status(path, ec);
}

fs::file_status followedStatus(const std::string& path)
{
    std::error_code ec;
    return fs::status(path, ec);
}

std::string realLocation(const std::string& path)
{
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(path, ec);
    return ec ? std::string() : real.string();
}

// Whether a path, its links followed, is the root; a path that cannot be resolved
// counts as the root, so that doubt refuses rather than removes.
bool reachesRoot(const std::string& normal)
{
    const std::string real = realLocation(normal);
    return real.empty() || real == "/";
}

bool sameWord(std::string_view given, std::string_view word)
{
    return given.size() == word.size() && std::equal(given.begin(), given.end(), word.begin(), [](char a, char b) {
               const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
               return upper(a) == b;
           });
}

// Wildcard names. Names are Shift_JIS bytes, so "?" stands for one character of one or
// two bytes; "*" and "?" are never the second byte of a character.
bool holdsWildcard(const std::string& name)
{
    return name.find_first_of("*?") != std::string::npos;
}

bool isLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

std::vector<std::string_view> characters(std::string_view text)
{
    std::vector<std::string_view> result;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t width = isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        result.push_back(text.substr(i, width));
        i += width;
    }
    return result;
}

bool matchesPattern(std::string_view pattern, std::string_view name)
{
    const std::vector<std::string_view> p = characters(pattern);
    const std::vector<std::string_view> n = characters(name);
    std::size_t pi = 0;
    std::size_t ni = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t resumeAt = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == "?" || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == "*") {
            starAt = pi++;
            resumeAt = ni;
        } else if (starAt != std::string_view::npos) {
            pi = starAt + 1;
            ni = ++resumeAt;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == "*") {
        ++pi;
    }
    return pi == p.size();
}

// What a path stands for: the entry itself when it exists, else the matches of its
// wildcard name, sorted.
struct Targets
{
    std::vector<std::string> paths;
    bool wildcard = false;
    std::string folder;
};

bool resolveTargets(const std::string& normal, Targets& targets)
{
    if (fs::exists(linkStatus(normal))) {
        targets.paths.push_back(normal);
        return true;
    }
    const std::string name = lastComponent(normal);
    if (!holdsWildcard(name)) {
        return false;
    }
    targets.wildcard = true;
    targets.folder = parentOf(normal);
    const std::string pattern = name == "*.*" ? std::string("*") : name;
    std::error_code ec;
    fs::directory_iterator it(targets.folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (matchesPattern(pattern, entry)) {
            targets.paths.push_back(join(targets.folder, entry));
        }
    }
    if (ec) {
        return false;
    }
    std::sort(targets.paths.begin(), targets.paths.end());
    return !targets.paths.empty();
}

std::string scratchName(const std::string& folder)
{
    thread_local std::mt19937_64 generator{std::random_device{}()};
    static const char digits[] = "0123456789abcdef";
    std::string name = ".~rendo-udr-";
    for (int i = 0; i < 12; ++i) {
        name += digits[generator() % 16];
    }
    return join(folder, name + ".tmp");
}

// Flushes a file's or a folder's contents to the disk, so that a copy reported done survives a
// power cut. False when it could not be opened or flushed.
bool syncToDisk(const std::string& path, bool folder)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (folder ? O_DIRECTORY : 0));
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Builds the new entry beside the target under a scratch name and renames it over the
// target, so an existing file (or link) is replaced as a whole and never written
// through, and a failed copy leaves the old file as it was.
template <typename Make>
bool replaceWith(const std::string& target, Make make)
{
    const std::string folder = parentOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string scratch = scratchName(folder);
        std::error_code ec;
        make(scratch, ec);
        if (ec == std::errc::file_exists) {
            continue;
        }
        if (!ec) {
            fs::rename(scratch, target, ec);
        }
        if (ec) {
            std::error_code ignored;
            fs::remove(scratch, ignored);
            return false;
        }
        // The rename itself is durable only once the folder is flushed.
        return syncToDisk(folder, true);
    }
    return false;
}

bool copyFileContents(const std::string& from, const std::string& to)
{
    const fs::file_status target = linkStatus(to);
    if (fs::is_directory(target)) {
        return false;
    }
    std::error_code ec;
    if (fs::exists(target) && !fs::is_symlink(target) && fs::equivalent(from, to, ec)) {
        return false;
    }
    return replaceWith(to, [&from](const std::string& scratch, std::error_code& made) {
        fs::copy_file(from, scratch, fs::copy_options::none, made);
        if (!made) {
            std::error_code ignored;
            fs::last_write_time(scratch, fs::last_write_time(from, ignored), ignored);
            if (!syncToDisk(scratch, false)) {
                made = std::make_error_code(std::errc::io_error);
            }
        }
    });
}

bool copyLink(const std::string& from, const std::string& to)
{
    std::error_code ec;
    const fs::path linkTarget = fs::read_symlink(from, ec);
    if (ec || fs::is_directory(linkStatus(to))) {
        return false;
    }
    return replaceWith(to, [&linkTarget](const std::string& scratch, std::error_code& made) {
        fs::create_symlink(linkTarget, scratch, made);
    });
}

bool copyEntry(const std::string& from, const std::string& to);

bool copyTree(const std::string& from, const std::string& to)
{
    const fs::file_status target = linkStatus(to);
    std::error_code ec;
    if (fs::exists(target) && !fs::is_directory(target)) {
        return false;
    }
    if (!fs::exists(target) && !fs::create_directory(to, ec)) {
        return false;
    }
    std::vector<std::string> names;
    fs::directory_iterator it(from, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    if (ec) {
        return false;
    }
    for (const std::string& name : names) {
        if (!copyEntry(join(from, name), join(to, name))) {
            return false;
        }
    }
    // Permissions last, so that a read-only source folder does not stop filling its copy.
    fs::permissions(to, followedStatus(from).permissions(), ec);
    return true;
}

bool copyEntry(const std::string& from, const std::string& to)
{
    const fs::file_status source = linkStatus(from);
    if (fs::is_symlink(source)) {
        return copyLink(from, to);
    }
    if (fs::is_directory(source)) {
        return copyTree(from, to);
    }
    if (fs::is_regular_file(source)) {
        return copyFileContents(from, to);
    }
    return false;
}

// A folder copied into itself would never end.
bool copyTopEntry(const std::string& from, const std::string& to)
{
    if (fs::is_directory(linkStatus(from)) && isInside(realLocation(to), realLocation(from))) {
        return false;
    }
    return copyEntry(from, to);
}

bool directoryExists(const std::string& path, const std::vector<std::string>& roots)
{
    const std::string normal = located(path, roots);
    return !normal.empty() && fs::is_directory(followedStatus(normal));
}

bool makeDirectory(const std::string& path, const std::vector<std::string>& roots)
{
    const std::string normal = located(path, roots);
    if (normal.empty()) {
        return false;
    }
    std::error_code ec;
    fs::create_directories(normal, ec);
    return fs::is_directory(followedStatus(normal));
}

bool removeDirectory(const std::string& path, const std::vector<std::string>& roots)
{
    const std::string normal = located(path, roots);
    // A root is the installation's own folder: what is under it may go, the root stays.
    if (normal.empty() || normal == "/" || isRoot(normal, roots)) {
        return false;
    }
    const fs::file_status status = linkStatus(normal);
    std::error_code ec;
    if (fs::is_symlink(status)) {
        // A link to a folder goes; the folder it points to stays.
        return fs::is_directory(followedStatus(normal)) && fs::remove(normal, ec) && !ec;
    }
    if (!fs::is_directory(status) || reachesRoot(normal)) {
        return false;
    }
    fs::remove_all(normal, ec);
    return !ec;
}

bool fileExists(const std::string& path, const std::vector<std::string>& roots)
{
    const std::string normal = located(path, roots);
    if (normal.empty()) {
        return false;
    }
    const fs::file_status status = followedStatus(normal);
    return fs::exists(status) && !fs::is_directory(status);
}

bool copyFiles(const std::string& source, const std::string& destination, const std::vector<std::string>& roots)
{
    const std::string from = located(source, roots);
    const std::string to = located(destination, roots);
    if (from.empty() || to.empty() || from == "/" || to == "/") {
        return false;
    }
    Targets targets;
    if (!resolveTargets(from, targets)) {
        return false;
    }
    // Neither the whole disk as the source nor the root folder as the place to write,
    // also not through a link.
    const bool wholeDisk =
        targets.wildcard ? reachesRoot(targets.folder) : !fs::is_symlink(linkStatus(from)) && reachesRoot(from);
    if (wholeDisk || reachesRoot(to)) {
        return false;
    }
    const fs::file_status destinationStatus = followedStatus(to);
    std::error_code ec;
    if (targets.wildcard) {
        if (fs::exists(destinationStatus) && !fs::is_directory(destinationStatus)) {
            return false;
        }
        if (!fs::is_directory(destinationStatus) && !fs::create_directories(to, ec)) {
            return false;
        }
        for (const std::string& match : targets.paths) {
            if (!copyTopEntry(match, join(to, lastComponent(match)))) {
                return false;
            }
        }
        return true;
    }
    if (fs::is_directory(destinationStatus)) {
        return copyTopEntry(from, join(to, lastComponent(from)));
    }
    const std::string parent = parentOf(to);
    if (!fs::is_directory(followedStatus(parent)) && !fs::create_directories(parent, ec)) {
        return false;
    }
    return copyTopEntry(from, to);
}

bool deleteFiles(const std::string& path, const std::vector<std::string>& roots)
{
    const std::string normal = located(path, roots);
    if (normal.empty() || normal == "/") {
        return false;
    }
    Targets targets;
    if (!resolveTargets(normal, targets)) {
        return false;
    }
    if (targets.wildcard && reachesRoot(targets.folder)) {
        return false;
    }
    // Folders are removed by RMDIR only; a wildcard leaves the folders it matches.
    std::vector<std::string> files;
    for (const std::string& target : targets.paths) {
        if (!fs::is_directory(linkStatus(target))) {
            files.push_back(target);
        }
    }
    if (files.empty()) {
        return false;
    }
    for (const std::string& file : files) {
        std::error_code ec;
        fs::remove(file, ec);
        if (ec) {
            return false;
        }
    }
    return true;
}

} // namespace

bool ServerDirectoryTest(std::string_view mode, const std::string& path, const std::vector<std::string>& roots)
{
    try {
        if (sameWord(mode, "DEXIST")) {
            return directoryExists(path, roots);
        }
        if (sameWord(mode, "MKDIR")) {
            return makeDirectory(path, roots);
        }
        if (sameWord(mode, "RMDIR")) {
            return removeDirectory(path, roots);
        }
    } catch (...) {
        // Out of memory or a library error: the server must go on; report failure.
    }
    return false;
}

bool ServerFileOperation(std::string_view mode, const std::string& path1, const std::string& path2,
                         const std::vector<std::string>& roots)
{
    try {
        if (sameWord(mode, "FEXIST")) {
            return fileExists(path1, roots);
        }
        if (sameWord(mode, "FCOPY")) {
            return copyFiles(path1, path2, roots);
        }
        if (sameWord(mode, "FDEL")) {
            return deleteFiles(path1, roots);
        }
    } catch (...) {
        // As above.
    }
    return false;
}

std::string ServerShortFileName(const std::string& path, const std::vector<std::string>& roots)
{
    try {
        const std::string normal = located(path, roots);
        if (!normal.empty() && fs::exists(linkStatus(normal))) {
            return path;
        }
    } catch (...) {
        // As above.
    }
    return {};
}

} // namespace rendo
