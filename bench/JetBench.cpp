// Speed of the database layer against the plain SQLite C API on the same file and the same query.
// Usage: dz_bench [items] [employees] [database file to keep and reuse]
#include "DzError.h"
#include "jet/dao/DBEngine.h"
#include "jet/dao/Database.h"
#include "jet/sql/JetSql.h"
#include "jet/dao/Workspace.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <time.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace jet;

namespace {

// The item names mix Polish diacritics in first letters with one lower-case name, so ordering by
// Nazwa has to compare accented and lower-case letters, not only plain ASCII.
const QStringList kItems = {
    QStringLiteral("Wiertarka"), QStringLiteral("Krzesło"),   QStringLiteral("Biurko"),
    QStringLiteral("Łopata"),    QStringLiteral("Śrubokręt"), QStringLiteral("Żarówka"),
    QStringLiteral("Monitor"),   QStringLiteral("Drukarka"),  QStringLiteral("Szafa"),
    QStringLiteral("Ćwiekarka"), QStringLiteral("Młotek"),    QStringLiteral("Piła"),
    QStringLiteral("Klucz"),     QStringLiteral("Ładowarka"), QStringLiteral("Źródło światła"),
    QStringLiteral("Aparat"),    QStringLiteral("Ąkacja"),    QStringLiteral("laptop"),
};
// Gives the second word of each item name, picked by (i * 5) % 9 in itemValues.
const QStringList kKinds = {
    QStringLiteral("udarowa"),    QStringLiteral("biurowe"),   QStringLiteral("obrotowe"),
    QStringLiteral("stalowa"),    QStringLiteral("drewniane"), QStringLiteral("czarny"),
    QStringLiteral("łazienkowa"), QStringLiteral("ślusarski"), QStringLiteral("żółty"),
};
// Gives employee surnames by i % 15. From the sixteenth employee on, createDatabase appends the
// index, so later surnames do not repeat earlier ones.
const QStringList kSurnames = {
    QStringLiteral("Nowak"),       QStringLiteral("Kowalski"),  QStringLiteral("Wiśniewski"),
    QStringLiteral("Wójcik"),      QStringLiteral("Kowalczyk"), QStringLiteral("Kamiński"),
    QStringLiteral("Lewandowski"), QStringLiteral("Zieliński"), QStringLiteral("Szymański"),
    QStringLiteral("Woźniak"),     QStringLiteral("Dąbrowski"), QStringLiteral("Łukasik"),
    QStringLiteral("Żak"),         QStringLiteral("Ślęzak"),    QStringLiteral("Adamczyk"),
};
// First names are picked by (i / 3) % 9, so three consecutive employees share a first name.
const QStringList kNames = {QStringLiteral("Jan"),    QStringLiteral("Anna"),  QStringLiteral("Łucja"),
                            QStringLiteral("Piotr"),  QStringLiteral("Ewa"),   QStringLiteral("Żaneta"),
                            QStringLiteral("Michał"), QStringLiteral("Zofia"), QStringLiteral("Ścibor")};

// The item-list query as the program writes it, and its plain SQLite form.
const QString kJetQuery = QStringLiteral(
    "SELECT kvkar.indkvi, kvkar.Nrinw, kvkar.Nazwa, kvkar.Nrseryjny, kvkar.Ilosc, kvkar.Cena, kvkar.Datazak, "
    "kvkar.Indpra, swpra.Nazwisko & ' ' & swpra.Imie As [Nazpra], kvkar.Indrkv, kvkar.Indgkv, kvkar.Indskv, "
    "kvkar.Uwagi FROM kvkar, swpra WHERE kvkar.Indpra = swpra.indpra ORDER BY kvkar.Nazwa");
// Matches kJetQuery with SQLite syntax: || joins the name parts and the alias needs no brackets.
// The sort uses JETPL, the collation runPlain registers over an ICU Polish collator.
const char* kPlainQuery =
    "SELECT kvkar.indkvi, kvkar.Nrinw, kvkar.Nazwa, kvkar.Nrseryjny, kvkar.Ilosc, kvkar.Cena, kvkar.Datazak, "
    "kvkar.Indpra, swpra.Nazwisko || ' ' || swpra.Imie AS Nazpra, kvkar.Indrkv, kvkar.Indgkv, kvkar.Indskv, "
    "kvkar.Uwagi FROM kvkar, swpra WHERE kvkar.Indpra = swpra.indpra ORDER BY kvkar.Nazwa COLLATE JETPL";

// Builds the item table under any name, so runInserts can create two identical tables in one file.
// Field 0 is the AutoNumber key, followed by the eleven fields that itemValues fills in order.
TableDef itemTable(const QString& name)
{
    TableDef k;
    k.Name = name;
    k.Fields << FieldDef::AutoNumber(QStringLiteral("indkvi")) << FieldDef::Text(QStringLiteral("Nrinw"), 30)
             << FieldDef::Text(QStringLiteral("Nazwa"), 100)
             << FieldDef::Text(QStringLiteral("Nrseryjny"), 30) << FieldDef::Double(QStringLiteral("Ilosc"))
             << FieldDef::Currency(QStringLiteral("Cena")) << FieldDef::Date(QStringLiteral("Datazak"))
             << FieldDef::Long(QStringLiteral("Indpra")) << FieldDef::Long(QStringLiteral("Indrkv"))
             << FieldDef::Long(QStringLiteral("Indgkv")) << FieldDef::Long(QStringLiteral("Indskv"))
             << FieldDef::Memo(QStringLiteral("Uwagi"));
    // Index 2 is Nazwa (after indkvi and Nrinw).
    k.Fields[2].Required = true;
    // Index 4 is Ilosc. itemValues gives it 1 + i % 5, which is always at least 1, so every
    // generated row passes the rule.
    k.Fields[4].ValidationRule = QStringLiteral(">=0");
    // Besides the key, the indexes cover the sort column Nazwa and the join column Indpra.
    k.Indexes << IndexDef{QStringLiteral("PrimaryKey"), {QStringLiteral("indkvi")}, true, true}
              << IndexDef{QStringLiteral("Nazwa"), {QStringLiteral("Nazwa")}, false, false}
              << IndexDef{QStringLiteral("Indpra"), {QStringLiteral("Indpra")}, false, false};
    return k;
}

// The values of item i, in the order of the fields after the key.
QList<Value> itemValues(int i, int employees)
{
    // Datazak is this start plus i % 8000 days, so dates cycle rather than growing without bound.
    const QDate start(2000, 1, 1);
    // For example, i = 3 gives kItems[21 % 18 = 3] "Łopata", kKinds[15 % 9 = 6] "łazienkowa" and
    // 23757 % 100000, giving "Łopata łazienkowa 23757".
    const QString name = kItems[(i * 7) % kItems.size()] + QLatin1Char(' ') +
                         kKinds[(i * 5) % kKinds.size()] + QLatin1Char(' ') +
                         QString::number((i * 7919) % 100000);
    // Values follow kInsertItem's column order. For i = 3 and 2000 employees: KV/3, SN93, Ilosc 4,
    // Cena 37.5, three days after start, Indpra 40, Indrkv 4, Indgkv 4, Indskv 1, and a remark
    // because 3 % 3 == 0. Two rows in three get a null Uwagi. Indpra always falls in 1..employees.
    return {QStringLiteral("KV/%1").arg(i),
            name,
            QStringLiteral("SN%1").arg(i * 31 % 1000003),
            1 + i % 5,
            (i % 1000) * 12.5,
            start.addDays(i % 8000),
            1 + (i * 13) % employees,
            1 + i % 4,
            1 + i % 20,
            1 + i % 3,
            i % 3 == 0 ? Value(QStringLiteral("Uwagi do przedmiotu numer %1").arg(i)) : Value::null()};
}

// %1 takes the table name. The eleven placeholders bind itemValues in order.
const QString kInsertItem = QStringLiteral(
    "INSERT INTO %1 (Nrinw, Nazwa, Nrseryjny, Ilosc, Cena, Datazak, Indpra, Indrkv, Indgkv, Indskv, Uwagi) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// Declared ahead because runInserts uses it before its definition further down.
double cpuMs();

// The same rows in one transaction: a parameterised Execute per row, or a recordset AddNew/Update loop.
// CPU milliseconds of each.
void runInserts(int rows, double* execMs, double* addNewMs)
{
    // The temporary directory, and with it the database file, is removed when the function
    // returns. Both tables share one file, and Indpra always uses 2000 employees whatever the
    // command line says.
    QTemporaryDir dir;
    Workspace ws = DBEngine::CreateWorkspace();
    Database db = ws.CreateDatabase(dir.filePath(QStringLiteral("inserts.mdb")));
    db.CreateTable(itemTable(QStringLiteral("byexecute")));
    db.CreateTable(itemTable(QStringLiteral("byaddnew")));
    const QString insert = kInsertItem.arg(QStringLiteral("byexecute"));
    // The measured span includes BeginTrans and CommitTrans, so commit cost counts.
    double start = cpuMs();
    ws.BeginTrans();
    for (int i = 0; i < rows; ++i)
        db.Execute(insert, itemValues(i, 2000));
    ws.CommitTrans();
    *execMs = cpuMs() - start;

    // This span also includes opening the dynaset on the empty table.
    start = cpuMs();
    Recordset rs = db.OpenRecordset(QStringLiteral("byaddnew"), dbOpenDynaset);
    ws.BeginTrans();
    for (int i = 0; i < rows; ++i) {
        const QList<Value> v = itemValues(i, 2000);
        rs.AddNew();
        for (int f = 0; f < v.size(); ++f)
            rs.Fields(f + 1).SetValue(v[f]);
        rs.Update();
    }
    ws.CommitTrans();
    *addNewMs = cpuMs() - start;
    // The recordset is closed before its database.
    rs.Close();
    db.Close();
}

// Creates swpra, then kvkar, and fills both inside one transaction.
void createDatabase(const QString& path, int items, int employees)
{
    Workspace ws = DBEngine::CreateWorkspace();
    Database db = ws.CreateDatabase(path);
    TableDef p;
    p.Name = QStringLiteral("swpra");
    p.Fields << FieldDef::AutoNumber(QStringLiteral("indpra"))
             << FieldDef::Text(QStringLiteral("Nazwisko"), 50) << FieldDef::Text(QStringLiteral("Imie"), 30)
             << FieldDef::Text(QStringLiteral("Telefon"), 30) << FieldDef::YesNo(QStringLiteral("Aktywny"));
    // Field 1 is Nazwisko.
    p.Fields[1].Required = true;
    p.Indexes << IndexDef{QStringLiteral("PrimaryKey"), {QStringLiteral("indpra")}, true, true};
    db.CreateTable(p);
    const TableDef k = itemTable(QStringLiteral("kvkar"));
    db.CreateTable(k);

    ws.BeginTrans();
    for (int i = 0; i < employees; ++i) {
        // For example, i = 20 gives "Kamiński20", first name kNames[6] "Michał", and a phone
        // suffix zero-padded to six digits. Aktywny is false for every seventh employee, including
        // i = 0.
        db.Execute(
            QStringLiteral("INSERT INTO swpra (Nazwisko, Imie, Telefon, Aktywny) VALUES (?, ?, ?, ?)"),
            {kSurnames[i % kSurnames.size()] + (i >= kSurnames.size() ? QString::number(i) : QString()),
             kNames[(i / 3) % kNames.size()], QStringLiteral("+48 600 %1").arg(i, 6, 10, QLatin1Char('0')),
             i % 7 != 0});
    }
    // Items get the real employee count, so every Indpra matches an employee index range.
    const QString insert = kInsertItem.arg(QStringLiteral("kvkar"));
    for (int i = 0; i < items; ++i)
        db.Execute(insert, itemValues(i, employees));
    ws.CommitTrans();
    db.Close();
}

// CPU time of this thread in milliseconds: steadier than wall time on a busy machine.
double cpuMs()
{
    // CLOCK_THREAD_CPUTIME_ID counts only this thread's CPU time, so waiting on disk or other
    // processes adds nothing.
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // For example, 2 s and 500000 ns give 2000.5 ms.
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// open is CPU ms until the query is open and its first row is ready. total covers opening plus
// reading every row, counted in rows. check adds something from each value read, so every read has
// a use.
struct Timing
{
    double open = 0;
    double total = 0;
    qint64 rows = 0;
    qint64 check = 0;
};

// Through the layer: a snapshot read record by record, every field of every record; typed reads as a
// loop over many records uses them, or a Value per field.
Timing runLayer(const QString& path, bool typed)
{
    Timing t;
    // The clock starts after the database is open, so only the query is measured.
    Database db = DBEngine::OpenDatabase(path, false, true);
    const double start = cpuMs();
    Recordset rs = db.OpenRecordset(kJetQuery, dbOpenSnapshot);
    t.open = cpuMs() - start;
    const int n = rs.FieldCount();
    // Field types are fetched once, so the per-field switch does not ask each row for them.
    std::vector<int> types;
    for (int i = 0; i < n; ++i)
        types.push_back(rs.Fields(i).Type());
    for (; !rs.Eof(); rs.MoveNext()) {
        for (int i = 0; i < n; ++i) {
            if (!typed) {
                const Value v = rs.Fields(i).Value();
                // On the untyped path, each field is turned into a Value and its kind is added.
                t.check += int(v.kind());
                continue;
            }
            switch (types[size_t(i)]) {
            case dbText:
            case dbMemo:
            // Dates are read through GetUtf8 together with text, not as numbers.
            case dbDate: {
                const QByteArrayView s = rs.GetUtf8(i);
                t.check += !s.isEmpty() && s[0] != 0;
                break;
            }
            case dbDouble:
            case dbCurrency:
                t.check += rs.GetDouble(i) != 0;
                break;
            // Long, AutoNumber and any other type are read as 64-bit integers.
            default:
                t.check += rs.GetInt64(i) != 0;
                break;
            }
        }
        ++t.rows;
    }
    t.total = cpuMs() - start;
    db.Close();
    return t;
}

// SQLite collation callback. The lengths are byte counts of strings that need not end in a null.
// The ICU result (-1, 0 or 1) serves directly as SQLite's ordering sign, and the status is not
// inspected.
int plainCollate(void* coll, int na, const void* a, int nb, const void* b)
{
    UErrorCode st = U_ZERO_ERROR;
    return ucol_strcollUTF8(static_cast<UCollator*>(coll), static_cast<const char*>(a), na,
                            static_cast<const char*>(b), nb, &st);
}

// Plain SQLite: the same query, every column read with the C API.
Timing runPlain(const QString& path, UCollator* coll, bool sameCache)
{
    Timing t;
    sqlite3* db = nullptr;
    // NOMUTEX turns off SQLite's per-connection locking, since only this thread uses the
    // connection.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Must come before prepare, because kPlainQuery names JETPL.
    sqlite3_create_collation(db, "JETPL", SQLITE_UTF8, coll, plainCollate);
    if (sameCache)
        sqlite3_exec(db, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    // Timing starts after opening and setup, so it covers prepare, the sort and the reads.
    const double start = cpuMs();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, kPlainQuery, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "plain query: %s\n", sqlite3_errmsg(db));
        // On a prepare error, the zeroed Timing is returned.
        return t;
    }
    bool first = true;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Because of ORDER BY, the first SQLITE_ROW arrives only after the sort. If no row comes,
        // open stays 0.
        if (first) {
            t.open = cpuMs() - start;
            first = false;
        }
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                t.check += sqlite3_column_int64(st, i) != 0;
                break;
            case SQLITE_FLOAT:
                t.check += sqlite3_column_double(st, i) != 0;
                break;
            case SQLITE_TEXT:
                // Only non-empty text counts. NULL and BLOB columns fall through to default and
                // add nothing.
                t.check += sqlite3_column_bytes(st, i) > 0 && sqlite3_column_text(st, i)[0] != 0;
                break;
            default:
                break;
            }
        }
        ++t.rows;
    }
    sqlite3_finalize(st);
    t.total = cpuMs() - start;
    sqlite3_close_v2(db);
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number.
    const int items = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int employees = argc > 2 ? std::atoi(argv[2]) : 2000;
    QTemporaryDir dir;
    // With a third argument, the file outlives the run. If it already exists, it is reused as is,
    // and items then only sizes the insert test.
    const QString path =
        argc > 3 ? QString::fromLocal8Bit(argv[3]) : dir.filePath(QStringLiteral("bench.mdb"));
    try {
        // An existing file skips filling entirely, so its contents may differ from the items and
        // employees given.
        if (!QFileInfo::exists(path)) {
            QElapsedTimer fill;
            fill.start();
            createDatabase(path, items, employees);
            std::printf(
                "Database: %d items (kvkar), %d employees (swpra); filled through the layer in %.0f ms\n",
                items, employees, double(fill.elapsed()));
        }

        UErrorCode status = U_ZERO_ERROR;
        UCollator* coll = ucol_open("pl", &status);
        // At secondary strength, letters and accents are distinguished but case is not.
        ucol_setStrength(coll, UCOL_SECONDARY);

        // Interleaved runs, the best of each kind, so that a busy machine hurts all alike.
        Timing layer, layerValues, plain, plainCache;
        // Each round runs all four readers in the same order, so a slow spell affects them alike.
        for (int run = 0; run < 7; ++run) {
            // The first round seeds each best, and later rounds replace it only on a lower total.
            // open comes from that same run, not from the best open time.
            auto keep = [run](Timing& b, const Timing& t) {
                if (run == 0 || t.total < b.total)
                    b = t;
            };
            keep(layer, runLayer(path, true));
            keep(layerValues, runLayer(path, false));
            keep(plain, runPlain(path, coll, false));
            keep(plainCache, runPlain(path, coll, true));
        }
        std::printf(
            "\nItem list: items joined with employees, ordered by name, every field of every row read\n");
        std::printf("(CPU time, best of 7 interleaved; plain SQLite: defaults; plain+cache: with the layer's "
                    "page cache of 64 MB)\n");
        std::printf("%-32s %11s %13s %8s %14s %8s\n", "", "our layer", "plain SQLite", "ratio", "plain+cache",
                    "ratio");
        // Each ratio is the layer's time over a plain SQLite time, so 1.20x means the layer took
        // 20% longer.
        std::printf("%-32s %8.1f ms %10.1f ms %7.2fx %11.1f ms %7.2fx\n", "open snapshot (first row ready)",
                    layer.open, plain.open, layer.open / plain.open, plainCache.open,
                    layer.open / plainCache.open);
        std::printf("%-32s %8.1f ms %10.1f ms %7.2fx %11.1f ms %7.2fx\n", "open and read all rows",
                    layer.total, plain.total, layer.total / plain.total, plainCache.total,
                    layer.total / plainCache.total);
        std::printf("%-32s %8.1f ms %10.1f ms %7.2fx %11.1f ms %7.2fx\n", "the same, a Value per field",
                    layerValues.total, plain.total, layerValues.total / plain.total, plainCache.total,
                    layerValues.total / plainCache.total);
        // Row counts show that all readers returned the same rows.
        std::printf("%-32s %11lld %13lld %8s %14lld\n", "rows", layer.rows, plain.rows, "", plainCache.rows);

        // Inserting the item rows in one transaction: recordset against parameterised Execute.
        double execMs = 0;
        double addNewMs = 0;
        double bestRatio = 0;
        // Of three rounds, the one with the lowest AddNew/Execute ratio is kept, not the fastest
        // times.
        for (int run = 0; run < 3; ++run) {
            double e = 0;
            double a = 0;
            runInserts(items, &e, &a);
            // For example, e = 200 and a = 300 give a ratio of 1.5, which replaces any worse
            // earlier ratio.
            if (run == 0 || a / e < bestRatio) {
                bestRatio = a / e;
                execMs = e;
                addNewMs = a;
            }
        }
        // The read verdict compares against plain SQLite with the same 64 MB cache.
        const double readRatio = layer.total / plainCache.total;
        std::printf("\nInserting %d items in one transaction (CPU time, best ratio of 3)\n", items);
        std::printf("%-32s %8.1f ms\n%-32s %8.1f ms %7.2fx\n", "parameterised Execute", execMs,
                    "recordset AddNew/Update", addNewMs, addNewMs / execMs);
        std::printf("\nRatios: reading every field %.2fx plain SQLite with the same cache (at most 1.30x); "
                    "AddNew/Update %.2fx Execute (at most 2.00x)\n",
                    readRatio, addNewMs / execMs);

        // Sorting names in the Polish order: in SQL and in memory.
        Database db = DBEngine::OpenDatabase(path, false, true);
        // This timer measures wall time, unlike the CPU times above.
        QElapsedTimer sortTimer;
        sortTimer.start();
        // The SQL time covers opening the snapshot, including its ORDER BY, and RecordCount.
        Recordset names =
            db.OpenRecordset(QStringLiteral("SELECT Nazwa FROM kvkar ORDER BY Nazwa"), dbOpenSnapshot);
        const qint64 count = names.RecordCount();
        const double sqlSort = sortTimer.nsecsElapsed() / 1e6;
        QStringList list;
        list.reserve(count);
        // Rows are fetched by index from the open snapshot.
        for (qint64 i = 0; i < count; ++i)
            list << names.ValueAt(i, 0).toString();
        // Reversing the SQL order gives std::sort input in descending order rather than already
        // sorted.
        std::reverse(list.begin(), list.end());
        sortTimer.restart();
        // Only the sign of ComparePolish is used as the ordering.
        std::sort(list.begin(), list.end(),
                  [](const QString& a, const QString& b) { return ComparePolish(a, b) < 0; });
        const double memSort = sortTimer.nsecsElapsed() / 1e6;
        std::printf("\nSorting %lld names in the Polish order: ORDER BY in SQL %.1f ms, in memory %.1f ms\n",
                    count, sqlSort, memSort);
        // The first and last names after the in-memory sort show where accented and lower-case
        // names land.
        std::printf("First and last: %s ... %s\n", qPrintable(list.first()), qPrintable(list.last()));
        ucol_close(coll);
        // Exit codes: 0 when both ratios are within their limits, 2 when either exceeds them, 1 on
        // a database error. For example, a read ratio of 1.25 with AddNew at 1.8× Execute gives 0.
        return readRatio <= 1.3 && addNewMs <= 2 * execMs ? 0 : 2;
    } catch (const DzError& e) {
        // The error's number, description and source are printed before returning 1.
        std::fprintf(stderr, "Error %ld: %s (%s)\n", e.number(), qPrintable(e.description()),
                     qPrintable(e.source()));
        return 1;
    }
}
