#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace rendo {

// Makes a file that is being written durable in steps, on a thread of its own: each time
// another step has been written, the thread asks for the data written so far to reach the disk
// (fdatasync), so that the final fsync has little left however large the file, and the disk's
// cache is flushed while the file is still being made instead of all at the end. The writer
// never waits for it; only finish() and the destructor do.
//
// A flush that fails stops the flushing and is kept: the kernel reports a failed writeback to
// one flush only, so a later fsync of the same file would not see it again; the writer must
// take error() as the failure of its own final flush. The descriptor must stay open until
// finish() or the destructor has returned.
class WritebackFlusher
{
public:
    // Bytes written between two flushes.
    static constexpr std::uint64_t kStep = 16 << 20;

    // Starts the thread for fd, of which written bytes are written already.
    WritebackFlusher(int fd, std::uint64_t written, std::uint64_t step = kStep);
    // Stops the thread as finish() does.
    ~WritebackFlusher();
    WritebackFlusher(const WritebackFlusher&) = delete;
    WritebackFlusher& operator=(const WritebackFlusher&) = delete;

    // Tells that the file now holds total bytes; wakes the thread once a step more is written.
    void written(std::uint64_t total);
    // The errno of the failed flush, 0 while none failed.
    int error() const;
    // Stops the thread, after the flush under way if any, and returns error(). A flush not yet
    // begun is left to the writer's final fsync.
    int finish();

private:
    void run();

    const int m_fd;
    const std::uint64_t m_step;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::uint64_t m_written;     // what the writer has written
    std::uint64_t m_flushed = 0; // what the last flush covered
    int m_error = 0;
    bool m_stop = false;
    std::thread m_thread; // last: started once the rest is set up
};

} // namespace rendo
