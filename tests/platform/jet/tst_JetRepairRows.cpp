// Repair of small files where rows sit where their page does not say they should: every readable row
// that fits its table and whose key no sound row holds goes back to its table, a row that cannot be
// placed is counted, an index proves the keys only when it lists every row, and each AutoNumber counter
// stands above every key the file shows and below where a new row fails.
#include "JetRepairRowsChecks.h"

#include <QtTest>

#include <limits>
#include <set>

using namespace jet;
using namespace pagebytes;
using namespace repairrows;

class TestJetRepairRows : public QObject
{
    Q_OBJECT
private slots:
    void rowsOutsideTheirRange_data();
    void rowsOutsideTheirRange();
    void indexThatListsSomeRows_data();
    void indexThatListsSomeRows();
    void garbageIndexKey_data();
    void garbageIndexKey();
    void counterAboveKeysElsewhere_data();
    void counterAboveKeysElsewhere();
    void twoCellsOneKey();
    void pageOfAnotherTable_data();
    void pageOfAnotherTable();
    void rootReplaced_data();
    void rootReplaced();
    void rootSwappedWithFreePage_data();
    void rootSwappedWithFreePage();
    void freelistFromPages_data();
    void freelistFromPages();
    void lostEntryRowsFitAnother_data();
    void lostEntryRowsFitAnother();
    void damageAgainstRecovery_data();
    void damageAgainstRecovery();
    void indexShowsCutOffLeaf_data();
    void indexShowsCutOffLeaf();
    void recordShapes_data();
    void recordShapes();

private:
    // A new file of 1 KB pages made by the statements; gives its path and the rows of its tables.
    QString make(const QString& name, const QString& sql, const QStringList& tables,
                 std::map<QString, Rows>& rows);

    QTemporaryDir m_dir;
};

QString TestJetRepairRows::make(const QString& name, const QString& sql, const QStringList& tables,
                                std::map<QString, Rows>& rows)
{
    const QString p = m_dir.filePath(name + QStringLiteral(".db"));
    QFile::remove(p);
    Sql s(p, true);
    s.exec(QStringLiteral("PRAGMA page_size = 1024; PRAGMA journal_mode = DELETE;") + sql);
    for (const QString& t : tables)
        rows[t] = s.table(t);
    return p;
}

void TestJetRepairRows::rowsOutsideTheirRange_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("licznik") << QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    QTest::newRow("bez licznika") << QStringLiteral("INTEGER PRIMARY KEY");
}

// The root's last divider raised by one byte: the right-most leaf's rows lie above the range its
// parent gives them, and no index lists them. They are saved, and nothing is said lost.
void TestJetRepairRows::rowsOutsideTheirRange()
{
    QFETCH(QString, key);
    std::map<QString, Rows> before;
    const QString p = make(QStringLiteral("zakres %1").arg(QTest::currentDataTag()),
                           QStringLiteral("CREATE TABLE t (id %1, v TEXT NOT NULL);"
                                          "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                          "WHERE x < 2000) INSERT INTO t (id, v) SELECT x, 'wartość ' || x FROM c;")
                               .arg(key),
                           {QStringLiteral("t")}, before);
    Bytes f;
    QVERIFY(f.load(p));
    const int root = Sql(p).pages(QStringLiteral("t")).front();
    QVERIFY(!f.leaf(root));
    const int last = f.cell(root, f.count(root) - 1) + 4;
    QVERIFY(uchar(f.b[last]) & 0x80);                  // a key of two bytes
    f.b[last] = char(uchar(f.b[last]) + 1);            // 128 higher: past every key of the last leaf
    QVERIFY(f.save(p));
    RepairResult result;
    checkRepair(p, before, {}, result);
}

void TestJetRepairRows::indexThatListsSomeRows_data()
{
    // %1 and %2: the lowest and highest key of the leaf lost.
    QTest::addColumn<QString>("index");
    QTest::newRow("indeks częściowy") << QStringLiteral("CREATE INDEX p_a ON p (a) WHERE a NOT BETWEEN %1 AND %2");
    QTest::newRow("indeks częściowy, pusty") << QStringLiteral("CREATE INDEX p_a ON p (a) WHERE a < 0");
}

// A leaf lost under an index that reads whole but lists only some rows (every one but the leaf's): the
// loss is told, never success.
void TestJetRepairRows::indexThatListsSomeRows()
{
    QFETCH(QString, index);
    std::map<QString, Rows> before;
    const QString p = make(QStringLiteral("indeks %1").arg(QTest::currentDataTag()),
                           QStringLiteral("CREATE TABLE p (a INTEGER, b TEXT);"
                                          "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                          "WHERE x < 3000) INSERT INTO p (a, b) SELECT x, 'p' || x FROM c;"),
                           {QStringLiteral("p")}, before);
    const std::vector<int> leaves = Sql(p).pages(QStringLiteral("p"), true);
    const int gone = leaves[leaves.size() / 2];
    const std::vector<qint64> keys = Sql(p).leafKeys(QStringLiteral("p"))[gone];
    const std::set<qint64> lost(keys.begin(), keys.end());
    Sql(p, true).exec(index.arg(keys.front()).arg(keys.back()));
    Bytes f;
    QVERIFY(f.load(p));
    f.b.replace(f.at(gone), kPage, QByteArray(kPage, '\0'));
    QVERIFY(f.save(p));
    RepairResult result;
    checkRepair(p, before, {{QStringLiteral("p"), lost}}, result);
    QVERIFY(!result.whole());
    QVERIFY(Sql(p).table(QStringLiteral("p")).size() < before[QStringLiteral("p")].size());
}

void TestJetRepairRows::garbageIndexKey_data()
{
    QTest::addColumn<bool>("countersLost");
    QTest::newRow("licznik cały") << false;
    QTest::newRow("licznik stracony") << true;
}

// The last entry of the right-most index leaf lists key 2^63-1, its page otherwise consistent; the
// table's tree reads whole. Nothing is lost, and the counter stays where new rows can be added.
void TestJetRepairRows::garbageIndexKey()
{
    QFETCH(bool, countersLost);
    std::map<QString, Rows> before;
    const QString p = make(
        QStringLiteral("klucz indeksu %1").arg(countersLost),
        QStringLiteral("CREATE TABLE a (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL);"
                       "CREATE INDEX a_name ON a (name);"
                       "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 400) "
                       "INSERT INTO a (name) SELECT printf('nazwa %05d ', x) || hex(randomblob(8)) FROM c;"),
        {QStringLiteral("a")}, before);
    Bytes f;
    QVERIFY(f.load(p));
    const std::vector<int> idx = Sql(p).pages(QStringLiteral("a_name"), true);
    const int leaf = idx.back();
    const int cell = f.cell(leaf, f.count(leaf) - 1);
    // The record: its size, header size 3, the name's type, the key's type (2: two bytes); the key takes
    // six bytes of the name and becomes eight.
    QCOMPARE(int(uchar(f.b[cell + 1])), 3);
    const int types = cell + 2;
    QCOMPARE(int(uchar(f.b[types + 1])), 2);
    f.b[types] = char(uchar(f.b[types]) - 12);
    f.b[types + 1] = char(6);
    const int keyAt = cell + 1 + 3 + (uchar(f.b[types]) - 13) / 2;
    f.b.replace(keyAt, 8, QByteArray::fromHex("7fffffffffffffff"));
    if (countersLost) {
        const int sequence = Sql(p).pages(QStringLiteral("sqlite_sequence")).front();
        f.b.replace(f.at(sequence), kPage, QByteArray(kPage, '\0'));
    }
    QVERIFY(f.save(p));
    RepairResult result;
    checkRepair(p, before, {}, result);
    const qint64 added = nextKey(p, QStringLiteral("INSERT INTO a (name) VALUES ('nowy')"), QStringLiteral("a"));
    if (countersLost)
        QVERIFY2(added > 400 && added < std::numeric_limits<qint32>::max(), qPrintable(QString::number(added)));
    else
        QCOMPARE(added, 401);
}

void TestJetRepairRows::counterAboveKeysElsewhere_data()
{
    QTest::addColumn<QString>("extra");
    QTest::newRow("klucze w innej tabeli")
        << QStringLiteral("CREATE TABLE r (id INTEGER PRIMARY KEY, Indx INTEGER);"
                          "INSERT INTO r (Indx) SELECT Indx FROM x WHERE Indx % 7 = 0;");
    QTest::newRow("klucze w indeksie") << QStringLiteral("CREATE INDEX x_n ON x (Nazwa);");
}

// Every page of a table and its counters lost: its counter still stands above every key the file shows
// elsewhere, in an index of the table or in a column of another table named as its key.
void TestJetRepairRows::counterAboveKeysElsewhere()
{
    QFETCH(QString, extra);
    std::map<QString, Rows> before;
    const QString p = make(QStringLiteral("klucze %1").arg(QTest::currentDataTag()),
                           QStringLiteral("CREATE TABLE x (Indx INTEGER PRIMARY KEY AUTOINCREMENT, Nazwa TEXT "
                                          "NOT NULL);"
                                          "WITH RECURSIVE c(k) AS (SELECT 1923 UNION ALL SELECT k + 1 FROM c "
                                          "WHERE k < 2222) INSERT INTO x (Indx, Nazwa) SELECT k, 'x' || k FROM c;"
                                          "CREATE TABLE y (id INTEGER PRIMARY KEY, w TEXT);"
                                          "INSERT INTO y (w) VALUES ('y');") +
                               extra,
                           {QStringLiteral("x"), QStringLiteral("y")}, before);
    std::set<qint64> all;
    for (const auto& [k, v] : before[QStringLiteral("x")])
        all.insert(k);
    Bytes f;
    QVERIFY(f.load(p));
    {
        Sql s(p);
        for (const QString& t : {QStringLiteral("x"), QStringLiteral("sqlite_sequence")})
            for (const int page : s.pages(t))
                f.b.replace(f.at(page), kPage, QByteArray(kPage, '\0'));
    }
    QVERIFY(f.save(p));
    RepairResult result;
    checkRepair(p, before, {{QStringLiteral("x"), all}}, result);
    const qint64 added =
        nextKey(p, QStringLiteral("INSERT INTO x (Nazwa) VALUES ('nowy')"), QStringLiteral("x"));
    QVERIFY2(added > 2222 && added < std::numeric_limits<qint32>::max(), qPrintable(QString::number(added)));
}

// A cell's key changed to the key of a later cell of its leaf: the later cell keeps its key and content,
// the other row is told lost.
void TestJetRepairRows::twoCellsOneKey()
{
    std::map<QString, Rows> before;
    const QString p = make(QStringLiteral("dwa klucze"),
                           QStringLiteral("CREATE TABLE b (id INTEGER PRIMARY KEY AUTOINCREMENT, label TEXT NOT "
                                          "NULL);"
                                          "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x "
                                          "< 60) INSERT INTO b (label) SELECT 'etykieta ' || x FROM c;"),
                           {QStringLiteral("b")}, before);
    Bytes f;
    QVERIFY(f.load(p));
    const int leaf = Sql(p).pages(QStringLiteral("b"), true).front();
    const int cell = f.cell(leaf, 5);
    QCOMPARE(int(uchar(f.b[cell + 1])), 6);
    f.b[cell + 1] = char(11);
    QVERIFY(f.save(p));
    RepairResult result;
    checkRepair(p, before, {{QStringLiteral("b"), {6}}}, result);
    QVERIFY(Sql(p).table(QStringLiteral("b")).count(11));
    QVERIFY(!result.whole());
}

void TestJetRepairRows::pageOfAnotherTable_data()
{
    // The leaf of x copied, and the leaf of y it is copied over.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("over");
    QTest::newRow("ta sama pozycja") << 0 << 0;
    QTest::newRow("pozycja dalsza") << 1 << 0;
    QTest::newRow("pozycja wcześniejsza") << 0 << 1;
}

// A leaf of one table written over a leaf of another table of the same shape: neither table holds the
// other's rows, and the table whose leaf was overwritten is told its loss.
void TestJetRepairRows::pageOfAnotherTable()
{
    QFETCH(int, from);
    QFETCH(int, over);
    std::map<QString, Rows> before;
    // A leaf of z zeroed besides, so that the file is read page by page.
    QString sql = QStringLiteral("CREATE TABLE z (id INTEGER PRIMARY KEY, w TEXT);"
                                 "WITH RECURSIVE c(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM c WHERE k < 100) "
                                 "INSERT INTO z (w) SELECT hex(zeroblob(20)) FROM c;");
    for (const char* t : {"x", "y"})
        sql += QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL);"
                              "WITH RECURSIVE c(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM c WHERE k < 60) "
                              "INSERT INTO %1 (name) SELECT printf('%1 %03d ', k) || hex(zeroblob(8)) FROM c;")
                   .arg(QLatin1String(t));
    const QString p = make(QStringLiteral("inna tabela %1 %2").arg(from).arg(over), sql,
                           {QStringLiteral("x"), QStringLiteral("y")}, before);
    const std::vector<int> xs = Sql(p).pages(QStringLiteral("x"), true);
    const std::vector<int> ys = Sql(p).pages(QStringLiteral("y"), true);
    QVERIFY(xs.size() >= 2 && ys.size() >= 2);
    const std::map<int, std::vector<qint64>> keysX = Sql(p).leafKeys(QStringLiteral("x"));
    const std::map<int, std::vector<qint64>> keysY = Sql(p).leafKeys(QStringLiteral("y"));
    Bytes f;
    QVERIFY(f.load(p));
    f.b.replace(f.at(ys[over]), kPage, f.b.mid(f.at(xs[from]), kPage));
    const int zeroed = Sql(p).pages(QStringLiteral("z"), true).front();
    f.b.replace(f.at(zeroed), kPage, QByteArray(kPage, '\0'));
    QVERIFY(f.save(p));
    // The rows of y's overwritten leaf; where the copy fits both tables in every way, x's copied leaf
    // cannot be told from it.
    std::map<QString, std::set<qint64>> may;
    const std::vector<qint64> lostY = keysY.at(ys[over]);
    may[QStringLiteral("y")].insert(lostY.begin(), lostY.end());
    if (from == over) {
        const std::vector<qint64> lostX = keysX.at(xs[from]);
        may[QStringLiteral("x")].insert(lostX.begin(), lostX.end());
    }
    RepairResult result;
    checkRepair(p, before, may, result);
    QVERIFY(!result.whole());
}

void TestJetRepairRows::rootReplaced_data()
{
    QTest::addColumn<bool>("ownLeaf");
    QTest::addColumn<QString>("key");
    QTest::newRow("pustym liściem innej tabeli") << false << QStringLiteral("INTEGER PRIMARY KEY");
    QTest::newRow("własnym liściem") << true << QStringLiteral("INTEGER PRIMARY KEY");
    // Every key the counter gave is saved: the bounds meet, and still the witnesses disagreed.
    QTest::newRow("własnym liściem, licznik") << true << QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
}

// A table's root (an interior page) overwritten with another valid leaf: its tree reads whole, yet its
// leaves, cut off, hold rows it lacks. They go back to it, and the repair never says success.
void TestJetRepairRows::rootReplaced()
{
    QFETCH(bool, ownLeaf);
    QFETCH(QString, key);
    std::map<QString, Rows> before;
    const QString p =
        make(QStringLiteral("korzeń %1").arg(QTest::currentDataTag()),
             QStringLiteral("CREATE TABLE e (id INTEGER PRIMARY KEY, w TEXT);"
                            "CREATE TABLE t (id %1, v INTEGER NOT NULL);"
                            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                            "WHERE x < 800) INSERT INTO t (id, v) SELECT x, x * 1000003 FROM c;")
                 .arg(key),
             {QStringLiteral("t"), QStringLiteral("e")}, before);
    const std::vector<int> pages = Sql(p).pages(QStringLiteral("t"));
    const std::vector<int> leaves = Sql(p).pages(QStringLiteral("t"), true);
    const int from = ownLeaf ? leaves[leaves.size() / 2] : Sql(p).pages(QStringLiteral("e")).front();
    Bytes f;
    QVERIFY(f.load(p));
    QVERIFY(!f.leaf(pages.front()) && f.leaf(from));
    f.b.replace(f.at(pages.front()), kPage, f.b.mid(f.at(from), kPage));
    QVERIFY(f.save(p));
    RepairResult result;
    checkRepair(p, before, {}, result);
    QVERIFY(!result.whole());
}

void TestJetRepairRows::rootSwappedWithFreePage_data()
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
void TestJetRepairRows::rootSwappedWithFreePage()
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

void TestJetRepairRows::freelistFromPages_data()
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
void TestJetRepairRows::freelistFromPages()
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

void TestJetRepairRows::lostEntryRowsFitAnother_data()
{
    // The first key of y's rows.
    QTest::addColumn<int>("from");
    QTest::newRow("klucze innej tabeli") << 1;
    QTest::newRow("klucze, których tabela nie ma") << 101;
}

// y's catalogue entry unreadable: its rows, of x's shape, are no row of x, whose tree reads whole, even
// where x lacks their keys; they are counted as rows of no table.
void TestJetRepairRows::lostEntryRowsFitAnother()
{
    QFETCH(int, from);
    std::map<QString, Rows> before;
    QString sql;
    for (const char* t : {"x", "y"})
        sql += QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name TEXT NOT NULL);"
                              "WITH RECURSIVE c(k) AS (SELECT %2 UNION ALL SELECT k + 1 FROM c WHERE k < %2 + 59) "
                              "INSERT INTO %1 (id, name) SELECT k, printf('%1 %03d ', k) || hex(zeroblob(8)) FROM c;")
                   .arg(QLatin1String(t))
                   .arg(*t == 'x' ? 1 : from);
    const QString p = make(QStringLiteral("wpis %1").arg(from), sql, {QStringLiteral("x")}, before);
    const qint64 entry = Sql(p).rows(QStringLiteral("SELECT rowid FROM sqlite_schema WHERE name = 'y'")).front().first;
    Bytes f;
    QVERIFY(f.load(p));
    QVERIFY(f.leaf(1));
    put16(f.b, f.pointer(1, int(entry - 1)), 0xfff0);
    QVERIFY(f.save(p));
    RepairResult result;
    checkRepair(p, before, {}, result);
    const auto stray = std::find_if(result.losses.begin(), result.losses.end(), [](const RepairLoss& l) {
        return l.table.contains(QStringLiteral("żadnej tabeli"));
    });
    QVERIFY(stray != result.losses.end());
    QCOMPARE(stray->lost(), 60);
}

void TestJetRepairRows::damageAgainstRecovery_data()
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
void TestJetRepairRows::damageAgainstRecovery()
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

void TestJetRepairRows::indexShowsCutOffLeaf_data()
{
    QTest::addColumn<bool>("index");
    QTest::newRow("indeks") << true;
    QTest::newRow("bez indeksu") << false;
}

// A leaf of x cut off: its parent's pointer aims at an empty leaf added to the file, so that x's tree
// reads whole; another table's catalogue entry is unreadable, so that the leaf's rows may be that
// table's. x's index, read whole, lists their keys: the tree is doubted and they go back to it. Without
// the index they may be lost, never under success.
void TestJetRepairRows::indexShowsCutOffLeaf()
{
    QFETCH(bool, index);
    std::map<QString, Rows> before;
    const QString p = make(
        QStringLiteral("liść odcięty %1").arg(index),
        QStringLiteral("CREATE TABLE x (id INTEGER PRIMARY KEY, name TEXT NOT NULL);%1"
                       "WITH RECURSIVE c(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM c WHERE k < 300) "
                       "INSERT INTO x (id, name) SELECT k, printf('x %03d ', k) || hex(zeroblob(8)) FROM c;"
                       "CREATE TABLE y (id INTEGER PRIMARY KEY, name TEXT NOT NULL);"
                       "INSERT INTO y (id, name) VALUES (1, 'y');")
            .arg(index ? QStringLiteral("CREATE INDEX x_name ON x (name);") : QString()),
        {QStringLiteral("x")}, before);
    const int root = Sql(p).pages(QStringLiteral("x")).front();
    const std::vector<int> leaves = Sql(p).pages(QStringLiteral("x"), true);
    const int cut = leaves[leaves.size() / 2];
    const std::vector<qint64> keys = Sql(p).leafKeys(QStringLiteral("x"))[cut];
    const qint64 entry = Sql(p).rows(QStringLiteral("SELECT rowid FROM sqlite_schema WHERE name = 'y'")).front().first;
    Bytes f;
    QVERIFY(f.load(p));
    QVERIFY(!f.leaf(root) && f.leaf(1));
    int pointer = -1;
    for (int c = 0; c < f.count(root); ++c)
        if (int(be32(f.b, f.cell(root, c))) == cut)
            pointer = f.cell(root, c);
    QVERIFY(pointer > 0);
    QByteArray empty(kPage, '\0');
    empty[0] = char(13);
    put16(empty, 5, kPage);
    f.b += empty;
    const int added = int(f.b.size() / kPage);
    put32(f.b, 28, quint32(added));
    put32(f.b, pointer, quint32(added));
    put16(f.b, f.pointer(1, int(entry - 1)), 0xfff0);
    QVERIFY(f.save(p));
    std::map<QString, std::set<qint64>> may;
    if (!index)
        may[QStringLiteral("x")].insert(keys.begin(), keys.end());
    RepairResult result;
    checkRepair(p, before, may, result);
    QVERIFY(!result.whole());
}

void TestJetRepairRows::recordShapes_data()
{
    using jet::detail::PageValue;
    QTest::addColumn<QString>("values");
    QTest::addColumn<bool>("fits");
    // A table of field properties: tbl TEXT NOT NULL, fld TEXT NOT NULL, pos INTEGER NOT NULL,
    // type INTEGER NOT NULL, size INTEGER; values as kinds: t text, i integer, n null.
    QTest::newRow("wiersz tabeli") << QStringLiteral("ttiii") << true;
    QTest::newRow("wiersz bez ostatnich kolumn") << QStringLiteral("ttii") << true;
    QTest::newRow("wpis katalogu") << QStringLiteral("tttit") << false;
    QTest::newRow("tekst w kolumnie liczbowej") << QStringLiteral("ttiti") << false;
    QTest::newRow("liczba w kolumnie tekstowej") << QStringLiteral("itiii") << false;
    QTest::newRow("NULL w kolumnie wymaganej") << QStringLiteral("tniii") << false;
    QTest::newRow("więcej wartości niż kolumn") << QStringLiteral("ttiiii") << false;
}

// A record goes into a table only when it fits its columns: a catalogue entry is no row of a table of
// names and numbers.
void TestJetRepairRows::recordShapes()
{
    using namespace jet::detail;
    QFETCH(QString, values);
    QFETCH(bool, fits);
    SalvageTable t;
    t.affinity = {'t', 't', 'i', 'i', 'i'};
    t.notNull = {true, true, true, true, false};
    PageRow r;
    r.rowid = 1;
    r.readable = true;
    for (const QChar c : values) {
        PageValue v;
        v.kind = c == u't' ? PageValue::Text : c == u'i' ? PageValue::Int : PageValue::Null;
        v.bytes = "x";
        r.values.push_back(v);
    }
    QCOMPARE(TreeSalvage::fits(t, r), fits);
}

QTEST_GUILESS_MAIN(TestJetRepairRows)
#include "tst_JetRepairRows.moc"
