#include "FileLock.h"

#include "DzError.h"
#include "JetFiles.h"
#include "JetLogOrigin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace jet {

namespace {

// The files this process holds for maintenance, by their resolved path. Like fileFds(), it lives as long
// as the process.
QHash<QString, int>& holds()
{
    static auto* h = new QHash<QString, int>;
    return *h;
}

QString holdKey(const QString& databasePath)
{
    return FileLock::realPath(databasePath);
}

// The lock file open on fd carries the mark (or the start of it, where a full disk cut the writing short;
// empty too), followed by no more than the record of its logs' origin (JetLogOrigin.h), and is still the
// one at path.
bool ownLockFile(int fd, const QByteArray& path)
{
    QByteArray head(detail::lockFileMark().size() + detail::kOriginRecordMost + 1, '\0');
    const ssize_t n = ::pread(fd, head.data(), size_t(head.size()), 0);
    if (n < 0)
        return false;
    head.truncate(n);
    if (!FileLock::layerLockFile(head))
        return false;
    struct stat open, named;
    return ::fstat(fd, &open) == 0 && ::lstat(path.constData(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// The lock file open on fd holds the record of a log that still lies beside its database (a session
// that did not end cleanly): it is what shows the log to be the database's own.
bool recordsALog(int fd, const QByteArray& path)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size <= detail::lockFileMark().size() || !path.endsWith(".lck"))
        return false;
    const QByteArray database = path.chopped(4);
    for (const char* log : {"-wal", "-journal"}) {
        struct stat l;
        if (::stat((database + log).constData(), &l) == 0 && l.st_size > 0)
            return true;
    }
    return false;
}

// Removes the lock file open on fd when no one else holds it and this layer made it, unless it holds
// the record of a log left beside the database.
bool removeIfLast(int fd, const QByteArray& path)
{
    // Removed only while locked exclusively: a holder that opened it meanwhile finds it gone and takes
    // a new one (see takeLockFile).
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ownLockFile(fd, path) && !recordsALog(fd, path) &&
           ::unlink(path.constData()) == 0;
}

bool lockNow(int fd, FileLock::Mode mode)
{
    int rc;
    do {
        rc = ::flock(fd, (mode == FileLock::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// Gives the lock file open on fd the modes of the database's: read for every class that may read it,
// write for every class that may write it (its connections record their logs in it), whatever the umask
// of the login that made it, and the database's group (shareOwnership). Only its owner can: another user's
// stays as it is. path: a lock file found (not made now), changed only when this layer made it.
void modesOfDatabase(int fd, const QByteArray& databasePath, const QByteArray& path = QByteArray())
{
    struct stat lock, database;
    if (::fstat(fd, &lock) != 0 || ::stat(databasePath.constData(), &database) != 0 ||
        lock.st_uid != ::geteuid() || (!path.isEmpty() && !ownLockFile(fd, path)))
        return;
    detail::shareOwnership(databasePath, path, fd);
    if ((database.st_mode & 0666 & ~lock.st_mode) != 0 &&
        ::fchmod(fd, (lock.st_mode | (database.st_mode & 0666)) & 07777) != 0)
        detail::ignoreErrno("a lock file others cannot read or write: their logs count as of unknown origin");
}

// Makes the lock file at path, marked, with the database's modes; -1 when one is there or none can be made.
int makeLockFile(const QByteArray& path, const QByteArray& databasePath)
{
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
        const QByteArray& kMark = detail::lockFileMark();
        // A mark cut short (a full disk) still shows the file as ours (ownLockFile).
        [[maybe_unused]] const ssize_t written = ::write(fd, kMark.constData(), size_t(kMark.size()));
        modesOfDatabase(fd, databasePath);
    }
    return fd;
}

// Opens the lock file at path (made and marked when missing) and locks it. -1 when it cannot be opened,
// or, with busy set, when another holder's lock is in the way. The lock file takes the modes of the
// database's (modesOfDatabase); one of this layer made narrower is widened.
int takeLockFile(const QByteArray& path, const QByteArray& databasePath, FileLock::Mode mode, bool& busy)
{
    for (;;) {
        int fd = makeLockFile(path, databasePath);
        if (fd < 0) {
            fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                modesOfDatabase(fd, databasePath, path);
        }
        if (fd < 0) // a lock file made by another user: a read-only handle locks as well
            fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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

// The byte of a database file that its own lock covers (an open-file-description lock, F_OFD_SETLK).
// SQLite locks the bytes from 0x40000000 to 0x40000000 + 511 with POSIX locks, which would conflict with
// a lock on the same bytes even within one process; this byte lies far above them and above any size a
// database file reaches, so SQLite never reads, writes or locks it.
constexpr off_t kFileLockByte = off_t(1) << 62;

using FileKey = QPair<quint64, quint64>;

// Descriptors of database files this process opened for their own lock, by file. Closing any
// descriptor of a file drops every POSIX lock the process holds on it, SQLite's included, so a
// descriptor is closed only when no lock of this process is held on the file any more; until then it
// waits here, unlocked, and is used again by the next lock of the file or the next read of its header.
struct FileFds
{
    int held = 0;
    std::vector<int> parked;
};

// Never destroyed: a database object that outlives main() (a global one, destroyed with the process's
// statics in an order no one chooses) still releases its lock through it.
QHash<FileKey, FileFds>& fileFds()
{
    static auto* h = new QHash<FileKey, FileFds>;
    return *h;
}

bool writableFd(int fd)
{
    return (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR;
}

// Opens an existing regular file without waiting (nothing at the path is ever waited on, a FIFO
// included) and gives its identity; -1 when there is no such file or it cannot be opened.
int openRegular(const QByteArray& path, int flags, FileKey& key)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    const int fd = ::open(path.constData(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat open;
    if (::fstat(fd, &open) != 0 || !S_ISREG(open.st_mode) || open.st_dev != st.st_dev ||
        open.st_ino != st.st_ino) {
        ::close(fd); // something else than the file stat saw: nothing of ours can be locked on it
        return -1;
    }
    key = FileKey(quint64(st.st_dev), quint64(st.st_ino));
    return fd;
}

bool setFileLock(int fd, short type)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kFileLockByte;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Another description holds a lock that keeps a write lock off.
bool othersHold(int fd)
{
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kFileLockByte;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type != F_UNLCK;
}

// Another process holds a POSIX lock on the bytes [start, start + len) of the file open on fd (the locks
// of this process are not seen, as POSIX tells them).
bool posixLockHeld(int fd, off_t start, off_t len)
{
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    return ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

// SQLite's locks as its documentation of the file format gives them: the lock bytes of the database file
// (a transaction in either journal mode, or a log held exclusively) and, in WAL mode, the byte of the
// shared-memory file that every connection holds for as long as it has the file open.
constexpr off_t kSqlitePendingByte = 0x40000000;
constexpr off_t kSqliteLockBytes = 2 + 510;
constexpr off_t kSqliteShmAliveByte = 128;

// A live connection of another process holds SQLite's locks on the file open on fd (at path). Only called
// when no connection of this process has the file open: the shared-memory file's descriptor, closed here,
// carries no lock of this process.
bool sqliteHolds(int fd, const QString& path)
{
    if (posixLockHeld(fd, kSqlitePendingByte, kSqliteLockBytes))
        return true;
    FileKey key;
    const int shm = openRegular(QFile::encodeName(path + QStringLiteral("-shm")), O_RDONLY, key);
    if (shm < 0)
        return false;
    const bool held = posixLockHeld(shm, kSqliteShmAliveByte, 1);
    ::close(shm);
    return held;
}

void putBack(int fd, const FileKey& key)
{
    auto it = fileFds().find(key);
    if (it == fileFds().end()) {
        ::close(fd);
        return;
    }
    if (--it->held > 0) {
        it->parked.push_back(fd);
        return;
    }
    for (int parked : it->parked)
        ::close(parked);
    fileFds().erase(it);
    ::close(fd);
}

// Takes the file's own lock: fd is left -1 when there is no file to lock (a file not yet made, one
// this user cannot open); false when another holder's lock is in the way.
bool takeFileLock(const QByteArray& path, FileLock::Mode mode, int& fd, FileKey& key)
{
    fd = -1;
    const bool exclusive = mode == FileLock::Exclusive;
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    key = FileKey(quint64(st.st_dev), quint64(st.st_ino));
    // A descriptor this process keeps for the file serves again.
    if (auto it = fileFds().find(key); it != fileFds().end()) {
        for (auto p = it->parked.begin(); p != it->parked.end(); ++p) {
            if (!exclusive || writableFd(*p)) {
                fd = *p;
                it->parked.erase(p);
                break;
            }
        }
    }
    if (fd < 0) {
        fd = openRegular(path, O_RDWR, key);
        if (fd < 0)
            fd = openRegular(path, O_RDONLY, key);
        if (fd < 0)
            return true;
    }
    ++fileFds()[key].held;
    const bool writable = writableFd(fd);
    bool locked = setFileLock(fd, exclusive && writable ? F_WRLCK : F_RDLCK);
    if (!locked && errno != EAGAIN && errno != EACCES) {
        // A file system without such locks: the name lock stands alone.
        putBack(fd, key);
        fd = -1;
        return true;
    }
    // A file this user may only read takes no write lock: held exclusively here means no one else holds
    // it now (a shared holder that comes later through another name is not kept off).
    if (locked && exclusive && !writable && othersHold(fd)) {
        setFileLock(fd, F_UNLCK);
        locked = false;
    }
    if (!locked) {
        putBack(fd, key);
        fd = -1;
        return false;
    }
    return true;
}

void releaseFileLock(int& fd, quint64 dev, quint64 ino)
{
    if (fd < 0)
        return;
    setFileLock(fd, F_UNLCK);
    putBack(fd, FileKey(dev, ino));
    fd = -1;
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
        m_fileFd = o.m_fileFd;
        m_dev = o.m_dev;
        m_ino = o.m_ino;
        m_borrowed = o.m_borrowed;
        m_lockPath = std::move(o.m_lockPath);
        o.m_fd = -1;
        o.m_fileFd = -1;
        o.m_borrowed = false;
    }
    return *this;
}

bool FileLock::layerLockFile(const QByteArray& head)
{
    const QByteArray& mark = detail::lockFileMark();
    if (head.size() > mark.size() + detail::kOriginRecordMost)
        return false;
    return head.size() > mark.size() ? head.startsWith(mark) : mark.startsWith(head);
}

QString FileLock::lockPathFor(const QString& databasePath)
{
    return realPath(databasePath) + QStringLiteral(".lck");
}

bool FileLock::acquire(const QString& databasePath, Mode mode, bool nameLock)
{
    release();
    if (FileHold::heldHere(databasePath)) {
        m_borrowed = true;
        return true;
    }
    const QString real = realPath(databasePath);
    if (nameLock) {
        // A folder no lock file can be made in keeps only the file's own lock (no file can be made
        // there either).
        const QByteArray lockPath = QFile::encodeName(real + QStringLiteral(".lck"));
        bool busy = false;
        m_fd = takeLockFile(lockPath, QFile::encodeName(real), mode, busy);
        if (busy)
            return false;
        if (m_fd >= 0)
            m_lockPath = lockPath;
    }
    FileKey key;
    if (!takeFileLock(QFile::encodeName(real), mode, m_fileFd, key)) {
        release();
        return false;
    }
    m_dev = key.first;
    m_ino = key.second;
    return true;
}

bool FileLock::markLockFile(const QString& databasePath)
{
    const QString real = realPath(databasePath);
    const QByteArray path = QFile::encodeName(real + QStringLiteral(".lck"));
    int fd = makeLockFile(path, QFile::encodeName(real));
    if (fd < 0 && errno == EEXIST)
        fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    const bool ours = fd >= 0 && ownLockFile(fd, path);
    if (fd >= 0)
        ::close(fd); // the lock file holds no lock of this description
    return ours;
}

void FileLock::removeUnused(const QString& databasePath)
{
    if (FileHold::heldHere(databasePath))
        return;
    const QByteArray path = QFile::encodeName(lockPathFor(databasePath));
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    removeIfLast(fd, path);
    ::close(fd);
}

int FileLock::removeUnusedIn(const QString& folder)
{
    if (folder.isEmpty())
        return 0;
    const QDir dir(folder);
    int removed = 0;
    for (const QString& f : dir.entryList({QStringLiteral("*.lck")},
                                          QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        const QByteArray path = QFile::encodeName(dir.absoluteFilePath(f));
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (removeIfLast(fd, path))
            ++removed;
        ::close(fd);
    }
    return removed;
}

bool FileLock::leftOpen(const QString& databasePath)
{
    const QString real = realPath(databasePath);
    const int fd = detail::openKeepingLocks(real);
    if (fd < 0)
        return false;
    // A holder (another process, or another open of this one) keeps its log and its lock file there; a
    // live connection of another program that takes no lock of ours holds SQLite's own locks.
    const bool held = othersHold(fd) || sqliteHolds(fd, real);
    detail::closeKeepingLocks(fd);
    if (held)
        return false;
    for (const char* log : {"-wal", "-journal"}) {
        const QFileInfo fi(real + QLatin1String(log));
        if (fi.isFile() && fi.size() > 0)
            return true;
    }
    const QByteArray lockPath = QFile::encodeName(real + QStringLiteral(".lck"));
    const int lockFd = ::open(lockPath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (lockFd < 0)
        return false;
    const bool ours = ownLockFile(lockFd, lockPath);
    ::close(lockFd);
    // One this user cannot remove (another login's, in a folder with the sticky bit) stays after every
    // clean close: alone it tells nothing, and a session that ended otherwise leaves its log.
    return ours && !detail::unremovableHere(QString::fromLocal8Bit(lockPath));
}

void FileLock::release()
{
    m_borrowed = false;
    // The file's own lock first: the last holder then takes its lock file away with it.
    releaseFileLock(m_fileFd, m_dev, m_ino);
    releaseLockFile(m_fd, m_lockPath);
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

namespace detail {

int openKeepingLocks(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    FileKey key(quint64(st.st_dev), quint64(st.st_ino));
    const auto it = fileFds().find(key);
    if (it == fileFds().end())
        return openRegular(name, O_RDONLY, key);
    // A descriptor kept for the file serves; a new one is opened as a lock opens it, so that when it is
    // kept in turn it serves an exclusive lock as well (one spare for each file, not one for each read).
    if (!it->parked.empty()) {
        const int fd = it->parked.back();
        it->parked.pop_back();
        return fd;
    }
    int fd = openRegular(name, O_RDWR, key);
    if (fd < 0)
        fd = openRegular(name, O_RDONLY, key);
    return fd;
}

QByteArray fileHead(const QString& path, int size)
{
    QByteArray head(size, '\0');
    const int fd = openKeepingLocks(path);
    if (fd < 0)
        return QByteArray();
    const ssize_t n = ::pread(fd, head.data(), size_t(size), 0);
    closeKeepingLocks(fd);
    head.resize(n < 0 ? 0 : qsizetype(n));
    return head;
}

void closeKeepingLocks(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) == 0) {
        if (auto it = fileFds().find(FileKey(quint64(st.st_dev), quint64(st.st_ino)));
            it != fileFds().end()) {
            it->parked.push_back(fd);
            return;
        }
    }
    ::close(fd);
}

} // namespace detail

} // namespace jet
