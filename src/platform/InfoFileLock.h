#pragma once

#include <chrono>
#include <string>

namespace rendo {

// The advisory lock of a data folder's information file, held around each
// read-modify-replace of the file so that two operators cannot overwrite each other's keys.
// The lock file (lockPath, beside the information file) is made when missing and removed
// again while still held, so that none is left in the folder; a lock taken on a file that
// was removed meanwhile is let go and taken afresh. A link or special file in its place is
// never followed or waited on, nor is a missing folder. An operator who cannot get the lock
// within wait gives up: held() is false and nothing was made or changed.
class InfoFileLock
{
public:
    static constexpr std::chrono::milliseconds kWait{10000};

    explicit InfoFileLock(std::string lockPath, std::chrono::milliseconds wait = kWait);
    ~InfoFileLock();
    InfoFileLock(const InfoFileLock&) = delete;
    InfoFileLock& operator=(const InfoFileLock&) = delete;

    bool held() const { return m_fd >= 0; }

private:
    bool tryLock();

    std::string m_path;
    int m_fd = -1;
    bool m_unusable = false;
};

} // namespace rendo
