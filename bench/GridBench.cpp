// Speed of the data grid over the item list: opening 100,000 rows, sorting them again in SQL and scrolling,
// against reading the same query plainly through the database layer.
// Usage: dz_bench_grid [items] [database file to keep and reuse]
#include "DataGrid.h"
#include "DzError.h"

#include "jet/dao/DBEngine.h"
#include "jet/dao/Database.h"
#include "jet/dao/Workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace jet;

namespace {

// The item-list query of the program, its three parts joined, the condition at "warwhere".
QString itemListQuery(const QString& where)
{
    // The column list is shared by the three parts: %1 is the owner column and %2 the alias of the
    // value column. Only the first part names them Nazpra and Wartosc, because a UNION takes its
    // column names from its first SELECT. The selected columns are, in order: 1 indkvi, 7 owner,
    // 13 item name, and 20 columns in all.
    const QString cols = QStringLiteral(
        "kvkar.Indgkv, swgkv.nazwa, kvkar.Indpra, %1, kvkar.Numkvi, kvkar.Numkat, kvkar.Numser, "
        "kvkar.Indskv, "
        "swskv.nazwa, kvkar.Nazwa, kvkar.Ilosc, kvkar.Indjed, kvkar.Cenazak, kvkar.Ilosc * kvkar.Cenazak%2, "
        "kvkar.Srodek, kvkar.Uwagi, kvkar.Indoso ");
    // The three parts split items by Indpra. Items with a value above 0 are joined to their
    // employee; items with 0 are shown as '[Magazyn]' and items below 0 as '[Kosz]'. The final
    // UNION also removes duplicate rows.
    QString sql =
        QStringLiteral("SELECT kvkar.indkvi, kvkar.Datazak, kvkar.Data, ") +
        cols.arg(QStringLiteral("swpra.nazwisko & ' ' & swpra.imie As [Nazpra]"),
                 QStringLiteral(" As [Wartosc]")) +
        QStringLiteral("FROM kvkar, swpra, swgkv, swskv WHERE kvkar.indpra = swpra.indpra And kvkar.indgkv = "
                       "swgkv.Indgkv And kvkar.indskv = swskv.indskv warwhere ") +
        QStringLiteral("UNION SELECT kvkar.indkvi, kvkar.Datazak, kvkar.Data, ") +
        cols.arg(QStringLiteral("'[Magazyn]'"), QString()) +
        QStringLiteral("FROM kvkar, swgkv, swskv WHERE kvkar.indpra = 0 And kvkar.indgkv = swgkv.Indgkv And "
                       "kvkar.indskv = swskv.indskv warwhere ") +
        QStringLiteral("UNION SELECT kvkar.indkvi, kvkar.Datazak, kvkar.Data, ") +
        cols.arg(QStringLiteral("'[Kosz]'"), QString()) +
        QStringLiteral("FROM kvkar, swgkv, swskv WHERE kvkar.indpra < 0 And kvkar.indgkv = swgkv.Indgkv And "
                       "kvkar.indskv = swskv.indskv warwhere ");
    // Replaces all three "warwhere" markers, so the condition must begin with AND to follow each
    // part's joins.
    return sql.replace(QStringLiteral("warwhere"), where);
}

// Builds the schema and data through the database layer, each table getting a PrimaryKey index
// over its first field, the AutoNumber.
void createDatabase(const QString& path, int items)
{
    Workspace ws = DBEngine::CreateWorkspace();
    Database db = ws.CreateDatabase(path);
    auto table = [&](const QString& name, const QList<FieldDef>& fields) {
        TableDef t;
        t.Name = name;
        t.Fields = fields;
        t.Indexes << IndexDef{QStringLiteral("PrimaryKey"), {fields.first().Name}, true, true};
        db.CreateTable(t);
    };
    table(QStringLiteral("swpra"),
          {FieldDef::AutoNumber(QStringLiteral("indpra")), FieldDef::Text(QStringLiteral("Nazwisko"), 50),
           FieldDef::Text(QStringLiteral("Imie"), 30)});
    table(QStringLiteral("swgkv"),
          {FieldDef::AutoNumber(QStringLiteral("Indgkv")), FieldDef::Text(QStringLiteral("Nazwa"), 50)});
    table(QStringLiteral("swskv"),
          {FieldDef::AutoNumber(QStringLiteral("indskv")), FieldDef::Text(QStringLiteral("Nazwa"), 50)});
    table(QStringLiteral("kvkar"),
          {FieldDef::AutoNumber(QStringLiteral("indkvi")), FieldDef::Date(QStringLiteral("Datazak")),
           FieldDef::Date(QStringLiteral("Data")), FieldDef::Long(QStringLiteral("Indgkv")),
           FieldDef::Long(QStringLiteral("Indpra")), FieldDef::Text(QStringLiteral("Numkvi"), 30),
           FieldDef::Text(QStringLiteral("Numkat"), 30), FieldDef::Text(QStringLiteral("Numser"), 30),
           FieldDef::Long(QStringLiteral("Indskv")), FieldDef::Text(QStringLiteral("Nazwa"), 100),
           FieldDef::Double(QStringLiteral("Ilosc")), FieldDef::Text(QStringLiteral("Indjed"), 10),
           FieldDef::Currency(QStringLiteral("Cenazak")), FieldDef::YesNo(QStringLiteral("Srodek")),
           FieldDef::Memo(QStringLiteral("Uwagi")), FieldDef::Text(QStringLiteral("Indoso"), 10),
           FieldDef::Long(QStringLiteral("indrkv"))});

    const QStringList surnames = {QStringLiteral("Nowak"),  QStringLiteral("Wiśniewski"),
                                  QStringLiteral("Wójcik"), QStringLiteral("Łukasik"),
                                  QStringLiteral("Żak"),    QStringLiteral("Ślęzak")};
    const QStringList things = {QStringLiteral("Wiertarka"), QStringLiteral("Krzesło"),
                                QStringLiteral("Biurko"),    QStringLiteral("Łopata"),
                                QStringLiteral("Żarówka"),   QStringLiteral("Ćwiekarka")};
    // One transaction wraps all inserts, so they are committed once.
    ws.BeginTrans();
    for (int i = 0; i < 500; ++i)
        db.Execute(QStringLiteral("INSERT INTO swpra (Nazwisko, Imie) VALUES (?, ?)"),
                   {surnames[i % surnames.size()] + QString::number(i), QStringLiteral("Żaneta")});
    for (int i = 0; i < 20; ++i)
        db.Execute(QStringLiteral("INSERT INTO swgkv (Nazwa) VALUES (?)"),
                   {QStringLiteral("Grupa %1").arg(i)});
    for (int i = 0; i < 3; ++i)
        db.Execute(QStringLiteral("INSERT INTO swskv (Nazwa) VALUES (?)"),
                   {QStringLiteral("Stan %1").arg(i)});
    const QDate start(2000, 1, 1);
    for (int i = 0; i < items; ++i) {
        // Every tenth item goes to the warehouse (0). Of the rest, multiples of 25 go to the bin
        // (-1): i = 25 gives -1, but i = 50 gives 0 because the %10 test comes first, so 2% of
        // items land in the bin. Any other item gets 1 + (i*13) % 500, so i = 1 gives 14.
        const int owner = i % 10 == 0 ? 0 : (i % 25 == 0 ? -1 : 1 + (i * 13) % 500);
        // Datazak cycles over 8,000 days from 2000-01-01, with Data three days later. Cenazak runs
        // from 0 to 12,487.5. Uwagi is null for two items in three, Srodek is true for every
        // fourth item, and indrkv is always 1, so the "indrkv = 1" condition keeps every row.
        db.Execute(QStringLiteral(
                       "INSERT INTO kvkar (Datazak, Data, Indgkv, Indpra, Numkvi, Numkat, Numser, Indskv, "
                       "Nazwa, Ilosc, Indjed, Cenazak, Srodek, Uwagi, Indoso, indrkv) VALUES "
                       "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {start.addDays(i % 8000), start.addDays(i % 8000 + 3), 1 + i % 20, owner,
                    QStringLiteral("KV/%1").arg(i), QStringLiteral("KAT-%1").arg(i % 977),
                    QStringLiteral("SN%1").arg(i * 31 % 1000003), 1 + i % 3,
                    things[(i * 7) % things.size()] + QLatin1Char(' ') + QString::number((i * 7919) % 100000),
                    1 + i % 5, QStringLiteral("szt."), (i % 1000) * 12.5, i % 4 == 0,
                    i % 3 == 0 ? Value(QStringLiteral("Uwagi do przedmiotu %1").arg(i)) : Value::null(),
                    QStringLiteral("AD"), 1});
    }
    ws.CommitTrans();
    db.Close();
}

void addItemColumns(DataGrid& grid)
{
    // One entry per selected column, in query order, so the 20 captions line up with the 20
    // columns; columns with shown false hold the numeric keys.
    const struct
    {
        const char* caption;
        const char* format;
        int width;
        bool shown;
    } columns[] = {{"Lp.", "", 600, true},
                   {"Data nabycia", "Short Date", 1470, true},
                   {"Data przyjęcia", "Short Date", 900, true},
                   {"Nr grupy", "", 870, false},
                   {"Grupa", "", 1395, true},
                   {"Nr użytkownika", "", 870, false},
                   {"Użytkownik", "", 1605, true},
                   {"Nr kvolancyjny", "", 1305, true},
                   {"Nr katalogowy", "", 1545, false},
                   {"Nr seryjny", "", 1545, false},
                   {"Nr stanu", "", 870, false},
                   {"Stan", "", 1005, true},
                   {"Nazwa przedmiotu", "", 3000, true},
                   {"Ilość", "General Number", 795, true},
                   {"Jm.", "", 600, true},
                   {"Cena nabycia", "#,##0.00", 1005, true},
                   {"Wartość nabycia", "#,##0.00", 1200, true},
                   {"Środek trwały", "Yes/No", 795, true},
                   {"Uwagi", "", 3000, true},
                   {"Wprowadził", "", 1095, true}};
    for (const auto& c : columns)
        grid.addColumn(QString::fromUtf8(c.caption), QString(), c.width, QString::fromUtf8(c.format),
                       c.shown);
}

// Returns the elapsed milliseconds and restarts the timer, so successive calls measure
// back-to-back intervals.
double ms(QElapsedTimer& t)
{
    const double v = t.nsecsElapsed() / 1e6;
    t.restart();
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless one is already set, so the benchmark runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    // A second argument names a file to keep; when it already exists it is reused as is and the
    // item count is not applied to it.
    const QString path =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("grid.mdb"));
    try {
        if (!QFileInfo::exists(path)) {
            QElapsedTimer fill;
            fill.start();
            createDatabase(path, items);
            std::printf("Database: %d items filled through the layer in %.0f ms\n", items,
                        double(fill.elapsed()));
        }
        Database db = DBEngine::OpenDatabase(path, false, true);
        const QString sql = itemListQuery(QStringLiteral(" AND kvkar.indrkv = 1 "));
        const QString byKey = sql + QStringLiteral(" ORDER BY 1");
        // Sorts by column 13, the item name, descending, with column 1 breaking ties; byOwner
        // sorts by column 7, the owner name, then by the item name.
        const QString byName = sql + QStringLiteral(" ORDER BY 13 DESC, 1");
        const QString byOwner = sql + QStringLiteral(" ORDER BY 7 ASC, 13 ASC");
        QElapsedTimer t;
        // Best of three runs: the machine may be busy.
        auto best = [&](const std::function<void()>& f) {
            double b = 1e12;
            for (int i = 0; i < 3; ++i) {
                t.restart();
                f();
                b = std::min(b, t.nsecsElapsed() / 1e6);
            }
            return b;
        };

        // The plain query: a snapshot opened (the first row ready) and every row read, as a grid that
        // copied its rows would have to.
        qint64 rows = 0;
        const double plainOpen = best([&] { db.OpenRecordset(byKey, dbOpenSnapshot).Close(); });
        // rows keeps the count from the last of the three runs and is printed in the heading.
        const double plainAll = best([&] {
            Recordset rs = db.OpenRecordset(byKey, dbOpenSnapshot);
            rows = rs.RecordCount();
            rs.Close();
        });
        const double plainSortAll = best([&] { db.OpenRecordset(byName, dbOpenSnapshot).RecordCount(); });

        // The grid: open with the first screen painted, sort again in SQL, scroll.
        DataControl data;
        data.setDatabase(db);
        DataGrid grid;
        addItemColumns(grid);
        grid.setDataSource(&data);
        // The grid is sized, shown and given one round of events before any timing, so the first
        // show's layout is not charged to gridOpen.
        grid.resize(1280, 800);
        grid.show();
        app.processEvents();
        // repaint paints at once, so each timed call ends with the first screen actually drawn.
        auto show = [&](const QString& source) {
            data.setRecordSource(source);
            data.Refresh();
            grid.repaint();
        };
        const double gridOpen = best([&] { show(byKey); });
        const double sortName = best([&] { show(byName); });
        const double sortOwner = best([&] { show(byOwner); });
        t.restart();
        // Events are processed after each page step, so the paint of every page falls inside the
        // timing; the total is divided by 100 for the mean.
        for (int i = 0; i < 100; ++i) {
            grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
            app.processEvents();
        }
        const double pages = ms(t) / 100;
        // Moving to the last row needs the full count, FullCount() - 1, so this timing includes
        // reading every row.
        grid.setBookmark(data.Recordset()->FullCount() - 1);
        grid.repaint();
        const double toEnd = ms(t);

        std::printf("\nItem list (%lld rows, 20 columns, three-part UNION query), best of 3, ms\n", rows);
        std::printf("%-58s %9.1f\n", "plain query: open snapshot (first row ready), ORDER BY 1", plainOpen);
        std::printf("%-58s %9.1f\n", "plain query: open and read every row, ORDER BY 1", plainAll);
        std::printf("%-58s %9.1f\n", "plain query: open and read every row, ORDER BY 13 DESC", plainSortAll);
        std::printf("%-58s %9.1f\n", "grid: open, first screen painted, ORDER BY 1", gridOpen);
        std::printf("%-58s %9.1f\n", "grid: sort again (13 DESC, 1), first screen painted", sortName);
        std::printf("%-58s %9.1f\n", "grid: sort again (7 ASC, 13 ASC), first screen painted", sortOwner);
        std::printf("%-58s %9.1f\n", "grid: one page down, painted (mean of 100)", pages);
        std::printf("%-58s %9.1f\n", "grid: jump to the last row (reads every row), painted", toEnd);
        return 0;
    } catch (const DzError& e) {
        std::fprintf(stderr, "Error %ld: %s (%s)\n", e.number(), qPrintable(e.description()),
                     qPrintable(e.source()));
        return 1;
    }
}
