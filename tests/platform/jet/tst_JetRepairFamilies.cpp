// Repair of one small register damaged one way at a time, in the ways free pages, stale freelist slots,
// parents' bounds and cut-off tables meet: each saves every row SQLite reads and every row its recovery
// saves, brings a deleted row back only where the loss of its table says rows may be old, says rows may be
// old only where one came back, names the catalogue only where an entry is missing, and puts a record only
// into a table whose columns it fits.
#include "JetRepairRowsChecks.h"

#include <QtTest>

#include <set>

using namespace jet;
using namespace pagebytes;
using namespace repairrows;

namespace {

// Writes value as a varint of exactly n bytes at at (n from the varint there).
void putVarint(QByteArray& b, int at, qint64 value)
{
    int n = 1;
    while (n < 9 && (uchar(b[at + n - 1]) & 0x80))
        ++n;
    for (int i = n - 1; i >= 0; --i) {
        b[at + i] = char((value & 0x7f) | (i == n - 1 ? 0 : 0x80));
        value >>= 7;
    }
}

// The offset in the file of the key of an interior page's cell c.
int dividerAt(const Bytes& f, int page, int c)
{
    return f.cell(page, c) + 4;
}

// The keys of rows that neither plain SQLite reads from the table's tree as they were nor its recovery
// saves: the only ones the repair may lose.
std::set<qint64> unreadable(const QString& path, const QString& table, const Rows& rows, int columns)
{
    const Rows floor = recoverable(path, rows, columns);
    Rows read;
    for (const auto& [key, v] :
         Sql(path).rows(QStringLiteral("SELECT _rowid_, * FROM %1 NOT INDEXED").arg(table)))
        read[key] = v;
    std::set<qint64> out;
    for (const auto& [key, v] : rows) {
        const auto r = read.find(key);
        if (!floor.count(key) && (r == read.end() || r->second != v))
            out.insert(key);
    }
    return out;
}

} // namespace

class TestJetRepairFamilies : public QObject
{
    Q_OBJECT
private slots:
    void families_data();
    void families();
    void emptiedCatalogueRoot();
    void mergedLeaf_data();
    void mergedLeaf();
};

void TestJetRepairFamilies::families_data()
{
    // The damage; whether the repair must say nothing; the table whose loss says rows may be old, if
    // any; whether deleted rows of it come back (only where it says so).
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<QString>("old");
    QTest::addColumn<bool>("back");
    // A trunk's count past its room, a stale slot past the true count naming a live leaf of k: the
    // header's total of free pages bounds the slots, so the leaf is k's.
    QTest::newRow("nieaktualny wpis pnia za jego liczbą")
        << QStringLiteral("stale slot") << true << QString() << false;
    QTest::newRow("nieaktualny wpis pnia i klucz korzenia nie po kolei")
        << QStringLiteral("stale slot, divider") << false << QString() << false;
    // The same with a count within the trunk's room: the slots past the header's total name no free page
    // (one of them names none of the file), so the live leaf one names is no free page the freelist lost.
    QTest::newRow("nieaktualny wpis pnia, liczba w jego pojemności")
        << QStringLiteral("stale slot in room") << true << QString() << false;
    QTest::newRow("nieaktualny wpis pnia w pojemności i klucz korzenia nie po kolei")
        << QStringLiteral("stale slot in room, divider") << false << QString() << false;
    // One slot past the header's total naming a live leaf, the count otherwise sound: the leaf is no free
    // page the freelist lost.
    QTest::newRow("wpis pnia za sumą z nagłówka wskazuje żywy liść, klucz korzenia nie po kolei")
        << QStringLiteral("slot past total, divider") << false << QString() << false;
    // A slot within the count names a live leaf whose parent does not read whole: the leaf reads whole
    // in the range the parent gives, so it is live; the free leaf the slot named is cut off, its deleted
    // rows back and said.
    QTest::newRow("wpis pnia wskazuje żywy liść pod uszkodzonym rodzicem")
        << QStringLiteral("live slot, divider") << false << QStringLiteral("k") << true;
    // A slot within the count names a live leaf whose range holds the free leaf the slot named: the
    // leaf ends at its parent's bound, so it is live; the free leaf stays free, its rows out.
    QTest::newRow("wpis pnia wskazuje żywy liść, wolny liść w jego zakresie")
        << QStringLiteral("live slot over free") << true << QString() << false;
    // A free leaf's bytes over a live leaf whose range holds their keys: kept, and said.
    QTest::newRow("bajty wolnego liścia na żywym")
        << QStringLiteral("moved") << false << QStringLiteral("k") << true;
    // A free leaf's bytes over a leaf of p: the page p's parent names holds k's deleted rows, which the
    // empty tables of k's shape may have held as well: kept out.
    QTest::newRow("bajty wolnego liścia na liściu innej tabeli")
        << QStringLiteral("moved to p") << false << QString() << false;
    // The parent's pointer aimed at a free leaf in its range: the page it named, cut off, is the table's;
    // the free page's rows stay out.
    QTest::newRow("wskaźnik rodzica na wolny liść")
        << QStringLiteral("pointer to free") << false << QString() << false;
    // Every catalogue entry is found again.
    QTest::newRow("klucz korzenia katalogu wyzerowany")
        << QStringLiteral("catalogue divider") << true << QString() << false;
    // The catalogue root's last bound below its first: every leaf is still reached, no entry lost.
    QTest::newRow("klucz korzenia katalogu nie po kolei")
        << QStringLiteral("catalogue order") << true << QString() << false;
    // The header counts fewer free pages than the freelist lists, k's root lost: no free page is
    // unlisted, so k's cut-off leaves are live.
    QTest::newRow("licznik wolnych stron zaniżony, korzeń stracony")
        << QStringLiteral("count low root") << false << QString() << false;
    // No free page, no deleted row: nothing may be old.
    QTest::newRow("bez wolnych stron, korzeń stracony")
        << QStringLiteral("clean root") << false << QString() << false;
    // p's first leaf cut off by its parent's bound, f's root lost: p's rows, short of f's columns, are
    // not f's.
    // k's first bound set to 0: its first leaf holds no key of its range; the freelist names pages past
    // the file's end. The leaf its parent names is no free page the freelist lost: its rows are put back,
    // said to be of unknown age.
    QTest::newRow("pierwszy klucz korzenia wyzerowany, wpisy pnia za końcem pliku")
        << QStringLiteral("first divider, slots past end") << false << QStringLiteral("k") << false;
    // k's first leaf and g's root swapped: g's one row, short of k's columns, is g's whole; k's rows on
    // g's root are k's.
    QTest::newRow("liść zamieniony z korzeniem małej tabeli")
        << QStringLiteral("swap small") << false << QString() << false;
    QTest::newRow("wiersze programów przy uszkodzonym katalogu pól")
        << QStringLiteral("short rows") << false << QString() << false;
}

void TestJetRepairFamilies::families()
{
    QFETCH(QString, damage);
    QFETCH(bool, quiet);
    QFETCH(QString, old);
    QFETCH(bool, back);
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("rejestr.db"));
    const bool clean = damage.startsWith(QLatin1String("clean"));
    QString sql = QStringLiteral(
        "PRAGMA page_size = 1024; PRAGMA journal_mode = DELETE; PRAGMA secure_delete = OFF;"
        "CREATE TABLE k (id INTEGER PRIMARY KEY, nazwa TEXT NOT NULL, pokoj INTEGER);"
        "CREATE TABLE p (ind TEXT NOT NULL, nazwa TEXT, vmaj INTEGER, vmin INTEGER);"
        "CREATE TABLE f (tbl TEXT NOT NULL, fld TEXT NOT NULL, pos INTEGER NOT NULL, type INTEGER NOT NULL,"
        " size INTEGER NOT NULL DEFAULT 0, autoinc INTEGER NOT NULL DEFAULT 0, required INTEGER NOT NULL "
        "DEFAULT 0, allowzero INTEGER NOT NULL DEFAULT 0, rule TEXT, ruletext TEXT, defval TEXT);"
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1500) "
        "INSERT INTO k SELECT x, printf('pracownik %05d ', x) || hex(zeroblob(12)), x % 40 FROM c;"
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 120) "
        "INSERT INTO p (_rowid_, ind, nazwa, vmaj, vmin) SELECT 1000 + x, printf('P%03d', x), "
        "'program ' || x, x, x % 10 FROM c;"
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300) "
        "INSERT INTO f (tbl, fld, pos, type, size, rule) SELECT 'tabela' || (x / 10), 'pole' || x, x, 10, "
        "x % 7, 'reguła ' || x FROM c;");
    // Entries enough for the catalogue to have an interior root.
    for (int i = 0; i < 30; ++i)
        sql += QStringLiteral("CREATE TABLE s%1 (a TEXT, opis_kolumny_pierwszej TEXT, opis_kolumny_drugiej "
                              "INTEGER);")
                   .arg(i);
    sql += QStringLiteral("CREATE TABLE g (id INTEGER PRIMARY KEY, nazwa TEXT NOT NULL);"
                          "INSERT INTO g VALUES (1, 'grupa jedyna');");
    if (!clean)
        sql += QStringLiteral("DELETE FROM k WHERE id BETWEEN 601 AND 900;");
    std::map<QString, Rows> before;
    {
        Sql s(p, true);
        s.exec(sql);
        for (const char* t : {"k", "p", "f", "g"})
            before[QLatin1String(t)] = s.table(QLatin1String(t));
    }
    const QString k = QStringLiteral("k");
    const std::vector<int> kPages = Sql(p).pages(k);
    Bytes f;
    QVERIFY(f.load(p));
    const int root = kPages.front();
    QVERIFY(!f.leaf(root) && f.count(root) > 4);
    QVERIFY(!f.leaf(1));
    // k's leaves as its root gives them, and the free leaf of deleted rows with the most of them.
    detail::PageFile pf;
    QVERIFY(pf.open(p));
    std::vector<detail::PageFile::Child> children;
    QVERIFY(pf.tableChildren(quint32(root), children));
    int freeLeaf = 0;
    std::size_t most = 0;
    qint64 freeLo = 0;
    qint64 freeHi = 0;
    for (const quint32 n : pf.freelist()) {
        std::vector<detail::PageRow> rows;
        if (pf.kind(n) == detail::PageFile::TableLeaf && pf.tableRows(n, rows) && rows.size() > most &&
            std::all_of(rows.begin(), rows.end(),
                        [](const auto& r) { return r.rowid >= 601 && r.rowid <= 900; })) {
            most = rows.size();
            freeLeaf = int(n);
            freeLo = rows.front().rowid;
            freeHi = rows.back().rowid;
        }
    }
    QVERIFY(clean || freeLeaf);
    const int trunk = int(be32(f.b, 32));
    QVERIFY(clean || (trunk && !f.leaf(trunk)));
    // The child of k's root whose range holds the free leaf's keys, its cell.
    int cover = -1;
    for (std::size_t c = 0; !clean && c < children.size(); ++c) {
        const qint64 lo = c ? children[c - 1].key : 0;
        if (freeLo > lo && freeHi <= children[c].key && c + 1 < children.size())
            cover = int(c);
    }
    if (damage == QLatin1String("slot past total, divider")) {
        const int count = int(be32(f.b, f.at(trunk) + 4));
        put32(f.b, f.at(trunk) + 4, quint32(count + 1));
        put32(f.b, f.at(trunk) + 8 + 4 * count, children[1].page);
    } else if (damage.startsWith(QLatin1String("stale slot"))) {
        const int count = int(be32(f.b, f.at(trunk) + 4));
        QVERIFY(count + 10 < kPage / 4 - 2);
        put32(f.b, f.at(trunk) + 4, damage.contains(QLatin1String("in room")) ? count + 40 : 255);
        put32(f.b, f.at(trunk) + 8 + 4 * (count + 6), children[1].page);
        put32(f.b, f.at(trunk) + 8 + 4 * (count + 2), 0x7fffffff);
    }
    if (damage == QLatin1String("live slot, divider"))
        put32(f.b, f.at(trunk) + 8, children[1].page);
    if (damage == QLatin1String("live slot over free")) {
        QVERIFY(cover >= 0);
        const int count = int(be32(f.b, f.at(trunk) + 4));
        int slot = 0;
        while (slot < count && int(be32(f.b, f.at(trunk) + 8 + 4 * slot)) != freeLeaf)
            ++slot;
        QVERIFY(slot < count);
        put32(f.b, f.at(trunk) + 8 + 4 * slot, children[std::size_t(cover)].page);
    }
    if (damage.endsWith(QLatin1String("divider")) && damage != QLatin1String("catalogue divider"))
        // The fifth bound below the fourth: the root does not read whole, the second leaf keeps its range.
        putVarint(f.b, dividerAt(f, root, 4), children[2].key + 1);
    if (damage == QLatin1String("moved")) {
        QVERIFY(cover >= 0);
        f.b.replace(f.at(int(children[std::size_t(cover)].page)), kPage, f.b.mid(f.at(freeLeaf), kPage));
    } else if (damage == QLatin1String("moved to p")) {
        const int pLeaf = Sql(p).pages(QStringLiteral("p"), true).back();
        f.b.replace(f.at(pLeaf), kPage, f.b.mid(f.at(freeLeaf), kPage));
    } else if (damage == QLatin1String("pointer to free")) {
        QVERIFY(cover >= 0);
        put32(f.b, f.cell(root, cover), quint32(freeLeaf));
    } else if (damage == QLatin1String("catalogue divider")) {
        putVarint(f.b, dividerAt(f, 1, 0), 0);
    } else if (damage == QLatin1String("catalogue order")) {
        QVERIFY(f.count(1) > 2);
        putVarint(f.b, dividerAt(f, 1, f.count(1) - 1), 0);
        // No stale slot past the count (which could be a count lowered over a cell).
        const int from = f.pointer(1, f.count(1));
        f.b.replace(from, f.at(1) + be16(f.b, f.head(1) + 5) - from,
                    QByteArray(f.at(1) + be16(f.b, f.head(1) + 5) - from, '\0'));
    } else if (damage == QLatin1String("count low root")) {
        put32(f.b, 36, be32(f.b, 36) - 1);
        f.b.replace(f.at(root), kPage, QByteArray(kPage, '\0'));
    } else if (damage == QLatin1String("clean root")) {
        f.b.replace(f.at(root), kPage, QByteArray(kPage, '\0'));
    } else if (damage == QLatin1String("first divider, slots past end")) {
        putVarint(f.b, dividerAt(f, root, 0), 0);
        const int count = int(be32(f.b, f.at(trunk) + 4));
        put32(f.b, 36, be32(f.b, 36) + 2);
        put32(f.b, f.at(trunk) + 4, quint32(count + 2));
        put32(f.b, f.at(trunk) + 8 + 4 * count, 0x7fffff00);
        put32(f.b, f.at(trunk) + 8 + 4 * (count + 1), 0x7fffff01);
    } else if (damage == QLatin1String("swap small")) {
        const int gRoot = Sql(p).pages(QStringLiteral("g")).front();
        const int first = int(children.front().page);
        const QByteArray kept = f.b.mid(f.at(first), kPage);
        f.b.replace(f.at(first), kPage, f.b.mid(f.at(gRoot), kPage));
        f.b.replace(f.at(gRoot), kPage, kept);
    } else if (damage == QLatin1String("short rows")) {
        const int pRoot = Sql(p).pages(QStringLiteral("p")).front();
        const int fRoot = Sql(p).pages(QStringLiteral("f")).front();
        QVERIFY(!f.leaf(pRoot) && !f.leaf(fRoot));
        putVarint(f.b, dividerAt(f, pRoot, 0), 0);
        f.b.replace(f.at(fRoot), kPage, QByteArray(kPage, '\0'));
    }
    QVERIFY(f.save(p));
    // What plain SQLite reads from each tree, and what its recovery saves, may not be lost.
    std::map<QString, std::set<qint64>> may;
    for (const auto& [t, rows] : before)
        may[t] = unreadable(p, t, rows,
                            t == k                    ? 3
                            : t == QLatin1String("p") ? 4
                            : t == QLatin1String("g") ? 2
                                                      : 11);
    std::set<qint64> deleted;
    for (qint64 key = 601; !clean && key <= 900; ++key)
        deleted.insert(key);
    RepairResult result;
    checkRepair(p, before, may, result, deleted);
    if (QTest::currentTestFailed())
        return;
    Sql s(p);
    bool came = false;
    for (const auto& [key, v] : s.table(k))
        came = came || deleted.count(key);
    QCOMPARE(came, back);
    QStringList said;
    for (const RepairLoss& l : result.losses) {
        said << l.table;
        // Rows may be old only where a deleted row came back; the catalogue lost no entry.
        QVERIFY2(l.mayBeOld == (l.table == old), qPrintable(l.table));
        QVERIFY2(!l.table.startsWith(QLatin1String("Katalog")), qPrintable(l.table));
    }
    if (quiet)
        QVERIFY2(result.losses.isEmpty(), qPrintable(said.join(QStringLiteral(", "))));
}

// Page 1 of a file of 4 KB pages with its cell count set to 0: an interior page without cells reads whole at
// any smaller size (as do the empty tables' roots), yet the file is read at its own size and every row of
// a table the catalogue's cut-off leaves name is saved.
void TestJetRepairFamilies::emptiedCatalogueRoot()
{
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("rejestr.db"));
    QString sql =
        QStringLiteral("PRAGMA page_size = 4096; PRAGMA journal_mode = DELETE;"
                       "CREATE TABLE k (id INTEGER PRIMARY KEY, nazwa TEXT NOT NULL);"
                       "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 400) "
                       "INSERT INTO k SELECT x, printf('pracownik %05d ', x) || hex(zeroblob(20)) FROM c;");
    for (int i = 0; i < 40; ++i)
        sql += QStringLiteral("CREATE TABLE s%1 (a TEXT, opis_kolumny_pierwszej_dluzszy_niz_trzeba TEXT, "
                              "opis_kolumny_drugiej_dluzszy_niz_trzeba INTEGER, opis_trzeciej TEXT);")
                   .arg(i);
    std::map<QString, Rows> before;
    {
        Sql s(p, true);
        s.exec(sql);
        before[QStringLiteral("k")] = s.table(QStringLiteral("k"));
    }
    QFile file(p);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray b = file.readAll();
    QCOMPARE(uchar(b[100]), uchar(5));
    b[103] = 0;
    b[104] = 0;
    QVERIFY(file.seek(0) && file.write(b) == b.size());
    file.close();
    detail::PageFile pf;
    QVERIFY(pf.open(p));
    QCOMPARE(pf.pageSize(), 4096);
    RepairResult result;
    checkRepair(p, before, {}, result);
    for (const RepairLoss& l : result.losses)
        QVERIFY2(l.table != QLatin1String("k"), qPrintable(l.table));
}

// A free leaf SQLite let go of as it merged two leaves holds keys within the range of the leaf it merged
// into and ends at that leaf's bound, as the leaf does, but lacks the first keys of that range: the live
// leaf's bytes over it leave nothing old, its bytes over the live leaf bring deleted rows back, said.
// Where the live leaf lost its last row since, the bound speaks for the free leaf. An index read whole
// tells which page is live; else a copy's rows are kept and said to be of unknown age. Rows the live leaf
// held are never lost unnamed.
void TestJetRepairFamilies::mergedLeaf_data()
{
    QTest::addColumn<bool>("indexed");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("old");  // the loss says rows may be old
    QTest::addColumn<bool>("back"); // deleted rows come back
    const QString ontoLive = QStringLiteral("onto live");
    const QString ontoFree = QStringLiteral("onto free");
    QTest::newRow("indeks, bajty wolnego liścia na żywym") << true << ontoLive << true << true;
    QTest::newRow("indeks, bajty żywego liścia na wolnym") << true << ontoFree << false << false;
    QTest::newRow("bez indeksu, bajty wolnego liścia na żywym") << false << ontoLive << true << true;
    QTest::newRow("bez indeksu, bajty żywego liścia na wolnym") << false << ontoFree << false << false;
    // The live leaf's last row deleted since: its bound no longer tells, the copy's rows are of unknown age.
    QTest::newRow("bez indeksu, bajty żywego liścia bez ostatniego wiersza na wolnym")
        << false << QStringLiteral("onto free, last deleted") << true << false;
    // The two leaves swapped: the deleted rows the tree reaches are said, the live ones the index lists
    // taken back from the free leaf.
    QTest::newRow("indeks, wolny liść zamieniony z żywym") << true << QStringLiteral("swap") << true << true;
    // The live leaf's bytes on a free leaf too (as SQLite may leave a leaf it let go of), the live leaf
    // swapped with a leaf of x: each page's rows go to their table (the index tells k's are live), no
    // free leaf is taken as one the freelist lost, and nothing is old.
    QTest::newRow("indeks, kopia żywego liścia na wolnym, liść zamieniony z liściem innej tabeli")
        << true << QStringLiteral("copy, swap other") << false << false;
    // The live leaf swapped with a free leaf of x: k's free leaves in its range may have taken its place
    // as well as that one, so their rows come back said to be of unknown age (x's too).
    QTest::newRow("wolny liść innej tabeli zamieniony z żywym")
        << false << QStringLiteral("swap other free") << true << true;
    // k's second leaf's bytes on a free leaf of x too, the leaf swapped with a free leaf of x's moved
    // rows: both listed leaves fit its range, one holding every key of the other: the rows are the live
    // ones, not of unknown age.
    QTest::newRow("kopia żywego liścia na wolnym, liść zamieniony z wolnym liściem innej tabeli")
        << false << QStringLiteral("copy, swap other moved") << false << false;
    // The root of r's index swapped with a leaf of k's: r's index lists none of r's keys, so it is no
    // witness that r's rows are old.
    QTest::newRow("indeks, korzeń indeksu małej tabeli zamieniony z liściem innego indeksu")
        << true << QStringLiteral("index swap") << false << false;
    // The two leaves swapped, x's root lost: the live leaf the index names took no free page the
    // freelist lost, so x's cut-off leaves hold its live rows, not old ones.
    QTest::newRow("indeks, wolny liść zamieniony z żywym, korzeń innej tabeli stracony")
        << true << QStringLiteral("swap, other root lost") << true << true;
    // The live leaf as it was before two of its rows were deleted, on it and on a free leaf: the index
    // lists every key but the two, the tree lacks none it lists, yet the two are old.
    QTest::newRow("indeks, starsza wersja żywego liścia na nim i na wolnym")
        << true << QStringLiteral("older onto live") << true << true;
    // The free leaf's slot names the live leaf, whose last row was deleted since.
    QTest::newRow("indeks, wpis pnia wskazuje żywy liść bez ostatniego wiersza")
        << true << QStringLiteral("slot") << false << false;
    // The parent's pointer aimed at the free leaf, which ends at the live leaf's bound as the live leaf
    // does: the index tells the live one, the free leaf's rows stay out.
    QTest::newRow("indeks, wskaźnik rodzica na wolny liść kończący się na jego kluczu")
        << true << QStringLiteral("pointer") << false << false;
    // A free leaf of x over the live leaf: its rows are lost, and x's deleted rows stay out (the small
    // table r of x's shape never gave their keys). No free leaf of k in its range was swapped with it, but
    // the free leaf there is an older page of its rows, live or deleted since: taken back, said.
    QTest::newRow("bajty wolnego liścia innej tabeli na żywym")
        << false << QStringLiteral("other onto live") << true << true;
    // A free leaf of x whose rows SQLite moved to another leaf of x over it: rows x holds, x lost none.
    QTest::newRow("bajty wolnego liścia innej tabeli z jej żywymi wierszami na żywym")
        << false << QStringLiteral("other live onto live") << true << true;
}

void TestJetRepairFamilies::mergedLeaf()
{
    QFETCH(bool, indexed);
    QFETCH(QString, damage);
    QFETCH(bool, old);
    QFETCH(bool, back);
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("rejestr.db"));
    const QString k = QStringLiteral("k");
    const QString x = QStringLiteral("x");
    {
        Sql s(p, true);
        s.exec(QStringLiteral(
                   "PRAGMA page_size = 1024; PRAGMA journal_mode = DELETE; PRAGMA secure_delete = OFF;"
                   "CREATE TABLE k (id INTEGER PRIMARY KEY, nazwa TEXT NOT NULL, pokoj INTEGER);%1"
                   "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1500) "
                   "INSERT INTO k SELECT x, printf('pracownik %05d ', x) || hex(zeroblob(12)), x % 40 "
                   "FROM c;"
                   "CREATE TABLE x (id INTEGER PRIMARY KEY, opis TEXT, ilosc REAL, kod INTEGER, uwagi TEXT);"
                   "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300) "
                   "INSERT INTO x SELECT x, 'przedmiot ' || x, x * 1.5, x, 'uwagi ' || x FROM c;"
                   "CREATE TABLE r (id INTEGER PRIMARY KEY AUTOINCREMENT, nazwa TEXT, a REAL, b INTEGER,"
                   " c TEXT);"
                   "INSERT INTO r (nazwa) VALUES ('rejestr 1'), ('rejestr 2');%2"
                   "DELETE FROM x WHERE id BETWEEN 101 AND 250;"
                   "DELETE FROM x WHERE id BETWEEN 5 AND 50;")
                   .arg(indexed ? QStringLiteral("CREATE INDEX k_pokoj ON k (pokoj);") : QString(),
                        damage == QLatin1String("index swap")
                            ? QStringLiteral("CREATE INDEX r_nazwa ON r (nazwa);")
                            : QString()));
        // Deleted in one statement: the leaf holding the first keys left takes the last ones of the
        // leaf after, which SQLite lets go of as it was.
        s.exec(QStringLiteral("DELETE FROM k WHERE id BETWEEN 1001 AND 1290;"));
    }
    std::set<qint64> deleted; // k's, and x's (which k never had)
    for (qint64 key = 1001; key <= 1290; ++key)
        deleted.insert(key);
    for (qint64 key = 5; key <= 250; key += key == 50 ? 51 : 1)
        deleted.insert(key);
    // The free leaf whose keys lie in a live leaf's range and end at its bound.
    detail::PageFile pf;
    QVERIFY(pf.open(p));
    const int root = Sql(p).pages(k).front();
    std::vector<detail::PageFile::Child> children;
    QVERIFY(pf.tableChildren(quint32(root), children));
    int freeLeaf = 0;
    int liveLeaf = 0;
    int otherLeaf = 0; // a free leaf of x's deleted rows
    int otherLive = 0; // a free leaf of x's rows SQLite moved to another leaf
    const Rows xRows = Sql(p).table(x);
    for (const quint32 n : pf.freelist()) {
        std::vector<detail::PageRow> rows;
        if (pf.kind(n) != detail::PageFile::TableLeaf || !pf.tableRows(n, rows) || rows.empty())
            continue;
        const auto live = [&](const detail::PageRow& row) { return xRows.count(row.rowid) > 0; };
        if (rows.back().rowid <= 300 && std::none_of(rows.begin(), rows.end(), live))
            otherLeaf = int(n);
        if (rows.back().rowid <= 300 && std::all_of(rows.begin(), rows.end(), live))
            otherLive = int(n);
        for (std::size_t c = 1; c + 1 < children.size() && !freeLeaf; ++c) {
            if (rows.front().rowid > children[c - 1].key && rows.back().rowid == children[c].key &&
                deleted.count(rows.front().rowid)) {
                freeLeaf = int(n);
                liveLeaf = int(children[c].page);
            }
        }
    }
    QVERIFY2(freeLeaf && otherLeaf && otherLive, "no free leaf ends at a live leaf's bound");
    if (damage == QLatin1String("slot") || damage == QLatin1String("onto free, last deleted")) {
        const qint64 last = Sql(p).leafKeys(k).at(liveLeaf).back();
        Sql(p, true).exec(QStringLiteral("DELETE FROM k WHERE id = %1;").arg(last));
        deleted.insert(last);
        QVERIFY(Sql(p).leafKeys(k).at(liveLeaf).back() < last);
    }
    // The live leaf as it was before two of its rows were deleted.
    QByteArray older;
    if (damage == QLatin1String("older onto live")) {
        Bytes was;
        QVERIFY(was.load(p));
        older = was.b.mid(was.at(liveLeaf), kPage);
        const std::vector<qint64> keys = Sql(p).leafKeys(k).at(liveLeaf);
        QVERIFY(keys.size() > 4);
        for (const qint64 key : {keys[keys.size() - 2], keys[keys.size() - 3]}) {
            Sql(p, true).exec(QStringLiteral("DELETE FROM k WHERE id = %1;").arg(key));
            deleted.insert(key);
        }
    }
    const QString r = QStringLiteral("r");
    std::map<QString, Rows> before{{k, Sql(p).table(k)}, {x, Sql(p).table(x)}, {r, Sql(p).table(r)}};
    Bytes f;
    QVERIFY(f.load(p));
    if (damage == QLatin1String("older onto live")) {
        f.b.replace(f.at(liveLeaf), kPage, older);
        f.b.replace(f.at(freeLeaf), kPage, older);
    } else if (damage.endsWith(QLatin1String("onto live"))) {
        const int from = damage.startsWith(QLatin1String("other live")) ? otherLive
                         : damage.startsWith(QLatin1String("other"))    ? otherLeaf
                                                                        : freeLeaf;
        f.b.replace(f.at(liveLeaf), kPage, f.b.mid(f.at(from), kPage));
    } else if (damage.startsWith(QLatin1String("onto free"))) {
        f.b.replace(f.at(freeLeaf), kPage, f.b.mid(f.at(liveLeaf), kPage));
    } else if (damage == QLatin1String("copy, swap other")) {
        const int other = Sql(p).pages(x, true).front();
        f.b.replace(f.at(freeLeaf), kPage, f.b.mid(f.at(liveLeaf), kPage));
        const QByteArray live = f.b.mid(f.at(liveLeaf), kPage);
        f.b.replace(f.at(liveLeaf), kPage, f.b.mid(f.at(other), kPage));
        f.b.replace(f.at(other), kPage, live);
    } else if (damage == QLatin1String("copy, swap other moved")) {
        const int second = int(children[1].page);
        f.b.replace(f.at(otherLeaf), kPage, f.b.mid(f.at(second), kPage));
        const QByteArray live = f.b.mid(f.at(second), kPage);
        f.b.replace(f.at(second), kPage, f.b.mid(f.at(otherLive), kPage));
        f.b.replace(f.at(otherLive), kPage, live);
    } else if (damage == QLatin1String("index swap")) {
        const int rIndex = Sql(p).pages(QStringLiteral("r_nazwa")).front();
        const int kIndex = Sql(p).pages(QStringLiteral("k_pokoj"), true).back();
        QVERIFY(rIndex != kIndex);
        const QByteArray kept = f.b.mid(f.at(rIndex), kPage);
        f.b.replace(f.at(rIndex), kPage, f.b.mid(f.at(kIndex), kPage));
        f.b.replace(f.at(kIndex), kPage, kept);
    } else if (damage == QLatin1String("swap other free")) {
        const QByteArray live = f.b.mid(f.at(liveLeaf), kPage);
        f.b.replace(f.at(liveLeaf), kPage, f.b.mid(f.at(otherLeaf), kPage));
        f.b.replace(f.at(otherLeaf), kPage, live);
    } else if (damage.startsWith(QLatin1String("swap"))) {
        const QByteArray live = f.b.mid(f.at(liveLeaf), kPage);
        f.b.replace(f.at(liveLeaf), kPage, f.b.mid(f.at(freeLeaf), kPage));
        f.b.replace(f.at(freeLeaf), kPage, live);
        if (damage.endsWith(QLatin1String("root lost"))) {
            const int xRoot = Sql(p).pages(x).front();
            QVERIFY(!f.leaf(xRoot));
            f.b.replace(f.at(xRoot), kPage, QByteArray(kPage, '\0'));
        }
    } else if (damage == QLatin1String("pointer")) {
        int cell = 0;
        while (cell < f.count(root) && int(be32(f.b, f.cell(root, cell))) != liveLeaf)
            ++cell;
        QVERIFY(cell < f.count(root));
        put32(f.b, f.cell(root, cell), quint32(freeLeaf));
    } else {
        const int trunk = int(be32(f.b, 32));
        int slot = 0;
        while (slot < int(be32(f.b, f.at(trunk) + 4)) &&
               int(be32(f.b, f.at(trunk) + 8 + 4 * slot)) != freeLeaf)
            ++slot;
        QVERIFY(slot < int(be32(f.b, f.at(trunk) + 4)));
        put32(f.b, f.at(trunk) + 8 + 4 * slot, quint32(liveLeaf));
    }
    QVERIFY(f.save(p));
    const std::map<QString, std::set<qint64>> may{{k, unreadable(p, k, before[k], 3)}};
    const bool swap = damage.contains(QLatin1String("swap"));
    // The live rows on a listed page, where SQLite and its recovery do not look.
    const bool onFree = damage.startsWith(QLatin1String("swap")) ||
                        damage.endsWith(QLatin1String("other free")) ||
                        damage.endsWith(QLatin1String("other moved"));
    QCOMPARE(may.at(k).empty(), (!damage.endsWith(QLatin1String("onto live")) && !onFree) ||
                                    damage.startsWith(QLatin1String("older")));
    RepairResult result;
    checkRepair(p, before, swap ? std::map<QString, std::set<qint64>>() : may, result, deleted);
    if (QTest::currentTestFailed())
        return;
    bool came = false;
    for (const auto& [key, v] : Sql(p).table(k))
        came = came || (deleted.count(key) && key > 1000);
    QCOMPARE(came, back);
    // x's rows are said to be old exactly where a deleted one came back.
    bool xCame = false;
    for (const auto& [key, v] : Sql(p).table(x))
        xCame = xCame || deleted.count(key);
    for (const RepairLoss& l : result.losses)
        QVERIFY2(l.table != x || l.mayBeOld == xCame, "x");
    const auto said = std::find_if(result.losses.begin(), result.losses.end(),
                                   [&](const RepairLoss& l) { return l.table == k; });
    QCOMPARE(said != result.losses.end() && said->mayBeOld, old);
    // Only k lost rows, or may have (x too where its leaf was moved, no row lost); nothing at all where
    // nothing was lost and nothing old came back.
    // r, whose index lists keys it lacks, may be doubted, its rows never said to be old.
    for (const RepairLoss& l : result.losses)
        QVERIFY2(l.table == k || (l.table == x && swap && l.lost() == 0 && (!l.mayBeOld || old)) ||
                     (l.table == r && damage == QLatin1String("index swap") && l.lost() <= 0 && !l.mayBeOld),
                 qPrintable(l.table));
    if (!damage.startsWith(QLatin1String("copy, swap other")))
        QCOMPARE(said != result.losses.end(), old || !may.at(k).empty());
}

QTEST_GUILESS_MAIN(TestJetRepairFamilies)
#include "tst_JetRepairFamilies.moc"
