#pragma once

#include <QByteArray>
#include <QString>

namespace jet {

// The advisory lock of one database file, held shared for normal use and exclusive for an exclusive open
// or maintenance. Two locks stand together:
// - the name lock: a lock file beside the file ("<file>.lck", flock), named after the file's resolved
//   path, so every path to one name (links, "..") meets there, a file not yet made included;
// - the file's own lock: an open-file-description lock on one byte of the database file itself (far from
//   the bytes SQLite locks), so every name of the file (hard links) and every process and user of the
//   machine meet there, whatever their environment; the kernel drops it when its holder dies.
// Both see two opens in one process as well as two processes. Locks never wait. A lock file this layer
// makes carries its mark (or the start of it, where a full disk cut it short); only such a one is ever
// removed: by its last holder, or by the sweep of leftovers when no one holds it.
class FileLock
{
public:
    enum Mode { Shared, Exclusive };

    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&& o) noexcept
        : m_fd(o.m_fd), m_fileFd(o.m_fileFd), m_dev(o.m_dev), m_ino(o.m_ino), m_borrowed(o.m_borrowed),
          m_lockPath(std::move(o.m_lockPath))
    {
        o.m_fd = -1;
        o.m_fileFd = -1;
        o.m_borrowed = false;
    }
    FileLock& operator=(FileLock&& o) noexcept;

    // False when another holder's lock is in the way. Without the name lock only the file's own lock is
    // taken and nothing is made beside the file (a read of a file not yet known to be the program's).
    bool acquire(const QString& databasePath, Mode mode, bool nameLock = true);
    void release();
    bool isHeld() const { return m_fd >= 0 || m_fileFd >= 0 || m_borrowed; }

    static QString lockPathFor(const QString& databasePath);
    // Makes the lock file of a database where there is none, marked and with the database's modes as
    // acquire makes it, without locking it (for the record of a log beside the file). False when no lock
    // file of this layer's is there and none can be made.
    static bool markLockFile(const QString& databasePath);
    // The first bytes of a file (as many as a lock file of this layer may hold, and one more) are those of
    // a lock file this layer made: its mark, or the start of it where a full disk cut it short (empty
    // too), followed by no more than the record of its logs' origin.
    static bool layerLockFile(const QByteArray& head);
    // The resolved path of a file (links and "." / ".." resolved; for a file not yet made, its folder's).
    static QString realPath(const QString& path);
    // Removes the lock file of a database when no one holds it and this layer made it (a lock file in
    // use or another program's stays).
    static void removeUnused(const QString& databasePath);
    // The file was left open by a program that did not close it (killed, or its machine stopped): no one
    // holds the file now, yet a log of SQLite with content (-wal, -journal) or a lock file this layer made
    // lies beside it. Reads only: nothing is made, locked or removed.
    static bool leftOpen(const QString& databasePath);
    // Removes every lock file in folder that this layer made and no one holds (left by a killed run,
    // also of a name whose file has since moved). Gives the number removed.
    static int removeUnusedIn(const QString& folder);

private:
    friend class FileHold;
    int m_fd = -1;     // the name lock's file
    int m_fileFd = -1; // the database file, holding its own lock
    quint64 m_dev = 0; // and its identity
    quint64 m_ino = 0;
    bool m_borrowed = false; // passed under this process's FileHold of the file
    QByteArray m_lockPath;
};

// The exclusive hold of a database file for a whole maintenance run. While it is held, the locks this
// process takes on the same file (test opens, copies, compaction) pass under it, and other processes
// are refused. Taken only when no connection (of this process or another) has the file open.
class FileHold
{
public:
    FileHold() = default;
    ~FileHold() { release(); }
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;

    // False when another connection (of this process too) or another process has the file open.
    bool acquire(const QString& databasePath);
    void release();
    bool isHeld() const { return !m_key.isEmpty(); }

    // True while this process holds the file.
    static bool heldHere(const QString& databasePath);

private:
    FileLock m_lock;
    QString m_key;
};

namespace detail {

// The first bytes of every lock file this layer makes.
const QByteArray& lockFileMark();
// The most a record of the logs' origin of any format, this one's or a later one's, may take after the mark.
constexpr int kOriginRecordMost = 4096;

// The first size bytes of a regular file ("" when there is none at path, or it cannot be read), read
// without waiting on anything at the path and without closing a descriptor this layer's locks keep.
QByteArray fileHead(const QString& path, int size);
// Opens a regular file for reading without waiting (-1 when there is none at path or it cannot be opened).
// While a lock of this process is on the file, a descriptor kept for it (closeKeepingLocks) is taken.
int openKeepingLocks(const QString& path);
// Closes a descriptor of a file; while a lock of this process is on the file it is kept open instead
// (closing it would drop the locks the process's connections hold on the file) and serves the next open.
void closeKeepingLocks(int fd);

} // namespace detail

} // namespace jet
