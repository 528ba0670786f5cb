#pragma once

#include <QString>

namespace jet {

// The advisory lock of one database file: a lock file beside it ("<file>.lck") held shared for normal
// use and exclusive for an exclusive open or maintenance. flock(2) locks, so two opens in one process
// see each other as well as other processes do. Locks never wait.
class FileLock
{
public:
    enum Mode { Shared, Exclusive };

    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&& o) noexcept : m_fd(o.m_fd) { o.m_fd = -1; }
    FileLock& operator=(FileLock&& o) noexcept;

    // False when another holder's lock is in the way.
    bool acquire(const QString& databasePath, Mode mode);
    void release();
    bool isHeld() const { return m_fd >= 0; }

    static QString lockPathFor(const QString& databasePath);

private:
    int m_fd = -1;
};

} // namespace jet
