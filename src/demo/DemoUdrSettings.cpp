/*
 * Reads the settings file, looks for the database's line and, when it is absent, writes the whole
 * text back with the line appended. A lock on a neighbouring file spans the read, the comparison
 * and the replacement, so that two writers cannot both start from the same text and lose one of
 * the lines.
 */
#include "DemoUdrSettings.h"

#include "util/AtomicFileWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace rendo {
namespace {

// Holds an exclusive flock on a file until it goes.
class LockFile
{
public:
    explicit LockFile(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644))
    {
        // A signal can interrupt the wait for the lock, so EINTR tries again. After a failed open
        // the loop is skipped.
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~LockFile()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    bool held() const { return m_fd >= 0; }

private:
    int m_fd;
};

} // namespace

bool DemoUdrSettings::addSystemDatabase(const std::string& settingsFile, const std::string& databaseFile,
                                        std::string& error)
{
    // The lock sits on a file of its own because flock belongs to the opened file, and the
    // settings file is replaced by another one.
    const LockFile lock(settingsFile + ".lock");
    if (!lock.held()) {
        error = settingsFile + ".lock: " + std::strerror(errno);
        return false;
    }
    std::ifstream in(settingsFile, std::ios::binary);
    if (!in) {
        error = settingsFile + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string contents = text.str();
    const std::string line = "system-database = " + databaseFile;
    // The line breaks on both sides make only a whole line count: an entry for /a/x.fdb2 does not
    // pass for /a/x.fdb.
    if (("\n" + contents).find("\n" + line + "\n") != std::string::npos) {
        return true;
    }
    // Without this break the new entry would run on from an unfinished last line.
    if (!contents.empty() && contents.back() != '\n') {
        contents += '\n';
    }
    contents += line + '\n';
    AtomicFileWriter writer(settingsFile, FileModeRule::keepOrCreate(0644));
    AtomicFileWriter::Result result = writer.open();
    if (result.ok()) {
        result = writer.write(contents);
    }
    if (result.ok()) {
        result = writer.commit();
    }
    if (!result.replaced()) {
        error = settingsFile + ": " + std::strerror(result.error);
        return false;
    }
    return true;
}

} // namespace rendo
