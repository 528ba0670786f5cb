/*
 * Reads a file's bytes at an offset, from a descriptor or through a SQLite file object, filling
 * any bytes past the end with zeros. DatabaseReader opens a database once, on its first use,
 * through SQLite's VFS and hands out a BlockReader that reads through readPadded.
 */
#include "JetFileBytes.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace jet::detail {

qint64 readAt(int fd, char* buffer, qint64 size, qint64 offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buffer + done, size_t(size - done), off_t(offset + done));
        // A signal before any byte was read is not an error: the same read is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        // Zero bytes means the file's end, so the count may be below size.
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

bool readPadded(int fd, char* buffer, qint64 size, qint64 offset)
{
    const qint64 done = readAt(fd, buffer, size, offset);
    if (done < 0)
        return false;
    // With 10 of 16 bytes read, the bytes at 10 to 15 become zeros, so every caller gets a full
    // buffer.
    std::fill(buffer + done, buffer + size, '\0');
    return true;
}

// SQLite's read fills what lies past the file's end with zeros itself (and says it was short).
bool readPadded(sqlite3_file* file, char* buffer, qint64 size, qint64 offset)
{
    const int rc = file->pMethods->xRead(file, buffer, int(size), offset);
    return rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ;
}

DatabaseReader::DatabaseReader(sqlite3_vfs* vfs, const char* path)
    : m_vfs(vfs ? vfs : sqlite3_vfs_find("unix")), m_path(path),
      m_file(m_vfs ? (size_t(m_vfs->szOsFile) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t) : 0)
{
}

DatabaseReader::~DatabaseReader()
{
    if (m_open)
        file()->pMethods->xClose(file());
}

bool DatabaseReader::isOpen()
{
    // Opening is tried once only: after a failure every later call returns false without trying
    // again.
    if (!m_tried && m_vfs) {
        m_tried = true;
        int out = 0;
        m_open = m_vfs->xOpen(m_vfs, m_path.c_str(), file(), SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB,
                              &out) == SQLITE_OK;
        // xOpen can fail after it has set pMethods, and the file must then still be closed.
        if (!m_open && file()->pMethods)
            file()->pMethods->xClose(file());
    }
    return m_open;
}

sqlite3_int64 DatabaseReader::size()
{
    sqlite3_int64 n = 0;
    return isOpen() && file()->pMethods->xFileSize(file(), &n) == SQLITE_OK ? n : -1;
}

BlockReader DatabaseReader::reader()
{
    // The lambda captures this, so it must not be used after this DatabaseReader is destroyed.
    return [this](char* b, qint64 n, qint64 at) {
        if (!isOpen())
            return false;
        return readPadded(file(), b, n, at);
    };
}

} // namespace jet::detail
