#include "JetLogCheck.h"

#include "DzError.h"
#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetFiles.h"
#include "JetLogOrigin.h"
#include "JetLogReading.h"
#include "JetLogTouched.h"
#include "JetPageFile.h"
#include "JetSalvageSchema.h"
#include "JetSalvageTrees.h"
#include "JetSqlInternal.h"
#include "JetSqlite.h"
#include "JetWorkBound.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet::detail {

namespace {

const QString kEngine = QStringLiteral("DAO.DBEngine");
const QString kMetadata = QStringLiteral("dzsys_props");

struct CheckSettings
{
    QMutex lock;
    std::function<bool(qint64, qint64)> progress;
    std::function<LogReading(const LogChanges&)> question;
    // The judgements read, by the file and the log as they stood (answerKey): the user's answers, the
    // defaults taken, a reading stopped.
    QHash<QByteArray, LogJudgement> answers;
};

CheckSettings& settings()
{
    static auto* s = new CheckSettings; // never destroyed: a route may judge while statics go
    return *s;
}

bool layersTable(const QString& name, const QStringList& structureTables)
{
    return same(name, kMetadata) || structureTables.contains(name, Qt::CaseInsensitive);
}

// The tables of a file's catalogue as its pages show them (nothing but the catalogue is read).
struct Tables
{
    bool ours = false;
    int pageSize = 0;
};

Tables readTables(const QString& path, const QStringList& structureTables)
{
    Tables t;
    // At the page size its header gives, where page 1 reads at it; else as the page reader finds it.
    FileReading reading(path);
    PageFile file;
    const qint64 pages = QFileInfo(path).size() / std::max(reading.pageSize(), 1);
    if ((pages < 1 || pages > 0x7fffffff || !file.open(reading, quint32(pages))) && !file.open(path))
        return t;
    t.pageSize = file.pageSize();
    std::vector<CatalogueEntry> catalogue;
    TreeSalvage(file).readCatalogue(catalogue);
    for (const CatalogueEntry& e : catalogue)
        t.ours = t.ours || (e.type == QLatin1String("table") && layersTable(e.name, structureTables));
    return t;
}

// What identifies a file and the log beside it as they are now: an answer holds until one of them
// changes (a route judges a file more than once).
QByteArray answerKey(const QString& path, const QString& logPath)
{
    QByteArray key;
    for (const QString& f : {path, logPath}) {
        struct stat st;
        if (::stat(QFile::encodeName(f).constData(), &st) != 0)
            return QByteArray();
        key += QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino)) + ':' +
               QByteArray::number(qint64(st.st_size)) + ':' + QByteArray::number(qint64(st.st_mtim.tv_sec)) +
               '.' + QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ';';
    }
    return key + fileHead(logPath, 32).toHex();
}

// The reading of what a log changes, told as steps: the file alone checked, the file read through the log
// checked, then (for the question) both compared table by table. The handler answering false stops it.
struct Reading
{
    std::function<bool(qint64, qint64)> tell;
    qint64 total = 1;
    qint64 done = 0;
    bool stopped = false;

    bool at(qint64 step)
    {
        done = std::min(step, total);
        if (!stopped && tell && !tell(done, total))
            stopped = true;
        return !stopped;
    }
};

// SQLite's integrity check of a reading, its progress told within [from, from + span). While it runs, the
// connection's cache may hold the indexes the check seeks into as it walks each table, so that each page
// is read about once; it is given back once the check ends.
bool whole(FileReading& reading, qint64 pageSize, Reading& r, qint64 from, qint64 span)
{
    if (!reading.db())
        return false;
    constexpr qint64 kCheckCache = qint64(1) << 28;
    constexpr qint64 kWalkCache = qint64(2) << 20;
    reading.setCache(std::min(kCheckCache, reading.pages() * pageSize + kWalkCache));
    const auto small = qScopeGuard([&reading] { reading.setCache(kWalkCache); });
    const FileCheck found = wholeFileCheck(
        reading.db(), "PRAGMA integrity_check", -1,
        [&](qint64 done, qint64 total) {
            return r.at(from + std::min(span - 1, done * span / std::max<qint64>(total, 1)));
        },
        kEngine);
    return found == FileCheck::Whole;
}

// Both readings checked where the log can make them differ, the progress told within [0, pages): both
// verdicts are known together, where checking the file alone whole would end.
TouchedCheck touchedOf(FileReading& alone, FileReading& with, Reading& r, qint64 pages)
{
    return checkTouched(alone, with, [&r, pages](qint64 done, qint64 all) {
        return r.at(std::min(pages - 1, done * pages / std::max<qint64>(all, 1)));
    });
}

// The tables of a reading's catalogue (none when it cannot be read).
QStringList tableNames(sqlite3* db)
{
    QStringList names;
    Stmt s(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!'",
           kEngine);
    while (s.step())
        names << s.text(0);
    return names;
}

// One reading's rows of a table, in key order, as the walk of both readings side by side takes them.
struct Rows
{
    sqlite3_stmt* st = nullptr;
    bool exists = false;
    bool row = false;
    bool failed = false; // the table cannot be read whole in this reading
    qint64 rows = 0;
    qint64 key = 0;
    qint64 most = 0; // more rows than the reading's pages can hold: its trees lead round

    Rows(sqlite3* db, const QString& table, bool present, qint64 pages, qint64 pageSize) : exists(present)
    {
        most = pages * std::max<qint64>(pageSize / 4, 1) + 1000;
        if (!exists)
            return;
        const QByteArray sql =
            "SELECT rowid, * FROM \"" + table.toUtf8().replace('"', "\"\"") + "\" ORDER BY rowid";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            failed = true;
        else
            next();
    }
    ~Rows() { sqlite3_finalize(st); }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    void next()
    {
        row = false;
        if (failed || !st)
            return;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const qint64 k = sqlite3_column_int64(st, 0);
            // Keys out of order or past all bounds: not a whole table.
            if ((rows > 0 && k <= key) || ++rows > most) {
                failed = true;
                return;
            }
            key = k;
            row = true;
        } else if (rc != SQLITE_DONE) {
            failed = true;
        }
    }
};

// The same values in both rows (the key aside).
bool sameRow(sqlite3_stmt* a, sqlite3_stmt* b)
{
    const int n = sqlite3_column_count(a);
    if (n != sqlite3_column_count(b))
        return false;
    for (int i = 1; i < n; ++i) {
        const int type = sqlite3_column_type(a, i);
        if (type != sqlite3_column_type(b, i))
            return false;
        switch (type) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
            if (sqlite3_column_int64(a, i) != sqlite3_column_int64(b, i))
                return false;
            break;
        case SQLITE_FLOAT: {
            const double x = sqlite3_column_double(a, i);
            const double y = sqlite3_column_double(b, i);
            if (std::memcmp(&x, &y, sizeof x) != 0)
                return false;
            break;
        }
        default: {
            const void* x = sqlite3_column_blob(a, i);
            const int nx = sqlite3_column_bytes(a, i);
            const void* y = sqlite3_column_blob(b, i);
            const int ny = sqlite3_column_bytes(b, i);
            if (nx != ny || (nx > 0 && std::memcmp(x, y, size_t(nx)) != 0))
                return false;
        }
        }
    }
    return true;
}

// Both readings walked in key order side by side, each row compared by its values: the rows each table
// gains, loses and changes. Progress is told by the pages read, within [from, from + span).
void compareReadings(FileReading& alone, FileReading& with, qint64 pageSize, Reading& r, qint64 from,
                     qint64 span, LogChanges& changes)
{
    QStringList without;
    QStringList through;
    try {
        through = tableNames(with.db());
        if (alone.db())
            without = tableNames(alone.db());
    } catch (const DzError&) {
        ErrIgnore("a catalogue that cannot be read gives no table of that reading");
    }
    QStringList tables = without + through;
    std::sort(tables.begin(), tables.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    tables.removeDuplicates();
    const qint64 base = alone.bytesRead() + with.bytesRead();
    const auto tell = [&] {
        const qint64 pages = (alone.bytesRead() + with.bytesRead() - base) / std::max<qint64>(pageSize, 1);
        return r.at(from + std::min(span - 1, pages));
    };
    for (const QString& t : tables) {
        Rows a(alone.db(), t, without.contains(t), alone.pages(), pageSize);
        Rows b(with.db(), t, through.contains(t), with.pages(), pageSize);
        LogTableRows found{t};
        for (qint64 n = 1; a.row || b.row; ++n) {
            if (a.row && (!b.row || a.key < b.key)) {
                ++found.removed;
                a.next();
            } else if (!a.row || b.key < a.key) {
                ++found.added;
                b.next();
            } else {
                if (!sameRow(a.st, b.st))
                    ++found.changed;
                a.next();
                b.next();
            }
            if (n % 512 == 0 && !tell())
                return;
        }
        found.without = a.exists && !a.failed ? a.rows : -1;
        found.with = b.exists && !b.failed ? b.rows : -1;
        if (found.without >= 0 && found.with >= 0 && !found.added && !found.removed && !found.changed)
            ++changes.same;
        else
            changes.changed << found;
        if (!tell())
            return;
    }
}

// The file read alone and through the log, each checked by SQLite; where a question handler is set, both
// compared and the user asked.
LogJudgement readAndAsk(const QString& path, const QString& logPath, const SideLog& log, LogVerdict against,
                        const QStringList& structureTables,
                        const std::function<LogReading(const LogChanges&)>& question,
                        std::function<bool(qint64, qint64)> tell)
{
    LogJudgement out;
    out.verdict = against;
    // A log giving the file more pages than the file and the log could fill is another file's.
    const qint64 filePages = QFileInfo(path).size() / std::max(1, log.pageSize);
    if (log.pages && qint64(log.pages) > 2 * (filePages + qint64(log.at.size())) + 1024)
        return out;
    FileReading with(path, logPath, &log);
    FileReading alone(path);
    bool aloneReadable = alone.db() != nullptr;
    try {
        if (!with.db())
            return out;
        readCatalogueBounded(with.db(), path, kEngine);
        const QStringList names = tableNames(with.db());
        if (std::none_of(names.begin(), names.end(),
                         [&](const QString& n) { return layersTable(n, structureTables); }))
            return out; // the file read through it is not this layer's
    } catch (const DzError&) {
        ErrIgnore("a file SQLite cannot read through the log is told as such: the log is kept aside");
        return out;
    }
    try {
        if (aloneReadable)
            readCatalogueBounded(alone.db(), path, kEngine);
    } catch (const DzError&) {
        ErrIgnore("a file SQLite cannot read alone is not whole alone");
        aloneReadable = false;
    }
    const qint64 pages = std::max(alone.pages(), with.pages());
    Reading r{std::move(tell), (question ? 4 : 2) * pages};
    // However the reading ends (an error included), its progress is told ended, unless it was stopped.
    const auto ended = qScopeGuard([&r] {
        if (!r.stopped && r.done < r.total)
            r.at(r.total);
    });
    out.verdict = LogVerdict::Kept;
    out.kept = LogKept::Stopped;
    if (!r.at(0))
        return out;
    // Each reading checked where the log can make the two differ, where that decides; else each whole.
    const TouchedCheck touched = aloneReadable ? touchedOf(alone, with, r, pages) : TouchedCheck();
    if (r.stopped && !touched.decided)
        return out;
    bool withWhole = touched.withWhole;
    if (touched.decided) {
        out.aloneWhole = touched.aloneWhole;
        r.at(2 * pages); // both readings checked
    } else {
        out.aloneWhole = aloneReadable && whole(alone, log.pageSize, r, 0, pages);
        if (r.stopped)
            return out;
        withWhole = whole(with, log.pageSize, r, pages, pages);
    }
    // The default is the reading that is whole. A hot journal is judged as SQLite judges it: its change was
    // interrupted, so where the file read through it (the change rolled back) is whole, that is the
    // default, whatever the file alone shows; else the file alone where both or neither are.
    const bool journal = logPath.endsWith(QLatin1String("-journal"));
    const LogReading byDefault =
        withWhole && (journal || !out.aloneWhole) ? LogReading::WithLog : LogReading::Alone;
    const auto taking = [&](LogReading reading, LogChoice how) {
        out.verdict = reading == LogReading::WithLog ? LogVerdict::Accepted : LogVerdict::Declined;
        out.how = how;
        out.damaged = !(reading == LogReading::WithLog ? withWhole : out.aloneWhole);
        out.kept = LogKept::Movable;
        return out;
    };
    if (r.stopped) {
        // Stopped with both readings checked: the default. With the file alone found whole: that is a -wal's
        // default, whatever its reading; a hot journal's default is its reading's, which is not known.
        if (touched.decided)
            return taking(byDefault, LogChoice::Stopped);
        if (out.aloneWhole && !journal)
            return taking(LogReading::Alone, LogChoice::Stopped);
        return out;
    }
    if (!question)
        return taking(byDefault, LogChoice::Unasked);
    LogChanges changes;
    changes.file = path;
    changes.log = logPath;
    changes.written = QFileInfo(logPath).lastModified();
    changes.journal = journal;
    changes.aloneWhole = out.aloneWhole;
    changes.withWhole = withWhole;
    changes.byDefault = byDefault;
    changes.touchedOnly = touched.decided;
    if (touched.decided) {
        changes.changed = touched.changed;
        changes.same = touched.same;
    } else {
        compareReadings(alone, with, log.pageSize, r, 2 * pages, 2 * pages, changes);
    }
    if (r.stopped)
        return taking(byDefault, LogChoice::Stopped);
    // The reading ends before the question: its progress is gone when the question is shown.
    if (!r.at(r.total))
        return taking(byDefault, LogChoice::Stopped);
    return taking(question(changes), LogChoice::Answered);
}

} // namespace

void logCheckSet(std::function<bool(qint64, qint64)> progress)
{
    CheckSettings& s = settings();
    const QMutexLocker hold(&s.lock);
    s.progress = std::move(progress);
}

void logQuestionSet(std::function<LogReading(const LogChanges&)> question)
{
    CheckSettings& s = settings();
    const QMutexLocker hold(&s.lock);
    s.question = std::move(question);
    s.answers.clear();
}

bool verdictSetsAside(LogVerdict verdict)
{
    return verdict == LogVerdict::Earlier || verdict == LogVerdict::Declined ||
           verdict == LogVerdict::Unreadable;
}

QString privateTemp(const QString& path)
{
    if (::faccessat(AT_FDCWD, QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK | X_OK,
                    AT_EACCESS) != 0) {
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

LogJudgement judgeLog(const QString& path, const QString& suffix, const SideLog& log,
                      const QStringList& structureTables, LogKept mayApply)
{
    LogJudgement out;
    const QString logPath = path + suffix;
    const QByteArray head = fileHead(logPath, 28);
    if (!log.sound && head.count('\0') == head.size())
        return out; // a journal whose header was zeroed once its transaction ended
    if (log.sound && log.at.empty() && (!log.pages || suffix == QLatin1String("-wal")))
        return out; // nothing committed or written: SQLite passes over it
    switch (logOrigin(path, suffix)) {
    case LogOrigin::Own:
        out.verdict = LogVerdict::Own;
        return out;
    case LogOrigin::Earlier:
        out.verdict = LogVerdict::Earlier;
        return out;
    case LogOrigin::Unknown:
        break;
    }
    const Tables before = readTables(path, structureTables);
    const bool readable = log.sound && (!before.pageSize || log.pageSize == before.pageSize);
    const bool journal = suffix == QLatin1String("-journal");
    // A log that could not be carried out stays, and the file is read as it stands; only a hot journal's
    // readings are checked, as the file is then read through it where that is the default.
    if (mayApply != LogKept::Movable) {
        out.verdict = before.ours ? LogVerdict::Kept : LogVerdict::NotOurs;
        out.kept = mayApply;
        if (!before.ours || !journal || !readable)
            return out;
    }
    const LogVerdict against = before.ours ? LogVerdict::Unreadable : LogVerdict::NotOurs;
    if (mayApply == LogKept::Movable) {
        out.verdict = against;
        if (!readable)
            return out;
    }
    std::function<LogReading(const LogChanges&)> question;
    std::function<bool(qint64, qint64)> tell;
    // What can be done with the log is part of what the judgement holds for.
    QByteArray key = answerKey(path, logPath);
    if (!key.isEmpty())
        key += ';' + QByteArray::number(int(mayApply));
    {
        CheckSettings& s = settings();
        const QMutexLocker hold(&s.lock);
        if (!key.isEmpty() && s.answers.contains(key))
            return s.answers.value(key);
        // Only what can be carried out is asked.
        if (mayApply == LogKept::Movable)
            question = s.question;
        tell = s.progress;
    }
    if (mayApply == LogKept::Movable) {
        // Soundness is not origin: a log of unknown origin is applied only on the user's word, or where its
        // reading is the default.
        out = readAndAsk(path, logPath, log, against, structureTables, question, std::move(tell));
    } else {
        const LogJudgement read =
            readAndAsk(path, logPath, log, against, structureTables, {}, std::move(tell));
        out.aloneWhole = read.aloneWhole;
        if (read.verdict == LogVerdict::Kept)
            out.kept = LogKept::Stopped; // the reading was stopped: the next opening reads it again
        else
            out.readThrough = read.verdict == LogVerdict::Accepted && !read.damaged;
    }
    if (!key.isEmpty()) {
        CheckSettings& s = settings();
        const QMutexLocker hold(&s.lock);
        s.answers.insert(key, out);
    }
    return out;
}

} // namespace jet::detail
