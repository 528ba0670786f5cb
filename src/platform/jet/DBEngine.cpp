#include "DBEngine.h"

#include "DzError.h"
#include "FileLock.h"
#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetFiles.h"
#include "JetLogOrigin.h"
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

using detail::Stmt;

namespace {

const QString kEngine = QStringLiteral("DAO.DBEngine");
// The mark in the names of this layer's temporary files: ".<target>.~dz~XXXXXX.<kind>".
const QString kTempMark = QStringLiteral(".~dz~");
// What the name of the original a repair keeps beside the file says after the file's base name.
const QString kKeptOriginal = QStringLiteral(" przed naprawą");
// The smallest page of a database: a first page still zero is at least this long.
constexpr qint64 kFirstPageLeast = 512;

// A connection used by maintenance (the caller holds the file lock).
class RawDb
{
public:
    RawDb() = default;
    ~RawDb() { close(); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void open(const QString& path, bool create)
    {
        const QByteArray name = QFile::encodeName(path);
        const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
        detail::useLogOrigin(); // its logs are known as this program's
        const int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const long n = JetNumberForSqlite(db, rc);
            close();
            raise(n == ErrCannotOpenDatabase || n == ErrUnrecognizedFormat ? n : ErrFileLocked, kEngine,
                  path);
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 5000);
        detail::registerFunctions(db);
    }
    // Reads the file as it stands: no journal beside it is applied, nothing is made or written.
    void openAsItStands(const QString& path)
    {
        const QByteArray uri = "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") +
                               "?mode=ro&immutable=1";
        if (sqlite3_open_v2(uri.constData(), &db,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            close();
            raise(ErrCannotOpenDatabase, kEngine, path);
        }
        sqlite3_extended_result_codes(db, 1);
        detail::registerFunctions(db);
    }
    void close()
    {
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
    }
    sqlite3* db = nullptr;
};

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

// A file the repair takes: one with the database header, or one whose magic string is damaged but whose
// page 1 the page reader reads whole.
void requireRepairableFile(const QString& path)
{
    const QFileInfo fi(path);
    detail::PageFile pages;
    if (fi.isFile() && !hasDatabaseHeader(path) && pages.open(path))
        return;
    requireDatabaseFile(path);
}

// Reads the schema so that a damaged or foreign file shows itself (3343 / 3049).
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

QString storedPassword(sqlite3* db)
{
    Stmt t(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'dzsys_props'", kEngine);
    if (!t.step())
        return QString();
    Stmt s(db, "SELECT value FROM dzsys_props WHERE name = 'pwd'", kEngine);
    return s.step() ? s.text(0) : QString();
}

// The files SQLite keeps beside a database: they belong to it as it stands.
constexpr const char* kJournals[] = {"-wal", "-shm", "-journal"};

// A temporary file with every journal SQLite may have left beside it.
void removeTemp(const QString& temp)
{
    QFile::remove(temp);
    for (const char* suffix : kJournals)
        QFile::remove(temp + QLatin1String(suffix));
}

// Files can be made in the folders of the paths given (for the effective user: a folder of others, a
// read-only disk).
void requireWritableFolders(std::initializer_list<QString> paths)
{
    for (const QString& p : paths)
        detail::requireWritableFolder(QFileInfo(p).absolutePath(), kEngine);
}

// Settles the logs beside a file a maintenance route reads; a foreign one that could not be moved aside
// refuses the route (3994, naming it): the file is never read through it, and nothing is made of it that
// the user could take for the register.
detail::SideLogs settle(const QString& src)
{
    const detail::SideLogs logs = detail::settleSideLogs(src);
    if (!logs.kept.isEmpty())
        raise(ErrForeignLogKept, kEngine, QDir::toNativeSeparators(src),
              QDir::toNativeSeparators(logs.kept.first()));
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
    db.open(src, false);
}

// What a read that changes nothing finds. Whole: nothing in a journal beside it (one is used only once it
// is known to belong to the file), known format versions in its header and pages that check out.
// Damaged: nothing beside it, and its header or SQLite finds it damaged or no database (Refused); nothing
// would change it before its pages are read, so SQLite need not read it again (on a hostile file each of
// its reads may take long). Unknown: a journal beside it holds something.
enum class AsFound { Whole, Damaged, Refused, Unknown };

AsFound readAsFound(const QString& path, const QList<TableDef>& structure)
{
    for (const char* j : {"-journal", "-wal"})
        if (QFileInfo(path + QLatin1String(j)).size() > 0)
            return AsFound::Unknown;
    // SQLite walks only trees the page reader found sound.
    if (!detail::headerVersionsKnown(detail::fileHead(path, 20)) || !detail::treesSound(path))
        return AsFound::Damaged;
    sqlite3* db = nullptr;
    const QByteArray uri = detail::untouchedUri(path);
    AsFound found = AsFound::Unknown;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK) {
        detail::registerFunctions(db); // the collation the file's indexes are checked by
        int rc = SQLITE_OK;
        {
            const detail::WorkBound bound(db, path);
            rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) & 0xff;
        }
        // Whole also needs every leaf's records to be of its table's shape, which SQLite never checks.
        if (rc == SQLITE_OK)
            found = detail::integrityProblems(db).isEmpty() && detail::catalogueMatches(db, structure) &&
                            detail::recordsFit(db, path, kEngine)
                        ? AsFound::Whole
                        : AsFound::Damaged;
        // A header field SQLite refuses (its schema format) or a read past the work bound: the pages
        // are read all the same.
        else if (rc == SQLITE_CORRUPT || rc == SQLITE_ERROR || rc == SQLITE_INTERRUPT)
            found = AsFound::Damaged;
        else if (rc == SQLITE_NOTADB)
            found = AsFound::Refused;
    }
    sqlite3_close_v2(db);
    return found;
}

// Copies a file SQLite reads as it stands into temp (made empty), when SQLite finds it sound, its
// catalogue says what its objects are and every leaf holds records of its table's shape (known already
// when whole). False, with temp empty again, when not, or when anything on the way fails: the file is
// then read page by page, never refused.
bool copyAsItStands(RawDb& from, const QString& source, const QString& target, const QString& temp,
                    bool whole, const QList<TableDef>& structure)
{
    // SQLite walks only trees the page reader found sound.
    if (!whole && !detail::treesSound(source))
        return false;
    try {
        from.openAsItStands(source);
        probe(from.db, target);
        if (!whole && (!detail::integrityProblems(from.db).isEmpty() ||
                       !detail::catalogueMatches(from.db, structure) || !detail::recordsFit(from.db, source, kEngine)))
            return false;
        Stmt v(from.db, "VACUUM INTO ?1", kEngine);
        v.bind(1, temp);
        v.step();
        return true;
    } catch (const DzError& e) {
        // Disk and memory failures stop the repair; whatever SQLite finds in the file itself sends it to
        // the page reader.
        if (e.number() == ErrDiskFull || e.number() == ErrDiskOrNetwork || e.number() == ErrResources)
            throw;
        ErrIgnore("repair: a file SQLite cannot copy is read page by page");
    }
    // temp keeps its mode and owner; what a failed copy wrote into it and beside it goes.
    from.close();
    for (const char* suffix : kJournals)
        QFile::remove(temp + QLatin1String(suffix));
    if (!QFile::resize(temp, 0))
        raise(ErrDiskOrNetwork, kEngine);
    return false;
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
    };
    return std::any_of(std::begin(starts), std::end(starts),
                       [&](const QByteArray& start) { return head.startsWith(start); });
}

QString tempFileBeside(const QString& target, const char* kind)
{
    const QFileInfo fi(target);
    requireWritableFolder(fi.absolutePath(), kEngine);
    // Made private (0600): a copy is written whole before it gets the permissions of what it becomes,
    // which may not let even its owner write (a register of 0444).
    QTemporaryFile tmp(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + kTempMark +
                       QStringLiteral("XXXXXX.") + QLatin1String(kind));
    tmp.setAutoRemove(false);
    if (!tmp.open())
        raise(ErrFolderNotWritable, kEngine, QDir::toNativeSeparators(fi.absolutePath()));
    const QString name = tmp.fileName();
    tmp.close();
    return name;
}

void installNew(const QString& temp, const QString& target, bool replace, const QString& modeFrom)
{
    giveMode(temp, !modeFrom.isEmpty() ? modeFrom : QFileInfo::exists(target) ? target : QString());
    syncPath(temp);
    const QByteArray from = QFile::encodeName(temp);
    const QByteArray to = QFile::encodeName(target);
    if (replace) {
        // The old file's journal files must not be applied to the new one.
        for (const char* suffix : kJournals)
            QFile::remove(target + QLatin1String(suffix));
        if (::rename(from.constData(), to.constData()) != 0)
            raise(ErrDiskOrNetwork, kEngine);
    } else {
        if (::link(from.constData(), to.constData()) != 0)
            raise(errno == EEXIST ? ErrDatabaseExists : ErrDiskOrNetwork, kEngine);
        ::unlink(from.constData());
    }
    syncPath(QFileInfo(target).absolutePath());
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
    FileLock lock;
    if (!lock.acquire(src, FileLock::Exclusive))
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

void DBEngine::CopyDatabase(const QString& source, const QString& destination)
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
    if (!srcLock.acquire(src, FileLock::Shared))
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
        detail::installNew(temp, dst, true, QFileInfo::exists(dst) ? dst : src);
    } catch (...) {
        removeTemp(temp);
        throw;
    }
}

RepairResult DBEngine::RepairDatabase(const QString& path, const QList<TableDef>& structure, bool keepAlways)
{
    RepairResult result;
    requireRepairableFile(path);
    const QString target = FileLock::realPath(path);
    requireWritableFolders({target});
    // The repaired file is this user's: it never takes the place of another's.
    detail::requireOwnFile(target, kEngine);
    FileLock lock;
    if (!lock.acquire(target, FileLock::Exclusive))
        raise(ErrFileInUse, kEngine, target);
    // The logs beside it are judged first: one that does not belong is kept aside under its own name,
    // before anything else is written beside the file.
    QStringList tables;
    for (const TableDef& t : structure)
        tables << t.Name;
    const detail::SideLogs logs = detail::judgeSideLogs(target, tables);
    // Those the route set aside before (its check of the file) are named with them.
    result.setAside = detail::takeSetAside();
    result.applied = detail::takeApplied();
    // Nothing writes to the file or beside it before it is kept as found, the logs that belong with it
    // (unless a read that changes nothing shows it whole and no copy is asked for).
    const AsFound found = readAsFound(target, structure);
    if (keepAlways || found != AsFound::Whole) {
        const QFileInfo fi(target);
        result.original = CopyFileToNewName(
            target, fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + kKeptOriginal,
            fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix());
    }
    // The file itself is never written to: it is read through the logs that belong in a copy.
    const QString through = detail::readThrough(target, logs);
    const QString source = through.isEmpty() ? target : through;
    QString temp;
    try {
        temp = detail::tempFileBeside(target);
    } catch (...) {
        if (!through.isEmpty())
            QFile::remove(through);
        throw;
    }
    try {
        bool damaged;
        {
            RawDb from;
            // A file found damaged with nothing beside it is not read by SQLite again; a file SQLite refuses
            // (a damaged header) is read page by page all the same.
            damaged = found == AsFound::Damaged || found == AsFound::Refused;
            if (!damaged)
                damaged = !copyAsItStands(from, source, target, temp, found == AsFound::Whole, structure);
        }
        if (damaged) {
            RawDb to;
            to.open(temp, true);
            result.losses = detail::salvage(source, to.db, structure, result.omitted, result.corrected);
        }
        {
            RawDb check;
            check.open(temp, false);
            if (!detail::integrityProblems(check.db).isEmpty())
                raise(ErrCannotOpenDatabase, kEngine, target);
            detail::exec(check.db, QStringLiteral("PRAGMA journal_mode = WAL"), kEngine);
        }
        if (!through.isEmpty())
            QFile::remove(through);
        detail::installNew(temp, target, true);
    } catch (...) {
        removeTemp(temp);
        if (!through.isEmpty())
            QFile::remove(through);
        throw;
    }
    return result;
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
    settle(src);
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
    }
    QFile::remove(src + QStringLiteral("-wal"));
    QFile::remove(src + QStringLiteral("-shm"));
    const QByteArray a = QFile::encodeName(src);
    const QByteArray b = QFile::encodeName(dst);
    if (replace) {
        // The replaced file's logs are no longer of the file at its name.
        for (const char* suffix : kJournals)
            QFile::remove(dst + QLatin1String(suffix));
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
        detail::giveMode(name, target);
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
    const QString kept = QFileInfo(prefix).completeBaseName() + kKeptOriginal + QLatin1Char(' ');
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
