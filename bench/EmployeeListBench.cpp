// Speed of the employee list: opening it over 10,000 employees, narrowing it by a surname prefix and sorting
// it again by a header click, against the same query run on plain SQLite and stepped through.
// Usage: dz_bench_emplist [employees]
#include "DataGrid.h"
#include "ModSysBaza.h"
#include "ModSysSettings.h"
#include "Strukton.h"
#include "karSWPRA.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <sqlite3.h>

namespace {

// Fills every table in one transaction, so the inserts are committed together at the end rather
// than one by one: 20 rows each in swgpc and swkom first, then the employees.
void fill(int employees)
{
    // The surname is surnames[i % 8] followed by i / 7, so i = 8 gives "Nowak1". Only every eighth
    // employee starts with "Now", so with 10,000 employees the "Now%" condition matches 1,250
    // rows.
    const QStringList surnames = {QStringLiteral("Nowak"),     QStringLiteral("Wiśniewski"),
                                  QStringLiteral("Wójcik"),    QStringLiteral("Łukasik"),
                                  QStringLiteral("Kowalski"),  QStringLiteral("Zieliński"),
                                  QStringLiteral("Szymański"), QStringLiteral("Dąbrowski")};
    BazaWorkspace.BeginTrans();
    for (int g = 1; g <= 20; ++g) {
        BazaDatabase.Execute(QStringLiteral("INSERT INTO swgpc (Nazwa) VALUES (?)"),
                             {QStringLiteral("Grupa %1").arg(g)});
        BazaDatabase.Execute(QStringLiteral("INSERT INTO swkom (Nazwa) VALUES (?)"),
                             {QStringLiteral("Dział %1").arg(g)});
    }
    // Indgpc runs 1..23 and Indkom runs 1..21, but only 20 groups and 20 departments exist, so
    // some employees have no match and get a null name through the LEFT JOINs. Numpok runs
    // 100..399, and Telefon differs for every employee.
    for (int i = 0; i < employees; ++i) {
        BazaDatabase.Execute(
            QStringLiteral("INSERT INTO swpra (Nazwisko, Imie, Aktywny, Indgpc, Indkom, Numpok, Telefon) "
                           "VALUES (?, ?, True, ?, ?, ?, ?)"),
            {surnames.at(i % surnames.size()) + QString::number(i / 7), QStringLiteral("Imię%1").arg(i % 97),
             i % 23 + 1, i % 21 + 1, QString::number(100 + i % 300), QStringLiteral("+48 22 %1").arg(i)});
    }
    BazaWorkspace.CommitTrans();
}

// The timer is not restarted, so successive calls give times counted from the same start; openAll
// therefore includes openFirst.
double ms(QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

// The list query as plain SQLite runs it: same joins, condition and order.
double plain(const QString& path, const char* where, const char* order, int& rows)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The fixed condition ends with a space so that the `where` text can begin directly with AND;
    // an empty `where` leaves the condition alone.
    const QByteArray sql =
        QByteArray(
            "SELECT swpra.indpra, swpra.Aktywny, swgpc.nazwa, swkom.Nazwa, "
            "coalesce(swpra.Nazwisko, '') || ' ' || coalesce(swpra.Imie, '') AS NazwiskoImie, swpra.Numpok, "
            "swpra.Telefon, swpra.email, swpra.wzrost, swpra.kolnierz, swpra.obuwie, swpra.Uwagi "
            "FROM (swpra LEFT JOIN swgpc ON swpra.indgpc = swgpc.indgpc) LEFT JOIN swkom ON swpra.indkom = "
            "swkom.Indkom WHERE swpra.indpra IS NOT NULL ") +
        where + " ORDER BY " + order;
    // The timer starts after the open, so only the prepare and the stepping are measured, not the
    // open or close of the connection.
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Each of the 12 columns is fetched as text, so every value is converted the way a display
        // would need, not just stepped over.
        for (int c = 0; c < 12; ++c)
            sqlite3_column_text(st, c);
        ++rows;
    }
    sqlite3_finalize(st);
    const double r = ms(t);
    sqlite3_close(db);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    // Pointed into the temporary folder before QApplication exists, so the settings this run
    // writes go there and are removed with the folder.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    const int employees = argc > 1 ? std::atoi(argv[1]) : 10000;
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    const QString path = dir.filePath(QStringLiteral("pracownicy.mdb"));
    StruktonUtworz(path);
    BaseConnect(path, QString());
    fill(employees);

    QElapsedTimer t;
    t.start();
    // Building the window opens the list, so openFirst is the time until the constructor returns.
    auto* okno = new karSWPRA;
    const double openFirst = ms(t);
    int all = okno->DataSource()->Recordset()->FullCount();
    const double openAll = ms(t);

    t.restart();
    // Typing "Now" and clicking cmdWybierz drives the same filter a user would; the row count is
    // then taken under the same timer.
    okno->txtNazwisko()->setText(QStringLiteral("Now"));
    okno->findChild<QPushButton*>(QStringLiteral("cmdWybierz"))->click();
    const int filtered = okno->DataSource()->Recordset()->FullCount();
    const double filter = ms(t);

    t.restart();
    // Emitting sectionClicked directly simulates a click on header section 4 without a mouse
    // event.
    emit okno->grid()->horizontalHeader()->sectionClicked(4);
    okno->DataSource()->Recordset()->FullCount();
    const double sort = ms(t);
    delete okno;

    int r1 = 0, r2 = 0, r3 = 0;
    const double pOpen = plain(path, "", "1", r1);
    const double pFilter =
        plain(path, "AND ( swpra.nazwisko LIKE 'Now%' OR swpra.imie LIKE 'Now' )", "1", r2);
    const double pSort =
        plain(path, "AND ( swpra.nazwisko LIKE 'Now%' OR swpra.imie LIKE 'Now' )", "5 ASC", r3);

    std::printf("employees %d\n", employees);
    std::printf("open list: first screen %.1f ms, all %d rows %.1f ms | plain SQLite %d rows %.1f ms\n",
                openFirst, all, openAll, r1, pOpen);
    std::printf("filter 'Now': %d rows %.1f ms | plain SQLite %d rows %.1f ms\n", filtered, filter, r2,
                pFilter);
    std::printf("re-sort by name: %.1f ms | plain SQLite %d rows %.1f ms\n", sort, r3, pSort);
    BaseDisconnect();
    return 0;
}
