// Compaction and archive copy of a database of 100,000 items, beside a plain file copy of the same
// file, and the repair of that copy with its last tenth cut off; then the repairs of a database of
// 1,000,000 items cut the same way (naprawa), with one page in twenty damaged (strony5) and with the
// items table's root page lost (korzen): time and peak memory of each. Each operation runs in its own
// process, and its peak is measured from its start (the process's own start-up left out).
// Usage: dz_bench_konserwacja [items [items of the large repair]] [--dane <folder>]  (makes the databases,
//        runs the children; with --dane the databases are kept in the folder and taken from it next time)
//        dz_bench_konserwacja --krok kopia|defrag|archiw|naprawa|strony5|korzen <database>
#include "BenchPamiec.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "FakeDesktop.h"
#include "ModSysBazyLista.h"
#include "ModSysKonserwacja.h"
#include "ModSysSettings.h"
#include "Strukton.h"
#include "StruktonWspolne.h"
#include "jet/dao/DBEngine.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sys/resource.h>

namespace {



// The items go in through the database layer (its collation and rules), as the program writes them.
// Gives the number of items left, or an error text when the fixture cannot be made.
qint64 fill(const QString& path, int items, QString& blad)
{
    try {
        StruktonUtworz(path);
        jet::Database db = jet::DBEngine::OpenDatabase(path);
        db.Execute(
            QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ?) "
                           "INSERT INTO kvkar (Indrkv, Nazwa, Indpra, Ilosc, Numser, Uwagi) SELECT 1, "
                           "'Przedmiot ' & x, x Mod 500 + 1, 1, 'S' & x, 'Uwagi do przedmiotu numer ' & x "
                           "FROM c"),
            {items});
        // A tenth of the rows deleted, as an office's register has them: something for compaction to do.
        db.Execute(QStringLiteral("DELETE FROM kvkar WHERE Indkvi Mod 10 = 0"));
        jet::Recordset rs =
            db.OpenRecordset(QStringLiteral("SELECT count(*) FROM kvkar"), jet::dbOpenSnapshot);
        const qint64 n = rs.Fields(0).Value().toLongLong();
        rs.Close();
        db.Close();
        return n;
    } catch (const DzError& e) {
        blad = e.description();
        return -1;
    }
}

qint64 liczbaPrzedmiotow(const QString& path)
{
    jet::Database db = jet::DBEngine::OpenDatabase(path);
    jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT count(*) FROM kvkar"), jet::dbOpenSnapshot);
    const qint64 n = rs.Fields(0).Value().toLongLong();
    rs.Close();
    db.Close();
    return n;
}

// The page size in the file's header; 0 when it cannot be read.
qint64 rozmiarStrony(QFile& f)
{
    const QByteArray naglowek = f.seek(0) ? f.read(18) : QByteArray();
    const qint64 strona = naglowek.size() == 18 ? (uchar(naglowek[16]) << 8 | uchar(naglowek[17])) : 0;
    return strona == 1 ? 65536 : strona;
}

// The root page of the items table by the file's catalogue; 0 when it cannot be read.
qint64 korzenPrzedmiotow(const QString& path)
{
    sqlite3* db = nullptr;
    qint64 korzen = 0;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'kvkar' AND type = 'table'",
                               -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            korzen = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return korzen;
}

// Damages the file as the repair step says: its last tenth cut off (naprawa), one page in twenty after
// the first zeroed, chosen the same way every run (strony5), the items table's root page zeroed
// (korzen). False when it cannot.
bool uszkodz(const QString& step, const QString& path)
{
    const qint64 korzen = step == QLatin1String("korzen") ? korzenPrzedmiotow(path) : 0;
    QFile f(path);
    const qint64 strona = f.open(QIODevice::ReadWrite) ? rozmiarStrony(f) : 0;
    if (strona < 512)
        return false;
    if (step == QLatin1String("naprawa"))
        return f.resize(f.size() / strona * 9 / 10 * strona);
    const QByteArray zera(int(strona), '\0');
    if (step == QLatin1String("korzen"))
        return korzen > 1 && f.seek((korzen - 1) * strona) && f.write(zera) == strona;
    std::mt19937 los(20240517);
    qint64 zepsute = 0;
    for (qint64 n = 2; n <= f.size() / strona; ++n) {
        if (los() % 20 != 0)
            continue;
        if (!f.seek((n - 1) * strona) || f.write(zera) != strona)
            return false;
        ++zepsute;
    }
    return zepsute > 0;
}

int child(const QString& step, const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    BazaInfo wpis;
    wpis.Nazwa = QFileInfo(path).fileName();
    wpis.Sciezka = path;
    BazaLista.append(wpis);
    FakeDesktop desktop; // every question answered Yes
    desktop.onMsgBox = [](const FakeDesktop::MsgBoxCall&) {
        return std::optional<MsgAnswer>(MsgAnswer::Yes);
    };
    RegPakietKeyCreate();
    RegPakietKeyOpen(); // reads the folders from the settings: they are set after it
    FolderRoboczy = folder + QStringLiteral("/robocze");
    FolderArchiwum = folder + QStringLiteral("/archiwum");
    QDir().mkpath(FolderRoboczy);
    QDir().mkpath(FolderArchiwum);
    QStringList bledy;
    ErrorShowSetHandler([&bledy](const QString& proc, const ErrInfo& e) {
        bledy << proc + QStringLiteral(": ") + e.Description;
    });
    const bool naprawa = step == QLatin1String("naprawa") || step == QLatin1String("strony5") ||
                         step == QLatin1String("korzen");
    qint64 przed = 0;
    if (naprawa) {
        przed = liczbaPrzedmiotow(path);
        if (!uszkodz(step, path)) {
            std::fprintf(stderr, "%s: the file cannot be damaged\n", qPrintable(step));
            return 1;
        }
    }
    if (!peakReset()) {
        std::fprintf(stderr, "%s: the peak memory cannot be measured\n", qPrintable(step));
        return 1;
    }
    QElapsedTimer t;
    t.start();
    qint64 zapisane = -1;
    if (naprawa) {
        try {
            jet::DBEngine::RepairDatabase(path, SchemaTabeleDef());
            zapisane = liczbaPrzedmiotow(path);
        } catch (const DzError& e) {
            bledy << e.description();
        }
    } else if (step == QLatin1String("kopia")) {
        QFile::remove(folder + QStringLiteral("/zwykla kopia.mdb"));
        QFile::copy(path, folder + QStringLiteral("/zwykla kopia.mdb"));
    } else if (step == QLatin1String("defrag")) {
        BaseDefrag(path, QString(), true);
    } else {
        BaseArchiw(path, QString(), true);
    }
    const double ms = t.nsecsElapsed() / 1e6;
    const long peak = peakKb();
    // A step that did not do its work measures nothing: it stops the benchmark.
    const QString wynik = step == QLatin1String("kopia") ? folder + QStringLiteral("/zwykla kopia.mdb")
                          : step == QLatin1String("archiw")
                              ? FolderArchiwum + QStringLiteral("/Kopia Bench.mdb")
                              : path;
    bool udany = QFileInfo(wynik).size() > 0 && bledy.isEmpty();
    if (step == QLatin1String("kopia"))
        udany = udany && QFileInfo(wynik).size() == QFileInfo(path).size();
    else if (naprawa)
        udany = udany && zapisane >= przed * 85 / 100;
    else if (step == QLatin1String("defrag"))
        udany = udany && !desktop.msgBoxes.isEmpty() &&
                desktop.msgBoxes.last().text.endsWith(QStringLiteral("została wykonana pomyślnie."));
    if (!udany) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(step),
                     qPrintable(bledy.join(QLatin1Char(' ')) +
                                (desktop.msgBoxes.isEmpty() ? QString() : desktop.msgBoxes.last().text)));
        return 1;
    }
    std::printf("%-8s %9.1f ms  peak %7ld kB  result %.1f MB", qPrintable(step), ms, peak,
                QFileInfo(wynik).size() / 1048576.0);
    if (zapisane >= 0)
        std::printf("  items saved %lld of %lld", zapisane, przed);
    std::printf("\n");
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QStringList a = app.arguments();
    if (a.size() >= 4 && a.at(1) == QLatin1String("--krok"))
        return child(a.at(2), a.at(3));
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    // A folder the databases are kept in between runs (the large one takes long to make).
    QString dane;
    if (const qsizetype at = a.indexOf(QStringLiteral("--dane")); at > 0) {
        dane = a.value(at + 1);
        a.remove(at, std::min<qsizetype>(2, a.size() - at));
        if (dane.isEmpty() || !QDir().mkpath(dane)) {
            std::fprintf(stderr, "the fixture cannot be made: no folder %s\n", qPrintable(dane));
            return 1;
        }
    }
    const int items = a.size() > 1 ? a.at(1).toInt() : 100000;
    const int large = a.size() > 2 ? a.at(2).toInt() : 1000000;
    QTemporaryDir tmp;
    const QDir dir(dane.isEmpty() ? tmp.path() : dane);
    const auto make = [&](const QString& path, int count) {
        QString blad;
        qint64 n = -1;
        if (!dane.isEmpty() && QFileInfo::exists(path)) {
            try {
                n = liczbaPrzedmiotow(path);
            } catch (const DzError& e) {
                blad = e.description();
            }
            if (n == count - count / 10) {
                std::printf("%lld items, file %.1f MB (kept)\n", n, QFileInfo(path).size() / 1048576.0);
                std::fflush(stdout);
                return true;
            }
            QFile::remove(path);
        }
        n = fill(path, count, blad);
        if (n != count - count / 10) {
            std::fprintf(stderr, "the fixture cannot be made: %lld items of %d; %s\n", n, count - count / 10,
                         qPrintable(blad));
            return false;
        }
        std::printf("%lld items, file %.1f MB\n", n, QFileInfo(path).size() / 1048576.0);
        std::fflush(stdout);
        return true;
    };
    const auto run = [&](const char* step, const QString& plik) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(app.applicationFilePath(), {QStringLiteral("--krok"), QLatin1String(step), plik});
        const bool done = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        // The original a repair keeps beside the file does not pile up in a kept folder.
        const QFileInfo fi(plik);
        for (const QFileInfo& kept : fi.dir().entryInfoList({fi.completeBaseName() + QStringLiteral(" przed naprawą*")},
                                                            QDir::Files))
            QFile::remove(kept.absoluteFilePath());
        return done;
    };
    // Each size has a folder of its own: the steps' names depend on the file's.
    if (!dane.isEmpty() &&
        (!dir.mkpath(QString::number(items)) || (large > 0 && !dir.mkpath(QString::number(large))))) {
        std::fprintf(stderr, "the fixture cannot be made: no folder in %s\n", qPrintable(dane));
        return 1;
    }
    const QDir small(dane.isEmpty() ? dir.path() : dir.filePath(QString::number(items)));
    const QDir big(dane.isEmpty() ? dir.path() : dir.filePath(QString::number(large)));
    QString path = small.filePath(QStringLiteral("Bench.mdb"));
    if (!make(path, items))
        return 1;
    // The steps change the file (compaction): a kept one is worked on in a copy.
    if (!dane.isEmpty()) {
        const QString praca = small.filePath(QStringLiteral("praca/Bench.mdb"));
        QFile::remove(praca);
        if (!small.mkpath(QStringLiteral("praca")) || !QFile::copy(path, praca)) {
            std::fprintf(stderr, "the fixture cannot be made: %s cannot be copied\n", qPrintable(praca));
            return 1;
        }
        path = praca;
    }
    for (const char* step : {"kopia", "archiw", "defrag"}) {
        if (!run(step, path))
            return 1;
    }
    // The repair cuts the plain copy: the file as the program wrote it, not compacted.
    if (!run("naprawa", QFileInfo(path).dir().filePath(QStringLiteral("zwykla kopia.mdb"))))
        return 1;
    if (large <= 0)
        return 0;
    const QString duza = big.filePath(QStringLiteral("Duza.mdb"));
    if (!make(duza, large))
        return 1;
    // Each repair damages a copy of its own.
    for (const char* step : {"strony5", "korzen", "naprawa"}) {
        const QString kopia = big.filePath(QLatin1String(step) + QStringLiteral(".mdb"));
        QFile::remove(kopia);
        if (!QFile::copy(duza, kopia)) {
            std::fprintf(stderr, "the fixture cannot be made: %s cannot be copied\n", qPrintable(kopia));
            return 1;
        }
        if (!run(step, kopia))
            return 1;
        QFile::remove(kopia);
    }
    return 0;
}
