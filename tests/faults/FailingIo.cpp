/*
 * A preloaded shim that makes one kind of file call fail, as a full disk or a failing disk
 * would, for the fault tests. Settings (environment):
 *
 *   RENDO_FAIL_CALL   write | fsync | rename | close   the call that fails
 *   RENDO_FAIL_PATH   only calls on a path containing this text count (for write, fsync and
 *                     close the path of the descriptor; for rename either name, a name
 *                     relative to a folder descriptor by the folder's path)
 *   RENDO_FAIL_AFTER  n: the first n counted calls succeed, the next one fails (default 0)
 *   RENDO_FAIL_ERRNO  ENOSPC (default) | EIO
 *   RENDO_FAIL_ALL    1: every counted call after the n-th fails too, not only one
 *
 * Without RENDO_FAIL_CALL nothing changes. A failed write writes nothing. fsync stands for
 * fdatasync too: both flush a file, and they count as one kind.
 */
#include <atomic>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static std::atomic<long> g_counted{0};

extern "C" {

static const char* setting(const char* name)
{
    const char* value = getenv(name);
    return value && *value ? value : NULL;
}

static int fails_on(const char* call)
{
    const char* chosen = setting("RENDO_FAIL_CALL");
    return chosen && strcmp(chosen, call) == 0;
}

static int path_counts(const char* path)
{
    const char* part = setting("RENDO_FAIL_PATH");
    return !part || (path && strstr(path, part));
}

static int fd_counts(int fd)
{
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) {
        return 0;
    }
    path[n] = '\0';
    return path_counts(path);
}

/* A name relative to a folder descriptor counts by the folder's path. */
static int at_counts(int dir, const char* name)
{
    if (name && name[0] != '/' && dir != AT_FDCWD) {
        return fd_counts(dir) || path_counts(name);
    }
    return path_counts(name);
}

/* Counts the call; true when this one is to fail. */
static int fail_now(void)
{
    const char* after = setting("RENDO_FAIL_AFTER");
    const long limit = after ? atol(after) : 0;
    const long index = g_counted.fetch_add(1);
    if (index < limit) {
        return 0;
    }
    return index == limit || setting("RENDO_FAIL_ALL");
}

static int fail_errno(void)
{
    const char* name = setting("RENDO_FAIL_ERRNO");
    return name && strcmp(name, "EIO") == 0 ? EIO : ENOSPC;
}

ssize_t write(int fd, const void* buffer, size_t count)
{
    static ssize_t (*real)(int, const void*, size_t);
    if (!real) {
        real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    }
    if (fails_on("write") && fd > 2 && fd_counts(fd) && fail_now()) {
        errno = fail_errno();
        return -1;
    }
    return real(fd, buffer, count);
}

int fsync(int fd)
{
    static int (*real)(int);
    if (!real) {
        real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    }
    if (fails_on("fsync") && fd_counts(fd) && fail_now()) {
        errno = fail_errno();
        return -1;
    }
    return real(fd);
}

int fdatasync(int fd)
{
    static int (*real)(int);
    if (!real) {
        real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    }
    if (fails_on("fsync") && fd_counts(fd) && fail_now()) {
        errno = fail_errno();
        return -1;
    }
    return real(fd);
}

int close(int fd)
{
    static int (*real)(int);
    if (!real) {
        real = (int (*)(int))dlsym(RTLD_NEXT, "close");
    }
    if (fails_on("close") && fd > 2 && fd_counts(fd) && fail_now()) {
        /* The descriptor is closed all the same, as the kernel does after a failed flush. */
        real(fd);
        errno = fail_errno();
        return -1;
    }
    return real(fd);
}

int rename(const char* from, const char* to)
{
    static int (*real)(const char*, const char*);
    if (!real) {
        real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    }
    if (fails_on("rename") && (path_counts(from) || path_counts(to)) && fail_now()) {
        errno = fail_errno();
        return -1;
    }
    return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    static int (*real)(int, const char*, int, const char*);
    if (!real) {
        real = (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
    }
    if (fails_on("rename") && (at_counts(fromDir, from) || at_counts(toDir, to)) && fail_now()) {
        errno = fail_errno();
        return -1;
    }
    return real(fromDir, from, toDir, to);
}

} // extern "C"
