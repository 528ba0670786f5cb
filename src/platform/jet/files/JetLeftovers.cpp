#include "JetLeftovers.h"

#include "DzError.h"
#include "FileLock.h"
#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetFiles.h"
#include "JetLogOrigin.h"
#include "JetSideLogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet::detail {

namespace {

const QString kEngine = QStringLiteral("DAO.DBEngine");

bool canAccess(const QByteArray& name, int how)
{
    return ::faccessat(AT_FDCWD, name.constData(), how, AT_EACCESS) == 0;
}

// Another login's regular file at name that this login cannot write.
bool othersUnwritable(const QByteArray& name, struct stat& st)
{
    return ::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid != ::geteuid() &&
           !canAccess(name, W_OK);
}

// The folder lets this login put a file of his in the place of the one at file.
bool replaceable(const QString& file)
{
    return canAccess(QFile::encodeName(QFileInfo(file).absolutePath()), W_OK | X_OK) &&
           !unremovableHere(file);
}

// The first bytes of the lock file open on fd, as far as a lock file of this layer reaches; false when
// they cannot be read.
bool lockFileHead(int fd, QByteArray& bytes)
{
    bytes = QByteArray(lockFileMark().size() + kOriginRecordMost + 1, '\0');
    const ssize_t n = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
    bytes.resize(n < 0 ? 0 : qsizetype(n));
    return n >= 0;
}

// A file of this login's with the bytes of target's (or those given) put in its place: written beside it,
// given the register's permission bits (with target's) and group, synced and renamed over target.
void replaceWithOwn(const QString& target, const QString& database, const QByteArray* bytes = nullptr)
{
    const QString temp = tempFileBeside(target);
    const QByteArray to = QFile::encodeName(temp);
    try {
        if (bytes) {
            QFile out(temp);
            if (!out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size())
                raise(ErrDiskOrNetwork, kEngine);
        } else {
            copyFileData(target, temp);
        }
        struct stat was, db;
        if (::stat(QFile::encodeName(target).constData(), &was) != 0 ||
            ::stat(QFile::encodeName(database).constData(), &db) != 0 ||
            ::chmod(to.constData(), (was.st_mode | db.st_mode) & 0666) != 0)
            raise(ErrDiskOrNetwork, kEngine);
        shareOwnership(QFile::encodeName(database), to);
        syncPath(temp);
        if (::rename(to.constData(), QFile::encodeName(target).constData()) != 0)
            raise(ErrDiskOrNetwork, kEngine);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    syncPath(QFileInfo(target).absolutePath());
}

void removeLeftover(const QString& file)
{
    if (::unlink(QFile::encodeName(file).constData()) != 0 && errno != ENOENT)
        raise(ErrDiskOrNetwork, kEngine);
}

// The lock file: replaced by one of this login's (the same bytes, or a fresh one where he cannot read
// it), unless another holder has it or it is not this layer's. False when it stays in the way.
bool takeOverLock(const QString& path, const QString& lockPath)
{
    const QByteArray name = QFile::encodeName(lockPath);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    QByteArray bytes;
    bool held = false;
    bool readable = false;
    if (fd >= 0) {
        held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        readable = !held && lockFileHead(fd, bytes);
        ::close(fd);
    }
    // A holder's lock file is checked on opening; another program's file is none of this layer's.
    if (held || (readable && !FileLock::layerLockFile(bytes)))
        return true;
    if (!replaceable(lockPath))
        return false;
    replaceWithOwn(lockPath, path, readable ? &bytes : &lockFileMark());
    return true;
}

} // namespace

QStringList takeOverLeftovers(const QString& file, bool held)
{
    const QString path = FileLock::realPath(file);
    const QString lockPath = path + QStringLiteral(".lck");
    const QString wal = path + QStringLiteral("-wal");
    const QString shm = path + QStringLiteral("-shm");
    struct stat lockSt, walSt, shmSt;
    const bool lock = othersUnwritable(QFile::encodeName(lockPath), lockSt);
    const bool log = othersUnwritable(QFile::encodeName(wal), walSt);
    const bool index = othersUnwritable(QFile::encodeName(shm), shmSt);
    // Only a login who may write the register takes anything over: a reader leaves nothing of his there.
    if ((!lock && !log && !index) || !canAccess(QFile::encodeName(path), W_OK))
        return {};
    // Files of a live session are its own: the register's own lock, then SQLite's.
    FileLock hold;
    if ((!held && !hold.acquire(path, FileLock::Exclusive, false)) || sqliteLocksHeld(path))
        return {};
    QStringList blocked;
    if (lock && !takeOverLock(path, lockPath))
        blocked << lockPath;
    if (log && walSt.st_size > 0) {
        const bool readable = canAccess(QFile::encodeName(wal), R_OK);
        const bool own = readable && logOrigin(path, QStringLiteral("-wal")) == LogOrigin::Own;
        if (replaceable(wal)) {
            if (own)
                replaceWithOwn(wal, path);
        } else if (own || !readable) {
            blocked << wal;
        }
    } else if (log) {
        if (replaceable(wal))
            removeLeftover(wal);
        else
            blocked << wal;
    }
    if (index) {
        if (replaceable(shm))
            removeLeftover(shm);
        else
            blocked << shm;
    }
    return blocked;
}

void raiseLeftover(const QString& path, const QString& file, const QString& source)
{
    struct stat st;
    const uid_t owner = ::lstat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
    const LeftoverCause cause = unremovableHere(file) ? LeftoverCause::Folder : LeftoverCause::Session;
    throw DzError(ErrForeignLogKept,
                  LeftoverDescription(cause, QDir::toNativeSeparators(path), QDir::toNativeSeparators(file),
                                      userName(owner)),
                  source);
}

bool lockFileUnwritable(const QString& path)
{
    const QByteArray name = QFile::encodeName(FileLock::lockPathFor(path));
    struct stat st;
    if (!othersUnwritable(name, st))
        return false;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return true; // not even readable: nothing of this login's could be recorded in it
    QByteArray bytes;
    const bool read = lockFileHead(fd, bytes);
    ::close(fd);
    return !read || FileLock::layerLockFile(bytes);
}

void requireLogIndex(const QString& path, const QString& source)
{
    if (QFileInfo(path + QStringLiteral("-wal")).size() <= 0 ||
        QFileInfo::exists(path + QStringLiteral("-shm")))
        return;
    const QString folder = QFileInfo(path).absolutePath();
    requireWritableFolder(folder, source);
    throw DzError(
        ErrFileReadOnly,
        QStringLiteral("Plik bazy danych '%1' możesz tylko odczytywać, a obok niego leży dziennik '%2' "
                       "bez pliku indeksu '%3'. Program odczytałby ten dziennik tylko, tworząc ten "
                       "plik obok bazy, a plik pozostawiony przez kogoś, kto może bazę tylko "
                       "odczytywać, nie pozwoliłby jej właścicielowi w niej zapisywać. Poproś "
                       "właściciela bazy, by ją otworzył i zamknął: zapisze wtedy dziennik w bazie.")
            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(path + QStringLiteral("-wal")),
                 QDir::toNativeSeparators(path + QStringLiteral("-shm"))),
        source)
        .withFile(path);
}

} // namespace jet::detail
