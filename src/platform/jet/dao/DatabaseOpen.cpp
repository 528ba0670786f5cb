#include "Database.h"

#include "DatabaseImpl.h"
#include "DzError.h"
#include "JetDigestLearning.h"
#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetFiles.h"
#include "JetLeftovers.h"
#include "JetLogOrigin.h"
#include "JetLogReading.h"
#include "JetPassword.h"
#include "JetSchema.h"
#include "JetSideLogs.h"
#include "JetSqlInternal.h"
#include "JetSqlite.h"
#include "JetWorkBound.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

// Opening a database file: the checks before SQLite sees it, the connection, and the check of its pages.

namespace jet {

using detail::Stmt;

namespace {
const QString kDb = QStringLiteral("DAO.Database");
const QString kWs = QStringLiteral("DAO.Workspace");
constexpr int kBusyTimeoutMs = 5000;

// The layer's tables are in the file.
bool hasMetadata(sqlite3* db)
{
    Stmt s(
        db,
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('dzsys_props', 'dzsys_fields')",
        kWs);
    return s.step() && s.int64(0) == 2;
}

// What SQLite's quick check finds in the pages of a file's trees (its indexes are not compared with their
// tables). Unknown: the check was stopped at its budget or failed otherwise than on damage (a lock).
enum class Pages { Whole, Damaged, Unknown };

Pages checkStatement(sqlite3* db, const QString& sql)
{
    try {
        Stmt s(db, sql, kWs);
        return s.step() && s.text(0) == QLatin1String("ok") && !s.step() ? Pages::Whole : Pages::Damaged;
    } catch (const DzError& e) {
        const bool damaged = DamageError(e.number());
        ErrIgnore(damaged ? "a check that cannot read the file finds it damaged"
                          : "a check that was stopped or met a lock finds nothing");
        return damaged ? Pages::Damaged : Pages::Unknown;
    }
}

// SQLite's quick check of the whole file (every tree, the freelist, and no page in two places), bounded by
// the budget, its progress told as pages read.
Pages wholeCheck(sqlite3* db, int budgetMs, const std::function<void(int, int)>& progress)
{
    std::function<bool(qint64, qint64)> tell;
    if (progress)
        tell = [&progress](qint64 done, qint64 total) {
            progress(int(done), int(total));
            return true;
        };
    switch (detail::wholeFileCheck(db, "PRAGMA quick_check", budgetMs, tell, kWs)) {
    case detail::FileCheck::Whole:
        return Pages::Whole;
    case detail::FileCheck::Damaged:
        return Pages::Damaged;
    case detail::FileCheck::Unknown:
        break;
    }
    return Pages::Unknown;
}

// Every page of the file checks out.
bool pagesWhole(sqlite3* db)
{
    return checkStatement(db, QStringLiteral("PRAGMA quick_check(1)")) == Pages::Whole;
}
} // namespace

std::shared_ptr<DatabaseImpl> DatabaseImpl::open(const QString& path, bool exclusive, bool readOnly,
                                                 const QString& password, bool untouched)
{
    const QFileInfo fi(path);
    if (path.trimmed().isEmpty())
        raise(ErrFileNotFound, kWs, path);
    detail::requireRegularFile(path, kWs);
    if (!fi.exists())
        raise(ErrFileNotFound, kWs, path);
    auto d = std::make_shared<DatabaseImpl>();
    d->path = fi.absoluteFilePath();
    d->exclusive = exclusive;
    d->readOnly = readOnly || untouched;
    d->untouched = untouched;
    // A file that is not an SQLite database (an empty file included) is refused before SQLite sees it,
    // and before any lock file is made beside it.
    const QByteArray head = detail::fileHead(d->path, 20);
    if (head.isEmpty() && fi.size() > 0)
        raise(ErrFileLocked, kWs, d->path);
    if (!head.startsWith(QByteArray("SQLite format 3\0", 16)))
        raise(ErrUnrecognizedFormat, kWs, d->path);
    // Format versions SQLite never writes: a damaged header, which settling the journal mode would
    // rewrite before the file could be kept as found.
    if (!detail::headerVersionsKnown(head))
        raise(ErrCannotOpenDatabase, kWs, d->path);
    // For the effective user: permission bits decide as the kernel applies them to him.
    const bool writable =
        !untouched && ::faccessat(AT_FDCWD, QFile::encodeName(d->path).constData(), W_OK, AT_EACCESS) == 0;
    // Where no file can be made beside it, not even a read-only open writes the file back from its log.
    const bool folderWritable =
        ::faccessat(AT_FDCWD, QFile::encodeName(fi.absolutePath()).constData(), W_OK | X_OK, AT_EACCESS) == 0;
    // The logs beside it are judged before SQLite or a lock file touches it. A foreign one that could not
    // be moved aside is never read: the file is opened only to be read, as it stands.
    const detail::SideLogs logs = detail::settleSideLogs(d->path);
    // Another login's files that cannot be taken over: the file as it stands, naming him.
    if (!logs.blocked.isEmpty()) {
        if (!d->readOnly)
            detail::raiseLeftover(d->path, logs.blocked.first(), kWs);
        d->asItStands = true;
    }
    if (!logs.kept.isEmpty()) {
        if (!d->readOnly)
            detail::refuseKept(d->path, logs, kWs);
        d->asItStands = true;
        // A hot journal that cannot be rolled back: the file as SQLite reads it, through the journal.
        if (!logs.through.isEmpty()) {
            const detail::SideLog journal = detail::readJournal(logs.through);
            d->reading = std::make_shared<detail::FileReading>(d->path, logs.through, &journal);
        }
    }
    if (!d->readOnly && !writable)
        detail::requireWritableFile(d->path, kWs);
    // Writing needs SQLite's log and shared memory beside the file.
    if (!d->readOnly && !folderWritable)
        detail::requireWritableFolder(fi.absolutePath(), kWs);
    // A file not yet known to be the program's, or one this user may only read, gets nothing made beside
    // it (a file of his there could block its owner): only its own lock.
    d->reader = d->readOnly && !untouched && !(writable && folderWritable);
    if (!d->lock.acquire(d->path, exclusive ? FileLock::Exclusive : FileLock::Shared,
                         !untouched && !d->reader))
        raise(ErrFileInUse, kWs, d->path);
    // A session whose logs could not be recorded would leave them of unknown origin: where another login's
    // session holds a lock file this user cannot write, the file is opened only to be read.
    if (!d->readOnly && detail::lockFileUnwritable(d->path)) {
        d->lock.release();
        detail::raiseLeftover(d->path, FileLock::lockPathFor(d->path), kWs);
    }
    try {
        d->connect(d->readOnly, writable && folderWritable, password);
        // A log of unknown origin taken is applied once the file was read through it.
        if (d->logRead)
            detail::noteApplied(logs);
    } catch (...) {
        // A refused file keeps no lock file of ours beside it.
        d->lock.release();
        FileLock::removeUnused(d->path);
        throw;
    }
    return d;
}

void DatabaseImpl::connect(bool readOnly, bool writable, const QString& password)
{
    DatabaseImpl* d = this;
    const QFileInfo log(d->path + QStringLiteral("-wal"));
    const bool logFound = log.exists() && log.size() > 0;
    QByteArray name = QFile::encodeName(d->path);
    int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
    // A reader who may not write the file (or its folder) makes no log or shared memory beside it: a live
    // writer's are there already and are read as they are, without them the file is read as it stands.
    // The rows of a log left without its shared memory are not hidden by that: the file is opened as
    // below and refused.
    const bool sideFree = reader && !(logFound && !QFileInfo::exists(d->path + QStringLiteral("-shm")));
    if (reader && !sideFree && !untouched && !asItStands)
        detail::requireLogIndex(d->path, kWs);
    if (sideFree) {
        name = detail::untouchedUri(d->path);
        flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    }
    if (untouched || asItStands) {
        name = asItStands ? "file:" + QUrl::toPercentEncoding(d->path, "/") + "?mode=ro&immutable=1"
                          : detail::untouchedUri(d->path);
        flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    }
    d->logRead = !name.contains("immutable=1");
    detail::useLogOrigin(); // its logs are known as this program's
    int rc = SQLITE_CANTOPEN;
    if (d->reading)
        rc = (d->db = d->reading->openAgain()) ? SQLITE_OK : SQLITE_CANTOPEN;
    else
        rc = sqlite3_open_v2(name.constData(), &d->db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const long n = JetNumberForSqlite(d->db, rc);
        sqlite3_close_v2(d->db);
        d->db = nullptr;
        raise(n == ErrCannotOpenDatabase || n == ErrUnrecognizedFormat ? n : ErrFileLocked, kWs, d->path);
    }
    sqlite3_extended_result_codes(d->db, 1);
    sqlite3_busy_timeout(d->db, kBusyTimeoutMs);
    detail::registerFunctions(d->db);
    // A larger page cache (taken as pages are read) keeps the tables of a big list in memory.
    sqlite3_exec(d->db, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    try {
        try {
            detail::readCatalogueBounded(d->db, d->path, kWs);
        } catch (const DzError& e) {
            if (writable || untouched || asItStands || e.number() != ErrFileLocked)
                throw;
            // Rows of the file's own log are read through its shared memory alone, which SQLite could
            // not make: they are never hidden by a read as the file stands.
            if (logFound) {
                detail::requireWritableFolder(QFileInfo(d->path).absolutePath(), kWs);
                throw;
            }
            // A read-only file in WAL mode without its shared-memory file: read it as immutable.
            sqlite3_close_v2(d->db);
            d->db = nullptr;
            const QByteArray uri = "file:" + QUrl::toPercentEncoding(d->path, "/") + "?immutable=1";
            d->logRead = false;
            rc = sqlite3_open_v2(uri.constData(), &d->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
            if (rc != SQLITE_OK)
                raise(ErrFileLocked, kWs, d->path);
            sqlite3_extended_result_codes(d->db, 1);
            detail::registerFunctions(d->db);
            detail::readCatalogueBounded(d->db, d->path, kWs);
        }
        const QString stored = d->property(QStringLiteral("pwd"));
        detail::requirePassword(password, stored, kWs);
        if (readOnly) {
            detail::exec(d->db, QStringLiteral("PRAGMA query_only = 1"), kWs);
        } else {
            bool wal = false;
            {
                Stmt mode(d->db, "PRAGMA journal_mode", kWs);
                wal = mode.step() && mode.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
            }
            const bool metadata = hasMetadata(d->db);
            // Settling the journal mode and the layer's tables writes into the file's header and
            // catalogue: only into a file whose pages check out (a damaged one stays as it was, for
            // its repair).
            if ((!wal || !metadata) && !pagesWhole(d->db))
                raise(ErrCannotOpenDatabase, kWs, d->path);
            if (!wal) {
                try {
                    detail::exec(d->db, QStringLiteral("PRAGMA journal_mode = WAL"), kWs);
                } catch (const DzError&) {
                    ErrIgnore("another connection holds the file in the old journal mode; it stays as it is");
                }
            }
            if (!metadata)
                detail::ensureMetadata(d->db);
        }
    } catch (const DzError& e) {
        // An interrupted transaction of another program (a hot journal) is not rolled back here, and a
        // log left beside a refused file is not written into it.
        const bool hotJournal = untouched && sqlite3_extended_errcode(d->db) == SQLITE_READONLY_ROLLBACK;
        if (logFound)
            sqlite3_db_config(d->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close_v2(d->db);
        d->db = nullptr;
        if (hotJournal)
            raise(ErrFileLocked, kWs, d->path);
        // The workspace raises it; the engine's own words stay in the source.
        const qsizetype engine = e.source().indexOf(QLatin1String(" ["));
        const QString where = kWs + (engine >= 0 ? e.source().mid(engine) : QString());
        if (e.number() == ErrUnrecognizedFormat || e.number() == ErrCannotOpenDatabase)
            throw DzError(e.number(), ErrorDescription(e.number(), d->path), where).withFile(d->path);
        throw DzError(e.number(), e.description(), where).withFile(e.file());
    }
    d->journal.attach(d->db);
}

bool Database::CheckPages(int budgetMs, const std::function<void(int, int)>& progress) const
{
    DatabaseImpl& impl = d();
    impl.ensureOpen(kDb);
    const Pages found = wholeCheck(impl.db, budgetMs, progress);
    if (found == Pages::Damaged)
        raise(ErrCannotOpenDatabase, kDb, impl.path);
    // A file whose every page was read learns its digest where it is not known.
    if (found == Pages::Whole)
        detail::learnDigestOf(impl.path);
    return found == Pages::Whole;
}

} // namespace jet
