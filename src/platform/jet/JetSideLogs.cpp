#include "JetSideLogs.h"

#include "DzError.h"
#include "FileLock.h"
#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetFiles.h"
#include "JetSalvageSchema.h"
#include "JetSalvageTrees.h"
#include "JetSqlInternal.h"
#include "JetSqlite.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace jet::detail {

namespace {

const QString kEngine = QStringLiteral("DAO.DBEngine");
const QString kMetadata = QStringLiteral("dzsys_props");
const char* const kLogs[] = {"-journal", "-wal"};

// SQLite's locks: those of a rollback journal's writer and readers on the database file (the pending,
// reserved and shared bytes), those of a log's connections on its shared memory (its eight locks and
// the byte every connection holds while it has the log open).
constexpr off_t kDatabaseLocks = 0x40000000;
constexpr off_t kDatabaseLocksLength = 512;
constexpr off_t kShmLocks = 120;
constexpr off_t kShmLocksLength = 9;

QStringList& setAsideRecord()
{
    static QStringList names;
    return names;
}

// Descriptors of shared-memory files kept open: closing one would drop the locks this process's
// connections hold on the file. One per file, used again by the next look.
QHash<QPair<quint64, quint64>, int>& shmFds()
{
    static QHash<QPair<quint64, quint64>, int> h;
    return h;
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

// The file's catalogue as its pages show it, and whether it is this layer's database.
struct Tables
{
    bool read = false;
    bool ours = false;
    int pageSize = 0;
    std::vector<CatalogueEntry> catalogue;
};

Tables readTables(const QString& path, const QStringList& structureTables)
{
    Tables t;
    PageFile file;
    if (!file.open(path))
        return t;
    t.read = true;
    t.pageSize = file.pageSize();
    TreeSalvage(file).readCatalogue(t.catalogue);
    for (const CatalogueEntry& e : t.catalogue)
        if (e.type == QLatin1String("table") &&
            (same(e.name, kMetadata) || structureTables.contains(e.name, Qt::CaseInsensitive)))
            t.ours = true;
    return t;
}

// SQLite's integrity check of a file read as it stands (no log beside it is read); false when SQLite
// cannot read it.
bool sqliteFindsWhole(const QString& path)
{
    sqlite3* db = nullptr;
    const QByteArray uri =
        "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") + "?mode=ro&immutable=1";
    bool whole = false;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK) {
        registerFunctions(db); // the collation the indexes are ordered by
        whole = integrityProblems(db).isEmpty();
    }
    sqlite3_close_v2(db);
    return whole;
}

// Whether every page the log gives the copy is reached by the copy's trees and reads whole: a b-tree
// page of the kind its parent expects, its keys within the parent's bounds, its rows of its table's
// shape; or an overflow page of a cell reached, a free page or a pointer map page. The pages a log page
// points to are its own too: one that reads whole but is of another kind or holds keys outside the log
// page's bounds shows a log of another file (a damaged one is the file's damage).
class LogPageCheck
{
public:
    LogPageCheck(const PageFile& file, sqlite3* scratch, const SideLog& log)
        : m_file(file), m_scratch(scratch), m_log(log)
    {
    }

    bool holds(const std::vector<CatalogueEntry>& catalogue)
    {
        const SideLog& log = m_log;
        walkTable(1, 0);
        for (const CatalogueEntry& e : catalogue) {
            if (!e.root)
                continue;
            if (e.type == QLatin1String("table") && m_file.kind(e.root) != PageFile::IndexLeaf &&
                m_file.kind(e.root) != PageFile::IndexInterior)
                walkTable(e.root, int(textColumns(m_scratch, e.sql).size()));
            else
                walkIndex(e.root);
        }
        for (quint32 p : m_file.freelist())
            m_other.insert(p);
        for (quint32 p : m_file.pointerMapPages())
            m_other.insert(p);
        for (const auto& [page, at] : log.at) {
            Q_UNUSED(at)
            if ((log.pages && page > log.pages) || page > m_file.pageCount())
                continue;
            const auto it = m_reached.find(page);
            if (it != m_reached.end() ? !it->second : !m_other.count(page))
                return false;
        }
        return !m_strangeChild;
    }

private:
    // Records a page reached; a page reached twice reads whole from no tree.
    bool reach(quint32 page, bool whole)
    {
        const auto [it, first] = m_reached.emplace(page, whole);
        if (!first)
            it->second = false;
        if (first) {
            std::vector<quint32> chain;
            m_file.overflowPages(page, chain);
            m_other.insert(chain.begin(), chain.end());
        }
        return first;
    }

    void walkTable(quint32 root, int columns)
    {
        // A page reached with the keys its parent gives it: (lo, hi], each side where there is one.
        struct Visit
        {
            quint32 page;
            qint64 lo;
            qint64 hi;
            bool hasLo;
            bool hasHi;
            bool fromLog; // its parent is a page the log gives
        };
        std::vector<Visit> todo{{root, 0, 0, false, false, false}};
        std::vector<PageFile::Child> children;
        std::vector<PageRow> rows;
        while (!todo.empty()) {
            const Visit v = todo.back();
            todo.pop_back();
            if (m_reached.count(v.page)) {
                reach(v.page, false);
                continue;
            }
            const auto within = [&v](qint64 key) {
                return (!v.hasLo || key > v.lo) && (!v.hasHi || key <= v.hi);
            };
            bool whole = true;
            bool misplaced = false; // read whole, and not where its parent says
            const bool fromLog = m_log.at.count(v.page) > 0;
            if (m_file.tableChildren(v.page, children, &whole)) {
                for (std::size_t i = 0; i < children.size(); ++i) {
                    const bool last = i + 1 == children.size();
                    if (!last && !within(children[i].key))
                        misplaced = true;
                    todo.push_back({children[i].page, i > 0 ? children[i - 1].key : v.lo,
                                    last ? v.hi : children[i].key, i > 0 || v.hasLo, !last || v.hasHi,
                                    fromLog});
                }
            } else if (m_file.tableRows(v.page, rows, &whole)) {
                for (const PageRow& r : rows) {
                    if (!r.readable)
                        whole = false;
                    else if (!within(r.rowid) || r.values.empty() ||
                             (columns > 0 && int(r.values.size()) > columns))
                        misplaced = true;
                }
            } else {
                whole = false;
                const PageFile::Kind k = m_file.kind(v.page);
                // A page of an index where a table's page belongs.
                if (v.fromLog && (k == PageFile::IndexLeaf || k == PageFile::IndexInterior))
                    m_strangeChild = true;
            }
            if (v.fromLog && misplaced && whole)
                m_strangeChild = true;
            reach(v.page, whole && !misplaced);
        }
    }

    void walkIndex(quint32 root)
    {
        std::vector<std::pair<quint32, bool>> todo{
            {root, false}}; // a page, and whether a log page points to it
        std::vector<quint32> children;
        std::vector<qint64> keys;
        while (!todo.empty()) {
            const auto [p, fromLog] = todo.back();
            todo.pop_back();
            if (m_reached.count(p)) {
                reach(p, false);
                continue;
            }
            bool whole = true;
            if (m_file.indexChildren(p, children, &whole)) {
                for (quint32 c : children)
                    todo.emplace_back(c, m_log.at.count(p) > 0);
            } else if (!m_file.indexKeys(p, keys, &whole)) {
                whole = false;
                // A page of a table where an index's page belongs.
                const PageFile::Kind k = m_file.kind(p);
                if (fromLog && (k == PageFile::TableLeaf || k == PageFile::TableInterior))
                    m_strangeChild = true;
            }
            reach(p, whole);
        }
    }

    const PageFile& m_file;
    sqlite3* m_scratch;
    const SideLog& m_log;
    bool m_strangeChild = false;
    std::map<quint32, bool> m_reached; // b-tree pages, read whole
    std::set<quint32> m_other;         // overflow, free and pointer map pages
};

// The file read through the log (the copy at through) is a consistent database of this layer that, read
// through a write-ahead log, keeps every table the file holds without it (a rolled back journal takes
// away what its unfinished transaction made).
bool consistent(const QString& file, const Tables& before, const QString& through, const SideLog& log,
                bool wal, const QStringList& structureTables)
{
    const Tables after = readTables(through, structureTables);
    if (!after.read || !after.ours)
        return false;
    const auto kept = [&after](const CatalogueEntry& e) {
        return e.type != QLatin1String("table") ||
               std::any_of(after.catalogue.begin(), after.catalogue.end(), [&e](const CatalogueEntry& a) {
                   return a.type == QLatin1String("table") && same(a.name, e.name);
               });
    };
    if (wal && !std::all_of(before.catalogue.begin(), before.catalogue.end(), kept))
        return false;
    if (sqliteFindsWhole(through))
        return true;
    // SQLite finds the file whole without the log: the log damages it.
    if (sqliteFindsWhole(file))
        return false;
    // A damaged file: the log's own pages decide.
    PageFile pages;
    if (!pages.open(through))
        return false;
    sqlite3* scratch = nullptr;
    if (sqlite3_open_v2(":memory:", &scratch, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(scratch);
        raise(ErrResources, kEngine);
    }
    std::vector<CatalogueEntry> catalogue;
    TreeSalvage(pages).readCatalogue(catalogue);
    const bool holds = LogPageCheck(pages, scratch, log).holds(catalogue);
    sqlite3_close_v2(scratch);
    return holds;
}

// Files can be made in the file's folder (for the effective user).
bool folderWritable(const QString& path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK | X_OK,
                       AT_EACCESS) == 0;
}

// A temporary copy of the file, readable by this user alone (it may hold another's pages): beside it, or
// in the user's temporary folder where none can be made there.
QString privateTemp(const QString& path)
{
    if (!folderWritable(path)) {
        QTemporaryFile tmp(QDir::tempPath() + QStringLiteral("/.dz-dziennik-XXXXXX.tmp"));
        tmp.setAutoRemove(false);
        if (!tmp.open())
            raise(ErrFolderNotWritable, kEngine, QDir::toNativeSeparators(QDir::tempPath()));
        return tmp.fileName(); // made private (0600)
    }
    const QString name = tempFileBeside(path);
    if (::chmod(QFile::encodeName(name).constData(), 0600) != 0) {
        QFile::remove(name);
        raise(ErrDiskOrNetwork, kEngine);
    }
    return name;
}

enum class Verdict { Nothing, Belongs, Foreign, NotOurs };

struct Judged
{
    QString suffix;
    SideLog log;
    Verdict verdict = Verdict::Nothing;
};

SideLog readLog(const QString& logPath, const char* suffix)
{
    return std::strcmp(suffix, "-wal") == 0 ? readWal(logPath) : readJournal(logPath);
}

// Judges each log beside path, the journal first (SQLite rolls a hot journal back before it reads a log).
// A temporary copy is made beside the file for each; nothing else is written.
std::vector<Judged> judge(const QString& path, const QStringList& structureTables)
{
    std::vector<Judged> out;
    Tables before;
    bool read = false;
    for (const char* suffix : kLogs) {
        const QString logPath = path + QLatin1String(suffix);
        const QFileInfo fi(logPath);
        if (!fi.isFile() || fi.size() <= 0)
            continue;
        if (!read)
            before = readTables(path, structureTables);
        read = true;
        Judged j{QLatin1String(suffix), readLog(logPath, suffix), Verdict::Foreign};
        const QByteArray head = fileHead(logPath, 28);
        if (!j.log.sound && head.count('\0') == head.size()) {
            j.verdict = Verdict::Nothing; // a journal whose header was zeroed once its transaction ended
        } else if (j.log.sound && j.log.at.empty() && (!j.log.pages || std::strcmp(suffix, "-wal") == 0)) {
            j.verdict = Verdict::Nothing; // nothing committed or written: SQLite passes over it
        } else if (j.log.sound && (!before.pageSize || j.log.pageSize == before.pageSize)) {
            const QString through = privateTemp(path);
            try {
                writeThrough(path, logPath, j.log, through);
                if (consistent(path, before, through, j.log, j.suffix == QLatin1String("-wal"),
                               structureTables))
                    j.verdict = Verdict::Belongs;
                else if (!before.ours)
                    j.verdict =
                        readTables(through, structureTables).ours ? Verdict::Foreign : Verdict::NotOurs;
            } catch (...) {
                QFile::remove(through);
                throw;
            }
            QFile::remove(through);
        } else if (!before.ours) {
            j.verdict = Verdict::NotOurs;
        }
        out.push_back(j);
    }
    return out;
}

// Moves a log that does not belong aside, keeping it byte for byte under a name that says what it is;
// gives that name.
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
            return name;
        }
        if (errno != EEXIST)
            raise(ErrDiskOrNetwork, kEngine);
    }
    raise(ErrDatabaseExists, kEngine);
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
    // Where no file can be made the judgement works on a private copy elsewhere; a foreign log that
    // cannot be moved aside stays, and the file is read as it stands.
    const bool movable = folderWritable(path);
    for (const Judged& j : judge(path, structureTables)) {
        if (j.verdict == Verdict::Foreign) {
            if (movable)
                out.setAside << setAside(path, j.suffix);
            else
                out.kept << path + j.suffix;
        } else if (j.verdict == Verdict::Belongs) {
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
    const QString path = FileLock::realPath(file);
    SideLogs out;
    if (!logsBeside(path))
        return out;
    if (sqliteLocksHeld(path))
        raise(ErrFileInUse, kEngine, path);
    for (const Judged& j : judge(path, structureTables)) {
        if (j.verdict == Verdict::Foreign)
            out.setAside << setAside(path, j.suffix);
        else if (j.verdict == Verdict::Belongs)
            out.belonging << j.suffix;
    }
    return out;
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

} // namespace jet::detail
