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
    void lostEntryRowsFitAnother_data();
    void lostEntryRowsFitAnother();
    void indexShowsCutOffLeaf_data();
    void indexShowsCutOffLeaf();
    void recordShapes_data();
    void recordShapes();

private:
    QString make(const QString& name, const QString& sql, const QStringList& tables,
                 std::map<QString, Rows>& rows)
    {
        return makeFile(m_dir, name, sql, tables, rows);
    }

    QTemporaryDir m_dir;
};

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
