#include "FbEnvironment.h"

#include "FbError.h"
#include "platform/MachineLayout.h"

#include <QString>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <firebird/Interface.h>
#include <ibase.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace rendo {

namespace {

std::once_flag g_initialized;
std::atomic<bool> g_started{false};
std::atomic<bool> g_shutDown{false};
std::mutex g_shutdownMutex;

std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The engine keeps its lock tables in files of the lock folder, and a process that dies (killed,
// out of memory) leaves them as they were, a held mutex included: an engine that starts later
// can take such a table up and wait for the dead process for ever. While no process of ours
// has an engine running on the folder, whatever is in it is such a leftover and is removed.
// Every process holds a shared lock on a guard file beside the folder for as long as it lives
// (the descriptor is kept open on purpose), so the exclusive lock that allows the clean-up is
// only had when no engine uses the folder; one that is busy cleaning holds the others back.
void takeLockFolder(int run, const char* name)
{
    const int guard = ::openat(run, "firebird-lock.guard", O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (guard < 0) {
        throw EFirebirdError::clientError(std::string("cannot open the Firebird lock folder's guard: ") +
                                          std::strerror(errno));
    }
    int rc = 0;
    while ((rc = ::flock(guard, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc == 0) {
        const int folder = ::openat(run, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (DIR* entries = folder >= 0 ? ::fdopendir(folder) : nullptr) {
            while (const dirent* entry = ::readdir(entries)) {
                struct stat info = {};
                if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
                    ::unlinkat(folder, entry->d_name, 0);
                }
            }
            ::closedir(entries);
        } else if (folder >= 0) {
            ::close(folder);
        }
    }
    // Exclusive to shared is not one step: another process may clean in between, which is
    // harmless, as no engine of ours has started yet.
    while ((rc = ::flock(guard, LOCK_SH)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        const int error = errno;
        ::close(guard);
        throw EFirebirdError::clientError(std::string("cannot lock the Firebird lock folder's guard: ") +
                                          std::strerror(error));
    }
}

// Makes the engine's lock folder inside the run folder (both this user's own, 0700): the
// engine keeps its lock tables there, and another user's folder must not be trusted. Worked on
// through the run folder's descriptor, so a link swapped in cannot redirect it.
void setLockFolder()
{
    if (!environmentValue("FIREBIRD_LOCK").empty()) {
        return;
    }
    const MachineLayout& layout = MachineLayout::current();
    const std::string folder = layout.runFolder() + "/firebird-lock";
    QString reason;
    const int run = layout.openRunFolder(true, &reason);
    if (run < 0) {
        throw EFirebirdError::clientError("cannot use the run folder for the Firebird lock folder " + folder + ": " +
                                          reason.toStdString());
    }
    const char* name = "firebird-lock";
    std::string error;
    struct stat info = {};
    if (::mkdirat(run, name, 0700) != 0 && errno != EEXIST) {
        error = "cannot create the Firebird lock folder " + folder + ": " + std::strerror(errno);
    } else if (::fstatat(run, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode)) {
        error = "the Firebird lock folder " + folder + " is not a folder";
    } else if (info.st_uid != ::geteuid()) {
        error = "the Firebird lock folder " + folder + " belongs to another user";
    } else if ((info.st_mode & 0777) != 0700 && ::fchmodat(run, name, 0700, 0) != 0) {
        error = "cannot restrict the Firebird lock folder " + folder + ": " + std::strerror(errno);
    }
    if (error.empty()) {
        try {
            takeLockFolder(run, name);
        } catch (...) {
            ::close(run);
            throw;
        }
    }
    ::close(run);
    if (!error.empty()) {
        throw EFirebirdError::clientError(error);
    }
    ::setenv("FIREBIRD_LOCK", folder.c_str(), 1);
}

// Refuses to start the engine on a lock folder whose file system has too little room left.
void requireRoomForLockTables()
{
    const std::string folder = FbEnvironment::lockFolder();
    const std::optional<std::uint64_t> room = FbEnvironment::freeSpace(folder);
    if (room && *room < FbEnvironment::kLockTableRoom) {
        throw EFirebirdError::clientError("the file system of the Firebird lock folder " + folder + " has only " +
                                          std::to_string(*room) + " bytes free, " +
                                          std::to_string(FbEnvironment::kLockTableRoom) + " are needed");
    }
}

} // namespace

void FbEnvironment::initialize()
{
    std::call_once(g_initialized, setLockFolder);
    if (!g_started) {
        requireRoomForLockTables();
    }
}

std::optional<std::uint64_t> FbEnvironment::freeSpace(const std::string& folder)
{
    struct statvfs info = {};
    if (folder.empty() || ::statvfs(folder.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

std::string FbEnvironment::lockFolder()
{
    return environmentValue("FIREBIRD_LOCK");
}

Firebird::IMaster* FbEnvironment::master()
{
    initialize();
    g_started = true;
    return Firebird::fb_get_master_interface();
}

Firebird::IUtil* FbEnvironment::util()
{
    return master()->getUtilInterface();
}

void FbEnvironment::shutdown()
{
    std::lock_guard lock(g_shutdownMutex);
    if (g_shutDown) {
        return;
    }
    g_shutDown = true;
    if (g_started) {
        fb_shutdown(0, fb_shutrsn_app_stopped);
    }
}

bool FbEnvironment::isShutDown()
{
    return g_shutDown;
}

} // namespace rendo
