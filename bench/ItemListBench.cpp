// Speed of the item list over 100,000 and 1,000,000 items (or the count given): opening it to the first screen, sorting it again by a header
// click, a quick filter, the sums row and a jump to the last row, each against the same query run on plain
// SQLite, with the load average beside each figure.
// Usage: dz_bench_itemlist [items]
#include "BenchPrzedmioty.h"
#include "DataGrid.h"
#include "FlexGrid.h"
#include "ModSysBaza.h"
#include "ModSysSettings.h"
#include "PrzedmiotyLista.h"
#include "RejestrBiezacy.h"
#include "Strukton.h"
#include "karKVKAR.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

namespace {


double ms(QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

double load()
{
    double l[1] = {0};
    return getloadavg(l, 1) == 1 ? l[0] : -1;
}

// The list query on plain SQLite: same joins, condition and order, stepped through to the limit.
double plain(const QString& path, const QByteArray& select, const char* where, const char* order, int limit)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The text columns are declared with the program's collation: plain SQLite gets a bytewise one of
    // that name, so that the sort by name runs (and uses the name index) as the list's does.
    sqlite3_create_collation(db, "JETPL", SQLITE_UTF8, nullptr,
                             [](void*, int na, const void* a, int nb, const void* b) {
                                 const int c = std::memcmp(a, b, size_t(std::min(na, nb)));
                                 return c != 0 ? c : na - nb;
                             });
    QByteArray sql =
        select +
        " FROM ((kvkar LEFT JOIN swgkv ON kvkar.indgkv = swgkv.Indgkv) LEFT JOIN swskv ON kvkar.indskv = "
        "swskv.indskv) LEFT JOIN swpra ON kvkar.indpra = swpra.indpra WHERE +kvkar.indrkv = 1 " +
        where;
    if (order)
        sql += QByteArray(" ORDER BY ") + order;
    if (limit > 0)
        sql += " LIMIT " + QByteArray::number(limit);
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        std::printf("plain SQLite: %s\n", sqlite3_errmsg(db));
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            sqlite3_column_text(st, c);
    sqlite3_finalize(st);
    const double r = ms(t);
    sqlite3_close(db);
    return r;
}

// One register of the given size in its own file: the list's figures beside plain SQLite's.
int run(const QString& path, int items)
{
    StruktonUtworz(path);
    if (!BaseConnect(path, QString())) {
        std::fprintf(stderr, "the database could not be made\n");
        return 1;
    }
    BenchPrzedmiotyWypelnij(items);
    {
        jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("SELECT Count(*) FROM kvkar"),
                                                       QList<jet::Value>{}, jet::dbOpenSnapshot);
        if (rs.GetInt64(0) != items) {
            std::fprintf(stderr, "the items could not be written\n");
            return 1;
        }
    }
    RejestrBiezacy.Indrkv = 1;

    const QByteArray cols =
        "SELECT kvkar.indkvi, kvkar.Datazak, kvkar.Data, kvkar.Indgkv, swgkv.nazwa, kvkar.Indpra, CASE WHEN "
        "kvkar.indpra > 0 THEN swpra.nazwisko || ' ' || swpra.imie WHEN kvkar.indpra = 0 THEN '[Magazyn]' "
        "ELSE '[Kosz]' END, kvkar.Numkvi, kvkar.Numkat, kvkar.Numser, kvkar.Indskv, swskv.nazwa, "
        "kvkar.Nazwa, "
        "kvkar.Ilosc, kvkar.Indjed, kvkar.Cenazak, kvkar.Ilosc * kvkar.Cenazak, kvkar.Srodek, kvkar.Uwagi, "
        "kvkar.Indoso";
    const int screen = 40;

    QElapsedTimer t;
    t.start();
    auto* okno = new karKVKAR;
    okno->DataSource()->Recordset()->ValueAt(screen - 1, 0);
    const double open = ms(t);
    const double openLoad = load();
    const double pOpen = plain(path, cols, "", "1", screen);

    t.restart();
    emit okno->grid()->horizontalHeader()->sectionClicked(12);
    okno->DataSource()->Recordset()->ValueAt(screen - 1, 0);
    const double sort = ms(t);
    const double sortLoad = load();
    const double pSort = plain(path, cols, "", "13 COLLATE JETPL ASC", screen);

    t.restart();
    okno->txtNazwa()->setText(QStringLiteral("Przedmiot 12"));
    okno->KarRefresh(false);
    okno->DataSource()->Recordset()->ValueAt(screen - 1, 0);
    const double filter = ms(t);
    const double filterLoad = load();
    const double pFilter = plain(path, cols, "AND kvkar.nazwa LIKE 'Przedmiot 12%'", "1", screen);
    okno->txtNazwa()->clear();
    okno->KarRefresh(false);

    t.restart();
    okno->KarSumuj(true);
    const double sums = ms(t);
    const double sumsLoad = load();
    const double pSums =
        plain(path, "SELECT count(*), sum(kvkar.Ilosc), sum(kvkar.Ilosc * kvkar.Cenazak)", "", nullptr, 0);

    // The largest key the column "Lp." is fitted to after every reload.
    t.restart();
    const qint64 najwiekszy = PrzedmiotyKluczNajwiekszy(BazaDatabase);
    const double key = ms(t);
    const double keyLoad = load();

    t.restart();
    const int all = okno->DataSource()->Recordset()->FullCount();
    okno->grid()->setBookmark(all - 1);
    // The last screen as the grid shows it: every field of its rows.
    for (int r = std::max(0, all - screen); r < all; ++r)
        for (int c = 0; c < 20; ++c)
            okno->DataSource()->Recordset()->ValueAt(r, c);
    const double last = ms(t);
    const double lastLoad = load();
    const double pLast = plain(path, cols, "", "1", 0);

    std::printf("items %d (list %d rows, order %s), sums row: %s items\n", items, all,
                qPrintable(okno->Order()), qPrintable(okno->gridSuma()->TextMatrix(0, 1)));
    std::printf("first screen   %8.1f ms (load %.2f) | plain SQLite %8.1f ms\n", open, openLoad, pOpen);
    std::printf("re-sort name   %8.1f ms (load %.2f) | plain SQLite %8.1f ms\n", sort, sortLoad, pSort);
    std::printf("quick filter   %8.1f ms (load %.2f) | plain SQLite %8.1f ms\n", filter, filterLoad, pFilter);
    std::printf("sums           %8.1f ms (load %.2f) | plain SQLite %8.1f ms\n", sums, sumsLoad, pSums);
    std::printf("to last row    %8.1f ms (load %.2f) | plain SQLite %8.1f ms\n", last, lastLoad, pLast);
    std::printf("largest key    %8.3f ms (load %.2f) | key %lld\n", key, keyLoad, static_cast<long long>(najwiekszy));
    delete okno;
    BaseDisconnect();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    const QList<int> sizes = argc > 1 ? QList<int>{std::atoi(argv[1])} : QList<int>{100000, 1000000};
    for (int items : sizes)
        if (run(dir.filePath(QStringLiteral("przedmioty-%1.mdb").arg(items)), items) != 0)
            return 1;
    return 0;
}
