#include "util/AtomicFileWriter.h"

#include "util/WritebackFlusher.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace rendo {

namespace {

constexpr std::size_t kRandomLength = 10;
constexpr std::size_t kCopyBlock = 8 << 20;

std::string randomPart()
{
    thread_local std::mt19937_64 generator{std::random_device{}()};
    static const char letters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string part;
    for (std::size_t i = 0; i < kRandomLength; ++i) {
        part += letters[generator() % (sizeof(letters) - 1)];
    }
    return part;
}

// The folder a target's scratch file goes into, and the start of its scratch names.
std::string folderOf(const std::string& target)
{
    const std::filesystem::path path(target);
    return path.has_parent_path() ? path.parent_path().string() : std::string(".");
}

// Between the target's name and the random part, so that the clean-up can tell our scratch
// files from a user's hidden files that merely end in a dot and ten letters.
constexpr std::string_view kScratchMarker = ".rendo-tmp.";

std::string scratchPrefix(const std::string& target)
{
    return "." + std::filesystem::path(target).filename().string() + std::string(kScratchMarker);
}

// ".NAME.rendo-tmp." and the random part: the name of a scratch file of any target.
bool isScratchName(const std::string& name)
{
    const std::size_t tail = kScratchMarker.size() + kRandomLength;
    if (name.size() < tail + 2 || name.front() != '.' ||
        name.compare(name.size() - tail, kScratchMarker.size(), kScratchMarker) != 0) {
        return false;
    }
    return std::all_of(name.end() - static_cast<std::ptrdiff_t>(kRandomLength), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

std::string inFolder(const std::string& folder, const std::string& name)
{
    return (folder == "/" ? folder : folder + "/") + name;
}

// Errors of copy_file_range after which copying through memory still can.
bool kernelCannotCopy(int error)
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF ||
           error == EPERM;
}

// Flushes an open folder; file systems that cannot flush a folder say EINVAL, which counts as
// done.
AtomicFileWriter::Result flushFolderFd(int fd)
{
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    const int err = rc == 0 ? 0 : errno;
    if (err != 0 && err != EINVAL) {
        return {AtomicFileWriter::Step::FlushFolder, err};
    }
    return {};
}

// The one place that says how a folder named by itself is flushed: opened itself (never
// through a link), and flushed.
AtomicFileWriter::Result flushFolderAt(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return {AtomicFileWriter::Step::OpenFolder, errno};
    }
    const AtomicFileWriter::Result result = flushFolderFd(fd);
    ::close(fd);
    return result;
}

} // namespace

AtomicFileWriter::AtomicFileWriter(std::string target, FileModeRule rule)
    : m_target(std::move(target)), m_folder(folderOf(m_target)),
      m_name(std::filesystem::path(m_target).filename().string()), m_rule(rule)
{
}

AtomicFileWriter::~AtomicFileWriter()
{
    stopFlusher();
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    dropScratch();
    closeFolder();
}

void AtomicFileWriter::dropScratch()
{
    if (!m_scratch.empty()) {
        if (m_folderFd >= 0) {
            ::unlinkat(m_folderFd, m_scratchBase.c_str(), 0);
        } else {
            ::unlink(m_scratch.c_str());
        }
        m_scratch.clear();
    }
}

void AtomicFileWriter::closeFolder()
{
    if (m_folderFd >= 0) {
        ::close(m_folderFd);
        m_folderFd = -1;
    }
}

// Opens the folder the file goes into, following the links of its path: from here on the
// scratch file, the rename and the flush all act on this one folder. A folder this user may
// enter and write but not read is held without reading rights: the file is written, only the
// flush cannot be made (OpenFolder).
bool AtomicFileWriter::openFolder()
{
    m_folderFd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folderFd >= 0) {
        return true;
    }
    if (errno != EACCES) {
        return false;
    }
    m_folderFd = ::open(m_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    m_folderUnreadable = m_folderFd >= 0;
    return m_folderFd >= 0;
}

// Drops the scratch file and reports the step; the writer is spent.
AtomicFileWriter::Result AtomicFileWriter::fail(Step step, int error)
{
    stopFlusher();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    dropScratch();
    closeFolder();
    m_spent = true;
    return {step, error};
}

AtomicFileWriter::Result AtomicFileWriter::open()
{
    if (m_opened || m_spent) {
        return {Step::Create, EBADF};
    }
    m_opened = true;
    if (!openFolder()) {
        // A missing folder is where the scratch file cannot be made; anything else (no folder,
        // no right to enter it) is where the target cannot be looked at.
        const int err = errno;
        return fail(err == ENOENT ? Step::Create : Step::Inspect, err);
    }
    std::optional<mode_t> keptMode;
    struct stat st = {};
    if (::fstatat(m_folderFd, m_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISREG(st.st_mode) && m_rule.keepReplacedMode) {
            keptMode = st.st_mode & 07777;
            if (m_rule.keepReplacedGroup) {
                m_group = st.st_gid;
            }
        }
    } else if (errno != ENOENT) {
        return fail(Step::Inspect, errno);
    }

    const std::string prefix = scratchPrefix(m_target);
    // Made with the new file's mode so that the kernel applies the umask (and a default ACL):
    // no process-wide umask() call, which would race with other threads.
    const mode_t createMode = m_rule.applyUmask ? m_rule.newMode : S_IRUSR | S_IWUSR;
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_scratchBase = prefix + randomPart();
        m_scratch = inFolder(m_folder, m_scratchBase);
        m_scratchName = m_scratch;
        m_fd =
            ::openat(m_folderFd, m_scratchBase.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
        if (m_fd < 0) {
            const int err = errno;
            m_scratch.clear();
            if (err != EEXIST) {
                return fail(Step::Create, err);
            }
        }
    }
    if (m_fd < 0) {
        return fail(Step::Create, EEXIST);
    }
    struct stat made = {};
    if (::fstat(m_fd, &made) != 0 || ::fchmod(m_fd, S_IRUSR | S_IWUSR) != 0) {
        return fail(Step::Create, errno);
    }
    m_finalMode = keptMode ? *keptMode : m_rule.applyUmask ? made.st_mode & 0777 : m_rule.newMode;
    // Held while the file is in use, so that a later run can tell a scratch file left by a
    // process that died (no lock) from one being written now.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    return {};
}

AtomicFileWriter::Result AtomicFileWriter::write(std::string_view bytes)
{
    if (m_fd < 0) {
        return {Step::Write, EBADF};
    }
    if (!WriteAllTo(m_fd, bytes.data(), bytes.size())) {
        return fail(Step::Write, errno);
    }
    m_written += bytes.size();
    return afterWrite();
}

// Hands the new length to the flusher, starting it once the file passes its first step, and
// fails with the flusher's failure as soon as it is seen.
AtomicFileWriter::Result AtomicFileWriter::afterWrite()
{
    if (m_flusher) {
        m_flusher->written(m_written);
        if (const int err = m_flusher->error(); err != 0) {
            return fail(Step::Flush, err);
        }
    } else if (!m_flusherUnavailable && m_written >= WritebackFlusher::kStep) {
        try {
            m_flusher = std::make_unique<WritebackFlusher>(m_fd, m_written);
        } catch (const std::system_error&) {
            m_flusherUnavailable = true; // commit's fsync then flushes everything
        }
    }
    return {};
}

// Joins the flusher, so that the descriptor may be closed.
void AtomicFileWriter::stopFlusher()
{
    m_flusher.reset();
}

AtomicFileWriter::Result AtomicFileWriter::copyFrom(int source, std::uint64_t size)
{
    if (m_fd < 0) {
        return {Step::Write, EBADF};
    }
    off_t offset = 0;
    bool inKernel = true;
    std::vector<char> chunk;
    while (static_cast<std::uint64_t>(offset) < size) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(size - static_cast<std::uint64_t>(offset), kCopyBlock));
        if (inKernel) {
            // Moves offset on by what it copied.
            const ssize_t n = ::copy_file_range(source, &offset, m_fd, nullptr, want, 0);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && kernelCannotCopy(errno)) {
                inKernel = false; // file systems that cannot: copy through memory from here on
                continue;
            }
            if (n <= 0) {
                return fail(Step::Write, n < 0 ? errno : EIO);
            }
            m_written += static_cast<std::uint64_t>(n);
        } else {
            chunk.resize(kCopyBlock);
            const ssize_t n = ::pread(source, chunk.data(), want, offset);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return fail(Step::ReadSource, n < 0 ? errno : EIO);
            }
            if (!WriteAllTo(m_fd, chunk.data(), static_cast<std::size_t>(n))) {
                return fail(Step::Write, errno);
            }
            offset += n;
            m_written += static_cast<std::uint64_t>(n);
        }
        if (const Result result = afterWrite(); !result.ok()) {
            return result;
        }
    }
    return {};
}

AtomicFileWriter::Result AtomicFileWriter::commit()
{
    if (m_fd < 0) {
        return {Step::Close, EBADF};
    }
    // What the flusher saw failing is not reported again to the fsync below: it is the flush's
    // failure.
    const int flushError = m_flusher ? m_flusher->finish() : 0;
    stopFlusher();
    if (m_group != static_cast<gid_t>(-1) && ::fchown(m_fd, static_cast<uid_t>(-1), m_group) != 0) {
        // Keeping the old file's group is a courtesy; a user outside that group cannot.
    }
    if (::fchmod(m_fd, m_finalMode) != 0) {
        return fail(Step::SetMode, errno);
    }
    if (flushError != 0) {
        return fail(Step::Flush, flushError);
    }
    if (::fsync(m_fd) != 0) {
        return fail(Step::Flush, errno);
    }
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0) {
        return fail(Step::Close, errno);
    }
    if (::renameat(m_folderFd, m_scratchBase.c_str(), m_folderFd, m_name.c_str()) != 0) {
        return fail(Step::Rename, errno);
    }
    m_scratch.clear();
    m_spent = true;
    return finishFolder();
}

// Makes the rename itself durable, in the folder it was made in.
AtomicFileWriter::Result AtomicFileWriter::finishFolder()
{
    if (m_folderFd < 0) {
        return flushFolderAt(m_folder);
    }
    const Result result = m_folderUnreadable ? Result{Step::OpenFolder, EACCES} : flushFolderFd(m_folderFd);
    closeFolder();
    return result;
}

void AtomicFileWriter::removeLeftovers(const std::string& target)
{
    const std::string folder = folderOf(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        return;
    }
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isScratchName(name)) {
            continue;
        }
        const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat st = {};
        // Only our own plain files, and only when nobody holds them.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlinkat(dirFd, name.c_str(), 0);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

AtomicFileWriter::Result AtomicFileWriter::replaceWithLink(const std::string& target, const std::string& linkTo)
{
    AtomicFileWriter writer(target, FileModeRule::exactly(0));
    const std::string prefix = scratchPrefix(target);
    for (int attempt = 0; attempt < 100 && writer.m_scratch.empty(); ++attempt) {
        const std::string scratch = inFolder(writer.m_folder, prefix + randomPart());
        writer.m_scratchName = scratch;
        if (::symlink(linkTo.c_str(), scratch.c_str()) == 0) {
            writer.m_scratch = scratch;
        } else if (errno != EEXIST) {
            return writer.fail(Step::Create, errno);
        }
    }
    if (writer.m_scratch.empty()) {
        return writer.fail(Step::Create, EEXIST);
    }
    if (::rename(writer.m_scratch.c_str(), target.c_str()) != 0) {
        return writer.fail(Step::Rename, errno);
    }
    writer.m_scratch.clear();
    return writer.finishFolder();
}

int AtomicFileWriter::flushFolder(const std::string& folder)
{
    return flushFolderAt(folder).error;
}

bool WriteAllTo(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace rendo
