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

// The lock file open on fd carries the mark (or the start of it, where a full disk cut the writing short;
// empty too) and is still the one at path.
bool ownLockFile(int fd, const QByteArray& path)
{
    QByteArray head(kMark.size() + 1, '\0');
    const ssize_t n = ::pread(fd, head.data(), size_t(head.size()), 0);
    if (n < 0 || n > kMark.size() || !kMark.startsWith(head.left(n)))
        return false;
    struct stat open, named;
    return ::fstat(fd, &open) == 0 && ::stat(path.constData(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// Removes the lock file open on fd when no one else holds it and this layer made it.
void removeIfLast(int fd, const QByteArray& path)
{
    // Removed only while locked exclusively: a holder that opened it meanwhile finds it gone and takes
    // a new one (see takeLockFile).
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ownLockFile(fd, path))
        ::unlink(path.constData());
}

bool lockNow(int fd, FileLock::Mode mode)
{
    int rc;
    do {
        rc = ::flock(fd, (mode == FileLock::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// Opens the lock file at path (made and marked when missing) and locks it. -1 when it cannot be opened,
// or, with busy set, when another holder's lock is in the way.
int takeLockFile(const QByteArray& path, FileLock::Mode mode, bool& busy)
{
    for (;;) {
        int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // A mark cut short (a full disk) still shows the file as ours (ownLockFile).
            [[maybe_unused]] const ssize_t written = ::write(fd, kMark.constData(), size_t(kMark.size()));
        } else {
            fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        }
        if (fd < 0) // a lock file made by another user: a read-only handle locks as well
            fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return -1;
        if (!lockNow(fd, mode)) {
            ::close(fd);
            busy = true;
            return -1;
        }
        // A lock file removed by its last holder while this one was opening it: lock the new one.
        struct stat st;
        if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        return fd;
    }
}

void releaseLockFile(int& fd, const QByteArray& path)
{
    if (fd < 0)
        return;
    if (!path.isEmpty())
        removeIfLast(fd, path);
    ::flock(fd, LOCK_UN);
    ::close(fd);
    fd = -1;
}

// This user's private folder of identity locks: in the session's runtime folder, else in /tmp; only a
// folder of this user's that no one else may enter.
QByteArray inodeLockFolder()
{
    const uid_t uid = ::geteuid();
    QList<QByteArray> candidates;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        candidates << runtime + "/deruroraz-blokady";
    candidates << "/tmp/deruroraz-blokady-" + QByteArray::number(uint(uid));
    for (const QByteArray& folder : std::as_const(candidates)) {
        // An existing folder is checked below; any other failure shows there too.
        [[maybe_unused]] const int made = ::mkdir(folder.constData(), 0700);
        struct stat st;
        if (::lstat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid &&
            (st.st_mode & 0077) == 0)
            return folder;
    }
    return QByteArray();
}

QByteArray inodeLockPath(const QString& databasePath)
{
    struct stat st;
    if (::stat(QFile::encodeName(FileLock::realPath(databasePath)).constData(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return QByteArray();
    const QByteArray folder = inodeLockFolder();
    if (folder.isEmpty())
        return QByteArray();
    return folder + '/' + QByteArray::number(quint64(st.st_dev), 16) + '-' +
           QByteArray::number(quint64(st.st_ino), 16) + ".lck";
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
        m_inodeFd = o.m_inodeFd;
        m_borrowed = o.m_borrowed;
        m_lockFile = o.m_lockFile;
        m_lockPath = std::move(o.m_lockPath);
        m_inodePath = std::move(o.m_inodePath);
        o.m_fd = -1;
        o.m_inodeFd = -1;
        o.m_borrowed = false;
        o.m_lockFile = false;
    }
    return *this;
}

QString FileLock::lockPathFor(const QString& databasePath)
{
    return realPath(databasePath) + QStringLiteral(".lck");
}

QString FileLock::inodeLockPathFor(const QString& databasePath)
{
    return QFile::decodeName(inodeLockPath(databasePath));
}

bool FileLock::acquire(const QString& databasePath, Mode mode)
{
    release();
    if (FileHold::heldHere(databasePath)) {
        m_borrowed = true;
        return true;
    }
    const QByteArray lockPath = QFile::encodeName(lockPathFor(databasePath));
    bool busy = false;
    int fd = takeLockFile(lockPath, mode, busy);
    bool lockFile = fd >= 0;
    if (fd < 0 && !busy) { // a folder we may not write to: lock the database file itself
        fd = ::open(QFile::encodeName(realPath(databasePath)).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 && !lockNow(fd, mode)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return false;
    m_fd = fd;
    m_lockFile = lockFile;
    m_lockPath = lockFile ? lockPath : QByteArray();
    // Every name of the file (hard links too) meets every other here. Without a private lock folder
    // only the name's lock is taken.
    const QByteArray inodePath = inodeLockPath(databasePath);
    if (!inodePath.isEmpty()) {
        m_inodeFd = takeLockFile(inodePath, mode, busy);
        if (m_inodeFd < 0 && busy) {
            release();
            return false;
        }
        m_inodePath = m_inodeFd >= 0 ? inodePath : QByteArray();
    }
    return true;
}

void FileLock::removeUnused(const QString& databasePath)
{
    if (FileHold::heldHere(databasePath))
        return;
    for (const QByteArray& path : {QFile::encodeName(lockPathFor(databasePath)), inodeLockPath(databasePath)}) {
        if (path.isEmpty())
            continue;
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        removeIfLast(fd, path);
        ::close(fd);
    }
}

void FileLock::release()
{
    m_borrowed = false;
    // The last holder takes its lock files away with it.
    releaseLockFile(m_inodeFd, m_inodePath);
    releaseLockFile(m_fd, m_lockFile ? m_lockPath : QByteArray());
    m_lockFile = false;
    m_lockPath.clear();
    m_inodePath.clear();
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
