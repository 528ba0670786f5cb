// Compaction and archive copy of a database of 100,000 items, beside a plain file copy of the same
// file: time and peak memory of each. Each operation runs in its own process, so the peak is its own.
// Usage: dz_bench_konserwacja [items]              (makes the database, then runs the three children)
//        dz_bench_konserwacja --krok kopia|defrag|archiw <database>
#include "FakeDesktop.h"
#include "ModSysBazyLista.h"
#include "ModSysKonserwacja.h"
#include "ModSysSettings.h"
#include "Strukton.h"
#include "jet/DBEngine.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void fill(const QString& path, int items)
{
    StruktonUtworz(path);
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray sql =
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
        QByteArray::number(items) +
        ") INSERT INTO kvkar (Indrkv, Nazwa, Indpra, Ilosc, Numser, Uwagi) SELECT 1, 'Przedmiot ' || x, "
        "x % 500 + 1, 1, hex(randomblob(8)), 'Uwagi do przedmiotu numer ' || x FROM c";
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    // A tenth of the rows deleted, as an office's register has them: something for compaction to do.
    sqlite3_exec(db, "DELETE FROM kvkar WHERE Indkvi % 10 = 0", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
}

int child(const QString& step, const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    FolderRoboczy = folder + QStringLiteral("/robocze");
    FolderArchiwum = folder + QStringLiteral("/archiwum");
    QDir().mkpath(FolderRoboczy);
    QDir().mkpath(FolderArchiwum);
    BazaInfo wpis;
    wpis.Nazwa = QFileInfo(path).fileName();
    wpis.Sciezka = path;
    BazaLista.append(wpis);
    FakeDesktop desktop; // every question answered Yes
    desktop.onMsgBox = [](const FakeDesktop::MsgBoxCall&) {
        return std::optional<MsgAnswer>(MsgAnswer::Yes);
    };
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    QElapsedTimer t;
    t.start();
    if (step == QLatin1String("kopia")) {
        QFile::remove(folder + QStringLiteral("/zwykla kopia.mdb"));
        QFile::copy(path, folder + QStringLiteral("/zwykla kopia.mdb"));
    } else if (step == QLatin1String("defrag")) {
        BaseDefrag(path, QString(), true);
    } else {
        BaseArchiw(path, QString(), true);
    }
    std::printf("%-8s %9.1f ms  peak %7ld kB\n", qPrintable(step), t.nsecsElapsed() / 1e6, peakKb());
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() >= 4 && a.at(1) == QLatin1String("--krok"))
        return child(a.at(2), a.at(3));
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    const int items = a.size() > 1 ? a.at(1).toInt() : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bench.mdb"));
    fill(path, items);
    std::printf("%d items, file %.1f MB\n", items, QFileInfo(path).size() / 1048576.0);
    for (const char* step : {"kopia", "archiw", "defrag"}) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(app.applicationFilePath(), {QStringLiteral("--krok"), QLatin1String(step), path});
        p.waitForFinished(-1);
    }
    return 0;
}
