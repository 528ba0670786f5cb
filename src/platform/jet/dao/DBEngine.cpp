#include "DBEngine.h"

#include "DzError.h"
#include "FileLock.h"
#include "JetDigestLearning.h"
#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetFiles.h"
#include "JetLeftovers.h"
#include "JetLogOrigin.h"
#include "JetMaintenance.h"
#include "JetPageFile.h"
#include "JetPassword.h"
#include "JetSalvage.h"
#include "JetSalvageNames.h"
#include "JetSchema.h"
#include "JetSideLogs.h"
#include "JetSqlInternal.h"
#include "JetSqlite.h"
#include "JetWorkBound.h"
#include "WorkspaceImpl.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {

using detail::kJournals;
using detail::kTempMark;
using detail::probe;
using detail::RawDb;
using detail::removeTemp;
using detail::requireWritableFolders;
using detail::Stmt;

namespace {

const QString kEngine = QStringLiteral("DAO.DBEngine");
// The smallest page of a database: a first page still zero is at least this long.
constexpr qint64 kFirstPageLeast = 512;

const QByteArray kDatabaseHeader("SQLite format 3\0", 16);

bool hasDatabaseHeader(const QString& path)
{
    return detail::fileHead(path, 16) == kDatabaseHeader;
}

void requireDatabaseFile(const QString& path)
{
    const QFileInfo fi(path);
    if (path.trimmed().isEmpty())
        raise(ErrFileNotFound, kEngine, path);
    detail::requireRegularFile(path, kEngine);
    if (!fi.exists())
        raise(ErrFileNotFound, kEngine, path);
    if (!hasDatabaseHeader(path))
        raise(ErrUnrecognizedFormat, kEngine, fi.absoluteFilePath());
}

QString storedPassword(sqlite3* db)
{
    Stmt t(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'dzsys_props'", kEngine);
    if (!t.step())
        return QString();
    Stmt s(db, "SELECT value FROM dzsys_props WHERE name = 'pwd'", kEngine);
    return s.step() ? s.text(0) : QString();
}

// Settles the logs beside a file a maintenance route reads; a foreign one that could not be moved aside
// refuses the route (3994, naming it): the file is never read through it, and nothing is made of it that
// the user could take for the register.
detail::SideLogs settle(const QString& src)
{
    const detail::SideLogs logs = detail::settleSideLogs(src);
    if (!logs.blocked.isEmpty())
        detail::raiseLeftover(src, logs.blocked.first(), kEngine);
    if (!logs.kept.isEmpty())
        detail::refuseKept(src, logs, kEngine);
    return logs;
}

bool folderWritable(const QString& file)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(QFileInfo(file).absolutePath()).constData(), W_OK | X_OK,
                       AT_EACCESS) == 0;
}

// Opens a file a route only reads. One the user may not write, or where no file can be made beside it,
// is read as it stands, so that SQLite leaves no log or shared memory beside it that it could not remove:
// the logs were settled, none is left that belongs, and the caller's lock keeps this program's writers
// away. Its own log is read through SQLite's shared memory, which cannot be made where the folder cannot
// be written (3991).
void openSource(RawDb& db, const QString& src, const detail::SideLogs& logs)
{
    const bool folder = folderWritable(src);
    if (logs.belonging.isEmpty() && !(folder && DBEngine::FileWritable(src))) {
        db.openAsItStands(src);
        return;
    }
    if (!folder)
        raise(ErrFolderNotWritable, kEngine, QDir::toNativeSeparators(QFileInfo(src).absolutePath()));
    // One this user may only read: its log read through the shared memory that is there, nothing made.
    if (!DBEngine::FileWritable(src)) {
        detail::requireLogIndex(src, kEngine);
        db.openUntouched(src);
        return;
    }
    db.open(src, false);
}

// VACUUM INTO, on a file whose catalogue it can copy whole. An entry of a kind it does not know (a type
// that reads "Table") would be left out, a table with every row of it, or would make it fail on the
// indexes of that table; a catalogue naming what this connection lacks makes it fail. Either shows the
// file damaged (3049), not the table or collation it stumbled on.
void compactInto(sqlite3* db, const QString& src, const QString& temp)
{
    Stmt known(db, "SELECT 1 FROM sqlite_master WHERE type NOT IN ('table', 'index', 'view', 'trigger')",
               kEngine);
    if (known.step())
        raise(ErrCannotOpenDatabase, kEngine, src);
    Stmt v(db, "VACUUM INTO ?1", kEngine);
    v.bind(1, temp);
    try {
        v.step();
    } catch (const DzError&) {
        const int rc = sqlite3_errcode(db) & 0xff;
        if (rc == SQLITE_ERROR || rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB)
            raise(ErrCannotOpenDatabase, kEngine, src);
        throw;
    }
}

} // namespace

namespace detail {

void RawDb::open(const QString& path, bool create)
{
    const QByteArray name = QFile::encodeName(path);
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    detail::useLogOrigin(); // its logs are known as this program's
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const long n = JetNumberForSqlite(db, rc);
        close();
        raise(n == ErrCannotOpenDatabase || n == ErrUnrecognizedFormat ? n : ErrFileLocked, kEngine, path);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    detail::registerFunctions(db);
}

void RawDb::openAsItStands(const QString& path)
{
    const QByteArray uri =
        "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") + "?mode=ro&immutable=1";
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        close();
        raise(ErrCannotOpenDatabase, kEngine, path);
    }
    sqlite3_extended_result_codes(db, 1);
    detail::registerFunctions(db);
}

void RawDb::openUntouched(const QString& path)
{
    detail::useLogOrigin();
    const QByteArray uri = detail::untouchedUri(path);
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        close();
        raise(ErrFileLocked, kEngine, path);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    detail::registerFunctions(db);
}

void RawDb::close()
{
    if (db)
        sqlite3_close_v2(db);
    db = nullptr;
}
void requireRepairableFile(const QString& path)
{
    const QFileInfo fi(path);
    detail::PageFile pages;
    if (fi.isFile() && !hasDatabaseHeader(path) && pages.open(path))
        return;
    requireDatabaseFile(path);
}

void probe(sqlite3* db, const QString& path)
{
    try {
        detail::readCatalogueBounded(db, path, kEngine);
    } catch (const DzError& e) {
        if (e.number() == ErrUnrecognizedFormat || e.number() == ErrCannotOpenDatabase)
            raise(e.number(), kEngine, path);
        throw;
    }
}

void removeTemp(const QString& temp)
{
    QFile::remove(temp);
    for (const char* suffix : kJournals)
        QFile::remove(temp + QLatin1String(suffix));
}

void requireWritableFolders(std::initializer_list<QString> paths)
{
    for (const QString& p : paths)
        detail::requireWritableFolder(QFileInfo(p).absolutePath(), kEngine);
}

bool ownTemporary(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
        return false;
    if (st.st_size == 0)
        return true; // made and not yet written
    const QByteArray head = fileHead(path, int(kFirstPageLeast));
    if (head.isEmpty())
        return false;
    // A copy killed before its first page was written: the rest of it carries no header to check.
    if (head.count('\0') == head.size())
        return true;
    static const QByteArray starts[] = {
        kDatabaseHeader,
        QByteArray::fromHex("377f0682"),         // a write-ahead log
        QByteArray::fromHex("377f0683"),         // one of the other byte order
        QByteArray::fromHex("d9d505f920a163d7"), // a rollback journal
        QByteArray::fromHex("18e22d00"),         // a log's shared memory (version 3007000, as written here)
        detail::lockFileMark(),                  // a lock file taken over from another login
    };
    return std::any_of(std::begin(starts), std::end(starts),
                       [&](const QByteArray& start) { return head.startsWith(start); });
}

void installNew(const QString& temp, const QString& target, bool replace, const QString& rightsFrom)
{
    giveRights(temp, !rightsFrom.isEmpty() ? rightsFrom : QFileInfo::exists(target) ? target : QString());
    syncPath(temp);
    const QByteArray from = QFile::encodeName(temp);
    const QByteArray to = QFile::encodeName(target);
    if (replace) {
        // The old file's logs must not be applied to the new one; they are kept aside, never deleted.
        keepLogsAside(target);
        if (::rename(from.constData(), to.constData()) != 0)
            raise(ErrDiskOrNetwork, kEngine);
    } else {
        if (::link(from.constData(), to.constData()) != 0)
            raise(errno == EEXIST ? ErrDatabaseExists : ErrDiskOrNetwork, kEngine);
        ::unlink(from.constData());
    }
    syncPath(QFileInfo(target).absolutePath());
    // A database just written whole learns its digest while its pages are still at hand.
    if (fileHead(target, 16) == QByteArray("SQLite format 3\0", 16))
        learnDigestOf(target);
}

void createDatabaseFile(const QString& path, const QString& password)
{
    const QFileInfo fi(path);
    if (path.trimmed().isEmpty())
        raise(ErrInvalidPath, kEngine, path);
    if (fi.exists() || fi.isSymLink())
        raise(ErrDatabaseExists, kEngine);
    if (!fi.absoluteDir().exists())
        raise(ErrInvalidPath, kEngine, path);
    const QString target = fi.absoluteFilePath();
    requireWritableFolders({target});
    FileLock lock;
    if (!lock.acquire(target, FileLock::Exclusive))
        raise(ErrFileInUse, kEngine, target);
    const QString temp = tempFileBeside(target);
    try {
        {
            RawDb db;
            db.open(temp, true);
            detail::exec(db.db, QStringLiteral("PRAGMA journal_mode = WAL"), kEngine);
            ensureMetadata(db.db);
            Stmt s(db.db, "INSERT INTO dzsys_props (name, value) VALUES ('format', '1')", kEngine);
            s.step();
            if (!password.isEmpty()) {
                Stmt p(db.db, "INSERT INTO dzsys_props (name, value) VALUES ('pwd', ?1)", kEngine);
                p.bind(1, hashPassword(password));
                p.step();
            }
        }
        installNew(temp, target, false);
    } catch (...) {
        removeTemp(temp);
        throw;
    }
}

} // namespace detail

// ---------------------------------------------------------------------------------------------------

Workspace DBEngine::CreateWorkspace(const QString& name)
{
    auto w = std::make_shared<WorkspaceImpl>();
    w->name = name;
    return Workspace(w);
}

Workspace DBEngine::DefaultWorkspace()
{
    static Workspace ws = CreateWorkspace(QStringLiteral("#Default Workspace#"));
    return ws;
}

Database DBEngine::OpenDatabase(const QString& path, bool exclusive, bool readOnly, const QString& password)
{
    return DefaultWorkspace().OpenDatabase(path, exclusive, readOnly, password);
}

Database DBEngine::CreateDatabase(const QString& path, const QString& password)
{
    return DefaultWorkspace().CreateDatabase(path, password);
}

void DBEngine::CompactDatabase(const QString& source, const QString& destination, const QString& password)
{
    requireDatabaseFile(source);
    const QString src = QFileInfo(source).absoluteFilePath();
    const QFileInfo dfi(destination);
    if (destination.trimmed().isEmpty() || !dfi.absoluteDir().exists())
        raise(ErrInvalidPath, kEngine, destination);
    if (dfi.exists())
        raise(ErrDatabaseExists, kEngine);
    const detail::SideLogs logs = settle(src);
    const QString dst = FileLock::realPath(destination);
    requireWritableFolders({dst});
    // One this user may only read gets no lock file of his beside it (it could keep its owner off).
    FileLock lock;
    if (!lock.acquire(src, FileLock::Exclusive, DatabaseWritable(src)))
        raise(ErrFileInUse, kEngine, src);
    // Temporary files are made only under their target's lock (see RemoveStaleTemporaries).
    FileLock dstLock;
    if (!dstLock.acquire(dst, FileLock::Exclusive))
        raise(ErrFileInUse, kEngine, dst);
    const QString temp = detail::tempFileBeside(dst);
    try {
        {
            RawDb db;
            openSource(db, src, logs);
            probe(db.db, src);
            detail::noteApplied(logs);
            const QString stored = storedPassword(db.db);
            detail::requirePassword(password, stored, kEngine);
            compactInto(db.db, src, temp);
        }
        detail::installNew(temp, dst, false, src);
    } catch (...) {
        removeTemp(temp);
        throw;
    }
}

void DBEngine::CopyDatabase(const QString& source, const QString& destination, CopyRights rights)
{
    requireDatabaseFile(source);
    const QString src = FileLock::realPath(source);
    const QFileInfo dfi(destination);
    if (destination.trimmed().isEmpty() || !dfi.absoluteDir().exists())
        raise(ErrInvalidPath, kEngine, destination);
    const QString dst = FileLock::realPath(destination);
    if (dst == src)
        raise(ErrInvalidArgument, kEngine);
    detail::requireRegularFile(destination, kEngine);
    requireWritableFolders({dst});
    // A file put in the place of another's would be this user's.
    detail::requireOwnFile(dst, kEngine, QStringLiteral("zastąpić"));
    const detail::SideLogs logs = settle(src);
    FileLock srcLock;
    if (!srcLock.acquire(src, FileLock::Shared, DatabaseWritable(src)))
        raise(ErrFileInUse, kEngine, src);
    FileLock dstLock;
    if (!dstLock.acquire(dst, FileLock::Exclusive))
        raise(ErrFileInUse, kEngine, dst);
    const QString temp = detail::tempFileBeside(dst);
    try {
        {
            RawDb from;
            openSource(from, src, logs);
            probe(from.db, src);
            detail::noteApplied(logs);
            RawDb to;
            to.open(temp, true);
            sqlite3_backup* b = sqlite3_backup_init(to.db, "main", from.db, "main");
            if (!b)
                raiseSqlite(to.db, sqlite3_errcode(to.db), kEngine);
            int rc = sqlite3_backup_step(b, -1);
            sqlite3_backup_finish(b);
            if (rc != SQLITE_DONE)
                raiseSqlite(to.db, rc, kEngine);
        }
        detail::installNew(temp, dst, true,
                           rights == CopyRights::OfSource || !QFileInfo::exists(dst) ? src : dst);
    } catch (...) {
        removeTemp(temp);
        throw;
    }
}

void DBEngine::CopyFile(const QString& source, const QString& destination)
{
    copyBytes(source, destination, true);
}

QString DBEngine::CopyFileToNewName(const QString& source, const QString& stem, const QString& suffix)
{
    detail::requireRegularFile(source, kEngine);
    requireWritableFolders({stem});
    QStringList journals;
    for (const char* j : kJournals)
        if (QFileInfo::exists(source + QLatin1String(j)))
            journals << QLatin1String(j);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    const auto taken = [](const QString& f) { return QFileInfo::exists(f) || QFileInfo(f).isSymLink(); };
    for (int n = 1; n <= 10000; ++n) {
        const QString name =
            stem + QLatin1Char(' ') + stamp + (n > 1 ? QStringLiteral(" (%1)").arg(n) : QString()) + suffix;
        if (taken(name) || std::any_of(std::begin(kJournals), std::end(kJournals),
                                       [&](const char* j) { return taken(name + QLatin1String(j)); }))
            continue;
        QStringList made;
        try {
            // The file with its journals under matching names: SQLite reads them together.
            copyBytes(source, name, false);
            made << name;
            for (const QString& j : std::as_const(journals)) {
                copyBytes(source + j, name + j, false);
                made << name + j;
            }
            // The source's own logs are the copy's own.
            detail::keepOwnLogsWithCopy(FileLock::realPath(source), name);
            return name;
        } catch (const DzError& e) {
            for (const QString& f : std::as_const(made))
                QFile::remove(f);
            // Made by someone else meanwhile (or held): the next number.
            if (e.number() != ErrDatabaseExists && e.number() != ErrFileInUse)
                throw;
        }
    }
    raise(ErrDatabaseExists, kEngine);
}

void DBEngine::copyBytes(const QString& source, const QString& destination, bool replace)
{
    if (source.trimmed().isEmpty())
        raise(ErrFileNotFound, kEngine, source);
    detail::requireRegularFile(source, kEngine);
    const QFileInfo sfi(source);
    if (!sfi.exists())
        raise(ErrFileNotFound, kEngine, source);
    const QFileInfo dfi(destination);
    if (destination.trimmed().isEmpty() || !dfi.absoluteDir().exists())
        raise(ErrInvalidPath, kEngine, destination);
    detail::requireRegularFile(destination, kEngine);
    const QString dst = FileLock::realPath(destination);
    if (dst == FileLock::realPath(source))
        raise(ErrInvalidArgument, kEngine);
    requireWritableFolders({dst});
    FileLock dstLock;
    if (!dstLock.acquire(dst, FileLock::Exclusive))
        raise(ErrFileInUse, kEngine, dst);
    const QString temp = detail::tempFileBeside(dst);
    try {
        detail::copyFileData(source, temp);
        detail::installNew(temp, dst, replace, sfi.absoluteFilePath());
    } catch (...) {
        removeTemp(temp);
        throw;
    }
}

void DBEngine::RenameDatabase(const QString& from, const QString& to, bool replace)
{
    requireDatabaseFile(from);
    const QString src = QFileInfo(from).absoluteFilePath();
    const QFileInfo dfi(to);
    if (to.trimmed().isEmpty() || !dfi.absoluteDir().exists())
        raise(ErrInvalidPath, kEngine, to);
    const QString dst = dfi.absoluteFilePath();
    if (dst == src)
        return;
    detail::requireRegularFile(dst, kEngine);
    requireWritableFolders({src, dst});
    if (replace)
        detail::requireOwnFile(dst, kEngine, QStringLiteral("zastąpić"));
    const detail::SideLogs logs = settle(src);
    FileLock srcLock;
    if (!srcLock.acquire(src, FileLock::Exclusive))
        raise(ErrFileInUse, kEngine, src);
    FileLock dstLock;
    if (!dstLock.acquire(dst, FileLock::Exclusive))
        raise(ErrFileInUse, kEngine, dst);
    if (QFileInfo(src + QStringLiteral("-wal")).size() > 0) {
        // Rows still in the journal go into the file, which then moves alone.
        RequireWritableFile(src);
        RawDb db;
        db.open(src, false);
        detail::exec(db.db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), kEngine);
        detail::noteApplied(logs);
    }
    QFile::remove(src + QStringLiteral("-wal"));
    QFile::remove(src + QStringLiteral("-shm"));
    const QByteArray a = QFile::encodeName(src);
    const QByteArray b = QFile::encodeName(dst);
    if (replace) {
        // The replaced file's logs are no longer of the file at its name: kept aside, never deleted.
        detail::keepLogsAside(dst);
        if (::rename(a.constData(), b.constData()) != 0)
            raise(ErrDiskOrNetwork, kEngine);
    } else {
        if (::link(a.constData(), b.constData()) != 0)
            raise(errno == EEXIST ? ErrDatabaseExists : ErrDiskOrNetwork, kEngine);
        ::unlink(a.constData());
    }
    detail::syncPath(dfi.absolutePath());
}

QString DBEngine::TemporaryBeside(const QString& target, const QString& kind)
{
    const QString name = detail::tempFileBeside(target, kind.toUtf8().constData());
    try {
        detail::giveRights(name, target);
    } catch (...) {
        QFile::remove(name);
        throw;
    }
    return name;
}

int DBEngine::RemoveStaleTemporaries(const QString& folder, const QString& prefix)
{
    static const QRegularExpression name(QStringLiteral(R"(^\.(.+)\.~dz~[A-Za-z0-9]{6}\.(tmp|odtwarzana)$)"));
    if (folder.isEmpty())
        return 0;
    const QDir dir(folder);
    // The original a repair of the file named by prefix keeps beside it: "<base name> przed naprawą <date>".
    const QString kept = QFileInfo(prefix).completeBaseName() + detail::kKeptOriginal + QLatin1Char(' ');
    int removed = 0;
    for (const QString& f : dir.entryList({QLatin1Char('*') + kTempMark + QLatin1Char('*')},
                                          QDir::Files | QDir::Hidden | QDir::System)) {
        // The targets it was made for: the temporary file of a temporary file names both.
        QStringList targets;
        for (QRegularExpressionMatch m = name.match(f); m.hasMatch(); m = name.match(targets.last()))
            targets << m.captured(1);
        if (targets.isEmpty() || !(targets.last().startsWith(prefix, Qt::CaseInsensitive) ||
                                   targets.last().startsWith(kept, Qt::CaseInsensitive)))
            continue;
        // Temporary files are made only under the exclusive lock of their target.
        std::vector<FileLock> locks(size_t(targets.size()));
        bool free = true;
        for (qsizetype i = 0; free && i < targets.size(); ++i)
            free = locks[size_t(i)].acquire(dir.absoluteFilePath(targets.at(i)), FileLock::Exclusive);
        const QString path = dir.absoluteFilePath(f);
        if (!free || !detail::ownTemporary(path))
            continue;
        if (QFile::remove(path))
            ++removed;
        for (const char* suffix : kJournals)
            QFile::remove(path + QLatin1String(suffix));
    }
    // Lock files a killed run left, of names whose files have moved on too.
    FileLock::removeUnusedIn(folder);
    return removed;
}

bool DBEngine::IsDatabaseFile(const QString& path)
{
    if (!QFileInfo(path).isFile() || !hasDatabaseHeader(path))
        return false;
    sqlite3* db = nullptr;
    const QByteArray uri = detail::untouchedUri(path);
    const int rc = sqlite3_open_v2(uri.constData(), &db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    bool ok = false;
    if (rc == SQLITE_OK) {
        const detail::WorkBound bound(db, path);
        ok = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close_v2(db);
    return ok;
}

} // namespace jet
