#include "JetSideLogs.h"

#include "DzError.h"
#include "FileLock.h"
#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetFiles.h"
#include "JetLogCheck.h"
#include "JetLogOrigin.h"
#include "JetSqlite.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet::detail {

namespace {

const QString kEngine = QStringLiteral("DAO.DBEngine");
const char* const kLogs[] = {"-journal", "-wal"};

// SQLite's locks: those of a rollback journal's writer and readers on the database file (the pending,
// reserved and shared bytes), those of a log's connections on its shared memory (its eight locks and
// the byte every connection holds while it has the log open).
constexpr off_t kDatabaseLocks = 0x40000000;
constexpr off_t kDatabaseLocksLength = 512;
constexpr off_t kShmLocks = 120;
constexpr off_t kShmLocksLength = 9;

// Never destroyed, like shmFds(): a database object destroyed with the process's statics may still reach it.
QStringList& setAsideRecord()
{
    static auto* names = new QStringList;
    return *names;
}

// The logs set aside beside each file (its resolved path) in this process, kept for the repair after the
// messages took them.
QHash<QString, QStringList>& asideByFile()
{
    static auto* names = new QHash<QString, QStringList>;
    return *names;
}

QStringList& appliedRecord()
{
    static auto* names = new QStringList;
    return *names;
}

// Notes a log of unknown origin the user accepted (once, however often it is judged) and makes it the
// file's own, so that the session after the answer is recorded.
void noteApplied(const QString& logPath)
{
    const QString suffix =
        logPath.endsWith(QLatin1String("-wal")) ? QStringLiteral("-wal") : QStringLiteral("-journal");
    adoptLog(logPath.chopped(suffix.size()), suffix);
    if (!appliedRecord().contains(logPath))
        appliedRecord() << logPath;
}

// Why each log was set aside, by the name it is kept under (the file it lay beside with it).
QHash<QString, SetAsideLog>& asideWhy()
{
    static auto* records = new QHash<QString, SetAsideLog>;
    return *records;
}

LogAside asideReason(LogVerdict verdict)
{
    switch (verdict) {
    case LogVerdict::Earlier:
        return LogAside::Earlier;
    case LogVerdict::Declined:
        return LogAside::Declined;
    case LogVerdict::Unasked:
        return LogAside::Unasked;
    case LogVerdict::Stopped:
        return LogAside::Stopped;
    default:
        return LogAside::Unreadable;
    }
}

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

// Files can be made in the file's folder (for the effective user).
bool folderWritable(const QString& path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK | X_OK,
                       AT_EACCESS) == 0;
}

struct Judged
{
    QString suffix;
    SideLog log;
    LogVerdict verdict = LogVerdict::Nothing;
};

SideLog readLog(const QString& logPath, const char* suffix)
{
    return std::strcmp(suffix, "-wal") == 0 ? readWal(logPath) : readJournal(logPath);
}

// Judges each log beside path, the journal first (SQLite rolls a hot journal back before it reads a log).
// Nothing is written.
std::vector<Judged> judge(const QString& path, const QStringList& structureTables)
{
    std::vector<Judged> out;
    for (const char* suffix : kLogs) {
        const QString logPath = path + QLatin1String(suffix);
        const QFileInfo fi(logPath);
        if (!fi.isFile() || fi.size() <= 0)
            continue;
        Judged j{QLatin1String(suffix), readLog(logPath, suffix), LogVerdict::Nothing};
        j.verdict = judgeLog(path, j.suffix, j.log, structureTables);
        out.push_back(j);
    }
    return out;
}

// Moves a log that does not belong aside, keeping it byte for byte under a name that says what it is;
// gives that name. Empty when the move is refused as the log stands: another login's log in a folder with
// the sticky bit, a folder or disk this user cannot write. The log then stays where it is, unread.
QString setAside(const QString& path, const QString& suffix)
{
    const QFileInfo fi(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    const QString stem = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() +
                         QStringLiteral(" dziennik obcy ") + stamp;
    const QString ext = (fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix()) + suffix;
    const QByteArray from = QFile::encodeName(path + suffix);
    for (int n = 1; n <= 10000; ++n) {
        const QString name = stem + (n > 1 ? QStringLiteral(" (%1)").arg(n) : QString()) + ext;
        const QByteArray to = QFile::encodeName(name);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
            if (suffix == QLatin1String("-wal"))
                QFile::remove(path + QStringLiteral("-shm")); // an index of the moved log only
            syncPath(fi.absolutePath());
            setAsideRecord() << name;
            asideByFile()[path] << name;
            return name;
        }
        if (errno == EPERM || errno == EACCES || errno == EROFS)
            return QString();
        if (errno != EEXIST)
            raise(ErrDiskOrNetwork, kEngine);
    }
    raise(ErrDatabaseExists, kEngine);
}

// Sets the log aside (setAside) and notes why, with the file it lay beside.
QString setAsideFor(const QString& path, const Judged& j)
{
    const QString name = setAside(path, j.suffix);
    if (!name.isEmpty())
        asideWhy().insert(name, SetAsideLog{path, name, asideReason(j.verdict)});
    return name;
}

// Rolls a hot journal that belongs back into the file as SQLite does: the original pages written back,
// the file cut to its original size, synced before the journal goes.
void rollBack(const QString& path, const SideLog& log)
{
    QFile out(path);
    if (!out.open(QIODevice::ReadWrite))
        raise(ErrFileLocked, kEngine, path);
    writeLogPages(out, path + QStringLiteral("-journal"), log);
    out.close();
    syncPath(path);
    if (!QFile::remove(path + QStringLiteral("-journal")))
        raise(ErrDiskOrNetwork, kEngine);
    syncPath(QFileInfo(path).absolutePath());
}

bool logsBeside(const QString& path)
{
    for (const char* suffix : kLogs)
        if (QFileInfo(path + QLatin1String(suffix)).size() > 0)
            return true;
    return false;
}

} // namespace

QStringList integrityProblems(sqlite3* db)
{
    QStringList out;
    try {
        Stmt s(db, "PRAGMA integrity_check", kEngine);
        while (s.step())
            out << s.text(0);
    } catch (const DzError&) {
        out << QStringLiteral("unreadable");
    }
    if (out == QStringList{QStringLiteral("ok")})
        out.clear();
    return out;
}

SideLogs settleSideLogs(const QString& file, const QStringList& structureTables)
{
    useLogOrigin();
    // SQLite names the logs after the file's resolved path.
    const QString path = FileLock::realPath(file);
    SideLogs out;
    if (!QFileInfo(path).isFile() || !logsBeside(path))
        return out;
    // The file's own lock, without a lock file: while it is held no process of this program opens the
    // file. Refused: one has it open, and its logs are its own.
    FileLock lock;
    if (!lock.acquire(path, FileLock::Exclusive, false)) {
        out.live = true;
        return out;
    }
    if (sqliteLocksHeld(path)) {
        // During a maintenance run of this process its own connections may hold them.
        if (FileHold::heldHere(path)) {
            out.live = true;
            return out;
        }
        raise(ErrFileInUse, kEngine, path);
    }
    // The judgement writes nothing; where no file can be made a foreign log that cannot be moved aside
    // stays, and the file is read as it stands.
    const bool movable = folderWritable(path);
    for (const Judged& j : judge(path, structureTables)) {
        if (verdictSetsAside(j.verdict)) {
            if (const QString aside = movable ? setAsideFor(path, j) : QString(); !aside.isEmpty())
                out.setAside << aside;
            else
                out.kept << path + j.suffix;
        } else if (j.verdict == LogVerdict::Own || j.verdict == LogVerdict::Accepted) {
            if (j.verdict == LogVerdict::Accepted)
                noteApplied(path + j.suffix);
            if (j.suffix == QLatin1String("-journal")) {
                // Rolled back only where the file can be written and the journal then removed.
                if (!movable)
                    raise(ErrFolderNotWritable, kEngine,
                          QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
                if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0)
                    raise(ErrOwnJournalReadOnly, kEngine, QDir::toNativeSeparators(path),
                          QDir::toNativeSeparators(path + j.suffix));
                rollBack(path, j.log);
            } else {
                out.belonging << j.suffix;
            }
            // A log SQLite cannot read (its header damaged): the file is read through it by the repair.
            if (!j.log.headerWhole)
                raise(ErrCannotOpenDatabase, kEngine, path);
        }
    }
    return out;
}

SideLogs judgeSideLogs(const QString& file, const QStringList& structureTables)
{
    useLogOrigin();
    const QString path = FileLock::realPath(file);
    SideLogs out;
    if (!logsBeside(path))
        return out;
    if (sqliteLocksHeld(path))
        raise(ErrFileInUse, kEngine, path);
    for (const Judged& j : judge(path, structureTables)) {
        if (verdictSetsAside(j.verdict)) {
            const QString aside = setAsideFor(path, j);
            // The file is never rebuilt beside a log it was not read through and that would stay with it.
            if (aside.isEmpty())
                raise(ErrForeignLogKept, kEngine, QDir::toNativeSeparators(path),
                      QDir::toNativeSeparators(path + j.suffix));
            out.setAside << aside;
        } else if (j.verdict == LogVerdict::Own || j.verdict == LogVerdict::Accepted) {
            if (j.verdict == LogVerdict::Accepted)
                noteApplied(path + j.suffix);
            out.belonging << j.suffix;
        }
    }
    return out;
}

void keepLogsAside(const QString& path)
{
    if (!QFileInfo::exists(path + QStringLiteral("-wal")) && !QFileInfo::exists(path + QStringLiteral("-journal")) &&
        !QFileInfo::exists(path + QStringLiteral("-shm")))
        return;
    if (sqliteLocksHeld(path))
        raise(ErrFileInUse, kEngine, path);
    for (const char* suffix : kLogs) {
        const QString log = path + QLatin1String(suffix);
        if (QFileInfo(log).size() <= 0)
            continue;
        const QString name = setAside(path, QLatin1String(suffix));
        if (name.isEmpty())
            raise(ErrForeignLogKept, kEngine, QDir::toNativeSeparators(path), QDir::toNativeSeparators(log));
        asideWhy().insert(name, SetAsideLog{path, name, LogAside::Replaced});
    }
    // What is left holds nothing: an empty log, the index of a log.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

QString readThrough(const QString& path, const SideLogs& logs)
{
    if (logs.belonging.isEmpty())
        return QString();
    QString source = path;
    QString through;
    try {
        for (const QString& suffix : logs.belonging) {
            const QString next = privateTemp(path);
            through = next;
            writeThrough(source, path + suffix,
                         readLog(path + suffix, suffix == QLatin1String("-wal") ? "-wal" : "-journal"), next);
            if (source != path)
                QFile::remove(source);
            source = next;
        }
    } catch (...) {
        QFile::remove(through);
        if (source != path)
            QFile::remove(source);
        throw;
    }
    return source;
}

QStringList takeSetAside()
{
    QStringList out;
    out.swap(setAsideRecord());
    return out;
}

QList<SetAsideLog> takeSetAsideLogs()
{
    return setAsideLogsNamed(takeSetAside());
}

QList<SetAsideLog> setAsideLogsNamed(const QStringList& keptAs)
{
    QList<SetAsideLog> out;
    for (const QString& name : keptAs)
        out << asideWhy().value(name, SetAsideLog{QString(), name, LogAside::Unreadable});
    return out;
}

QStringList setAsideBeside(const QString& path)
{
    QStringList out;
    for (const QString& name : asideByFile().value(FileLock::realPath(path)))
        if (QFileInfo(name).isFile())
            out << name;
    return out;
}

QStringList takeApplied()
{
    QStringList out;
    out.swap(appliedRecord());
    return out;
}

} // namespace jet::detail
