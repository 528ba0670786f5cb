// Speed of the operational panel over 100,000 items of the current register: opening the panel (2,000
// employees, 20,000 items in the warehouse), selecting the employee who holds 500 items in sets three levels
// deep, and rebuilding the warehouse tree, with the load average beside each figure.
// Usage: dz_bench_panel [items]
#include "ModSysBaza.h"
#include "ModSysSettings.h"
#include "PanelDrzewa.h"
#include "PanelDrzewoWidok.h"
#include "RejestrBiezacy.h"
#include "Strukton.h"
#include "karKVPAN.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Pracownicy = 2000;
constexpr qint32 Posiadacz = 1000; // the employee with 500 items in sets

qint32 nastepny = 0; // the key the next item gets

qint32 dodaj(int i, qint32 wlasciciel, qint32 parent)
{
    BazaDatabase.Execute(
        QStringLiteral(
            "INSERT INTO kvkar (Indrkv, Nazwa, Indpra, Parent, Ilosc, Indjed, Cenazak, Numkvi, Numser, "
            "Miesiac, Rok) VALUES (1, ?, ?, ?, ?, 'szt', ?, ?, ?, 0, 0)"),
        {QStringLiteral("Przedmiot %1").arg(i % 7919), wlasciciel,
         parent ? jet::Value(parent) : jet::Value::null(), 1 + i % 3, (i % 1000) / 10.0,
         QStringLiteral("%1/2024").arg(i), QStringLiteral("S%1").arg(i)});
    return ++nastepny;
}

void fill(int items)
{
    BazaWorkspace.BeginTrans();
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swrkv (Nazwa, Rodzaj) VALUES ('Sprzęt', 'S')"));
    for (int e = 1; e <= Pracownicy; ++e)
        BazaDatabase.Execute(
            QStringLiteral("INSERT INTO swpra (Nazwisko, Imie, Numpok, Telefon) VALUES (?, 'Jan', ?, ?)"),
            {QStringLiteral("Nowak%1").arg(e), QString::number(e % 300), QString::number(600000 + e)});
    int i = 0;
    // 500 items of one employee: 20 sets, each with 4 sets of 5 components.
    for (int a = 0; a < 20; ++a) {
        const qint32 ka = dodaj(i++, Posiadacz, 0);
        for (int b = 0; b < 4; ++b) {
            const qint32 kb = dodaj(i++, Posiadacz, ka);
            for (int c = 0; c < 5; ++c)
                dodaj(i++, Posiadacz, kb);
        }
    }
    // 20,000 in the warehouse: 4,000 sets of 5.
    for (int a = 0; a < 4000; ++a) {
        const qint32 ka = dodaj(i++, 0, 0);
        for (int b = 0; b < 4; ++b)
            dodaj(i++, 0, ka);
    }
    // The rest: the other employees and the bin.
    for (; i < items; ++i) {
        const qint32 wlasciciel = i % 50 == 0 ? -1 : qint32(i % Pracownicy + 1);
        dodaj(i, wlasciciel == Posiadacz ? 1 : wlasciciel, 0);
    }
    BazaWorkspace.CommitTrans();
}

double ms(QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

double load()
{
    double l[1] = {0};
    return getloadavg(l, 1) == 1 ? l[0] : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 100000;
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    const QString path = dir.filePath(QStringLiteral("panel.mdb"));
    StruktonUtworz(path);
    BaseConnect(path, QString());
    fill(items);
    RejestrBiezacy.Indrkv = 1;
    RejestrBiezacy.Rodzaj = QStringLiteral("S");
    RejestrBiezacy.WysNumkvi = RejestrBiezacy.WysNumser = RejestrBiezacy.WysIlosc = RejestrBiezacy.WysCena =
        true;

    QElapsedTimer t;
    t.start();
    auto* panel = new karKVPAN;
    panel->resize(1400, 900);
    panel->show();
    QApplication::processEvents();
    const double open = ms(t);
    const double openLoad = load();

    t.restart();
    panel->KarRefreshRow(QStringLiteral("pracownik"), QString::number(Posiadacz));
    QApplication::processEvents();
    const double select = ms(t);
    const double selectLoad = load();
    const int sprzet = panel->treeSprzet()->LiczbaWezlow();

    t.restart();
    panel->KarRefreshTree(panel->treeMagazyn(), 0);
    QApplication::processEvents();
    const double rebuild = ms(t);
    const double rebuildLoad = load();

    // The warehouse tree's query and layout without the widget.
    t.restart();
    const int wezly = static_cast<int>(PanelDrzewoCzytaj(RejestrBiezacy, 0).wezly.size());
    const double layout = ms(t);
    const double layoutLoad = load();

    // Opened again: the program's first window pays for loading fonts and styles once.
    delete panel;
    t.restart();
    panel = new karKVPAN;
    panel->resize(1400, 900);
    panel->show();
    QApplication::processEvents();
    const double reopen = ms(t);
    const double reopenLoad = load();

    std::printf("items %d, employees %d, employee tree %d nodes, warehouse tree %d nodes\n", items,
                Pracownicy, sprzet, panel->treeMagazyn()->LiczbaWezlow());
    std::printf("open panel          %8.1f ms (load %.2f)\n", open, openLoad);
    std::printf("open panel again    %8.1f ms (load %.2f)\n", reopen, reopenLoad);
    std::printf("select employee     %8.1f ms (load %.2f)\n", select, selectLoad);
    std::printf("rebuild warehouse   %8.1f ms (load %.2f)\n", rebuild, rebuildLoad);
    std::printf("  of which query and layout of %d nodes %8.1f ms (load %.2f)\n", wezly, layout, layoutLoad);
    delete panel;
    BaseDisconnect();
    return 0;
}
