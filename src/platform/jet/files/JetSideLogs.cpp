#include "JetSideLogs.h"

#include "DzError.h"
#include "FileLock.h"
#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetFiles.h"
#include "JetLeftovers.h"
#include "JetLogCheck.h"
#include "JetLogOrigin.h"
#include "JetSqlite.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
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

QStringList& appliedRecord()
{
    static auto* names = new QStringList;
    return *names;
}

// Why each log of unknown origin was applied, by its path.
QHash<QString, AppliedLog>& appliedWhy()
{
    static auto* records = new QHash<QString, AppliedLog>;
    return *records;
}

LogApplied appliedReason(LogChoice how)
{
    switch (how) {
    case LogChoice::Unasked:
        return LogApplied::Unasked;
    case LogChoice::Stopped:
        return LogApplied::Stopped;
    case LogChoice::Answered:
        break;
    }
    return LogApplied::Answered;
}

// Notes why a log of unknown origin is applied; with now, that it was (once, however often it is judged).
void noteAppliedLog(const QString& logPath, const LogJudgement& judged, bool now)
{
    appliedWhy().insert(logPath,
                        AppliedLog{logPath, appliedReason(judged.how), judged.damaged, judged.aloneWhole});
    if (now && !appliedRecord().contains(logPath))
        appliedRecord() << logPath;
}

// Why each log was set aside, by the name it is kept under (the file it lay beside with it).
QHash<QString, SetAsideLog>& asideWhy()
{
    static auto* records = new QHash<QString, SetAsideLog>;
    return *records;
}

LogAside asideReason(const LogJudgement& judged)
{
    switch (judged.verdict) {
    case LogVerdict::Earlier:
        return LogAside::Earlier;
    case LogVerdict::Declined:
        switch (judged.how) {
        case LogChoice::Unasked:
            return LogAside::Unasked;
        case LogChoice::Stopped:
            return LogAside::Stopped;
        case LogChoice::Answered:
            break;
        }
        return LogAside::Declined;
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

namespace {

// Files can be made in the file's folder (for the effective user).
bool folderWritable(const QString& path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK | X_OK,
                       AT_EACCESS) == 0;
}

// What can be done with a log beside path that is not the file's own: Movable where it can be moved aside
// or, applied, removed (the folder writable and searchable, the disk not read-only, and where the folder
// has the sticky bit, the log or the folder this user's); with file, where this user may write the file
// too (one who may only read it applies no log and leaves nothing beside it).
LogKept applicable(const QString& path, const QString& logPath, bool file)
{
    if (const long n = writeRefusal(QFileInfo(path).absolutePath(), true))
        return n == ErrDiskReadOnly ? LogKept::DiskReadOnly : LogKept::Folder;
    if (unremovableHere(logPath))
        return LogKept::Sticky;
    if (file && writeRefusal(path, false))
        return LogKept::FileReadOnly;
    return LogKept::Movable;
}

struct Judged
{
    QString suffix;
    SideLog log;
    LogVerdict verdict = LogVerdict::Nothing;
    LogJudgement judged;
    LogKept mayApply = LogKept::Movable;
};

SideLog readLog(const QString& logPath, const char* suffix)
{
    return std::strcmp(suffix, "-wal") == 0 ? readWal(logPath) : readJournal(logPath);
}

// Judges each log beside path, the journal first (SQLite rolls a hot journal back before it reads a log);
// file: whether this user's right to write the file decides what can be done with them. Nothing is
// written.
std::vector<Judged> judge(const QString& path, const QStringList& structureTables, bool file)
{
    std::vector<Judged> out;
    for (const char* suffix : kLogs) {
        const QString logPath = path + QLatin1String(suffix);
        const QFileInfo fi(logPath);
        if (!fi.isFile() || fi.size() <= 0)
            continue;
        Judged j;
        j.suffix = QLatin1String(suffix);
        j.log = readLog(logPath, suffix);
        // Decided before anything is asked: only what can be carried out is.
        j.mayApply = applicable(path, logPath, file);
        j.judged = judgeLog(path, j.suffix, j.log, structureTables, j.mayApply);
        j.verdict = j.judged.verdict;
        out.push_back(j);
    }
    return out;
}

// The name of a log set aside beside the file fi: "<name> dziennik obcy <date>[ (n)].<ext>-wal" (or
// "-journal"); its parts before and after the date and number.
QString asideStem(const QFileInfo& fi)
{
    return fi.completeBaseName() + QStringLiteral(" dziennik obcy ");
}

QString asideExt(const QFileInfo& fi)
{
    return fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
}

// Moves a log that does not belong aside, keeping it byte for byte under a name that says what it is;
// gives that name. Empty when the move is refused as the log stands: another login's log in a folder with
// the sticky bit, a folder or disk this user cannot write. The log then stays where it is, unread.
QString setAside(const QString& path, const QString& suffix)
{
    const QFileInfo fi(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    const QString stem = fi.absolutePath() + QLatin1Char('/') + asideStem(fi) + stamp;
    const QString ext = asideExt(fi) + suffix;
    const QByteArray from = QFile::encodeName(path + suffix);
    for (int n = 1; n <= 10000; ++n) {
        const QString name = stem + (n > 1 ? QStringLiteral(" (%1)").arg(n) : QString()) + ext;
        const QByteArray to = QFile::encodeName(name);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
            if (suffix == QLatin1String("-wal"))
                QFile::remove(path + QStringLiteral("-shm")); // an index of the moved log only
            syncPath(fi.absolutePath());
            setAsideRecord() << name;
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
        asideWhy().insert(name, SetAsideLog{path, name, asideReason(j.judged), j.judged.damaged});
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
    if (!QFileInfo(path).isFile())
        return out;
    out.blocked = takeOverLeftovers(path);
    if (!out.blocked.isEmpty() || !logsBeside(path))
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
    // The judgement writes nothing; a log that is not the file's own and cannot be moved aside, or removed
    // once applied, stays where it is, unread, and the file is read as it stands.
    const bool movable = folderWritable(path);
    bool damaged = false;
    // A hot journal that cannot be rolled back stays, and the file is read through it, read-only.
    const auto keptThrough = [&out, &path](const Judged& j, LogKept why) {
        out.kept << path + j.suffix;
        out.keptWhy << why;
        out.through = path + j.suffix;
    };
    for (const Judged& j : judge(path, structureTables, true)) {
        damaged = damaged || j.judged.damaged;
        const bool journal = j.suffix == QLatin1String("-journal");
        if (j.verdict == LogVerdict::Kept && j.judged.readThrough) {
            keptThrough(j, j.judged.kept);
        } else if (j.verdict == LogVerdict::Kept) {
            out.kept << path + j.suffix;
            out.keptWhy << j.judged.kept;
        } else if (j.verdict == LogVerdict::Own && journal && j.mayApply != LogKept::Movable) {
            // The file's own: SQLite's reading of it, as the file cannot be written back from it here.
            keptThrough(j, j.mayApply);
        } else if (verdictSetsAside(j.verdict)) {
            if (const QString aside = j.mayApply == LogKept::Movable ? setAsideFor(path, j) : QString();
                !aside.isEmpty()) {
                out.setAside << aside;
            } else {
                out.kept << path + j.suffix;
                out.keptWhy << (j.mayApply == LogKept::Movable ? LogKept::Folder : j.mayApply);
            }
        } else if (j.verdict == LogVerdict::Own || j.verdict == LogVerdict::Accepted) {
            if (journal) {
                // Rolled back only where the file can be written and the journal then removed.
                if (!movable)
                    raise(ErrFolderNotWritable, kEngine,
                          QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
                if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0)
                    raise(ErrOwnJournalReadOnly, kEngine, QDir::toNativeSeparators(path),
                          QDir::toNativeSeparators(path + j.suffix));
                rollBack(path, j.log);
                if (j.verdict == LogVerdict::Accepted)
                    noteAppliedLog(path + j.suffix, j.judged, true);
            } else {
                out.belonging << j.suffix;
                if (j.verdict == LogVerdict::Accepted) {
                    out.accepted << path + j.suffix;
                    noteAppliedLog(path + j.suffix, j.judged, false);
                }
            }
            // A log SQLite cannot read (its header damaged): the file is read through it by the repair.
            if (!j.log.headerWhole)
                raise(ErrCannotOpenDatabase, kEngine, path);
        }
    }
    // The reading taken of a log of unknown origin is not whole: the file is damaged, and said so.
    if (damaged)
        raise(ErrCannotOpenDatabase, kEngine, path);
    return out;
}

SideLogs judgeSideLogs(const QString& file, const QStringList& structureTables)
{
    useLogOrigin();
    const QString path = FileLock::realPath(file);
    SideLogs out;
    if (const QStringList blocked = takeOverLeftovers(path, true); !blocked.isEmpty())
        raiseLeftover(path, blocked.first(), kEngine);
    if (!logsBeside(path))
        return out;
    if (sqliteLocksHeld(path))
        raise(ErrFileInUse, kEngine, path);
    // The repair replaces the file: this user's right to write the file itself does not matter.
    for (const Judged& j : judge(path, structureTables, false)) {
        // The file is never rebuilt beside a log it was not read through and that would stay with it.
        if (j.verdict == LogVerdict::Kept)
            raiseLogKept(path, path + j.suffix, j.judged.kept, kEngine, false, j.judged.readThrough);
        if (verdictSetsAside(j.verdict)) {
            const QString aside = j.mayApply == LogKept::Movable ? setAsideFor(path, j) : QString();
            if (aside.isEmpty())
                raiseLogKept(path, path + j.suffix,
                             j.mayApply == LogKept::Movable ? LogKept::Folder : j.mayApply, kEngine);
            out.setAside << aside;
        } else if (j.verdict == LogVerdict::Own || j.verdict == LogVerdict::Accepted) {
            out.belonging << j.suffix;
            if (j.verdict == LogVerdict::Accepted) {
                out.accepted << path + j.suffix;
                noteAppliedLog(path + j.suffix, j.judged, false);
            }
        }
    }
    return out;
}

void keepLogsAside(const QString& path)
{
    if (!QFileInfo::exists(path + QStringLiteral("-wal")) &&
        !QFileInfo::exists(path + QStringLiteral("-journal")) &&
        !QFileInfo::exists(path + QStringLiteral("-shm")))
        return;
    if (sqliteLocksHeld(path))
        raise(ErrFileInUse, kEngine, path);
    for (const char* suffix : kLogs) {
        const QString log = path + QLatin1String(suffix);
        if (QFileInfo(log).size() <= 0)
            continue;
        const QString name = setAside(path, QLatin1String(suffix));
        if (name.isEmpty()) {
            const LogKept why = applicable(path, log, false);
            raiseLogKept(path, log, why == LogKept::Movable ? LogKept::Folder : why, kEngine, true);
        }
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

QStringList setAsideLogsBeside(const QString& file)
{
    const QFileInfo fi(FileLock::realPath(file));
    const QRegularExpression named(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(asideStem(fi)) +
        QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}\\.[0-9]{2}\\.[0-9]{2}( \\([0-9]{1,5}\\))?") +
        QRegularExpression::escape(asideExt(fi)) + QStringLiteral("-(wal|journal)")));
    const QDir folder(fi.absolutePath());
    QStringList out;
    for (const QString& name :
         folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name)) {
        if (!named.match(name).hasMatch())
            continue;
        // Only a regular file of this folder, as it is now: no link, whatever the listing said.
        const QString log = folder.filePath(name);
        struct stat st;
        if (::lstat(QFile::encodeName(log).constData(), &st) == 0 && S_ISREG(st.st_mode))
            out << log;
    }
    return out;
}

QStringList takeApplied()
{
    QStringList out;
    out.swap(appliedRecord());
    return out;
}

QList<AppliedLog> appliedLogsNamed(const QStringList& logs)
{
    QList<AppliedLog> out;
    for (const QString& log : logs)
        out << appliedWhy().value(log, AppliedLog{log});
    return out;
}

void noteApplied(const SideLogs& logs)
{
    for (const QString& log : logs.accepted) {
        // The file was read through it: it is the file's own, so that the session's work after the answer
        // outlives a kill.
        const QString suffix =
            log.endsWith(QLatin1String("-wal")) ? QStringLiteral("-wal") : QStringLiteral("-journal");
        adoptLog(log.chopped(suffix.size()), suffix);
        if (!appliedRecord().contains(log))
            appliedRecord() << log;
    }
}

void refuseKept(const QString& path, const SideLogs& logs, const QString& source)
{
    const QString log = logs.kept.value(0);
    raiseLogKept(path, log, logs.keptWhy.value(0, LogKept::Folder), source, false,
                 !log.isEmpty() && log == logs.through);
}

} // namespace jet::detail
