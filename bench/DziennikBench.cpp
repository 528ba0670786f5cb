// The reading of a register of 1,000,000 items (by default) with a log of unknown origin beside it: the
// file alone and the file read through the log each checked by SQLite's integrity check, then both walked
// side by side table by table, then the question (answered Nie here). Counted, not timed: the bytes the
// process read (rchar) and the bytes read from the disk (read_bytes), each also as passes over the file,
// the bytes it wrote (wchar: no copy of the register), the files made in the register's folder while the
// question was asked, and the steps the progress was told.
// Usage: dz_bench_dziennik [items]
#include "BenchPrzedmioty.h"
#include "DzError.h"
#include "Strukton.h"
#include "StruktonWspolne.h"
#include "jet/dao/DBEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A counter of /proc/self/io ("rchar", "read_bytes"); -1 when it cannot be read.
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

// Work left in the register's -wal by plain SQLite, with no record of it: a log of unknown origin.
bool logOfUnknownOrigin(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, "unix") != SQLITE_OK)
        return false;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The indexes' collation, as plain bytes: only rows are deleted, no key is compared across it.
    sqlite3_create_collation(db, "JETPL", SQLITE_UTF8, nullptr, [](void*, int n, const void* a, int m, const void* b) {
        const int c = std::memcmp(a, b, size_t(std::min(n, m)));
        return c != 0 ? c : n - m;
    });
    const int rc = sqlite3_exec(db,
                                "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                                "DELETE FROM kvkar WHERE Indkvi <= 50;",
                                nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK && QFileInfo(path + QStringLiteral("-wal")).size() > 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int items = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Firma.mdb"));
    try {
        if (!dir.isValid())
            throw DzError(75, QStringLiteral("no temporary folder"), QStringLiteral("bench"));
        StruktonUtworz(path);
        BaseConnect(path, QString(), false, false);
        BenchPrzedmiotyWypelnij(items);
        BaseDisconnect();
    } catch (const DzError& e) {
        std::fprintf(stderr, "the register cannot be made: %s\n", qPrintable(e.description()));
        return 1;
    }
    QFile::remove(path + QStringLiteral(".lck"));
    if (!logOfUnknownOrigin(path)) {
        std::fprintf(stderr, "the log cannot be made\n");
        return 1;
    }
    QFile::remove(path + QStringLiteral(".lck"));
    qint64 steps = 0;
    int questions = 0;
    // The files in the register's folder, the most seen while the reading went on.
    const auto filesNow = [&dir] {
        return qlonglong(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size());
    };
    const qlonglong before = filesNow();
    qlonglong most = before;
    jet::DBEngine::SetLogCheck([&](qint64, qint64) {
        ++steps;
        most = std::max(most, filesNow());
        return true;
    });
    jet::DBEngine::SetLogQuestion([&](const jet::LogChanges&) {
        ++questions;
        most = std::max(most, filesNow());
        return jet::LogReading::Alone;
    });
    const qint64 size = QFileInfo(path).size();
    const qint64 readBefore = io("rchar");
    const qint64 diskBefore = io("read_bytes");
    const qint64 writtenBefore = io("wchar");
    try {
        jet::DBEngine::OpenDatabase(path, false, true).Close();
    } catch (const DzError& e) {
        std::fprintf(stderr, "the open failed: %s\n", qPrintable(e.description()));
        return 1;
    }
    const qint64 read = io("rchar") - readBefore;
    const qint64 disk = io("read_bytes") - diskBefore;
    const qint64 written = io("wchar") - writtenBefore;
    const QList<jet::SetAsideLog> aside = jet::DBEngine::TakeSetAsideLogs();
    if (questions != 1 || aside.size() != 1) {
        std::fprintf(stderr, "the log was not asked about once and kept aside\n");
        return 1;
    }
    std::printf("items %d, file %lld bytes\n", items, size);
    std::printf("read %lld bytes (%.2f passes over the file), from the disk %lld bytes (%.2f passes); "
                "progress told %lld times\n",
                read, double(read) / double(size), disk, double(disk) / double(size), steps);
    std::printf("written %lld bytes (%.4f of the file); files made in the register's folder during the "
                "reading: %lld\n",
                written, double(written) / double(size), most - before);
    return 0;
}
