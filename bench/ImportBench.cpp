// Speed of the contractor import: a file of 50,000 lines (Windows-1250) read, simulated with the
// external-number test against the table and written in one transaction; time and peak memory.
// Usage: dz_bench_import [lines]
#include "ImportKontrahenci.h"
#include "ImportPlik.h"
#include "ModSysBaza.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "Strukton.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {

QByteArray plik(int lines)
{
    QByteArray bytes;
    for (int i = 0; i < lines; ++i) {
        bytes += "\"Firma \xA3\xF3"
                 "d\x9F nr ";
        bytes += QByteArray::number(i);
        bytes += "\",Skr" + QByteArray::number(i) + ",S" + QByteArray::number(i % 1000) +
                 ",00-950,Warszawa,Ulica,1/2,1234567890,+48 22 000,,Bank,PL00,30,a@b.pl,www.pl,,Z" +
                 QByteArray::number(i) + "\r\n";
    }
    return bytes;
}

// Returns the process's peak resident size as getrusage reports it (kilobytes on Linux); main
// divides it by 1024 to print megabytes.
long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument makes toInt return 0, so no lines are built.
    const int lines = argc > 1 ? QByteArray(argv[1]).toInt() : 50000;
    QTemporaryDir dir;
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    const QString path = dir.filePath(QStringLiteral("import.mdb"));
    StruktonUtworz(path);
    BaseConnect(path, QString());
    UzytIndoso = QStringLiteral("AD");
    // The input is built before the timer starts, so building it counts in neither figure.
    const QByteArray bytes = plik(lines);

    QElapsedTimer t;
    t.start();
    // The simulation figure covers both splitting the bytes into lines and the simulation.
    const QStringList wiersze = ImportWiersze(bytes);
    const ImportSymulacja sym = ImportSymuluj(wiersze, QStringLiteral(","), true);
    const double simMs = t.nsecsElapsed() / 1e6;
    // Restarted so that the import figure covers only the writing of the simulated records.
    t.restart();
    ImportUstawienia u;
    u.grupa = 1;
    const ImportWynik w = ImportKontrahenci(sym.rekordy, u);
    const double impMs = t.nsecsElapsed() / 1e6;
    std::printf("lines %d, taken %lld, written %d, refused %d\n", lines,
                static_cast<long long>(sym.rekordy.size()), w.zapisane, w.odrzucone);
    std::printf("simulation %.0f ms, import %.0f ms, peak memory %ld MB\n", simMs, impMs, peakKb() / 1024);
    BaseDisconnect();
    return 0;
}
