// Repair of small files whose free pages and freelist meet the damage: a deleted row never comes back
// unsaid, every row SQLite's own recovery saves is saved, and a free page swapped with a live one is
// told from it.
#include "JetRepairRowsChecks.h"

#include <QtTest>

#include <set>

using namespace jet;
using namespace pagebytes;
using namespace repairrows;

class TestJetRepairFreePages : public QObject
{
    Q_OBJECT
private slots:
    void rootSwappedWithFreePage_data();
    void rootSwappedWithFreePage();
    void freelistFromPages_data();
    void freelistFromPages();
    void damageAgainstRecovery_data();
    void damageAgainstRecovery();
    void spreadLeafSwapped_data();
    void spreadLeafSwapped();
    void rootSwappedWithOtherLeaf();

private:
    QString make(const QString& name, const QString& sql, const QStringList& tables,
                 std::map<QString, Rows>& rows)
    {
        return makeFile(m_dir, name, sql, tables, rows);
    }

    QTemporaryDir m_dir;
};

void TestJetRepairFreePages::rootSwappedWithFreePage_data()
{
    // The key column, whether the root is swapped (else overwritten) and whether an index lists the rows.
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("swapped");
    QTest::addColumn<bool>("index");
    const QString counter = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    const QString plain = QStringLiteral("INTEGER PRIMARY KEY");
    QTest::newRow("zamiana, licznik") << counter << true << false;
    QTest::newRow("zamiana, bez licznika") << plain << true << false;
    QTest::newRow("nadpisanie, licznik") << counter << false << false;
    QTest::newRow("nadpisanie, indeks") << plain << false << true;
}

// A small table's root leaf swapped with a free page holding an empty leaf (a dropped table's root), the
// freelist's trunk no longer listing that page; or overwritten with an empty leaf, a leaf of another
// table zeroed besides. Its tree reads whole and empty; its counter, its index or the page no tree
// reaches shows the rows: the 5 rows are never lost under "success".
void TestJetRepairFreePages::rootSwappedWithFreePage()
{
    QFETCH(QString, key);
    QFETCH(bool, swapped);
    QFETCH(bool, index);
    std::map<QString, Rows> before;
    const QString p =
        make(QStringLiteral("zamiana %1").arg(QTest::currentDataTag()),
             QStringLiteral("CREATE TABLE e1 (x); CREATE TABLE e2 (x);"
                            "CREATE TABLE s (id %1, w TEXT NOT NULL);"
                            "INSERT INTO s (w) VALUES ('a'), ('b'), ('c'), ('d'), ('e');%2"
                            "CREATE TABLE big (id INTEGER PRIMARY KEY, a INTEGER NOT NULL, b TEXT);"
                            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                            "WHERE x < 300) INSERT INTO big (a, b) SELECT x, 'b' || x FROM c;")
                 .arg(key, index ? QStringLiteral("CREATE INDEX s_w ON s (w);") : QString()),
             {QStringLiteral("s"), QStringLiteral("big")}, before);
    const int e2 = Sql(p).pages(QStringLiteral("e2")).front();
    const int root = Sql(p).pages(QStringLiteral("s")).front();
    const int bigLeaf = Sql(p).pages(QStringLiteral("big"), true).front();
    std::map<QString, std::set<qint64>> may;
    for (const auto& [k, v] : before[QStringLiteral("s")])
        may[QStringLiteral("s")].insert(k);
    if (swapped)
        Sql(p, true).exec(QStringLiteral("PRAGMA secure_delete = OFF; DROP TABLE e1; DROP TABLE e2;"));
    Bytes f;
    QVERIFY(f.load(p));
    QVERIFY(f.leaf(e2) && f.count(e2) == 0 && f.leaf(root) && f.count(root) == 5);
    const QByteArray rows = f.b.mid(f.at(root), kPage);
    f.b.replace(f.at(root), kPage, f.b.mid(f.at(e2), kPage));
    if (swapped) {
        const quint32 trunk = be32(f.b, 32);
        QCOMPARE(be32(f.b, 36), 2U);
        QCOMPARE(be32(f.b, f.at(int(trunk)) + 8), quint32(e2));
        f.b.replace(f.at(e2), kPage, rows);
        put32(f.b, f.at(int(trunk)) + 4, 0); // the trunk lists nothing
    } else {
        f.b.replace(f.at(bigLeaf), kPage, QByteArray(kPage, '\0'));
        const std::vector<qint64> lost = Sql(p).leafKeys(QStringLiteral("big"))[bigLeaf];
        may[QStringLiteral("big")].insert(lost.begin(), lost.end());
    }
    QVERIFY(f.save(p));
    RepairResult result;
    checkRepair(p, before, may, result);
    QVERIFY(!result.whole());
}

void TestJetRepairFreePages::freelistFromPages_data()
{
    // How the freelist is damaged, and whether an index lists the rows.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("index");
    QTest::newRow("pole pierwszego pnia w nagłówku wyzerowane") << QStringLiteral("header") << false;
    QTest::newRow("pole pierwszego pnia wskazuje żywy liść") << QStringLiteral("live leaf") << false;
    QTest::newRow("pień listy wolnych wyzerowany") << QStringLiteral("trunk") << false;
    QTest::newRow("pień listy wolnych wyzerowany, indeks") << QStringLiteral("trunk") << true;
}

// Free leaves still hold the rows deleted before the damage; the table's root is lost besides, so that its
// live leaves are cut off. A deleted row never comes back: the freelist is taken from the pages where the
// header's field disagrees with them; where the pages cannot tell a free leaf from a lost one, an index
// read whole tells each row, else the rows are saved and the loss says some may be old.
void TestJetRepairFreePages::freelistFromPages()
{
    QFETCH(QString, damage);
    QFETCH(bool, index);
    std::map<QString, Rows> before;
    const QString p =
        make(QStringLiteral("lista wolnych %1").arg(QTest::currentDataTag()),
             QStringLiteral("PRAGMA secure_delete = OFF;"
                            "CREATE TABLE k (id INTEGER PRIMARY KEY, nazwa TEXT NOT NULL);%1"
                            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 900) "
                            "INSERT INTO k (id, nazwa) SELECT x, 'kontrahent ' || x FROM c;"
                            "DELETE FROM k WHERE id BETWEEN 300 AND 600;")
                 .arg(index ? QStringLiteral("CREATE INDEX k_nazwa ON k (nazwa);") : QString()),
             {QStringLiteral("k")}, before);
    Bytes f;
    QVERIFY(f.load(p));
    const quint32 trunk = be32(f.b, 32);
    QVERIFY(trunk != 0 && be32(f.b, f.at(int(trunk)) + 4) > 3);
    const std::vector<int> pages = Sql(p).pages(QStringLiteral("k"));
    const std::vector<int> leaves = Sql(p).pages(QStringLiteral("k"), true);
    QVERIFY(!f.leaf(pages.front()));
    f.b.replace(f.at(pages.front()), kPage, QByteArray(kPage, '\0'));
    if (damage == QLatin1String("header"))
        put32(f.b, 32, 0);
    else if (damage == QLatin1String("live leaf"))
        put32(f.b, 32, quint32(leaves.front()));
    else
        f.b.replace(f.at(int(trunk)), kPage, QByteArray(kPage, '\0'));
    QVERIFY(f.save(p));
    // Where the pages cannot tell, every live row is saved, and deleted ones may come back with it as
    // the loss says.
    std::set<qint64> old;
    if (damage == QLatin1String("trunk") && !index) {
        for (qint64 k = 300; k <= 600; ++k)
            old.insert(k);
    }
    RepairResult result;
    checkRepair(p, before, {}, result, old);
}

void TestJetRepairFreePages::damageAgainstRecovery_data()
{
    // The damage, and whether the repair must say nothing at all: no deleted row back and no loss named.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("quiet");
    QTest::newRow("plik ucięty o jedną dziesiątą") << QStringLiteral("cut") << false;
    QTest::newRow("strona wewnętrzna stracona") << QStringLiteral("interior") << false;
    QTest::newRow("korzeń stracony") << QStringLiteral("root") << false;
    QTest::newRow("liść uszkodzony") << QStringLiteral("leaf") << false;
    QTest::newRow("wpis wolnego liścia w pniu nadpisany") << QStringLiteral("slot") << false;
    QTest::newRow("wolny liść zamieniony z żywym") << QStringLiteral("swap") << false;
    // SQLite finds the file consistent: the free leaf's keys lie within the range of g's first leaf.
    QTest::newRow("wolny liść zamieniony z żywym innej tabeli") << QStringLiteral("swap other") << false;
    // A free leaf's bytes over g's leaf: the page g's parent names holds k's deleted rows, of the same
    // bytes as the free page; put back, and said.
    QTest::newRow("wolny liść skopiowany na żywy innej tabeli") << QStringLiteral("copy over other") << false;
    QTest::newRow("pień listy wolnych i korzeń stracone") << QStringLiteral("trunk and root") << false;
    QTest::newRow("licznik wolnych stron w nagłówku zawyżony") << QStringLiteral("count") << false;
    // One bad part of the freelist's trunk costs that part alone; the trees read whole.
    QTest::newRow("wpis w pniu za końcem pliku") << QStringLiteral("slot past end") << true;
    QTest::newRow("liczba wpisów pnia zawyżona") << QStringLiteral("trunk count") << true;
    // Free leaves the trunk no longer counts cannot be told from leaves a tree read whole lost: their rows
    // are not put back, and the table's count is left open.
    QTest::newRow("liczba wpisów pnia zaniżona") << QStringLiteral("trunk count low") << false;
    QTest::newRow("pień wskazuje sam siebie") << QStringLiteral("trunk loop") << true;
    QTest::newRow("wpis w pniu wskazuje stronę indeksu") << QStringLiteral("slot index") << true;
    // A copy of a live leaf on a free page its slot no longer names, another leaf damaged: no row of the
    // copy is put back, so nothing says rows may be old.
    QTest::newRow("kopia żywego liścia na wolnej stronie, liść uszkodzony") << QStringLiteral("copy") << false;
    // Page 1 reads whole but for its account of free space: no catalogue entry is missing.
    QTest::newRow("wolne miejsce strony 1 zmienione") << QStringLiteral("page 1 free space") << true;
    // A value of a reserved serial type, which SQLite reads as NULL.
    QTest::newRow("typ wartości 10") << QStringLiteral("serial 10") << true;
    // A stale copy of d's leaf on a free page, d's root lost: the live rows keep their overflow pages.
    QTest::newRow("stara kopia komórek na wolnej stronie") << QStringLiteral("stale copy") << false;
    // The counters' root aims at another table's empty leaf; g's root and a leaf of it lost.
    QTest::newRow("licznik wskazuje pusty liść innej tabeli") << QStringLiteral("counters elsewhere") << false;
}

// Employees of whom a run of keys was deleted before the damage, their old rows still on free leaves;
// one kind of damage at a time. The repair saves every row SQLite's own recovery saves, brings back a
// deleted row only where it says rows may be old, and tells a loss true.
void TestJetRepairFreePages::damageAgainstRecovery()
{
    QFETCH(QString, damage);
    QFETCH(bool, quiet);
    std::map<QString, Rows> before;
    const QString p = make(
        QStringLiteral("odzysk %1").arg(QTest::currentDataTag()),
        QStringLiteral("PRAGMA secure_delete = OFF;"
                       "CREATE TABLE k (id INTEGER PRIMARY KEY, nazwa TEXT NOT NULL, pokoj INTEGER);"
                       "CREATE TABLE g (id INTEGER PRIMARY KEY AUTOINCREMENT, a INTEGER NOT NULL);"
                       "CREATE TABLE d (id INTEGER PRIMARY KEY, dane BLOB NOT NULL);"
                       "CREATE TABLE e (x); CREATE INDEX e_x ON e (x);"
                       "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) "
                       "INSERT INTO k (id, nazwa, pokoj) SELECT x, printf('pracownik %05d ', x) || "
                       "hex(zeroblob(12)), x % 40 FROM c;"
                       "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300) "
                       "INSERT INTO g (id, a) SELECT x * 100, x FROM c;"
                       "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 6) "
                       "INSERT INTO d (id, dane) SELECT x, replace(hex(zeroblob(750)), '0', 'd') || x FROM c;"
                       "DELETE FROM k WHERE id BETWEEN 1201 AND 1800;"),
        {QStringLiteral("k"), QStringLiteral("g"), QStringLiteral("d")}, before);
    const QString k = QStringLiteral("k");
    const std::vector<int> pages = Sql(p).pages(k);
    const std::map<int, std::vector<qint64>> leafKeys = Sql(p).leafKeys(k);
    const auto deleted = [](qint64 key) { return key >= 1201 && key <= 1800; };
    // A free leaf holding only deleted rows, and the trunk slot naming it.
    jet::detail::PageFile pf;
    QVERIFY(pf.open(p));
    int freeLeaf = 0;
    for (const quint32 f : pf.freelist()) {
        std::vector<jet::detail::PageRow> rows;
        if (!freeLeaf && pf.kind(f) == jet::detail::PageFile::TableLeaf && pf.tableRows(f, rows) &&
            rows.size() > 3 && std::all_of(rows.begin(), rows.end(), [&](const auto& r) { return deleted(r.rowid); }))
            freeLeaf = int(f);
    }
    QVERIFY(freeLeaf);
    if (damage == QLatin1String("counters elsewhere"))
        Sql(p, true).exec(QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_schema SET rootpage = "
                                         "(SELECT rootpage FROM sqlite_schema WHERE name = 'e') "
                                         "WHERE name = 'sqlite_sequence';"));
    Bytes f;
    QVERIFY(f.load(p));
    const int trunk = int(be32(f.b, 32));
    int slot = -1;
    for (int i = 0; i < int(be32(f.b, f.at(trunk) + 4)); ++i)
        if (int(be32(f.b, f.at(trunk) + 8 + 4 * i)) == freeLeaf)
            slot = f.at(trunk) + 8 + 4 * i;
    QVERIFY(slot > 0);
    const int root = pages.front();
    QVERIFY(!f.leaf(root));
    const int liveLeaf = std::next(leafKeys.begin(), int(leafKeys.size()) / 4)->first;
    const QByteArray zeros(kPage, '\0');
    if (damage == QLatin1String("cut")) {
        f.b.truncate(f.b.size() / kPage * 9 / 10 * kPage);
    } else if (damage == QLatin1String("interior")) {
        const auto inner = std::find_if(pages.begin() + 1, pages.end(), [&](int n) { return !f.leaf(n); });
        QVERIFY(inner != pages.end());
        f.b.replace(f.at(*inner), kPage, zeros);
    } else if (damage == QLatin1String("root")) {
        f.b.replace(f.at(root), kPage, zeros);
    } else if (damage == QLatin1String("leaf")) {
        // Its cell pointers, the first two rows' apart, point nowhere.
        f.b.replace(f.pointer(liveLeaf, 2), 2 * (f.count(liveLeaf) - 2), QByteArray(2 * (f.count(liveLeaf) - 2), '\xaa'));
    } else if (damage == QLatin1String("slot")) {
        put32(f.b, slot, quint32(Sql(p).pages(QStringLiteral("g"), true).front()));
    } else if (damage.startsWith(QLatin1String("swap"))) {
        const int other = damage == QLatin1String("swap") ? liveLeaf : Sql(p).pages(QStringLiteral("g"), true).front();
        const QByteArray live = f.b.mid(f.at(other), kPage);
        f.b.replace(f.at(other), kPage, f.b.mid(f.at(freeLeaf), kPage));
        f.b.replace(f.at(freeLeaf), kPage, live);
    } else if (damage == QLatin1String("copy over other")) {
        const int other = Sql(p).pages(QStringLiteral("g"), true).front();
        f.b.replace(f.at(other), kPage, f.b.mid(f.at(freeLeaf), kPage));
    } else if (damage == QLatin1String("trunk and root")) {
        f.b.replace(f.at(trunk), kPage, zeros);
        f.b.replace(f.at(root), kPage, zeros);
    } else if (damage == QLatin1String("count")) {
        put32(f.b, 36, be32(f.b, 36) + 5);
        f.b.replace(f.at(root), kPage, zeros);
    } else if (damage == QLatin1String("copy")) {
        f.b.replace(f.pointer(liveLeaf, 2), 2 * (f.count(liveLeaf) - 2), QByteArray(2 * (f.count(liveLeaf) - 2), '\xaa'));
        f.b.replace(f.at(freeLeaf), kPage, f.b.mid(f.at(std::next(leafKeys.begin())->first), kPage));
        f.b[f.at(freeLeaf) + 7] = 1; // not the same bytes: no copy of a page a tree reaches
        put32(f.b, slot, 0);
    } else if (damage == QLatin1String("slot past end")) {
        put32(f.b, slot, quint32(f.b.size() / kPage + 50));
    } else if (damage == QLatin1String("trunk count")) {
        put32(f.b, f.at(trunk) + 4, 0xffff);
    } else if (damage == QLatin1String("trunk count low")) {
        put32(f.b, f.at(trunk) + 4, be32(f.b, f.at(trunk) + 4) - 5);
    } else if (damage == QLatin1String("trunk loop")) {
        put32(f.b, f.at(trunk), quint32(trunk));
    } else if (damage == QLatin1String("slot index")) {
        put32(f.b, slot, quint32(Sql(p).pages(QStringLiteral("e_x")).front()));
    } else if (damage == QLatin1String("page 1 free space")) {
        put16(f.b, 101, 1); // a first free block inside the page header
    } else if (damage == QLatin1String("serial 10")) {
        // Row 40's room (0, a value of no bytes) given the reserved type 10.
        const auto leaf = std::find_if(leafKeys.begin(), leafKeys.end(), [](const auto& l) {
            return std::find(l.second.begin(), l.second.end(), 40) != l.second.end();
        });
        QVERIFY(leaf != leafKeys.end());
        int type = -1;
        for (int c = 0; c < f.count(leaf->first); ++c) {
            const int at = f.cell(leaf->first, c);
            if (uchar(f.b[at + 1]) == 40 && uchar(f.b[at + 2]) == 4)
                type = at + 5;
        }
        QVERIFY(type > 0 && f.b[type] == 8);
        f.b[type] = 10;
    } else if (damage == QLatin1String("stale copy")) {
        const std::vector<int> dPages = Sql(p).pages(QStringLiteral("d"));
        QVERIFY(!f.leaf(dPages.front()) && f.leaf(dPages[1]));
        f.b.replace(f.at(freeLeaf), kPage, f.b.mid(f.at(dPages[1]), kPage));
        f.b.replace(f.at(dPages.front()), kPage, zeros);
    } else if (damage == QLatin1String("counters elsewhere")) {
        const std::vector<int> gPages = Sql(p).pages(QStringLiteral("g"));
        QVERIFY(!f.leaf(gPages.front()) && f.leaf(gPages.back()));
        f.b.replace(f.at(gPages.front()), kPage, zeros);
        f.b.replace(f.at(gPages.back()), kPage, zeros);
    } else {
        QFAIL("unknown damage");
    }
    QVERIFY(f.save(p));
    if (damage == QLatin1String("swap other"))
        QCOMPARE(Sql(p).rows(QStringLiteral("SELECT count(*) FROM pragma_integrity_check "
                                            "WHERE integrity_check <> 'ok'"))
                     .front()
                     .first,
                 0);
    // SQLite reads the value of the reserved type as NULL: that is the row.
    if (damage == QLatin1String("serial 10")) {
        before[k] = Sql(p).table(k);
        QVERIFY(before[k].at(40).endsWith(QByteArray::number(SQLITE_NULL) + ":|"));
    }
    // What SQLite's recovery cannot save may be lost; d's rows continue on overflow pages, which it
    // cannot follow from a page read alone: those whose leaf is whole are saved all the same.
    std::map<QString, std::set<qint64>> may;
    for (const auto& [t, rows] : before) {
        if (t == QLatin1String("d"))
            continue;
        const Rows floor = recoverable(p, rows, t == k ? 3 : 2);
        for (const auto& [key, v] : rows)
            if (!floor.count(key))
                may[t].insert(key);
    }
    if (damage == QLatin1String("cut"))
        for (const auto& [key, v] : before[QStringLiteral("d")])
            may[QStringLiteral("d")].insert(key);
    std::set<qint64> gone;
    for (qint64 key = 1201; key <= 1800; ++key)
        gone.insert(key);
    RepairResult result;
    checkRepair(p, before, may, result, gone);
    Sql s(p);
    if (damage == QLatin1String("swap other"))
        QVERIFY(!result.whole());
    // Where a free leaf lost its place, the pages show it: none of its rows is back.
    if (quiet || damage == QLatin1String("slot") || damage.startsWith(QLatin1String("swap")) ||
        damage == QLatin1String("trunk count low")) {
        for (const auto& [key, v] : s.table(k))
            QVERIFY2(!deleted(key), qPrintable(QStringLiteral("deleted row %1 back").arg(key)));
    }
    if (quiet) {
        QStringList said;
        for (const RepairLoss& l : result.losses)
            said << l.table;
        QVERIFY2(result.losses.isEmpty(), qPrintable(said.join(QStringLiteral(", "))));
    }
    // Where rows were put back that may be old, the loss says so for that table alone.
    for (const RepairLoss& l : result.losses)
        QVERIFY2(!l.mayBeOld || (l.table == k && damage != QLatin1String("copy")), qPrintable(l.table));
}


void TestJetRepairFreePages::spreadLeafSwapped_data()
{
    // The rows deleted in one statement, and whether rows the free leaf holds were deleted after SQLite let
    // go of it (so that they come back).
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("back");
    QTest::newRow("wiersze wolnego liścia usunięte później") << 996 << 1050 << true;
    QTest::newRow("wiersze wolnego liścia żywe") << 934 << 975 << false;
}

// A free leaf SQLite let go of as it spread its rows over two leaves holds a key below the second leaf's
// range and ends at its bound; its bytes swapped with the second leaf's. The tree leaf's rows in its range
// that the free leaf lacks are deleted ones: they come back said to be of unknown age. Where it holds the
// free leaf's keys and no other in its range, nothing is said.
void TestJetRepairFreePages::spreadLeafSwapped()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, back);
    std::map<QString, Rows> before;
    const QString k = QStringLiteral("k");
    const QString p = make(
        QStringLiteral("rozłożony %1").arg(QTest::currentDataTag()),
        QStringLiteral("PRAGMA secure_delete = OFF;"
                       "CREATE TABLE k (id INTEGER PRIMARY KEY, nazwa TEXT NOT NULL, pokoj INTEGER);"
                       "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1500) "
                       "INSERT INTO k SELECT x, printf('pracownik %05d ', x) || hex(zeroblob(12)), x % 40 FROM c;"
                       "DELETE FROM k WHERE id BETWEEN %1 AND %2;")
            .arg(from)
            .arg(to),
        {k}, before);
    std::set<qint64> deleted;
    for (qint64 key = from; key <= to; ++key)
        deleted.insert(key);
    jet::detail::PageFile pf;
    QVERIFY(pf.open(p));
    std::vector<jet::detail::PageFile::Child> children;
    QVERIFY(pf.tableChildren(quint32(Sql(p).pages(k).front()), children));
    const std::map<int, std::vector<qint64>> leafKeys = Sql(p).leafKeys(k);
    int freeLeaf = 0;
    int liveLeaf = 0;
    for (const quint32 n : pf.freelist()) {
        std::vector<jet::detail::PageRow> rows;
        if (pf.kind(n) != jet::detail::PageFile::TableLeaf || !pf.tableRows(n, rows) || rows.empty())
            continue;
        std::set<qint64> keys;
        for (const auto& r : rows)
            keys.insert(r.rowid);
        for (std::size_t c = 1; c + 1 < children.size() && !freeLeaf; ++c) {
            const std::vector<qint64>& live = leafKeys.at(int(children[c].page));
            if (rows.front().rowid <= children[c - 1].key && rows.back().rowid == children[c].key &&
                std::all_of(live.begin(), live.end(), [&](qint64 key) { return keys.count(key) > 0; })) {
                freeLeaf = int(n);
                liveLeaf = int(children[c].page);
            }
        }
    }
    QVERIFY2(freeLeaf, "no free leaf spread over two leaves");
    Bytes f;
    QVERIFY(f.load(p));
    const QByteArray live = f.b.mid(f.at(liveLeaf), kPage);
    f.b.replace(f.at(liveLeaf), kPage, f.b.mid(f.at(freeLeaf), kPage));
    f.b.replace(f.at(freeLeaf), kPage, live);
    QVERIFY(f.save(p));
    RepairResult result;
    checkRepair(p, before, {}, result, deleted);
    if (QTest::currentTestFailed())
        return;
    bool came = false;
    for (const auto& [key, v] : Sql(p).table(k))
        came = came || deleted.count(key);
    QCOMPARE(came, back);
    const auto said = std::find_if(result.losses.begin(), result.losses.end(),
                                   [&](const RepairLoss& l) { return l.table == k; });
    QCOMPARE(said != result.losses.end() && said->mayBeOld, back);
}

// k's root swapped with a leaf of x. k's index, read whole, lists the rows of a free leaf of k that SQLite let
// go of as it merged leaves (its rows live elsewhere): that leaf took no page the freelist lost, so x's rows,
// given back from k's root page, are not said to be old (x never deleted a row).
void TestJetRepairFreePages::rootSwappedWithOtherLeaf()
{
    std::map<QString, Rows> before;
    const QString k = QStringLiteral("k");
    const QString x = QStringLiteral("x");
    const QString p = make(
        QStringLiteral("korzeń i liść innej tabeli"),
        QStringLiteral("PRAGMA secure_delete = OFF;"
                       "CREATE TABLE k (id INTEGER PRIMARY KEY, nazwa TEXT NOT NULL, pokoj INTEGER);"
                       "CREATE INDEX k_pokoj ON k (pokoj);"
                       "CREATE TABLE x (id INTEGER PRIMARY KEY, opis TEXT, ilosc REAL, kod INTEGER, uwagi TEXT);"
                       "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1500) "
                       "INSERT INTO k SELECT x, printf('pracownik %05d ', x) || hex(zeroblob(12)), x % 40 FROM c;"
                       "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300) "
                       "INSERT INTO x SELECT x, 'przedmiot ' || x, x * 1.5, x, 'uwagi ' || x FROM c;"
                       "DELETE FROM k WHERE id BETWEEN 934 AND 975;"),
        {k, x}, before);
    std::set<qint64> deleted;
    for (qint64 key = 934; key <= 975; ++key)
        deleted.insert(key);
    // A free leaf of k whose rows are all live.
    jet::detail::PageFile pf;
    QVERIFY(pf.open(p));
    bool moved = false;
    for (const quint32 n : pf.freelist()) {
        std::vector<jet::detail::PageRow> rows;
        moved = moved || (pf.kind(n) == jet::detail::PageFile::TableLeaf && pf.tableRows(n, rows) && !rows.empty() &&
                          std::none_of(rows.begin(), rows.end(), [&](const auto& r) { return deleted.count(r.rowid); }));
    }
    QVERIFY2(moved, "no free leaf of live rows");
    const int root = Sql(p).pages(k).front();
    const std::vector<int> xLeaves = Sql(p).pages(x, true);
    QVERIFY(xLeaves.size() > 2);
    const int xLeaf = xLeaves[xLeaves.size() / 2];
    Bytes f;
    QVERIFY(f.load(p));
    QVERIFY(!f.leaf(root));
    const QByteArray kept = f.b.mid(f.at(root), kPage);
    f.b.replace(f.at(root), kPage, f.b.mid(f.at(xLeaf), kPage));
    f.b.replace(f.at(xLeaf), kPage, kept);
    QVERIFY(f.save(p));
    RepairResult result;
    checkRepair(p, before, {}, result, deleted);
    if (QTest::currentTestFailed())
        return;
    for (const RepairLoss& l : result.losses)
        QVERIFY2(l.table != x || !l.mayBeOld, "x: rows said old");
}

QTEST_GUILESS_MAIN(TestJetRepairFreePages)
#include "tst_JetRepairFreePages.moc"
