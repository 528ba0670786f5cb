#include "FileLock.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {

namespace {

// The files this process holds for maintenance, by their resolved path.
QHash<QString, int>& holds()
{
    static QHash<QString, int> h;
    return h;
}

QString holdKey(const QString& databasePath)
{
    const QFileInfo fi(databasePath);
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

} // namespace

FileLock& FileLock::operator=(FileLock&& o) noexcept
{
    if (this != &o) {
        release();
        m_fd = o.m_fd;
        m_borrowed = o.m_borrowed;
        o.m_fd = -1;
        o.m_borrowed = false;
    }
    return *this;
}

QString FileLock::lockPathFor(const QString& databasePath)
{
    return databasePath + QStringLiteral(".lck");
}

bool FileLock::acquire(const QString& databasePath, Mode mode)
{
    release();
    if (FileHold::heldHere(databasePath)) {
        m_borrowed = true;
        return true;
    }
    const QByteArray lockPath = QFile::encodeName(lockPathFor(databasePath));
    int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) // a lock file made by another user: a read-only handle locks as well
        fd = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) // a folder we may not write to: lock the database file itself
        fd = ::open(QFile::encodeName(databasePath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int rc;
    do {
        rc = ::flock(fd, (mode == Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return false;
    }
    // A lock file removed by its last holder (removeUnused) while this one was opening it: lock the
    // new one instead.
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
        ::close(fd);
        return acquire(databasePath, mode);
    }
    m_fd = fd;
    return true;
}

void FileLock::removeUnused(const QString& databasePath)
{
    if (FileHold::heldHere(databasePath))
        return;
    const QByteArray lockPath = QFile::encodeName(lockPathFor(databasePath));
    const int fd = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Removed only while locked exclusively: a holder that opened it meanwhile finds it gone and takes
    // a new one (see acquire).
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(lockPath.constData());
    ::close(fd);
}

void FileLock::release()
{
    m_borrowed = false;
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

bool FileHold::acquire(const QString& databasePath)
{
    release();
    const QString key = holdKey(databasePath);
    if (holds().contains(key)) { // a second hold in this process shares the first
        ++holds()[key];
        m_key = key;
        return true;
    }
    if (!m_lock.acquire(QFileInfo(databasePath).absoluteFilePath(), FileLock::Exclusive))
        return false;
    holds().insert(key, 1);
    m_key = key;
    return true;
}

void FileHold::release()
{
    if (m_key.isEmpty())
        return;
    auto it = holds().find(m_key);
    if (it != holds().end() && --it.value() <= 0)
        holds().erase(it);
    m_lock.release();
    m_key.clear();
}

bool FileHold::heldHere(const QString& databasePath)
{
    return !holds().isEmpty() && holds().contains(holdKey(databasePath));
}

} // namespace jet
