#pragma once

#include <QString>

namespace jet {

// The advisory lock of one database file: a lock file beside it ("<file>.lck") held shared for normal
// use and exclusive for an exclusive open or maintenance. flock(2) locks, so two opens in one process
// see each other as well as other processes do. Locks never wait. The lock file is named after the
// file's resolved path, so every path to one file (links, "..") shares one lock. An existing file is
// locked by its identity too (device and inode, a lock file in the user's private lock folder), so that
// the names of a hard-linked file share one lock as well. A lock file this layer makes carries its mark
// (or the start of it, where a full disk cut it short); only such a one is ever removed, by its last
// holder.
class FileLock
{
public:
    enum Mode { Shared, Exclusive };

    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&& o) noexcept
        : m_fd(o.m_fd), m_inodeFd(o.m_inodeFd), m_borrowed(o.m_borrowed), m_lockFile(o.m_lockFile),
          m_lockPath(std::move(o.m_lockPath)), m_inodePath(std::move(o.m_inodePath))
    {
        o.m_fd = -1;
        o.m_inodeFd = -1;
        o.m_borrowed = false;
        o.m_lockFile = false;
    }
    FileLock& operator=(FileLock&& o) noexcept;

    // False when another holder's lock is in the way.
    bool acquire(const QString& databasePath, Mode mode);
    void release();
    bool isHeld() const { return m_fd >= 0 || m_borrowed; }

    static QString lockPathFor(const QString& databasePath);
    // The lock file of an existing file's identity (its device and inode) in this user's lock folder;
    // empty when the file does not exist or no private lock folder can be had.
    static QString inodeLockPathFor(const QString& databasePath);
    // The resolved path of a file (links and "." / ".." resolved; for a file not yet made, its folder's).
    static QString realPath(const QString& path);
    // Removes the lock file of a database when no one holds it and this layer made it (a lock file in
    // use or another program's stays).
    static void removeUnused(const QString& databasePath);

private:
    friend class FileHold;
    int m_fd = -1;
    int m_inodeFd = -1; // the lock of the file's identity (see inodeLockPath)
    bool m_borrowed = false; // passed under this process's FileHold of the file
    bool m_lockFile = false; // m_fd is a lock file (not the database itself)
    QByteArray m_lockPath;
    QByteArray m_inodePath;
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

} // namespace jet
