// A child process killed right after the first write into a database file returns: the system calls of
// SQLite's "unix" VFS that write, wrapped.
#pragma once

#include <sqlite3.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace killafterwrite {

struct Target
{
    dev_t dev = 0;
    ino_t ino = 0;
    bool armed = false;
};
inline Target g_target;
inline sqlite3_syscall_ptr g_pwrite = nullptr;
inline sqlite3_syscall_ptr g_pwrite64 = nullptr;
inline sqlite3_syscall_ptr g_write = nullptr;

inline void killAfterWriteTo(int fd)
{
    struct stat st;
    if (g_target.armed && ::fstat(fd, &st) == 0 && st.st_dev == g_target.dev && st.st_ino == g_target.ino)
        ::kill(::getpid(), SIGKILL);
}

inline ssize_t pwriteThenKill(int fd, const void* buf, size_t n, off_t at)
{
    const ssize_t rc =
        reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(g_pwrite)(fd, buf, n, at);
    killAfterWriteTo(fd);
    return rc;
}

inline ssize_t pwrite64ThenKill(int fd, const void* buf, size_t n, off_t at)
{
    const ssize_t rc =
        reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(g_pwrite64)(fd, buf, n, at);
    killAfterWriteTo(fd);
    return rc;
}

inline ssize_t writeThenKill(int fd, const void* buf, size_t n)
{
    const ssize_t rc = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(g_write)(fd, buf, n);
    killAfterWriteTo(fd);
    return rc;
}

// From now on this process is killed right after its first write into the file st names returns.
inline void armFor(const struct stat& st)
{
    g_target = {st.st_dev, st.st_ino, true};
    sqlite3_vfs* unix = sqlite3_vfs_find("unix");
    const auto wrap = [&](const char* name, sqlite3_syscall_ptr& original, sqlite3_syscall_ptr with) {
        original = unix->xGetSystemCall(unix, name);
        if (original)
            unix->xSetSystemCall(unix, name, with);
    };
    wrap("pwrite", g_pwrite, reinterpret_cast<sqlite3_syscall_ptr>(pwriteThenKill));
    wrap("pwrite64", g_pwrite64, reinterpret_cast<sqlite3_syscall_ptr>(pwrite64ThenKill));
    wrap("write", g_write, reinterpret_cast<sqlite3_syscall_ptr>(writeThenKill));
}

} // namespace killafterwrite
