// The cost of the record of the logs' origin (JetLogOrigin.h) on the writes of a register, beside SQLite's
// own "unix" VFS on the same work: many small commits in WAL mode (each row its own transaction, as the
// program saves a card), the same in rollback journal mode, a checkpoint of a -wal of a few thousand pages
// (a file's first, and the session's next), with the bytes read; a rollback journal's commit on a register
// with many free pages, with the bytes read; a full read of a table; and, at 1,000,000 items (or the count
// given), with a cold page cache: the clean open of a register (a connection and its first rows), a session
// on a register just copied in (its first commit, and its close: SQLite's checkpoint on close, which needs
// the content's digest a copy's register learns) and on one a session closed before, the learning of the
// digest alone, and the register's own log known on opening. Medians of several runs, in a folder on a
// disk; the bytes read by a session are the process's (rchar), the background reader's included.
// Usage: dz_bench_origin [--runs n] [--case text] [items]
#include "jet/files/FileLock.h"
#include "jet/files/JetDigestLearning.h"
#include "jet/files/JetLogOrigin.h"
#include "jet/files/JetSideLogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

using namespace jet;

namespace {

// A connection as the layer makes one: through the record's VFS (the default once useLogOrigin ran) with
// the file's lock file, or through SQLite's own "unix" VFS and no lock file.
struct Connection
{
    FileLock lock;
    sqlite3* db = nullptr;

    bool open(const QString& path, bool record)
    {
        if (record && !lock.acquire(path, FileLock::Shared))
            return false;
        return sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                               record ? nullptr : "unix") == SQLITE_OK;
    }
    bool exec(const char* sql) { return said(sqlite3_exec(db, sql, nullptr, nullptr, nullptr)) == SQLITE_OK; }
    // SQLite's word on a step that failed, to the error output.
    int said(int rc) const
    {
        if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
            std::fprintf(stderr, "SQLite: %d %s\n", sqlite3_extended_errcode(db), sqlite3_errmsg(db));
        return rc;
    }
    ~Connection() { sqlite3_close(db); }
};

// Bytes this thread has asked the system to read so far ("rchar" of its /proc io: the page cache included);
// -1 when the system does not tell. The reading of the counter itself is left out.
qint64 bytesRead()
{
    const auto counter = [] {
        QFile f(QStringLiteral("/proc/thread-self/io"));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return qint64(-1);
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("rchar:"))
                return line.mid(6).trimmed().toLongLong();
        return qint64(-1);
    };
    static const qint64 own = [&] {
        const qint64 a = counter();
        return counter() - a;
    }();
    static qint64 readings = 0;
    const qint64 n = counter();
    return n < 0 ? -1 : n - own * ++readings;
}

// The processor time this thread spent in the last span a Timer measured, in milliseconds.
double g_cpuMs = 0;

double threadCpuMs()
{
    struct timespec ts;
    return ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) == 0 ? ts.tv_sec * 1e3 + ts.tv_nsec / 1e6 : 0;
}

// A span measured by the clock and by this thread's processor time (the latter steadier on a busy machine).
class Timer
{
public:
    void start()
    {
        m_cpu = threadCpuMs();
        m_wall.start();
    }
    double ms()
    {
        g_cpuMs = threadCpuMs() - m_cpu;
        return m_wall.nsecsElapsed() / 1e6;
    }

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

void removeAll(const QString& path)
{
    for (const char* s : {"", "-wal", "-shm", "-journal", ".lck"})
        QFile::remove(path + QLatin1String(s));
}

const char* const kTable =
    "CREATE TABLE IF NOT EXISTS kvkar (indkvi INTEGER PRIMARY KEY, Nazwa TEXT, Uwagi TEXT)";

// Rows single-row transactions, in WAL mode or with a rollback journal: milliseconds; -1 when it fails.
double commits(const QString& path, bool record, bool wal, int rows)
{
    removeAll(path);
    Connection c;
    if (!c.open(path, record) ||
        !c.exec(wal ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE") || !c.exec(kTable))
        return -1;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c.db, "INSERT INTO kvkar (Nazwa, Uwagi) VALUES ('Przedmiot', printf('%0200d', ?))",
                           -1, &st, nullptr) != SQLITE_OK)
        return -1;
    Timer t;
    t.start();
    bool ok = true;
    for (int i = 0; i < rows && ok; ++i) {
        sqlite3_bind_int(st, 1, i);
        ok = c.said(sqlite3_step(st)) == SQLITE_DONE && c.said(sqlite3_reset(st)) == SQLITE_OK;
    }
    const double ms = t.ms();
    sqlite3_finalize(st);
    return ok ? ms : -1;
}

// A checkpoint of a -wal of about pages pages into the file: milliseconds (and the bytes it read into read);
// -1 when it fails. later: the session's second (the first checkpoint of a file reads it whole where its
// digest is not known).
double checkpoint(const QString& path, bool record, int pages, bool later, qint64* read)
{
    removeAll(path);
    Connection c;
    if (!c.open(path, record) || !c.exec("PRAGMA journal_mode = WAL") || !c.exec(kTable) ||
        !c.exec("PRAGMA wal_autocheckpoint = 0"))
        return -1;
    const QByteArray fill =
        QByteArrayLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                          "WHERE x < ") +
        QByteArray::number(pages * 3) +
        ") INSERT INTO kvkar (Nazwa, Uwagi) SELECT 'Przedmiot', printf('%01200d', x) FROM c";
    if (later && (!c.exec(fill.constData()) || !c.exec("PRAGMA wal_checkpoint(TRUNCATE)")))
        return -1;
    if (!c.exec(fill.constData()) || QFileInfo(path + QStringLiteral("-wal")).size() < qint64(pages) * 4096)
        return -1;
    const qint64 before = bytesRead();
    Timer t;
    t.start();
    const bool ok = c.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    const double ms = t.ms();
    *read = bytesRead() - before;
    return ok && QFileInfo(path + QStringLiteral("-wal")).size() == 0 ? ms : -1;
}

// A register in rollback journal mode with about freePages free pages (rows of 1200 bytes, three a page, most
// deleted), written through the record or through SQLite's own VFS; then a connection opened on it makes one
// commit (next: two, the second measured) and closes: milliseconds of the commit and its close (and the bytes
// read into read); -1 when it fails.
double journalCommit(const QString& path, bool record, int freePages, bool next, qint64* read)
{
    removeAll(path);
    {
        Connection c;
        const QByteArray fill =
            QByteArrayLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                              "WHERE x < ") +
            QByteArray::number((freePages + 300) * 3) +
            ") INSERT INTO kvkar (Nazwa, Uwagi) SELECT 'Przedmiot', printf('%01200d', x) FROM c";
        if (!c.open(path, record) || !c.exec("PRAGMA journal_mode = DELETE") || !c.exec(kTable) ||
            !c.exec(fill.constData()) || !c.exec("DELETE FROM kvkar WHERE indkvi > 900"))
            return -1;
        sqlite3_stmt* st = nullptr;
        const bool counted =
            sqlite3_prepare_v2(c.db, "PRAGMA freelist_count", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) >= freePages;
        sqlite3_finalize(st);
        if (!counted)
            return -1;
    }
    Connection c;
    if (!c.open(path, record) || (next && !c.exec("UPDATE kvkar SET Nazwa = 'Pierwszy' WHERE indkvi = 3")))
        return -1;
    const qint64 before = bytesRead();
    Timer t;
    t.start();
    const bool ok =
        c.exec("UPDATE kvkar SET Nazwa = 'Zmieniony' WHERE indkvi = 5") && sqlite3_close(c.db) == SQLITE_OK;
    const double ms = t.ms();
    *read = bytesRead() - before;
    c.db = nullptr;
    return ok && !QFileInfo::exists(path + QStringLiteral("-journal")) ? ms : -1;
}

// Every row of the register at path read (its file read page by page), through the record's VFS or through
// SQLite's own: milliseconds; -1 when it fails.
double scan(const QString& path, bool record, qint64* read)
{
    Connection c;
    if (!c.open(path, record))
        return -1;
    const qint64 before = bytesRead();
    Timer t;
    t.start();
    const bool ok = c.exec("SELECT sum(length(Uwagi)) FROM kvkar");
    const double ms = t.ms();
    *read = bytesRead() - before;
    return ok ? ms : -1;
}

// Drops the file and those beside it from the page cache: synced first, since dirty pages stay.
bool cool(const QString& path)
{
    for (const char* s : {"", "-wal", ".lck"}) {
        const int fd = ::open(QFile::encodeName(path + QLatin1String(s)).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && *s && errno == ENOENT)
            continue;
        if (fd < 0)
            return false;
        const bool ok = ::fsync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
        ::close(fd);
        if (!ok)
            return false;
    }
    return true;
}

// A register of items rows with its own -wal and lock file beside it, as a killed session leaves them.
bool registerWithOwnLog(const QString& path, int items)
{
    removeAll(path);
    {
        Connection c;
        const QByteArray fill =
            QByteArrayLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                              "FROM c WHERE x < ") +
            QByteArray::number(items) +
            ") INSERT INTO kvkar (Nazwa, Uwagi) SELECT 'Przedmiot ' || x, printf('%080d', x) "
            "FROM c";
        if (!c.open(path, false) || !c.exec("PRAGMA journal_mode = WAL") || !c.exec(kTable) ||
            !c.exec(fill.constData()))
            return false;
    }
    Connection c;
    if (!c.open(path, true) || !c.exec("PRAGMA wal_autocheckpoint = 0") ||
        !c.exec("UPDATE kvkar SET Uwagi = 'zmieniona' WHERE indkvi IN (7, 500000)"))
        return false;
    sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return true;
}

// A register of items rows in WAL mode, closed cleanly (no log beside it), written without the record.
bool plainRegister(const QString& path, int items)
{
    removeAll(path);
    Connection c;
    const QByteArray fill =
        QByteArrayLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                          "FROM c WHERE x < ") +
        QByteArray::number(items) +
        ") INSERT INTO kvkar (Nazwa, Uwagi) SELECT 'Przedmiot ' || x, printf('%080d', x) FROM c";
    return c.open(path, false) && c.exec("PRAGMA journal_mode = WAL") && c.exec(kTable) &&
           c.exec(fill.constData());
}

// The bytes this process asked the system to read so far (the page cache included, every thread's); -1 when
// not known.
qint64 processBytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar: "))
            return line.mid(7).toLongLong();
    return -1;
}

// What a session through the record costs, cold: its first commit (three items changed) and its close
// (SQLite's checkpoint on close), milliseconds, and the bytes read from its open to its end.
struct Session
{
    double commitMs = -1;
    double closeMs = -1;
    qint64 read = -1;
};

Session session(const QString& path)
{
    Session out;
    if (!cool(path))
        return out;
    const qint64 before = processBytesRead();
    {
        Connection c;
        if (!c.open(path, true))
            return out;
        QElapsedTimer t;
        t.start();
        if (!c.exec("UPDATE kvkar SET Uwagi = 'zmieniona' WHERE indkvi IN (3, 400000, 900000)"))
            return out;
        out.commitMs = t.nsecsElapsed() / 1e6;
        t.start();
        if (sqlite3_close(c.db) != SQLITE_OK)
            return out;
        out.closeMs = t.nsecsElapsed() / 1e6;
        c.db = nullptr;
    }
    out.read = processBytesRead() - before;
    if (QFileInfo::exists(path + QStringLiteral("-wal")))
        out.closeMs = -1;
    return out;
}

// The clean open of a register closed cleanly, cold: a connection through the record and its first rows;
// milliseconds (-1 when it fails) and the bytes read.
double cleanOpen(const QString& path, qint64* read)
{
    if (!cool(path))
        return -1;
    const qint64 before = processBytesRead();
    QElapsedTimer t;
    t.start();
    Connection c;
    sqlite3_stmt* st = nullptr;
    if (!c.open(path, true) || sqlite3_prepare_v2(c.db, "SELECT Nazwa FROM kvkar ORDER BY indkvi LIMIT 50",
                                                  -1, &st, nullptr) != SQLITE_OK)
        return -1;
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        ++rows;
    sqlite3_finalize(st);
    const double ms = t.nsecsElapsed() / 1e6;
    *read = processBytesRead() - before;
    return rows == 50 ? ms : -1;
}

// The own log judged on opening, cold: milliseconds of logOrigin and of the whole judgement; false when
// the log is not known as the register's own.
bool ownLogKnown(const QString& path, double* originMs, double* settleMs)
{
    if (!cool(path))
        return false;
    QElapsedTimer t;
    t.start();
    const bool own = detail::logOrigin(path, QStringLiteral("-wal")) == detail::LogOrigin::Own;
    *originMs = t.nsecsElapsed() / 1e6;
    if (!own || !cool(path))
        return false;
    t.start();
    const detail::SideLogs settled = detail::settleSideLogs(path);
    *settleMs = t.nsecsElapsed() / 1e6;
    return settled.belonging == QStringList{QStringLiteral("-wal")} && settled.setAside.isEmpty();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    int items = 1000000;
    QByteArray only; // the cases whose name holds it, where given
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (QByteArray(argv[i]) == "--case" && i + 1 < argc)
            only = argv[++i];
        else
            items = std::atoi(argv[i]);
    }
    detail::useLogOrigin();
    // On a disk: the syncs are what is measured.
    QTemporaryDir dir(QDir::homePath() + QStringLiteral("/dz-bench-origin-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "the fixture cannot be made: no folder\n");
        return 1;
    }
    const QString path = dir.filePath(QStringLiteral("Firma.mdb"));
    // A register of 100,000 items for the full read.
    const QString scanned = dir.filePath(QStringLiteral("Odczyt.mdb"));
    if (!plainRegister(scanned, 100000)) {
        std::fprintf(stderr, "the fixture cannot be made: a register of 100000 items\n");
        return 1;
    }
    struct Case
    {
        const char* name;
        std::function<double(bool, qint64*)> run; // the bytes read into the second, where counted
    };
    const std::vector<Case> cases = {
        {"2000 commits, WAL", [&](bool record, qint64*) { return commits(path, record, true, 2000); }},
        {"500 commits, journal", [&](bool record, qint64*) { return commits(path, record, false, 500); }},
        {"checkpoint of 3000 pages",
         [&](bool record, qint64* read) { return checkpoint(path, record, 3000, false, read); }},
        {"the next one",
         [&](bool record, qint64* read) { return checkpoint(path, record, 3000, true, read); }},
        {"journal commit, 800 free",
         [&](bool record, qint64* read) { return journalCommit(path, record, 800, false, read); }},
        {"journal commit, 8000 free",
         [&](bool record, qint64* read) { return journalCommit(path, record, 8000, false, read); }},
        {"next commit, 800 free",
         [&](bool record, qint64* read) { return journalCommit(path, record, 800, true, read); }},
        {"next commit, 8000 free",
         [&](bool record, qint64* read) { return journalCommit(path, record, 8000, true, read); }},
        {"read 100000 items", [&](bool record, qint64* read) { return scan(scanned, record, read); }},
    };
    for (const Case& c : cases) {
        if (!QByteArray(c.name).contains(only))
            continue;
        std::vector<double> with, without, cpuWith, cpuWithout;
        qint64 readWith = -1;
        qint64 readWithout = -1;
        for (int r = 0; r < runs; ++r) {
            for (const bool record : {true, false}) {
                qint64 read = -1;
                const double ms = c.run(record, &read);
                if (ms < 0) {
                    std::fprintf(stderr, "the fixture cannot be made: %s\n", c.name);
                    return 1;
                }
                (record ? with : without).push_back(ms);
                (record ? cpuWith : cpuWithout).push_back(g_cpuMs);
                (record ? readWith : readWithout) = read;
            }
        }
        std::printf("%-26s record %9.1f ms   unix VFS %9.1f ms   (medians of %d)", c.name, median(with),
                    median(without), runs);
        std::printf("   processor: record %9.1f ms, unix VFS %9.1f ms", median(cpuWith), median(cpuWithout));
        if (readWith >= 0 && readWithout >= 0)
            std::printf("   read: record %9.1f KiB, unix VFS %9.1f KiB", readWith / 1024.0,
                        readWithout / 1024.0);
        std::printf("\n");
        std::fflush(stdout);
    }
    removeAll(scanned);
    if (items > 0) {
        // The register as copied in (a new file, nothing known of it) and as the next session finds it.
        const QString base = dir.filePath(QStringLiteral("Wzor.mdb"));
        if (!plainRegister(base, items)) {
            std::fprintf(stderr, "the fixture cannot be made: a register of %d items\n", items);
            return 1;
        }
        const double mb = QFileInfo(base).size() / 1048576.0;
        std::vector<double> firstCommit, firstClose, nextCommit, nextClose, open, openRead, firstRead,
            nextRead;
        for (int r = 0; r < runs; ++r) {
            removeAll(path);
            if (!QFile::copy(base, path)) {
                std::fprintf(stderr, "the fixture cannot be made: a copy of the register\n");
                return 1;
            }
            const Session a = session(path);
            const Session b = session(path);
            qint64 read = 0;
            const double o = cleanOpen(path, &read);
            if (a.closeMs < 0 || b.closeMs < 0 || o < 0) {
                std::fprintf(stderr, "the fixture cannot be made: a session on the register\n");
                return 1;
            }
            firstCommit.push_back(a.commitMs);
            firstClose.push_back(a.closeMs);
            firstRead.push_back(a.read / 1048576.0);
            nextCommit.push_back(b.commitMs);
            nextClose.push_back(b.closeMs);
            nextRead.push_back(b.read / 1048576.0);
            open.push_back(o);
            openRead.push_back(read / 1024.0);
        }
        std::printf("%d items (%.0f MB), cold, medians of %d:\n", items, mb, runs);
        std::printf("  clean open and its first rows   %9.2f ms, %9.1f KiB read\n", median(open),
                    median(openRead));
        std::printf(
            "  session on the copy just made:  first commit %8.2f ms, close %9.1f ms, %8.1f MiB read\n",
            median(firstCommit), median(firstClose), median(firstRead));
        std::printf(
            "  the next session:               first commit %8.2f ms, close %9.1f ms, %8.1f MiB read\n",
            median(nextCommit), median(nextClose), median(nextRead));
        std::fflush(stdout);
        // The learning alone: the copy's whole file read and its digest kept.
        std::vector<double> learning;
        for (int r = 0; r < runs; ++r) {
            removeAll(path);
            if (!QFile::copy(base, path) || !cool(path)) {
                std::fprintf(stderr, "the fixture cannot be made: a copy of the register\n");
                return 1;
            }
            QElapsedTimer t;
            t.start();
            detail::learnDigestOf(path);
            learning.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("  learning the copy's digest      %9.1f ms (%.0f MB/s)\n", median(learning),
                    mb / (median(learning) / 1000.0));
        std::fflush(stdout);
        removeAll(base);
        if (!registerWithOwnLog(path, items)) {
            std::fprintf(stderr, "the fixture cannot be made: a register of %d items with its log\n", items);
            return 1;
        }
        std::vector<double> origin, settle;
        for (int r = 0; r < runs; ++r) {
            double o = 0, s = 0;
            if (!ownLogKnown(path, &o, &s)) {
                std::fprintf(stderr, "the register's own log is not known as its own\n");
                return 1;
            }
            origin.push_back(o);
            settle.push_back(s);
        }
        std::printf(
            "own log, cold, %d items (%.0f MB): logOrigin %.2f ms, settleSideLogs %.2f ms (medians of %d)\n",
            items, QFileInfo(path).size() / 1048576.0, median(origin), median(settle), runs);
    }
    removeAll(path);
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                std::printf("peak memory %s\n", line.mid(6).trimmed().constData());
    return 0;
}
