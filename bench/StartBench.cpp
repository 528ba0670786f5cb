// Speed of the start-up: from the start procedure to a shown main window with the remembered database
// open and its user logged in. The goal is under half a second.
// Usage: dz_bench_start [runs]
#include "ModPrgBazy.h"
#include "ModPrgMain.h"
#include "ModSysBaza.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "SettingsStore.h"
#include "Strukton.h"
#include "mdiMenu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);

    QTemporaryDir dir;
    SettingsStore::instance().setPath(dir.filePath(QStringLiteral("settings.db")));
    const QString baza = dir.filePath(QStringLiteral("Firma.mdb"));
    StruktonUtworz(baza);
    RegBaseKeySave(QStringLiteral("Firma"), baza);
    RegSave(QStringLiteral("SOFTWARE\\Vorko Software\\Dembrix\\Deruroraz"), QStringLiteral("Uzytkownik"),
            QStringLiteral("AD"));

    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const bool started = Main();
        QApplication::processEvents();
        const double ms = t.nsecsElapsed() / 1e6;
        mdiMenu* m = mdiMenu::Instance();
        if (!started || !m || !m->isVisible() || !BazaPolaczona) {
            std::printf("Run %d: the main window or the database did not come up\n", i + 1);
            return 1;
        }
        times.push_back(ms);
        std::printf("Run %d: %.1f ms\n", i + 1, ms);
        delete m;
        BaseDisconnect();
        BazaLista.clear();
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("Start-up to a shown main window with the database open: median %.1f ms, worst %.1f ms "
                "(goal 500 ms): %s\n",
                median, times.back(), times.back() < 500 ? "met" : "NOT MET");
    // The first run is the program's real start (nothing of Qt warmed up yet), usually the worst.
    return times.back() < 500 ? 0 : 2;
}
