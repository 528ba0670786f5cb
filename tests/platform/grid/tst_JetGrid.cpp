/*
 * Tests the data grid bound to a DataControl over a table of 1000 items built once in
 * initTestCase. It checks that the SQL result is read lazily, that cells are formatted and that
 * the grid and the database recordset share one current row. It also checks that a failing query
 * keeps the previous result and that ReversedOrder rewrites ORDER BY terms. Finally, it checks
 * that jumping to the last row, by counting and reading backwards, places every row where a
 * forward-only read of the same query puts it.
 */
#include "DataGrid.h"
#include "DzError.h"
#include "JetRowSource.h"
#include "JetWindowSource.h"

#include "jet/dao/DBEngine.h"
#include "jet/dao/Database.h"
#include "jet/sql/TableDef.h"

#include <QAbstractItemModelTester>
#include <QTemporaryDir>
#include <QtTest>

// The data grid over recordsets of the database layer.
class TestJetGrid : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void opensLazilyAndSortsBySql();
    void emptyResultAndBadSql();
    void reversedOrder_data();
    void reversedOrder();
    void readsTheEndWithoutTheRowsBetween_data();
    void readsTheEndWithoutTheRowsBetween();

private:
    QTemporaryDir m_dir;
    jet::Database m_db;
};

void TestJetGrid::initTestCase()
{
    // The database lives in the temporary folder for the whole run, and every slot reads the same
    // m_db.
    m_db = jet::DBEngine::CreateDatabase(m_dir.filePath(QStringLiteral("Kartoteka.mdb")));
    jet::TableDef t;
    t.Name = QStringLiteral("kvkar");
    t.Fields << jet::FieldDef::AutoNumber(QStringLiteral("indkvi"))
             << jet::FieldDef::Text(QStringLiteral("Nazwa"), 50)
             << jet::FieldDef::Double(QStringLiteral("Ilosc"))
             << jet::FieldDef::Currency(QStringLiteral("Cenazak"))
             << jet::FieldDef::Date(QStringLiteral("Datazak"))
             << jet::FieldDef::YesNo(QStringLiteral("Srodek"));
    m_db.CreateTable(t);
    jet::Workspace ws = jet::DBEngine::DefaultWorkspace();
    ws.BeginTrans();
    // Item i gets the name "Krzesło" plus i padded to four digits, so name order equals number
    // order. Ilosc is i % 10, so it repeats every ten rows. The price is 1234.5 + i, which gives
    // 1235.5 for row 1. The day is the start day plus i, and Srodek is true for even i.
    for (int i = 1; i <= 1000; ++i)
        m_db.Execute(QStringLiteral(
                         "INSERT INTO kvkar (Nazwa, Ilosc, Cenazak, Datazak, Srodek) VALUES (?, ?, ?, ?, ?)"),
                     {QStringLiteral("Krzesło %1").arg(i, 4, 10, QLatin1Char('0')), double(i % 10),
                      1234.5 + i, QDate(2024, 1, 1).addDays(i), i % 2 == 0});
    ws.CommitTrans();
}

void TestJetGrid::opensLazilyAndSortsBySql()
{
    DataControl data;
    data.setDatabase(m_db);
    DataGrid grid;
    grid.addColumn(QStringLiteral("Lp."), QStringLiteral("indkvi"), 600);
    grid.addColumn(QStringLiteral("Nazwa przedmiotu"), QStringLiteral("Nazwa"), 3000);
    grid.addColumn(QStringLiteral("Cena nabycia"), QStringLiteral("Cenazak"), 1005,
                   QStringLiteral("#,##0.00"));
    grid.addColumn(QStringLiteral("Data nabycia"), QStringLiteral("Datazak"), 1470,
                   QStringLiteral("Short Date"));
    grid.addColumn(QStringLiteral("Środek trwały"), QStringLiteral("Srodek"), 795, QStringLiteral("Yes/No"));
    grid.setDataSource(&data);
    // The tester checks the model's consistency while rows arrive on demand and while queries are
    // reopened.
    QAbstractItemModelTester tester(grid.recordsetModel(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);

    const QString sql = QStringLiteral("SELECT indkvi, Nazwa, Cenazak, Datazak, Srodek FROM kvkar ORDER BY ");
    // ORDER BY 1 sorts by the first selected column, indkvi.
    data.setRecordSource(sql + QStringLiteral("1"));
    data.Refresh();
    // After Refresh only part of the 1000 rows has been read.
    QVERIFY(!data.source()->AllRead());
    QVERIFY(data.source()->RowsRead() < 1000);
    QCOMPARE(grid.Columns(1)->CellText(0), QStringLiteral("Krzesło 0001"));
    // 1234.5 + 1 in "#,##0.00" is expected as 1 235,50, with a no-break space grouping the
    // thousands and a decimal comma.
    QCOMPARE(grid.Columns(2)->CellText(0), QString::fromUtf8("1\u00a0235,50"));
    QCOMPARE(grid.Columns(3)->CellText(0), QStringLiteral("02.01.2024"));
    // Row 0 is item 1, which is odd, so "Nie"; row 1 is item 2, so "Tak".
    QCOMPARE(grid.Columns(4)->CellText(0), QStringLiteral("Nie"));
    QCOMPARE(grid.Columns(4)->CellText(1), QStringLiteral("Tak"));
    // Asking for row 999 makes the source read up to it; FullCount then reports all 1000.
    QCOMPARE(grid.Columns(0)->CellValue(999).toInt(), 1000); // read on demand
    QCOMPARE(data.Recordset()->FullCount(), 1000);

    // Another order: the same data control opens the query anew
    data.setRecordSource(sql + QStringLiteral("2 DESC"));
    data.Refresh();
    QCOMPARE(grid.Bookmark(), 0);
    QCOMPARE(grid.Columns(1)->Text(), QStringLiteral("Krzesło 1000"));
    // The search is expected to ignore case. In descending order, item 500 stands at position 1000
    // − 500 = 500.
    data.Recordset()->FindFirst(QStringLiteral("Nazwa"), QStringLiteral("krzesło 0500"));
    QCOMPARE(data.Recordset()->AbsolutePosition(), 500);

    // The database recordset's current record is the current row
    jet::Recordset rs = data.JetRecordset();
    QVERIFY(!rs.isNothing());
    QCOMPARE(rs.AbsolutePosition(), 500);
    QCOMPARE(rs.Fields(QStringLiteral("Nazwa")).Value().toString(), QStringLiteral("Krzesło 0500"));
    // Moving the grid's bookmark moves the database recordset to the same item.
    grid.setBookmark(3);
    QCOMPARE(rs.Fields(QStringLiteral("indkvi")).Value().toInt(), grid.Columns(0)->Value().toInt());
    // Moving past the last row gives Eof on the database recordset as well.
    data.Recordset()->MoveLast();
    data.Recordset()->MoveNext();
    QVERIFY(rs.Eof());
    data.Recordset()->MoveFirst();
    QCOMPARE(rs.AbsolutePosition(), 0);
}

void TestJetGrid::emptyResultAndBadSql()
{
    DataControl data;
    data.setDatabase(m_db);
    DataGrid grid;
    grid.addColumn(QStringLiteral("Lp."), QStringLiteral("indkvi"), 600);
    grid.setDataSource(&data);
    data.setRecordSource(QStringLiteral("SELECT indkvi FROM kvkar WHERE indkvi < 0"));
    data.Refresh();
    // A query with no rows gives an empty model, with Eof set.
    QCOMPARE(grid.recordsetModel()->rowCount(), 0);
    QVERIFY(data.Recordset()->Eof());
    data.setRecordSource(QStringLiteral("SELECT indkvi FROM kvkar"));
    data.Refresh();
    // 256 here, not 1000: the model exposes only the rows read so far.
    QCOMPARE(grid.recordsetModel()->rowCount(), 256);
    // A failing query leaves the previous result
    data.setRecordSource(QStringLiteral("SELECT nic FROM brak"));
    bool failed = false;
    try {
        // The unknown table makes Refresh throw DzError, and the grid keeps the previous 256 rows.
        data.Refresh();
    } catch (const DzError&) {
        failed = true;
    }
    QVERIFY(failed);
    QCOMPARE(grid.recordsetModel()->rowCount(), 256);
}

void TestJetGrid::reversedOrder_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("reversed");
    // A column number gains DESC.
    QTest::newRow("key") << "1"
                         << "1 DESC";
    // Several terms each have their direction flipped, with a missing one read as ascending, and
    // the result is written in upper case.
    QTest::newRow("terms") << "13 DESC, 2 asc,1"
                           << "13 ASC, 2 DESC, 1 DESC";
    // Column names, any other text and an empty trailing term give an empty string: no reversed
    // order.
    QTest::newRow("name") << "Nazwa"
                          << "";
    QTest::newRow("expression") << "1; DROP TABLE kvkar"
                                << "";
    QTest::newRow("empty term") << "2,"
                                << "";
}

void TestJetGrid::reversedOrder()
{
    QFETCH(QString, order);
    QFETCH(QString, reversed);
    // ReversedOrder is static and needs no database.
    QCOMPARE(JetWindowSource::ReversedOrder(order), reversed);
}

void TestJetGrid::readsTheEndWithoutTheRowsBetween_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("counted");
    // Ilosc repeats every ten rows: the key orders the rows that share it.
    QTest::newRow("ties") << ""
                          << "3, 1" << true;
    // The bound value 4.0 keeps Ilosc 5 to 9, which is 500 rows, and both terms are reversed.
    QTest::newRow("descending, bound value") << "WHERE Ilosc > ?"
                                             << "3 DESC, 1 DESC" << true;
    // An order by names cannot be reversed, so the end is reached by reading forward.
    QTest::newRow("order by name: forward only") << ""
                                                 << "Ilosc, indkvi" << false;
}

// A jump to the last row counts the rows and reads the last ones backwards; every row, read afterwards in
// any order, stands where the forward reading puts it.
void TestJetGrid::readsTheEndWithoutTheRowsBetween()
{
    QFETCH(QString, where);
    QFETCH(QString, order);
    QFETCH(bool, counted);
    const QString select = QStringLiteral("SELECT indkvi, Nazwa, Ilosc FROM kvkar ") + where;
    // The value is bound only when there is a WHERE clause to take it.
    const QList<jet::Value> params = where.isEmpty() ? QList<jet::Value>{} : QList<jet::Value>{4.0};
    QList<int> expected;
    // The forward-only read gives the expected position of each key.
    jet::Recordset all = m_db.OpenRecordset(select + QStringLiteral(" ORDER BY ") + order, params,
                                            jet::dbOpenForwardOnly, jet::dbReadOnly);
    for (; !all.Eof(); all.MoveNext())
        expected << int(all.GetInt64(0));
    all.Close();

    DataControl data;
    data.setDatabase(m_db);
    DataGrid grid;
    grid.addColumn(QStringLiteral("Lp."), QStringLiteral("indkvi"), 600);
    grid.setDataSource(&data);
    QAbstractItemModelTester tester(grid.recordsetModel(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    data.setRecordSource(select, order, params);
    // The order passed on its own is joined to the query after " ORDER BY ".
    QCOMPARE(data.RecordSource(), select + QStringLiteral(" ORDER BY ") + order);
    data.Refresh();
    auto* source = dynamic_cast<JetWindowSource*>(data.source());
    QVERIFY(source);
    data.Recordset()->MoveLast();
    // Counted tells whether the end was reached by counting and reading backwards.
    QCOMPARE(source->Counted(), counted);
    QCOMPARE(grid.recordsetModel()->rowCount(), expected.size());
    QCOMPARE(data.Recordset()->AbsolutePosition(), expected.size() - 1);
    QCOMPARE(grid.Columns(0)->Value().toInt(), expected.last());
    if (counted)
        QVERIFY(source->ReadFromStart() < expected.size());
    // From the end backwards past the middle, then from the start on.
    for (int row = expected.size() - 1; row >= expected.size() / 3; --row)
        QCOMPARE(data.Recordset()->ValueAt(row, 0).toInt(), expected[row]);
    for (int row = 0; row < expected.size(); ++row)
        QCOMPARE(data.Recordset()->ValueAt(row, 0).toInt(), expected[row]);
    // A row one past the end gives a null value.
    QVERIFY(data.Recordset()->ValueAt(expected.size(), 0).isNull());

    // Ctrl+End in the grid is the same jump, from a fresh reading.
    data.Refresh();
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid.currentIndex().row(), expected.size() - 1);
    QCOMPARE(grid.Columns(0)->Value().toInt(), expected.last());
    source = dynamic_cast<JetWindowSource*>(data.source());
    QVERIFY(source && source->Counted() == counted);

    // An empty result has no last row.
    data.setRecordSource(QStringLiteral("SELECT indkvi FROM kvkar WHERE indkvi < 0"), QStringLiteral("1"),
                         {});
    data.Refresh();
    data.Recordset()->MoveLast();
    QVERIFY(data.Recordset()->Eof() && data.Recordset()->Bof());
    QCOMPARE(grid.recordsetModel()->rowCount(), 0);
}

QTEST_MAIN(TestJetGrid)
#include "tst_JetGrid.moc"
