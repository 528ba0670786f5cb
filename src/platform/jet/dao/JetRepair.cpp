#include "DBEngine.h"

#include "DzError.h"
#include "FileLock.h"
#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetFiles.h"
#include "JetLogCheck.h"
#include "JetLogOrigin.h"
#include "JetMaintenance.h"
#include "JetSalvage.h"
#include "JetSalvageNames.h"
#include "JetSchema.h"
#include "JetSideLogs.h"
#include "JetSqlInternal.h"
#include "JetSqlite.h"
#include "JetWorkBound.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <optional>

// The repair: the file kept as found, then rebuilt from every row that can be read, into a new file that
// takes its place.
namespace jet {

using detail::RawDb;
using detail::Stmt;

namespace {

const QString kEngine = QStringLiteral("DAO.DBEngine");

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
        detail::probe(from.db, target);
        if (!whole &&
            (!detail::integrityProblems(from.db).isEmpty() || !detail::catalogueMatches(from.db, structure) ||
             !detail::recordsFit(from.db, source, kEngine)))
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
    for (const char* suffix : detail::kJournals)
        QFile::remove(temp + QLatin1String(suffix));
    if (!QFile::resize(temp, 0))
        raise(ErrDiskOrNetwork, kEngine);
    return false;
}

// One reading of the file rebuilt into a temporary file beside the target, checked whole.
struct Rebuilt
{
    QString temp;
    RepairResult told; // its losses, omissions and corrections

    // The rows it shows lost, at least: a table that could not be rebuilt outweighs any count.
    qint64 lost() const
    {
        qint64 n = 0;
        for (const RepairLoss& l : told.losses)
            n += l.held < 0 ? qint64(1) << 40 : std::max<qint64>(l.lost(), 0);
        return n;
    }
    // Sounder: strictly fewer rows shown lost. A reading that loses no row is never bettered, and more
    // rows are no reason: what a log adds is not weighed, what it takes from the file is (countLacking).
    bool better(const Rebuilt& other) const { return lost() < other.lost(); }
};

// Rebuilds source (the target read through what belongs to it) as found.
Rebuilt rebuild(const QString& source, const QString& target, AsFound found, const QList<TableDef>& structure)
{
    Rebuilt r;
    r.temp = detail::tempFileBeside(target);
    try {
        bool damaged;
        {
            RawDb from;
            // A file found damaged with nothing beside it is not read by SQLite again; a file SQLite refuses
            // (a damaged header) is read page by page all the same.
            damaged = found == AsFound::Damaged || found == AsFound::Refused;
            if (!damaged)
                damaged = !copyAsItStands(from, source, target, r.temp, found == AsFound::Whole, structure);
        }
        if (damaged) {
            RawDb to;
            to.open(r.temp, true);
            r.told.losses = detail::salvage(source, to.db, structure, r.told.omitted, r.told.corrected);
        }
        RawDb check;
        check.open(r.temp, false);
        if (!detail::integrityProblems(check.db).isEmpty())
            raise(ErrCannotOpenDatabase, kEngine, target);
        detail::exec(check.db, QStringLiteral("PRAGMA journal_mode = WAL"), kEngine);
    } catch (...) {
        detail::removeTemp(r.temp);
        throw;
    }
    return r;
}

// The logs set aside beside target, whichever run of the program set them aside: those the lock file's
// record names as the file's current log (own), whether or not the file changed since (damage to it does
// not make its log another's), and the others, never read (another copy's, one the user declined).
void asideOf(const QString& target, QStringList& own, QStringList& others)
{
    for (const QString& log : detail::setAsideLogsBeside(target)) {
        const QString suffix =
            log.endsWith(QLatin1String("-wal")) ? QStringLiteral("-wal") : QStringLiteral("-journal");
        (detail::logOrigin(target, suffix, log) == detail::LogOrigin::Own ||
                 detail::logNamedAsCurrent(target, suffix, log)
             ? own
             : others)
            << log;
    }
}

// The rows (by key) of each table of the file read alone that the reading through a log lacks: its
// losses too, where the log's pages put them out of the file. A table whose rows cannot be compared (no
// key to compare by) lacks them all.
void countLacking(Rebuilt& with, const Rebuilt& alone)
{
    RawDb db;
    db.open(with.temp, false);
    {
        Stmt a(db.db, "ATTACH DATABASE ?1 AS alone", kEngine);
        a.bind(1, alone.temp);
        a.step();
    }
    QStringList tables;
    {
        Stmt s(db.db, "SELECT name FROM alone.sqlite_master WHERE type = 'table'", kEngine);
        while (s.step())
            if (!detail::isSystemTable(s.text(0)))
                tables << s.text(0);
    }
    const auto number = [&db](const QString& sql) {
        Stmt s(db.db, sql, kEngine);
        return s.step() ? s.int64(0) : 0;
    };
    for (const QString& table : tables) {
        QString mine;
        {
            Stmt s(db.db,
                   "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                   kEngine);
            s.bind(1, table);
            if (s.step())
                mine = s.text(0);
        }
        const QString theirs = QStringLiteral("alone.") + detail::quoteName(table);
        const qint64 held = number(QStringLiteral("SELECT count(*) FROM ") + theirs);
        qint64 lacking = held;
        qint64 saved = 0;
        if (!mine.isEmpty()) {
            const QString ours = QStringLiteral("main.") + detail::quoteName(mine);
            saved = number(QStringLiteral("SELECT count(*) FROM ") + ours);
            try {
                lacking =
                    number(QStringLiteral("SELECT count(*) FROM %1 AS a WHERE NOT EXISTS (SELECT 1 FROM %2 "
                                          "AS m WHERE m._rowid_ = a._rowid_)")
                               .arg(theirs, ours));
            } catch (const DzError& e) {
                if (e.number() == ErrDiskFull || e.number() == ErrDiskOrNetwork || e.number() == ErrResources)
                    throw;
                ErrIgnore("repair: rows that cannot be compared by their key count as lacking, all of them");
            }
        }
        if (lacking <= 0)
            continue;
        const auto told =
            std::find_if(with.told.losses.begin(), with.told.losses.end(), [&](const RepairLoss& l) {
                return l.table.compare(table, Qt::CaseInsensitive) == 0;
            });
        if (told == with.told.losses.end()) {
            with.told.losses.append(RepairLoss{table, saved + lacking, saved});
        } else if (told->held >= 0) {
            told->held += lacking;
            if (told->most >= 0)
                told->most += lacking;
        }
    }
}

// The file as source has it read through a log set aside, rebuilt; none when the log gives no page or
// cannot be read through. The mixed file is private: it may hold another's pages.
std::optional<Rebuilt> rebuildWith(const QString& source, const QString& target, const QString& log,
                                   const QList<TableDef>& structure)
{
    const detail::SideLog read =
        log.endsWith(QLatin1String("-wal")) ? detail::readWal(log) : detail::readJournal(log);
    if (!read.sound || read.at.empty())
        return std::nullopt;
    const QString mixed = detail::privateTemp(target);
    try {
        detail::writeThrough(source, log, read, mixed);
        Rebuilt r = rebuild(mixed, target, AsFound::Unknown, structure);
        QFile::remove(mixed);
        return r;
    } catch (const DzError& e) {
        detail::removeTemp(mixed);
        if (e.number() == ErrDiskFull || e.number() == ErrDiskOrNetwork || e.number() == ErrResources)
            throw;
    }
    ErrIgnore("repair: a log set aside that cannot be read through gives no reading to weigh");
    return std::nullopt;
}

} // namespace

RepairResult DBEngine::RepairDatabase(const QString& path, const QList<TableDef>& structure, bool keepAlways)
{
    RepairResult result;
    detail::requireRepairableFile(path);
    const QString target = FileLock::realPath(path);
    detail::requireWritableFolders({target});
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
    // Nothing writes to the file or beside it before it is kept as found, the logs that belong with it
    // (unless a read that changes nothing shows it whole and no copy is asked for).
    const AsFound found = readAsFound(target, structure);
    if (keepAlways || found != AsFound::Whole) {
        const QFileInfo fi(target);
        result.original = CopyFileToNewName(
            target, fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + detail::kKeptOriginal,
            fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix());
    }
    // The file itself is never written to: it is read through the logs that belong in a copy.
    const QString through = detail::readThrough(target, logs);
    const QString source = through.isEmpty() ? target : through;
    // A log of unknown origin taken is applied once the file was read through it.
    detail::noteApplied(logs);
    result.applied = detail::takeApplied();
    // A log set aside beside the file (here, by an earlier route or an earlier run) is read only when the
    // record names it as the file's own (its current log, whether or not the file changed since): the file
    // is also read through each such, and a reading through one is kept only when it shows strictly fewer
    // rows lost than the file alone, the rows of the file it lacks counted as lost (no more, where SQLite
    // does not read the file alone whole); a file that reads whole is kept as it stands. The log stays
    // aside.
    QStringList own;
    asideOf(target, own, result.notRead);
    std::optional<Rebuilt> alone;
    std::optional<Rebuilt> best; // a reading through a log, kept in place of the file alone
    std::optional<Rebuilt> with;
    try {
        alone = rebuild(source, target, found, structure);
        for (const QString& log : own) {
            with = rebuildWith(source, target, log, structure);
            if (!with)
                continue;
            result.weighed << log;
            countLacking(*with, *alone);
            // The register's own log read with a file SQLite does not read whole: the reading that keeps
            // its work is kept where it loses no more rows than the file alone.
            const bool tied =
                !best && found != AsFound::Whole && found != AsFound::Unknown && !alone->better(*with);
            if (with->better(best ? *best : *alone) || tied) {
                if (best)
                    detail::removeTemp(best->temp);
                result.readWithTied = !with->better(best ? *best : *alone);
                best = std::move(with);
                result.readWith = log;
            } else {
                detail::removeTemp(with->temp);
            }
            with.reset();
        }
        if (best) {
            detail::removeTemp(alone->temp);
            alone.reset();
        }
        const Rebuilt& kept = best ? *best : *alone;
        result.losses = kept.told.losses;
        result.omitted = kept.told.omitted;
        result.corrected = kept.told.corrected;
        if (!through.isEmpty())
            QFile::remove(through);
        // The logs that belong were read into the rebuilt file (and kept with the original): they go with
        // the file they belonged to.
        for (const QString& suffix : logs.belonging)
            QFile::remove(target + suffix);
        detail::installNew(kept.temp, target, true);
    } catch (...) {
        for (const std::optional<Rebuilt>* r : {&alone, &best, &with})
            if (*r)
                detail::removeTemp((*r)->temp);
        if (!through.isEmpty())
            QFile::remove(through);
        throw;
    }
    return result;
}

} // namespace jet
