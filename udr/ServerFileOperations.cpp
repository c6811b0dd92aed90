#include "ServerFileOperations.h"

#include "ServerFolder.h"
#include "ServerLocation.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace rendo {
namespace {

bool isRoot(const std::string& path, const std::vector<std::string>& roots)
{
    return std::find(roots.begin(), roots.end(), path) != roots.end();
}

// The path as the operations use it: its folders reached through held folders, its last name
// as given, so that a link there is worked on as the link. False when the path is malformed,
// or when it or the place a link there leads to is outside the roots.
bool located(const std::string& path, const std::vector<std::string>& roots, ServerLocation& result)
{
    if (!ServerLocation::Find(path, false, result) || !IsUnderAnyRoot(result.path(), roots)) {
        return false;
    }
    struct stat info = {};
    if (result.statEntry(info) && S_ISLNK(info.st_mode)) {
        ServerLocation target;
        return ServerLocation::Find(path, true, target) && target.exists() && IsUnderAnyRoot(target.path(), roots);
    }
    return true;
}

// The same with a link as the last name followed, for work on what it leads to.
bool locatedFollowed(const std::string& path, const std::vector<std::string>& roots, ServerLocation& result)
{
    ServerLocation given;
    return located(path, roots, given) && ServerLocation::Find(path, true, result) &&
           IsUnderAnyRoot(result.path(), roots);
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

// What a location stands for: its entry when it exists, else the matches of its wildcard
// name in its folder, sorted.
struct Targets
{
    std::vector<std::string> names;
    bool wildcard = false;
};

bool resolveTargets(const ServerLocation& location, Targets& targets)
{
    if (!location.complete()) {
        return false;
    }
    if (location.exists()) {
        targets.names.push_back(location.name());
        return true;
    }
    const std::string& name = location.name();
    if (!holdsWildcard(name)) {
        return false;
    }
    targets.wildcard = true;
    const std::string pattern = name == "*.*" ? std::string("*") : name;
    std::vector<std::string> names;
    if (!location.folder().names(names)) {
        return false;
    }
    for (const std::string& entry : names) {
        if (matchesPattern(pattern, entry)) {
            targets.names.push_back(entry);
        }
    }
    std::sort(targets.names.begin(), targets.names.end());
    return !targets.names.empty();
}

std::string scratchName()
{
    thread_local std::mt19937_64 generator{std::random_device{}()};
    static const char digits[] = "0123456789abcdef";
    std::string name = ".~rendo-udr-";
    for (int i = 0; i < 12; ++i) {
        name += digits[generator() % 16];
    }
    return name + ".tmp";
}

// Builds the new entry beside the target under a scratch name and renames it over the
// target within the held folder, so an existing file (or link) is replaced as a whole and
// never written through, and a failed copy leaves the old file as it was. make returns 0 or
// an errno.
template <typename Make>
bool replaceWith(const ServerFolder& folder, const std::string& target, Make make)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string scratch = scratchName();
        const int failure = make(scratch);
        if (failure == EEXIST) {
            continue;
        }
        if (failure != 0 || ::renameat(folder.fd(), scratch.c_str(), folder.fd(), target.c_str()) != 0) {
            ::unlinkat(folder.fd(), scratch.c_str(), 0);
            return false;
        }
        // The rename itself is durable only once the folder is flushed.
        return folder.sync();
    }
    return false;
}

bool copyBytes(int from, int to)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno != EINTR) {
                return false;
            }
            done += put > 0 ? put : 0;
        }
    }
}

// Writes the source's bytes, permissions and modification time into a new scratch file and
// flushes it. 0 or an errno.
int makeFileCopy(int source, const struct stat& info, const ServerFolder& folder, const std::string& scratch)
{
    const int fd = ::openat(folder.fd(), scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            info.st_mode & 07777);
    if (fd < 0) {
        return errno;
    }
    const struct timespec times[2] = {{0, UTIME_OMIT}, info.st_mtim};
    const bool made = copyBytes(source, fd) && ::futimens(fd, times) == 0 && ::fsync(fd) == 0;
    const int failure = made ? 0 : (errno != 0 ? errno : EIO);
    ::close(fd);
    return failure == EEXIST ? EIO : failure;
}

bool copyFileContents(const ServerFolder& fromFolder, const std::string& from, const ServerFolder& toFolder,
                      const std::string& to)
{
    const int source = ::openat(fromFolder.fd(), from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info = {};
    struct stat target = {};
    bool copied = false;
    if (source >= 0 && ::fstat(source, &info) == 0 && S_ISREG(info.st_mode)) {
        const bool there = toFolder.statEntry(to, target);
        const bool same = there && target.st_dev == info.st_dev && target.st_ino == info.st_ino;
        copied = !(there && S_ISDIR(target.st_mode)) && !same &&
                 replaceWith(toFolder, to,
                             [&](const std::string& scratch) { return makeFileCopy(source, info, toFolder, scratch); });
    }
    if (source >= 0) {
        ::close(source);
    }
    return copied;
}

bool copyLink(const ServerFolder& fromFolder, const std::string& from, const ServerFolder& toFolder,
              const std::string& to)
{
    std::string linkTarget;
    if (!fromFolder.readLink(from, linkTarget) || toFolder.isFolder(to)) {
        return false;
    }
    return replaceWith(toFolder, to, [&](const std::string& scratch) {
        return ::symlinkat(linkTarget.c_str(), toFolder.fd(), scratch.c_str()) == 0 ? 0 : errno;
    });
}

bool copyEntry(const ServerFolder& fromFolder, const std::string& from, const ServerFolder& toFolder,
               const std::string& to);

bool copyTree(const ServerFolder& fromFolder, const std::string& from, const ServerFolder& toFolder,
              const std::string& to)
{
    struct stat target = {};
    if (toFolder.statEntry(to, target) ? !S_ISDIR(target.st_mode) : ::mkdirat(toFolder.fd(), to.c_str(), 0777) != 0) {
        return false;
    }
    const ServerFolder source = fromFolder.child(from);
    const ServerFolder copy = toFolder.child(to);
    std::vector<std::string> names;
    struct stat info = {};
    if (!source.valid() || !copy.valid() || !source.names(names) || ::fstat(source.fd(), &info) != 0) {
        return false;
    }
    for (const std::string& name : names) {
        if (!copyEntry(source, name, copy, name)) {
            return false;
        }
    }
    // Permissions last, so that a read-only source folder does not stop filling its copy.
    const int fd = copy.openReadable();
    if (fd >= 0) {
        ::fchmod(fd, info.st_mode & 07777);
        ::close(fd);
    }
    return true;
}

bool copyEntry(const ServerFolder& fromFolder, const std::string& from, const ServerFolder& toFolder,
               const std::string& to)
{
    struct stat info = {};
    if (!fromFolder.statEntry(from, info)) {
        return false;
    }
    if (S_ISLNK(info.st_mode)) {
        return copyLink(fromFolder, from, toFolder, to);
    }
    if (S_ISDIR(info.st_mode)) {
        return copyTree(fromFolder, from, toFolder, to);
    }
    if (S_ISREG(info.st_mode)) {
        return copyFileContents(fromFolder, from, toFolder, to);
    }
    return false;
}

// A folder copied into itself would never end.
bool copyTopEntry(const ServerFolder& fromFolder, const std::string& from, const ServerFolder& toFolder,
                  const std::string& to)
{
    if (fromFolder.isFolder(from) && IsInsideFolder(toFolder.entryPath(to), fromFolder.entryPath(from))) {
        return false;
    }
    return copyEntry(fromFolder, from, toFolder, to);
}

bool directoryExists(const std::string& path, const std::vector<std::string>& roots)
{
    ServerLocation location;
    struct stat info = {};
    return locatedFollowed(path, roots, location) && location.statEntry(info) && S_ISDIR(info.st_mode);
}

bool makeDirectory(const std::string& path, const std::vector<std::string>& roots)
{
    ServerLocation location;
    if (!locatedFollowed(path, roots, location) || !location.makeFolders(roots)) {
        return false;
    }
    ::mkdirat(location.folder().fd(), location.name().c_str(), 0777);
    return location.folder().isFolder(location.name());
}

// Removes a folder and everything in it, each entry through the folder it is in; a link in
// it goes as the link.
bool removeTree(const ServerFolder& parent, const std::string& name)
{
    const ServerFolder folder = parent.child(name);
    std::vector<std::string> names;
    if (!folder.valid() || !folder.names(names)) {
        return false;
    }
    for (const std::string& entry : names) {
        const bool removed =
            folder.isFolder(entry) ? removeTree(folder, entry) : ::unlinkat(folder.fd(), entry.c_str(), 0) == 0;
        if (!removed) {
            return false;
        }
    }
    return ::unlinkat(parent.fd(), name.c_str(), AT_REMOVEDIR) == 0;
}

bool removeDirectory(const std::string& path, const std::vector<std::string>& roots)
{
    ServerLocation location;
    // A root is the installation's own folder: what is under it may go, the root stays.
    if (!located(path, roots, location) || isRoot(location.path(), roots)) {
        return false;
    }
    struct stat info = {};
    if (!location.statEntry(info)) {
        return false;
    }
    if (S_ISLNK(info.st_mode)) {
        // A link to a folder goes; the folder it points to stays.
        ServerLocation target;
        return locatedFollowed(path, roots, target) && target.folder().isFolder(target.name()) &&
               ::unlinkat(location.folder().fd(), location.name().c_str(), 0) == 0;
    }
    return S_ISDIR(info.st_mode) && removeTree(location.folder(), location.name());
}

bool fileExists(const std::string& path, const std::vector<std::string>& roots)
{
    ServerLocation location;
    struct stat info = {};
    return locatedFollowed(path, roots, location) && location.statEntry(info) && !S_ISDIR(info.st_mode);
}

// Copies every match of a wildcard into a folder, made when missing.
bool copyMatches(const ServerLocation& from, const Targets& targets, ServerLocation& to,
                 const std::vector<std::string>& roots)
{
    struct stat info = {};
    const bool there = to.statEntry(info);
    if (there && !S_ISDIR(info.st_mode)) {
        return false;
    }
    if (!there && (!to.makeFolders(roots) || ::mkdirat(to.folder().fd(), to.name().c_str(), 0777) != 0)) {
        return false;
    }
    const ServerFolder into = to.folder().child(to.name());
    if (!into.valid()) {
        return false;
    }
    for (const std::string& match : targets.names) {
        if (!copyTopEntry(from.folder(), match, into, match)) {
            return false;
        }
    }
    return true;
}

bool copyFiles(const std::string& source, const std::string& destination, const std::vector<std::string>& roots)
{
    ServerLocation from;
    ServerLocation to;
    ServerLocation toFollowed;
    Targets targets;
    // Neither the whole disk as the source nor the root folder as the place to write: a
    // destination whose link leads to the root has no location.
    if (!located(source, roots, from) || !located(destination, roots, to) ||
        !locatedFollowed(destination, roots, toFollowed) || !resolveTargets(from, targets) ||
        (targets.wildcard && from.folder().path() == "/")) {
        return false;
    }
    if (targets.wildcard) {
        return copyMatches(from, targets, toFollowed, roots);
    }
    struct stat info = {};
    if (toFollowed.statEntry(info) && S_ISDIR(info.st_mode)) {
        const ServerFolder into = toFollowed.folder().child(toFollowed.name());
        return into.valid() && copyTopEntry(from.folder(), from.name(), into, from.name());
    }
    return to.makeFolders(roots) && copyTopEntry(from.folder(), from.name(), to.folder(), to.name());
}

bool deleteFiles(const std::string& path, const std::vector<std::string>& roots)
{
    ServerLocation location;
    Targets targets;
    if (!located(path, roots, location) || !resolveTargets(location, targets) ||
        (targets.wildcard && location.folder().path() == "/")) {
        return false;
    }
    // Folders are removed by RMDIR only; a wildcard leaves the folders it matches.
    std::vector<std::string> files;
    for (const std::string& name : targets.names) {
        if (!location.folder().isFolder(name)) {
            files.push_back(name);
        }
    }
    if (files.empty()) {
        return false;
    }
    for (const std::string& file : files) {
        if (::unlinkat(location.folder().fd(), file.c_str(), 0) != 0) {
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
        ServerLocation location;
        if (located(path, roots, location) && location.exists()) {
            return path;
        }
    } catch (...) {
        // As above.
    }
    return {};
}

} // namespace rendo
