// The question about a log of unknown origin beside a register of 1,000,000 items (by default), side by
// side with plain SQLite applying the same log (opened through SQLite's "unix" VFS, one row read) and
// with a clean open of the same register (no log beside it). Each is measured in a process of its own with
// a cold page cache (the files synced and dropped from the cache with posix_fadvise): the time to the
// question (answered Nie here) and to the end of the open, the peak of the resident memory (VmHWM), the
// bytes the process read (rchar) and read from the disk (read_bytes), also as passes over the file, the
// bytes it wrote (wchar: no copy of the register), the files made in the register's folder while the
// question was asked, and the steps the progress was told. The register is made once in the folder (on
// a disk: a page cache to drop, so not a tmpfs) and kept for the next runs; the log is made once by plain
// SQLite deleting 50 items and put back before each measure.
// Usage: dz_bench_dziennik [--runs n] [--folder f] [items]
//        dz_bench_dziennik --krok czysty|sqlite|pytanie <register>
//        dz_bench_dziennik --utworz <register> <items>
#include "BenchPamiec.h"
#include "BenchPrzedmioty.h"
#include "DzError.h"
#include "Strukton.h"
#include "StruktonWspolne.h"
#include "jet/dao/DBEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/vfs.h>

namespace {

constexpr long kTmpfs = 0x01021994;

// A counter of /proc/self/io ("rchar", "read_bytes", "wchar"); -1 when it cannot be read.
qint64 io(const char* name)
{
    QFile f(QStringLiteral("/proc/self/io"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(QByteArray(name) + ':'))
            return line.mid(int(qstrlen(name)) + 1).trimmed().toLongLong();
    return -1;
}

// A plain SQLite connection with the indexes' collation as plain bytes: only rows are deleted and one
// read, no key is compared across it.
sqlite3* plainOpen(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, "unix") !=
        SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_create_collation(db, "JETPL", SQLITE_UTF8, nullptr,
                             [](void*, int n, const void* a, int m, const void* b) {
                                 const int c = std::memcmp(a, b, size_t(std::min(n, m)));
                                 return c != 0 ? c : n - m;
                             });
    return db;
}

// Work left in the register's -wal by plain SQLite, with no record of it: a log of unknown origin.
bool logOfUnknownOrigin(const QString& path)
{
    sqlite3* db = plainOpen(path);
    const int rc = db ? sqlite3_exec(db,
                                     "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                                     "DELETE FROM kvkar WHERE Indkvi <= 50;",
                                     nullptr, nullptr, nullptr)
                      : SQLITE_CANTOPEN;
    sqlite3_close(db);
    return rc == SQLITE_OK && QFileInfo(path + QStringLiteral("-wal")).size() > 0;
}

QString pattern(const QString& path)
{
    return path + QStringLiteral("-wal.wzor");
}

// The register as a run finds it: nothing beside it but the log, when asked for.
bool besides(const QString& path, bool withLog)
{
    const QFileInfo info(path);
    for (const QString& f : QDir(info.absolutePath()).entryList(QDir::Files | QDir::Hidden)) {
        const bool mine = f.startsWith(info.completeBaseName() + QStringLiteral(" dziennik obcy ")) ||
                          f == info.fileName() + QStringLiteral("-wal") ||
                          f == info.fileName() + QStringLiteral("-shm") ||
                          f == info.fileName() + QStringLiteral(".lck");
        if (mine && !QFile::remove(info.absolutePath() + QLatin1Char('/') + f))
            return false;
    }
    return !withLog || QFile::copy(pattern(path), path + QStringLiteral("-wal"));
}

// Makes the register with the creator tool's code, its items in one statement.
int make(const QString& path, int items)
{
    const QString making = path + QStringLiteral(".tworzona");
    try {
        QFile::remove(making);
        StruktonUtworz(making);
        BaseConnect(making, QString(), false, false);
        BenchPrzedmiotyWypelnij(items);
        BaseDisconnect();
    } catch (const DzError& e) {
        std::fprintf(stderr, "the register cannot be made: %s\n", qPrintable(e.description()));
        return 1;
    }
    QFile::remove(making + QStringLiteral(".lck"));
    if (!logOfUnknownOrigin(making) || !QFile::rename(making + QStringLiteral("-wal"), pattern(path)) ||
        !QFile::rename(making, path)) {
        std::fprintf(stderr, "the log cannot be made\n");
        return 1;
    }
    QFile::remove(making + QStringLiteral("-shm"));
    return 0;
}

// One measure in this process, printed as one line of numbers.
int measure(const QString& step, const QString& path)
{
    if (!cool(path) || !peakReset()) {
        std::fprintf(stderr, "the page cache or the peak cannot be set back\n");
        return 1;
    }
    const qint64 read0 = io("rchar");
    const qint64 disk0 = io("read_bytes");
    const qint64 written0 = io("wchar");
    QElapsedTimer t;
    double toQuestion = -1;
    qint64 steps = 0;
    int questions = 0;
    qlonglong files = 0;
    t.start();
    if (step == QLatin1String("sqlite")) {
        sqlite3* db = plainOpen(path);
        sqlite3_stmt* st = nullptr;
        const bool read =
            db && sqlite3_prepare_v2(db, "SELECT * FROM kvkar LIMIT 1", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        sqlite3_close(db);
        if (!read) {
            std::fprintf(stderr, "plain SQLite cannot read the register\n");
            return 1;
        }
    } else {
        const QDir dir = QFileInfo(path).absoluteDir();
        const auto filesNow = [&dir] { return qlonglong(dir.entryList(QDir::Files | QDir::Hidden).size()); };
        const qlonglong before = filesNow();
        qlonglong most = before;
        jet::DBEngine::SetLogCheck([&](qint64, qint64) {
            ++steps;
            most = std::max(most, filesNow());
            return true;
        });
        jet::DBEngine::SetLogQuestion([&](const jet::LogChanges&) {
            if (questions++ == 0)
                toQuestion = t.nsecsElapsed() / 1e6;
            most = std::max(most, filesNow());
            return jet::LogReading::Alone;
        });
        try {
            jet::DBEngine::OpenDatabase(path, false, true).Close();
        } catch (const DzError& e) {
            std::fprintf(stderr, "the open failed: %s\n", qPrintable(e.description()));
            return 1;
        }
        files = most - before;
        const bool asked = step == QLatin1String("pytanie");
        if (questions != (asked ? 1 : 0) || jet::DBEngine::TakeSetAsideLogs().size() != (asked ? 1 : 0)) {
            std::fprintf(stderr, "the log was not asked about once and kept aside\n");
            return 1;
        }
    }
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("%.2f %.2f %ld %lld %lld %lld %lld %lld\n", toQuestion, ms, peakKb(), io("rchar") - read0,
                io("read_bytes") - disk0, io("wchar") - written0, steps, files);
    return 0;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args.at(1) == QLatin1String("--krok"))
        return measure(args.at(2), args.at(3));
    if (args.size() >= 4 && args.at(1) == QLatin1String("--utworz"))
        return make(args.at(2), args.at(3).toInt());
    int runs = 3;
    int items = 1000000;
    QString folder = QDir::tempPath() + QStringLiteral("/dz_bench_dziennik");
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--folder") && i + 1 < args.size())
            folder = args.at(++i);
        else
            items = args.at(i).toInt();
    }
    struct statfs fs;
    if (!QDir().mkpath(folder) || ::statfs(QFile::encodeName(folder).constData(), &fs) != 0 ||
        long(fs.f_type) == kTmpfs) {
        std::fprintf(stderr,
                     "the folder %s cannot be used (a tmpfs has no page cache to drop): give --folder\n",
                     qPrintable(folder));
        return 1;
    }
    const QString path = folder + QStringLiteral("/Firma %1.mdb").arg(items);
    const auto run = [&](const QStringList& a) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(app.applicationFilePath(), a);
        child.waitForFinished(-1);
        return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
                   ? child.readAllStandardOutput()
                   : QByteArray();
    };
    if (!QFileInfo::exists(path) || !QFileInfo::exists(pattern(path))) {
        std::printf("making %s (%d items) once\n", qPrintable(path), items);
        std::fflush(stdout);
        run({QStringLiteral("--utworz"), path, QString::number(items)});
        if (!QFileInfo::exists(path) || !QFileInfo::exists(pattern(path))) {
            std::fprintf(stderr, "the register cannot be made\n");
            return 1;
        }
    }
    const qint64 size = QFileInfo(path).size();
    const QDateTime made = QFileInfo(path).lastModified();
    std::printf("items %d, file %lld bytes, log %lld bytes; cold page cache, medians of %d runs\n", items,
                size, QFileInfo(pattern(path)).size(), runs);
    QMap<QString, QList<QList<double>>> found;
    const QStringList order = {QStringLiteral("czysty"), QStringLiteral("sqlite"), QStringLiteral("pytanie")};
    for (int r = 0; r < runs; ++r) {
        for (const QString& step : order) {
            if (!besides(path, step != QLatin1String("czysty"))) {
                std::fprintf(stderr, "the files beside the register cannot be set\n");
                return 1;
            }
            const QList<QByteArray> numbers =
                run({QStringLiteral("--krok"), step, path}).trimmed().split(' ');
            if (numbers.size() != 8) {
                std::fprintf(stderr, "the %s step failed\n", qPrintable(step));
                return 1;
            }
            QList<double> row;
            for (const QByteArray& n : numbers)
                row << n.toDouble();
            found[step] << row;
        }
        if (QFileInfo(path).lastModified() != made || QFileInfo(path).size() != size) {
            std::fprintf(stderr, "the register was changed by a run\n");
            return 1;
        }
    }
    besides(path, false);
    const auto at = [&](const QString& step, int column) {
        QList<double> v;
        for (const QList<double>& row : found[step])
            v << row.at(column);
        return median(v);
    };
    std::printf("clean open:            %8.1f ms, peak %6.1f MB, read %.2f passes over the file (%.2f from "
                "the disk)\n",
                at(order[0], 1), at(order[0], 2) / 1024, at(order[0], 3) / double(size),
                at(order[0], 4) / double(size));
    std::printf("plain SQLite, the log: %8.1f ms, peak %6.1f MB, read %.2f passes (%.2f from the disk)\n",
                at(order[1], 1), at(order[1], 2) / 1024, at(order[1], 3) / double(size),
                at(order[1], 4) / double(size));
    std::printf("the question:          %8.1f ms to it, %.1f ms to the end of the open, peak %6.1f MB (%.2fx "
                "the clean "
                "open's), read %.2f passes (%.2f from the disk)\n",
                at(order[2], 0), at(order[2], 1), at(order[2], 2) / 1024, at(order[2], 2) / at(order[0], 2),
                at(order[2], 3) / double(size), at(order[2], 4) / double(size));
    std::printf(
        "written %.0f bytes (%.4f of the file); files made in the register's folder during the reading: "
        "%.0f; progress told %.0f times\n",
        at(order[2], 5), at(order[2], 5) / double(size), at(order[2], 7), at(order[2], 6));
    return 0;
}
