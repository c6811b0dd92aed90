#include "ShellFileOperation.h"

#include "util/AtomicFileWriter.h"
#include "util/ErrnoText.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace rendo {
namespace fs = std::filesystem;
namespace {

QString shown(const std::string& path)
{
    return QString::fromStdString(path);
}

QString reason(const std::error_code& ec)
{
    return ErrnoText(ec.value());
}

bool fail(QString* error, const QString& text)
{
    if (error) {
        *error = text;
    }
    return false;
}

bool holdsWildcard(const std::string& name)
{
    return name.find_first_of("*?[") != std::string::npos;
}

// Both for normalised paths (absolute, no trailing separator).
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

bool isInvalid(const std::string& path)
{
    // The system calls would stop at an embedded NUL and act on a different, shorter path.
    return path.find('\0') != std::string::npos;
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
    return ec ? path : real.string();
}

bool isInside(const std::string& path, const std::string& folder)
{
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              (folder == "/" || path[folder.size()] == '/'));
}

// What a path stands for: the entry itself when it exists, else the matches of its
// wildcard name.
struct Targets
{
    std::vector<std::string> paths;
    bool wildcard = false;
    std::string folder;
};

bool resolveTargets(const std::string& normal, Targets& targets, QString* error)
{
    if (fs::exists(linkStatus(normal))) {
        targets.paths.push_back(normal);
        return true;
    }
    const std::string name = lastComponent(normal);
    if (!holdsWildcard(name)) {
        return fail(error, QStringLiteral("%1 が見つかりません。").arg(shown(normal)));
    }
    targets.wildcard = true;
    targets.folder = parentOf(normal);
    const std::string pattern = name == "*.*" ? std::string("*") : name;
    std::error_code ec;
    fs::directory_iterator it(targets.folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        // No FNM_PERIOD: "*" also matches names that begin with a dot, as in the shell.
        if (fnmatch(pattern.c_str(), entry.c_str(), FNM_NOESCAPE) == 0) {
            targets.paths.push_back(join(targets.folder, entry));
        }
    }
    if (ec) {
        return fail(error, QStringLiteral("%1 を参照できません。(%2)").arg(shown(targets.folder), reason(ec)));
    }
    if (targets.paths.empty()) {
        return fail(error, QStringLiteral("%1 に一致するファイルがありません。").arg(shown(normal)));
    }
    std::sort(targets.paths.begin(), targets.paths.end());
    return true;
}

std::error_code codeOf(const AtomicFileWriter::Result& result)
{
    return result.ok() ? std::error_code() : std::error_code(result.error, std::generic_category());
}

// Copies a file's contents, mode and modification time (as a copy by the shell does) over
// target, which is replaced as a whole (AtomicFileWriter) and never written through: a crash
// leaves the old file or the whole new one, never a copy that was reported done but is empty.
std::error_code replaceWithCopy(const std::string& from, const std::string& target)
{
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        return {errno, std::generic_category()};
    }
    struct stat st = {};
    if (::fstat(source, &st) != 0) {
        const std::error_code ec(errno, std::generic_category());
        ::close(source);
        return ec;
    }
    AtomicFileWriter writer(target, FileModeRule::exactly(st.st_mode));
    AtomicFileWriter::Result result = writer.open();
    if (result.ok()) {
        result = writer.copyFrom(source, static_cast<std::uint64_t>(st.st_size));
    }
    ::close(source);
    if (result.ok()) {
        const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
        ::futimens(writer.descriptor(), times);
        result = writer.commit();
    }
    return codeOf(result);
}

bool copyFileContents(const std::string& from, const std::string& to, QString* error)
{
    const fs::file_status target = linkStatus(to);
    if (fs::is_directory(target)) {
        return fail(error, QStringLiteral("%1 と同じ名前のフォルダがあります。").arg(shown(to)));
    }
    std::error_code ec;
    if (fs::exists(target) && !fs::is_symlink(target) && fs::equivalent(from, to, ec)) {
        return fail(error, QStringLiteral("コピー元とコピー先が同じファイルです。(%1)").arg(shown(to)));
    }
    ec = replaceWithCopy(from, to);
    if (ec) {
        return fail(error, QStringLiteral("%1 を %2 にコピーできません。(%3)").arg(shown(from), shown(to), reason(ec)));
    }
    return true;
}

bool copyLink(const std::string& from, const std::string& to, QString* error)
{
    std::error_code ec;
    const fs::path linkTarget = fs::read_symlink(from, ec);
    if (!ec && fs::is_directory(linkStatus(to))) {
        return fail(error, QStringLiteral("%1 と同じ名前のフォルダがあります。").arg(shown(to)));
    }
    if (!ec) {
        // An existing entry is replaced as a whole, never written through.
        ec = codeOf(AtomicFileWriter::replaceWithLink(to, linkTarget.string()));
    }
    if (ec) {
        return fail(error, QStringLiteral("%1 を %2 にコピーできません。(%3)").arg(shown(from), shown(to), reason(ec)));
    }
    return true;
}

bool copyEntry(const std::string& from, const std::string& to, QString* error);

bool copyTree(const std::string& from, const std::string& to, QString* error)
{
    const fs::file_status target = linkStatus(to);
    std::error_code ec;
    if (fs::exists(target) && !fs::is_directory(target)) {
        return fail(error, QStringLiteral("コピー先 %1 はフォルダではありません。").arg(shown(to)));
    }
    const bool created = !fs::exists(target);
    if (created && !fs::create_directory(to, ec)) {
        return fail(error, QStringLiteral("フォルダ %1 を作成できません。(%2)").arg(shown(to), reason(ec)));
    }
    std::vector<std::string> names;
    fs::directory_iterator it(from, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    if (ec) {
        return fail(error, QStringLiteral("%1 を参照できません。(%2)").arg(shown(from), reason(ec)));
    }
    for (const std::string& name : names) {
        if (!copyEntry(join(from, name), join(to, name), error)) {
            return false;
        }
    }
    // Permissions last, so that a read-only source folder does not stop filling its copy.
    fs::permissions(to, followedStatus(from).permissions(), ec);
    // The new folder's own entry in its parent, as each file's entry in it is already.
    if (created) {
        if (const int err = AtomicFileWriter::flushFolder(parentOf(to)); err != 0) {
            return fail(error, QStringLiteral("フォルダ %1 をディスクに書き出せません。(%2)")
                                   .arg(shown(to), reason(std::error_code(err, std::generic_category()))));
        }
    }
    return true;
}

bool copyEntry(const std::string& from, const std::string& to, QString* error)
{
    const fs::file_status source = linkStatus(from);
    if (fs::is_symlink(source)) {
        return copyLink(from, to, error);
    }
    if (fs::is_directory(source)) {
        return copyTree(from, to, error);
    }
    if (fs::is_regular_file(source)) {
        return copyFileContents(from, to, error);
    }
    return fail(error, QStringLiteral("%1 はコピーできない種類のファイルです。").arg(shown(from)));
}

// A folder copied into itself would never end.
bool copyTopEntry(const std::string& from, const std::string& to, QString* error)
{
    if (fs::is_directory(linkStatus(from)) && isInside(realLocation(to), realLocation(from))) {
        return fail(error, QStringLiteral("コピー先 %1 がコピー元 %2 の中にあります。").arg(shown(to), shown(from)));
    }
    return copyEntry(from, to, error);
}

} // namespace

std::string NormalizedPath(const std::string& path)
{
    if (path.empty()) {
        return {};
    }
    std::string full = path;
    if (full.front() != '/') {
        std::error_code ec;
        const fs::path cwd = fs::current_path(ec);
        if (ec) {
            return {};
        }
        full = cwd.string() + "/" + path;
    }
    std::vector<std::string> parts;
    std::size_t begin = 0;
    while (begin <= full.size()) {
        std::size_t end = full.find('/', begin);
        if (end == std::string::npos) {
            end = full.size();
        }
        const std::string part = full.substr(begin, end - begin);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        begin = end + 1;
    }
    std::string normal;
    for (const std::string& part : parts) {
        normal += "/" + part;
    }
    return normal.empty() ? std::string("/") : normal;
}

bool ShellDelete(const std::string& path, bool toRecycleBin, QString* error)
{
    if (isInvalid(path)) {
        return fail(error, QStringLiteral("パスが正しくありません。"));
    }
    const std::string normal = NormalizedPath(path);
    if (normal.empty()) {
        return fail(error, QStringLiteral("パスが指定されていません。"));
    }
    Targets targets;
    if (!resolveTargets(normal, targets, error)) {
        return false;
    }
    // The last guard against emptying the whole disk, also through a link to "/".
    const bool wholeDisk = targets.wildcard ? realLocation(targets.folder) == "/"
                                            : !fs::is_symlink(linkStatus(normal)) && realLocation(normal) == "/";
    if (wholeDisk) {
        return fail(error, QStringLiteral("ルートディレクトリは削除できません。(%1)").arg(shown(normal)));
    }
    for (const std::string& target : targets.paths) {
        if (toRecycleBin) {
            if (!QFile::moveToTrash(shown(target))) {
                return fail(error, QStringLiteral("%1 をごみ箱に移動できません。").arg(shown(target)));
            }
            continue;
        }
        std::error_code ec;
        fs::remove_all(target, ec);
        if (ec) {
            return fail(error, QStringLiteral("%1 を削除できません。(%2)").arg(shown(target), reason(ec)));
        }
    }
    return true;
}

bool ShellCopy(const std::string& source, const std::string& destination, QString* error)
{
    if (isInvalid(source) || isInvalid(destination)) {
        return fail(error, QStringLiteral("パスが正しくありません。"));
    }
    const std::string from = NormalizedPath(source);
    const std::string to = NormalizedPath(destination);
    if (from.empty() || to.empty()) {
        return fail(error, QStringLiteral("パスが指定されていません。"));
    }
    Targets targets;
    if (!resolveTargets(from, targets, error)) {
        return false;
    }
    const fs::file_status destinationStatus = followedStatus(to);
    std::error_code ec;
    if (targets.wildcard) {
        if (fs::exists(destinationStatus) && !fs::is_directory(destinationStatus)) {
            return fail(error, QStringLiteral("コピー先 %1 はフォルダではありません。").arg(shown(to)));
        }
        if (!fs::is_directory(destinationStatus) && !fs::create_directories(to, ec)) {
            return fail(error, QStringLiteral("フォルダ %1 を作成できません。(%2)").arg(shown(to), reason(ec)));
        }
        for (const std::string& match : targets.paths) {
            if (!copyTopEntry(match, join(to, lastComponent(match)), error)) {
                return false;
            }
        }
        return true;
    }
    if (fs::is_directory(destinationStatus)) {
        return copyTopEntry(from, join(to, lastComponent(from)), error);
    }
    const std::string parent = parentOf(to);
    if (!fs::is_directory(followedStatus(parent)) && !fs::create_directories(parent, ec)) {
        return fail(error, QStringLiteral("フォルダ %1 を作成できません。(%2)").arg(shown(parent), reason(ec)));
    }
    return copyTopEntry(from, to, error);
}

bool CopyOneFile(const std::string& source, const std::string& destination, QString* error)
{
    if (isInvalid(source) || isInvalid(destination)) {
        return fail(error, QStringLiteral("パスが正しくありません。"));
    }
    const std::string from = NormalizedPath(source);
    const std::string to = NormalizedPath(destination);
    if (from.empty() || to.empty()) {
        return fail(error, QStringLiteral("パスが指定されていません。"));
    }
    if (!fs::is_regular_file(followedStatus(from))) {
        return fail(error, QStringLiteral("%1 が見つかりません。").arg(shown(from)));
    }
    if (!fs::is_directory(followedStatus(parentOf(to)))) {
        return fail(error, QStringLiteral("コピー先のフォルダ %1 がありません。").arg(shown(parentOf(to))));
    }
    return copyFileContents(from, to, error);
}

} // namespace rendo
