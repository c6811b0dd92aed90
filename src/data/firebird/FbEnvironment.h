#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Firebird {
class IMaster;
class IUtil;
} // namespace Firebird

namespace rendo {

// Process-wide set-up of the Firebird client library.
//
// The default lock folder of the embedded engine belongs to the firebird group, so a user
// outside that group cannot open any database. Unless FIREBIRD_LOCK is already set, it is
// pointed at "firebird-lock" in the run folder of the machine layout (created 0700), the
// same folder for all of our programs, before the engine first reads it.
//
// The engine maps its lock tables as files of that folder and touches their pages as it goes:
// on a file system without room for them it dies of SIGBUS inside an attach, with no error to
// report. So the engine is not started while the lock folder's file system has less room than
// kLockTableRoom.
class FbEnvironment
{
public:
    FbEnvironment() = delete;

    // Measured: each open database has a lock table and a monitoring table of 1 MiB each, and
    // a run has the system and a company database open at once; the trace and event tables add
    // some 70 KiB. Rounded up, so that a table that grows does not meet a full file system.
    static constexpr std::uint64_t kLockTableRoom = 6ull * 1024 * 1024;

    // Sets FIREBIRD_LOCK once per process and, until the engine has started, checks the lock
    // folder's room; master() calls it, so an explicit call is only needed to learn of a failure
    // early. Throws EFirebirdError when the folder cannot be made safe or has too little room
    // (nothing is started then, and a later call checks again), std::runtime_error when the
    // machine layout is unusable.
    static void initialize();
    // The folder FIREBIRD_LOCK names once initialize() has run.
    static std::string lockFolder();
    // The room left for an unprivileged user on the file system of a folder, in bytes; nullopt
    // when it cannot be learnt (a missing folder).
    static std::optional<std::uint64_t> freeSpace(const std::string& folder);

    // The client library's master interface (initialize() first).
    static Firebird::IMaster* master();
    static Firebird::IUtil* util();

    // Closes every attachment and stops the engine's threads (fb_shutdown). Call it before the
    // process exits; a second call does nothing. No attachment can be made afterwards.
    static void shutdown();
    static bool isShutDown();
};

} // namespace rendo
