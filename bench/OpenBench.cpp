// Opening a register that was closed cleanly, as a user waits for it: the check on opening (BaseCheck, as
// the start and Baza > Otwórz call it), the connection (BaseConnect) and the item list's first screen, at
// 20,000, 100,000 and 1,000,000 items (or the counts given), with a cold page cache (the file synced and
// dropped from the cache with posix_fadvise) and a warm one (the file read whole just before). Each
// opening runs in its own process: time of each step and its peak memory, and the peak of the whole open.
// Usage: dz_bench_open [--runs n] [items...]            (makes the registers, runs the children)
//        dz_bench_open --krok zimna|ciepla <database>
#include "BenchPamiec.h"
#include "BenchPrzedmioty.h"
#include "FakeDesktop.h"
#include "ModSysBaza.h"
#include "ModSysBazaSprawdz.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "RejestrBiezacy.h"
#include "Strukton.h"
#include "karKVKAR.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {



// The share of the file's pages in the page cache, in percent (-1 when it cannot be told).
int resident(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    int share = -1;
    void* map = size > 0 ? ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (map != MAP_FAILED) {
        const long page = ::sysconf(_SC_PAGESIZE);
        std::vector<unsigned char> in(size_t((size + page - 1) / page));
        if (::mincore(map, size_t(size), in.data()) == 0) {
            size_t n = 0;
            for (unsigned char c : in)
                n += c & 1;
            share = int(n * 100 / in.size());
        }
        ::munmap(map, size_t(size));
    }
    ::close(fd);
    return share;
}

bool warm(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    while (!f.read(1 << 20).isEmpty()) {
    }
    return true;
}

// The register's items, written in one statement (as the other benches make them).
bool fill(const QString& path, int items)
{
    StruktonUtworz(path);
    if (!BaseConnect(path, QString()))
        return false;
    BenchPrzedmiotyWypelnij(items);
    jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("SELECT Count(*) FROM kvkar"),
                                                   QList<jet::Value>{}, jet::dbOpenSnapshot);
    const bool all = rs.GetInt64(0) == items;
    rs.Close();
    BaseDisconnect();
    // Closed cleanly: nothing of the connection is left beside it.
    return all && !QFileInfo::exists(path + QStringLiteral("-wal")) &&
           !QFileInfo::exists(path + QStringLiteral(".lck"));
}

// One opening in this process.
int child(const QString& state, const QString& path)
{
    FakeDesktop desktop;
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    const bool cold = state == QLatin1String("zimna");
    if (cold ? !cool(path) : !warm(path)) {
        std::fprintf(stderr, "the page cache cannot be made %s\n", qPrintable(state));
        return 1;
    }
    const int share = resident(path);
    struct Step
    {
        const char* name;
        double ms;
        long peakKb;
    };
    std::vector<Step> steps;
    long peakAll = 0;
    QElapsedTimer t;
    const auto measure = [&](const char* name, const std::function<bool()>& step) {
        if (!peakReset())
            return false;
        t.start();
        const bool ok = step();
        steps.push_back({name, t.nsecsElapsed() / 1e6, peakKb()});
        peakAll = std::max(peakAll, steps.back().peakKb);
        return ok;
    };
    QString haslo, uzytkownik;
    bool tylkoOdczyt = false;
    karKVKAR* okno = nullptr;
    const bool ok =
        measure("check",
                [&] { return BaseCheck(path, haslo, tylkoOdczyt, uzytkownik, false, false, true); }) &&
        measure("connect", [&] { return BaseConnect(path, haslo, tylkoOdczyt); }) &&
        measure("first screen", [&] {
            RejestrBiezacy.Indrkv = 1;
            okno = new karKVKAR;
            okno->DataSource()->Recordset()->ValueAt(39, 0);
            return okno->DataSource()->Recordset()->FullCount() > 0;
        });
    if (!ok || !desktop.msgBoxes.isEmpty()) {
        std::fprintf(stderr, "the opening failed%s%s\n", desktop.msgBoxes.isEmpty() ? "" : ": ",
                     desktop.msgBoxes.isEmpty() ? "" : qPrintable(desktop.msgBoxes.last().text));
        return 1;
    }
    std::printf("%-6s cache (%3d%% resident):", qPrintable(state), share);
    double total = 0;
    for (const Step& s : steps) {
        std::printf("  %s %8.1f ms (peak %ld MB)", s.name, s.ms, s.peakKb / 1024);
        total += s.ms;
    }
    std::printf("  | total %8.1f ms, peak %ld MB\n", total, peakAll / 1024);
    std::printf("%.2f %.2f %.2f %.2f %ld\n", steps[0].ms, steps[1].ms, steps[2].ms, total, peakAll / 1024);
    delete okno;
    BaseDisconnect();
    return 0;
}

double median(QList<QList<double>> rows, int column)
{
    QList<double> v;
    for (const QList<double>& r : rows)
        v << r.value(column);
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The registers and the settings of the children: one folder, on a disk (a page cache to drop).
    const bool isChild = argc >= 4 && QByteArray(argv[1]) == "--krok";
    std::unique_ptr<QTemporaryDir> dir;
    if (!isChild) {
        dir = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", dir->filePath(QStringLiteral("config")).toUtf8());
    }
    QApplication app(argc, argv);
    if (isChild)
        return child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    RegPakietKeyCreate();
    RegPakietKeyOpen();
    RegSave(ProgramKey, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
    QList<int> sizes;
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            sizes << std::atoi(argv[i]);
    }
    if (sizes.isEmpty())
        sizes = {20000, 100000, 1000000};
    for (int items : sizes) {
        const QString path = dir->filePath(QStringLiteral("Firma-%1.mdb").arg(items));
        if (items <= 0 || !fill(path, items)) {
            std::fprintf(stderr, "the fixture cannot be made: a register of %d items\n", items);
            return 1;
        }
        std::printf("items %d, file %.1f MB, load %.2f\n", items, QFileInfo(path).size() / 1048576.0, [] {
            double l[1] = {0};
            return getloadavg(l, 1) == 1 ? l[0] : -1;
        }());
        std::fflush(stdout);
        // Cold and warm in turn, each several times: the medians of each step and of the peak.
        QMap<QString, QList<QList<double>>> figures;
        for (int run = 0; run < runs; ++run) {
            for (const char* state : {"zimna", "ciepla"}) {
                QProcess p;
                p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                p.start(app.applicationFilePath(), {QStringLiteral("--krok"), QLatin1String(state), path});
                if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
                    return 1;
                // The child's report, then its figures alone on the last line.
                QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
                QList<double> row;
                for (const QByteArray& v : lines.takeLast().split(' '))
                    row << v.toDouble();
                for (const QByteArray& line : lines)
                    std::printf("%s\n", line.constData());
                figures[QLatin1String(state)] << row;
            }
        }
        for (const QString& state : figures.keys()) {
            std::printf(
                "median %-6s check %8.1f ms  connect %8.1f ms  first screen %8.1f ms  total %8.1f ms  "
                "peak %4.0f MB\n",
                qPrintable(state), median(figures[state], 0), median(figures[state], 1),
                median(figures[state], 2), median(figures[state], 3), median(figures[state], 4));
        }
        std::fflush(stdout);
        QFile::remove(path);
    }
    return 0;
}
