#include "FileLock.h"

#include <QDir>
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
    return FileLock::realPath(databasePath);
}

// The first bytes of every lock file this layer makes.
const QByteArray kMark = QByteArrayLiteral("Deruroraz: blokada pliku bazy\n");

// The lock file open on fd carries the mark and is still the one at path.
bool ownLockFile(int fd, const QByteArray& path)
{
    QByteArray head(kMark.size(), '\0');
    if (::pread(fd, head.data(), size_t(head.size()), 0) != head.size() || head != kMark)
        return false;
    struct stat open, named;
    return ::fstat(fd, &open) == 0 && ::stat(path.constData(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// Removes the lock file open on fd when no one else holds it and this layer made it.
void removeIfLast(int fd, const QByteArray& path)
{
    // Removed only while locked exclusively: a holder that opened it meanwhile finds it gone and takes
    // a new one (see acquire).
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ownLockFile(fd, path))
        ::unlink(path.constData());
}

} // namespace

QString FileLock::realPath(const QString& path)
{
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return QDir::cleanPath(fi.absoluteFilePath());
    return QDir(folder).filePath(fi.fileName());
}

FileLock& FileLock::operator=(FileLock&& o) noexcept
{
    if (this != &o) {
        release();
        m_fd = o.m_fd;
        m_borrowed = o.m_borrowed;
        m_lockFile = o.m_lockFile;
        m_lockPath = std::move(o.m_lockPath);
        o.m_fd = -1;
        o.m_borrowed = false;
        o.m_lockFile = false;
    }
    return *this;
}

QString FileLock::lockPathFor(const QString& databasePath)
{
    return realPath(databasePath) + QStringLiteral(".lck");
}

bool FileLock::acquire(const QString& databasePath, Mode mode)
{
    release();
    if (FileHold::heldHere(databasePath)) {
        m_borrowed = true;
        return true;
    }
    const QByteArray lockPath = QFile::encodeName(lockPathFor(databasePath));
    bool lockFile = true;
    int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        // Marked as ours; a mark that could not be written only keeps the file from being removed.
        [[maybe_unused]] const ssize_t written = ::write(fd, kMark.constData(), size_t(kMark.size()));
    } else {
        fd = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC);
    }
    if (fd < 0) // a lock file made by another user: a read-only handle locks as well
        fd = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) { // a folder we may not write to: lock the database file itself
        fd = ::open(QFile::encodeName(realPath(databasePath)).constData(), O_RDONLY | O_CLOEXEC);
        lockFile = false;
    }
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
    m_lockFile = lockFile;
    m_lockPath = lockFile ? lockPath : QByteArray();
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
    removeIfLast(fd, lockPath);
    ::close(fd);
}

void FileLock::release()
{
    m_borrowed = false;
    if (m_fd >= 0) {
        // The last holder takes its lock file away with it.
        if (m_lockFile)
            removeIfLast(m_fd, m_lockPath);
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
    m_lockFile = false;
    m_lockPath.clear();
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
