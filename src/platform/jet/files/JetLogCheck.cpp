#include "JetLogCheck.h"


#include "DzError.h"
#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetFiles.h"
#include "JetLogOrigin.h"
#include "JetPageFile.h"
#include "JetSalvageSchema.h"
#include "JetSalvageTrees.h"
#include "JetSideLogs.h"
#include "JetSqlInternal.h"
#include "JetSqlite.h"
#include "JetWorkBound.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QTemporaryFile>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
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
    std::function<bool(const LogChanges&)> question;
    // The user's answers, by the file and the log as they stood when asked (answerKey).
    QHash<QByteArray, bool> answers;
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
    PageFile file;
    if (!file.open(path))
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

// The reading of what a log changes, told as steps: the copy, then each table counted in the copy and
// in the file. The handler answering false stops it.
struct Reading
{
    std::function<bool(qint64, qint64)> tell;
    qint64 total = 1;
    qint64 done = 0;
    bool stopped = false;

    bool at(qint64 step)
    {
        done = step;
        if (!stopped && tell && !tell(done, total))
            stopped = true;
        return !stopped;
    }
    // SQLite's progress handler: a nonzero answer interrupts the statement.
    static int tick(void* self)
    {
        auto* r = static_cast<Reading*>(self);
        return r->at(r->done) ? 0 : 1;
    }
};

enum class Counted { Read, Unreadable, Strange, Stopped };

// The rows of each table of the file, read as it stands (immutable: no log beside it is read), counted
// with SQLite's count(*), which reads the smallest index of each. A table SQLite cannot count has -1.
Counted countRows(const QString& file, const QStringList& structureTables, Reading& r, qint64 from, qint64 span,
                  QMap<QString, qint64>& rows)
{
    sqlite3* db = nullptr;
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(file, "/") + "?immutable=1";
    Counted found = Counted::Unreadable;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK) {
        registerFunctions(db);
        try {
            readCatalogueBounded(db, file, kEngine);
            QStringList names;
            {
                Stmt s(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' "
                           "ESCAPE '!' ORDER BY name",
                       kEngine);
                while (s.step())
                    names << s.text(0);
            }
            found = std::any_of(names.begin(), names.end(),
                                [&](const QString& n) { return layersTable(n, structureTables); })
                        ? Counted::Read
                        : Counted::Strange;
            sqlite3_progress_handler(db, 10000, &Reading::tick, &r);
            for (qsizetype i = 0; found == Counted::Read && i < names.size(); ++i) {
                if (same(names.at(i), kMetadata))
                    continue;
                sqlite3_stmt* st = nullptr;
                const QByteArray sql =
                    "SELECT count(*) FROM \"" + names.at(i).toUtf8().replace('"', "\"\"") + '"';
                qint64 n = -1;
                if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK &&
                    sqlite3_step(st) == SQLITE_ROW)
                    n = sqlite3_column_int64(st, 0);
                sqlite3_finalize(st);
                if (r.stopped)
                    found = Counted::Stopped;
                rows.insert(names.at(i), n);
                if (found == Counted::Read && !r.at(from + span * (i + 1) / names.size()))
                    found = Counted::Stopped;
            }
            sqlite3_progress_handler(db, 0, nullptr, nullptr);
        } catch (const DzError&) {
            ErrIgnore("a file SQLite cannot read is told as such: the log is kept aside");
            found = Counted::Unreadable;
        }
    }
    sqlite3_close_v2(db);
    return found;
}

// Reads what the log changes (the file read through it into a private copy, the rows counted in both)
// and asks the user. The reading is told as three passes over the file's pages.
LogVerdict askAbout(const QString& path, const QString& logPath, const SideLog& log,
                    const QStringList& structureTables, LogVerdict against,
                    const std::function<bool(const LogChanges&)>& question,
                    std::function<bool(qint64, qint64)> tell)
{
    const qint64 pages = std::max<qint64>(1, QFileInfo(path).size() / std::max(1, log.pageSize));
    Reading r{std::move(tell), 3 * pages};
    if (!r.at(0))
        return LogVerdict::Stopped;
    const QString copy = privateTemp(path);
    QMap<QString, qint64> with;
    QMap<QString, qint64> without;
    Counted through = Counted::Unreadable;
    try {
        writeThrough(path, logPath, log, copy);
        if (!r.at(pages)) {
            QFile::remove(copy);
            return LogVerdict::Stopped;
        }
        through = countRows(copy, structureTables, r, pages, pages, with);
    } catch (...) {
        QFile::remove(copy);
        throw;
    }
    QFile::remove(copy);
    if (through == Counted::Stopped)
        return LogVerdict::Stopped;
    if (through == Counted::Strange)
        return against; // neither the file nor the file read through the log is this layer's
    if (through == Counted::Unreadable || std::any_of(with.begin(), with.end(), [](qint64 n) { return n < 0; }))
        return LogVerdict::Unreadable;
    // The file alone: a table it cannot count is shown as such (-1), the question still asked.
    if (countRows(path, structureTables, r, 2 * pages, pages, without) == Counted::Stopped)
        return LogVerdict::Stopped;
    LogChanges changes;
    changes.file = path;
    changes.log = logPath;
    changes.written = QFileInfo(logPath).lastModified();
    QStringList tables = with.keys() + without.keys();
    tables.removeDuplicates();
    std::sort(tables.begin(), tables.end());
    for (const QString& t : tables) {
        const qint64 a = without.value(t, -1);
        const qint64 b = with.value(t, -1);
        if (a == b && without.contains(t) && with.contains(t))
            ++changes.same;
        else
            changes.changed << LogTableRows{t, without.contains(t) ? a : -1, with.contains(t) ? b : -1};
    }
    return question(changes) ? LogVerdict::Accepted : LogVerdict::Declined;
}

} // namespace

void logCheckSet(std::function<bool(qint64, qint64)> progress)
{
    CheckSettings& s = settings();
    const QMutexLocker hold(&s.lock);
    s.progress = std::move(progress);
}

void logQuestionSet(std::function<bool(const LogChanges&)> question)
{
    CheckSettings& s = settings();
    const QMutexLocker hold(&s.lock);
    s.question = std::move(question);
    s.answers.clear();
}

bool verdictSetsAside(LogVerdict verdict)
{
    return verdict == LogVerdict::Earlier || verdict == LogVerdict::Declined || verdict == LogVerdict::Unasked ||
           verdict == LogVerdict::Stopped || verdict == LogVerdict::Unreadable;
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

LogVerdict judgeLog(const QString& path, const QString& suffix, const SideLog& log,
                    const QStringList& structureTables)
{
    const QString logPath = path + suffix;
    const QByteArray head = fileHead(logPath, 28);
    if (!log.sound && head.count('\0') == head.size())
        return LogVerdict::Nothing; // a journal whose header was zeroed once its transaction ended
    if (log.sound && log.at.empty() && (!log.pages || suffix == QLatin1String("-wal")))
        return LogVerdict::Nothing; // nothing committed or written: SQLite passes over it
    switch (logOrigin(path, suffix)) {
    case LogOrigin::Own:
        return LogVerdict::Own;
    case LogOrigin::Earlier:
        return LogVerdict::Earlier;
    case LogOrigin::Unknown:
        break;
    }
    const Tables before = readTables(path, structureTables);
    const LogVerdict against = before.ours ? LogVerdict::Unreadable : LogVerdict::NotOurs;
    if (!log.sound || (before.pageSize && log.pageSize != before.pageSize))
        return against;
    std::function<bool(const LogChanges&)> question;
    std::function<bool(qint64, qint64)> tell;
    const QByteArray key = answerKey(path, logPath);
    {
        CheckSettings& s = settings();
        const QMutexLocker hold(&s.lock);
        if (!key.isEmpty() && s.answers.contains(key))
            return s.answers.value(key) ? LogVerdict::Accepted : LogVerdict::Declined;
        question = s.question;
        tell = s.progress;
    }
    // Soundness is not origin: a log of unknown origin is applied only on the user's word.
    if (!question)
        return before.ours ? LogVerdict::Unasked : LogVerdict::NotOurs;
    const LogVerdict verdict =
        askAbout(path, logPath, log, structureTables, against, question, std::move(tell));
    if (!key.isEmpty() && (verdict == LogVerdict::Accepted || verdict == LogVerdict::Declined)) {
        CheckSettings& s = settings();
        const QMutexLocker hold(&s.lock);
        s.answers.insert(key, verdict == LogVerdict::Accepted);
    }
    return verdict;
}

} // namespace jet::detail
