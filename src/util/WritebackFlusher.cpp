/*
 * Runs fdatasync on a thread of its own while the writer goes on. written() publishes the new
 * total under the mutex, run() sleeps until a full step lies beyond m_flushed and flushes with the
 * mutex released, and finish() raises m_stop and joins.
 */
#include "util/WritebackFlusher.h"

#include <cerrno>
#include <unistd.h>

namespace rendo {

// m_flushed starts at 0, so a file that already holds a full step is flushed at once.
WritebackFlusher::WritebackFlusher(int fd, std::uint64_t written, std::uint64_t step)
    : m_fd(fd), m_step(step), m_written(written), m_thread([this] { run(); })
{
}

WritebackFlusher::~WritebackFlusher()
{
    finish();
}

void WritebackFlusher::written(std::uint64_t total)
{
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        m_written = total;
        wake = m_written - m_flushed >= m_step;
    }
    if (wake) {
        m_wake.notify_one();
    }
}

int WritebackFlusher::error() const
{
    const std::lock_guard lock(m_mutex);
    return m_error;
}

int WritebackFlusher::finish()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    return error();
}

void WritebackFlusher::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_written - m_flushed >= m_step; });
        if (m_stop) {
            return;
        }
        // Taken before unlocking: bytes reported during the fdatasync may not be covered by it and
        // must count toward the next step.
        const std::uint64_t covered = m_written;
        lock.unlock();
        int rc;
        do {
            rc = ::fdatasync(m_fd);
        } while (rc != 0 && errno == EINTR);
        const int err = rc == 0 ? 0 : errno;
        lock.lock();
        if (err != 0) {
            m_error = err; // no flush after a failed one: the writer's save has failed
            return;
        }
        m_flushed = covered;
    }
}

} // namespace rendo
