#include "JetSqliteLocks.h"

#include "FileLock.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet::detail {

namespace {

// SQLite's locks: those of a rollback journal's writer and readers on the database file (the pending,
// reserved and shared bytes), those of a log's connections on its shared memory (its eight locks and
// the byte every connection holds while it has the log open).
constexpr off_t kDatabaseLocks = 0x40000000;
constexpr off_t kDatabaseLocksLength = 512;
constexpr off_t kShmLocks = 120;
constexpr off_t kShmLocksLength = 9;

// Descriptors of shared-memory files kept open: closing one would drop the locks this process's
// connections hold on the file. One per file, used again by the next look. Lives as long as the process.
QHash<QPair<quint64, quint64>, int>& shmFds()
{
    static auto* h = new QHash<QPair<quint64, quint64>, int>;
    return *h;
}

// Another open file description (of any process, this one included) holds a lock in the range.
bool rangeLocked(int fd, off_t start, off_t length)
{
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    return ::fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type != F_UNLCK;
}

int openExisting(const QString& path, struct stat& st)
{
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

} // namespace

// SQLite's locks on the file or on its log's shared memory are held: a connection has it open.
bool sqliteLocksHeld(const QString& path)
{
    bool held = false;
    struct stat st;
    if (const int fd = openExisting(path, st); fd >= 0) {
        held = rangeLocked(fd, kDatabaseLocks, kDatabaseLocksLength);
        closeKeepingLocks(fd);
    }
    const QString shm = path + QStringLiteral("-shm");
    if (!held && QFileInfo(shm).isFile()) {
        struct stat s;
        if (::stat(QFile::encodeName(shm).constData(), &s) == 0) {
            const auto key = qMakePair(quint64(s.st_dev), quint64(s.st_ino));
            int fd = shmFds().value(key, -1);
            if (fd < 0) {
                fd = openExisting(shm, s);
                if (fd >= 0)
                    shmFds().insert(key, fd);
            }
            held = fd >= 0 && rangeLocked(fd, kShmLocks, kShmLocksLength);
        }
    }
    return held;
}

} // namespace jet::detail
