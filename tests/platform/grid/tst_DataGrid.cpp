/*
 * Exercises the grid stack. A DataControl holds a row source, a RecordsetModel exposes it to Qt
 * views and fetches rows in chunks, and DataGrid shows the model while keeping its current row in
 * step with the control's recordset cursor. Each test attaches the grid with setDataSource before
 * giving the control a result. The tests then drive the grid through mouse, keys and setters and
 * check bookmarks, selection, column scrolling, twip widths and value formatting.
 */
#include "DataGrid.h"
#include "DzError.h"
#include "TestRowSource.h"
#include "Twips.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>

class TestDataGrid : public QObject
{
    Q_OBJECT
private slots:
    void modelPassesTheTesterAndReadsLazily();
    void formatsInPolishForm_data();
    void formatsInPolishForm();
    void cursorAndCurrentRowFollowEachOther();
    void selectionKeepsTheOrderOfClicks();
    void headerClickSelectsColumns();
    void leftColScrollsByWholeColumns();
    void hiddenColumnKeepsItsWidthAcrossRefresh();
    void findFirstAndEmptyResult();
};

static std::unique_ptr<TestRowSource> numbered(int rows)
{
    return std::make_unique<TestRowSource>(
        QStringList{QStringLiteral("indkvi"), QStringLiteral("kvkar.Nazwa"), QStringLiteral("Ilosc")}, rows,
        [](int r, int f) -> QVariant {
            switch (f) {
            case 0:
                return r + 1;
            case 1:
                return QStringLiteral("Krzesło %1").arg(r + 1);
            default:
                return r % 7 == 0 ? QVariant() : QVariant(r * 0.5);
            }
        });
}

// Runs the model alone under QAbstractItemModelTester through each kind of reset. It then checks
// that a grid over 100000 rows reads only a first chunk and reads more on demand.
void TestDataGrid::modelPassesTheTesterAndReadsLazily()
{
    {
        // The model alone under the tester: columns, a result, reading on, a new result, no result
        DataControl data;
        RecordsetModel model;
        // The tester is attached before the control is set, so it watches every reset and
        // insertion that follows and fails the test through QtTest on any broken model rule.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setDataControl(&data);
        model.addColumn({QStringLiteral("Lp."), QStringLiteral("indkvi"), QString()});
        model.addColumn({QStringLiteral("Ilość"), QStringLiteral("Ilosc"), QStringLiteral("General Number")});
        data.setSource(numbered(1000));
        // Fetching until canFetchMore reports false reads all 1000 rows. The next setSource must
        // reset the count to 3, not append to it.
        while (model.canFetchMore(QModelIndex()))
            model.fetchMore(QModelIndex());
        QCOMPARE(model.rowCount(), 1000);
        data.setSource(numbered(3));
        QCOMPARE(model.rowCount(), 3);
        // A result whose first read fails leaves the control empty and the model's reset finished.
        struct Failing : TestRowSource
        {
            using TestRowSource::TestRowSource;
            // Throwing from ReadMore makes the first read inside setSource fail, which exercises
            // its error path.
            void ReadMore(int) override { throw DzError(5, QStringLiteral("Odczyt nie powiódł się.")); }
        };
        QVERIFY_THROWS_EXCEPTION(
            DzError, data.setSource(std::make_unique<Failing>(QStringList{QStringLiteral("indkvi")}, 5,
                                                              [](int, int) { return QVariant(); })));
        // After the throw the model has no rows and the control holds no recordset, so the
        // following setSource starts from a clean state.
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!data.Recordset());
        data.setSource(numbered(3));
        QCOMPARE(model.rowCount(), 3);
        data.Close();
        QCOMPARE(model.rowCount(), 0);
        model.clearColumns();
    }

    DataControl data;
    DataGrid grid;
    grid.addColumn(QStringLiteral("Lp."), QStringLiteral("indkvi"), 600);
    grid.addColumn(QStringLiteral("Nazwa przedmiotu"), QStringLiteral("Nazwa"), 3000);
    grid.addColumn(QStringLiteral("Ilość"), QStringLiteral("Ilosc"), 795, QStringLiteral("General Number"));
    grid.setDataSource(&data);
    data.setSource(numbered(100000));
    grid.resize(500, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // When a result arrives, only the first chunk is read. The rest waits for scrolling or a jump.
    QCOMPARE(grid.recordsetModel()->rowCount(), DataControl::ReadChunk);
    QVERIFY(grid.recordsetModel()->canFetchMore(QModelIndex()));
    QCOMPARE(grid.recordsetModel()->data(grid.recordsetModel()->index(0, 1)).toString(),
             QStringLiteral("Krzesło 1"));
    // "Nazwa" finds the field named "kvkar.Nazwa"; the shown and the raw value of a number
    QCOMPARE(grid.Columns(2)->CellText(3), QStringLiteral("1,5"));
    // CellValue returns the raw double, while CellText formats it with a decimal comma. Row 7
    // holds null, so its text is empty.
    QCOMPARE(grid.Columns(2)->CellValue(3).toDouble(), 1.5);
    QCOMPARE(grid.Columns(2)->CellText(7), QString());

    // Scrolling to the end reads more; a bookmark far down is read on demand
    grid.scrollToBottom();
    // QTRY is needed because fetching on scroll happens as events run. The upper bound on the next
    // line shows the scroll did not read everything.
    QTRY_VERIFY(grid.recordsetModel()->rowCount() > DataControl::ReadChunk);
    QVERIFY(grid.recordsetModel()->rowCount() < 100000);
    // Jumping to row 50000 reads at least up to that row straight away. Its number field is 50001
    // because the numbers start at 1.
    grid.setBookmark(50000);
    QCOMPARE(grid.Bookmark(), 50000);
    QCOMPARE(grid.Columns(0)->Value().toInt(), 50001);
    QVERIFY(grid.recordsetModel()->rowCount() > 50000);
    // FullCount reads to the end, so afterwards the model also reports all 100000 rows.
    QCOMPARE(data.Recordset()->FullCount(), 100000);
    QCOMPARE(grid.recordsetModel()->rowCount(), 100000);
}

// Each row pairs a value and a format name with the Polish text expected. Yes/No maps -1 to Tak
// and 0 to Nie, dates show as dd.MM.yyyy, and numbers use a decimal comma.
void TestDataGrid::formatsInPolishForm_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");
    QTest::newRow("yes") << QVariant(-1) << "Yes/No"
                         << "Tak";
    QTest::newRow("no") << QVariant(0) << "Yes/No"
                        << "Nie";
    QTest::newRow("null yes/no") << QVariant() << "Yes/No"
                                 << "";
    QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << "Short Date"
                          << "05.03.2024";
    QTest::newRow("iso date text") << QVariant(QStringLiteral("2024-03-05T00:00:00")) << "Short Date"
                                   << "05.03.2024";
    QTest::newRow("datetime short") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 30))) << "Short Date"
                                    << "05.03.2024";
    QTest::newRow("general") << QVariant(1234567.25) << "General Number"
                             << "1234567,25";
    QTest::newRow("general int") << QVariant(12) << "General Number"
                                 << "12";
    // The thousands separator is a no-break space, written as U+00A0 so the expected text matches
    // byte for byte.
    QTest::newRow("currency") << QVariant(1234.5) << "#,##0.00" << QString::fromUtf8("1\u00a0234,50");
    QTest::newRow("currency zero") << QVariant(0) << "#,##0.00"
                                   << "0,00";
    // An amount is exact to the fourth decimal and rounds half a grosz up.
    QTest::newRow("currency negative") << QVariant(-2.005) << "#,##0.00"
                                       << "-2,01";
    // 2.5*898.39 is 2245.975 as an amount, and rounding half up gives 2245,98. The next row,
    // 2245.9749, stays below half and gives 2245,97.
    QTest::newRow("currency half grosz")
        << QVariant(2.5 * 898.39) << "#,##0.00" << QString::fromUtf8("2\u00a0245,98");
    QTest::newRow("currency below half")
        << QVariant(2245.9749) << "#,##0.00" << QString::fromUtf8("2\u00a0245,97");
    // An empty format falls back to plain display: text is unchanged, doubles use a comma, and
    // date-times include seconds.
    QTest::newRow("plain text") << QVariant(QStringLiteral("Żółć")) << "" << QString::fromUtf8("Żółć");
    QTest::newRow("plain double") << QVariant(0.1) << ""
                                  << "0,1";
    QTest::newRow("plain datetime") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 30))) << ""
                                    << "05.03.2024 14:30:00";
}

void TestDataGrid::formatsInPolishForm()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, shown);
    QCOMPARE(RecordsetModel::FormatValue(value, format), shown);
}

// Checks the link in both directions: recordset moves update the grid, clicks update the
// recordset, and FirstRow and Row convert between absolute and view-relative rows.
void TestDataGrid::cursorAndCurrentRowFollowEachOther()
{
    DataControl data;
    DataGrid grid;
    grid.addColumn(QStringLiteral("Lp."), QString(), 600);
    grid.addColumn(QStringLiteral("Nazwa"), QString(), 2000);
    grid.setDataSource(&data);
    data.setSource(numbered(1000));
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.Bookmark(), 0);

    // Code walking the data control moves the grid once events run
    DataRecordset* rs = data.Recordset();
    for (int i = 0; i < 300; ++i)
        rs->MoveNext();
    // Bookmark follows the recordset at once, while the view's current index only catches up once
    // events run, hence QTRY.
    QCOMPARE(grid.Bookmark(), 300);
    QTRY_COMPARE(grid.currentIndex().row(), 300);
    QVERIFY(grid.FirstRow() <= 300 && 300 < grid.FirstRow() + grid.VisibleRows());
    // Row counts from the first visible row. With FirstRow 290, absolute row 300 is Row 10.
    QCOMPARE(grid.Row(), 300 - grid.FirstRow());

    // A click on a row moves the data control
    const QRect cell = grid.visualRect(grid.recordsetModel()->index(grid.FirstRow() + 2, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    // AbsolutePosition is 0-based while the Lp. field is 1-based, so the clicked row shows
    // FirstRow()+3.
    QCOMPARE(rs->AbsolutePosition(), grid.FirstRow() + 2);
    QCOMPARE(grid.Columns(0)->Value().toInt(), grid.FirstRow() + 3);

    // First row and row position restore the view
    const int first = grid.FirstRow();
    grid.setFirstRow(first + 40);
    QCOMPARE(grid.FirstRow(), first + 40);
    grid.setFirstRow(first);
    // Row 2 relative to the restored first row puts the bookmark at first+2.
    grid.setRow(2);
    QCOMPARE(grid.Bookmark(), first + 2);

    // Walking past the end leaves the grid on the last row
    rs->MoveLast();
    rs->MoveNext();
    // Past the last row the recordset is at Eof with position -1, yet the grid stays on row 999 of
    // 1000.
    QVERIFY(rs->Eof());
    QCOMPARE(rs->AbsolutePosition(), -1);
    QTRY_COMPARE(grid.currentIndex().row(), 999);
}

// Checks that SelBookmarks lists rows in click order, not row order, and how Ctrl, Shift, plain
// and record-selector clicks change the list.
void TestDataGrid::selectionKeepsTheOrderOfClicks()
{
    DataControl data;
    DataGrid grid;
    grid.addColumn(QStringLiteral("Lp."), QString(), 600);
    grid.setDataSource(&data);
    data.setSource(numbered(50));
    grid.resize(300, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy selChange(&grid, &DataGrid::SelChange);
    auto clickRow = [&](int row, Qt::KeyboardModifiers mods) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods,
                          grid.visualRect(grid.recordsetModel()->index(row, 0)).center());
    };
    clickRow(5, Qt::ControlModifier);
    clickRow(2, Qt::ControlModifier);
    clickRow(9, Qt::ControlModifier);
    QCOMPARE(grid.SelBookmarks().Count(), 3);
    QCOMPARE(grid.SelBookmarks().Item(0), 5);
    QCOMPARE(grid.SelBookmarks().Item(1), 2);
    QCOMPARE(grid.SelBookmarks().Item(2), 9);
    // Each click raises at least one SelChange, so only a lower bound is checked.
    QVERIFY(selChange.count() >= 3);
    // Ctrl+click on a selected row removes it; the selection shows in the view
    clickRow(2, Qt::ControlModifier);
    QCOMPARE(grid.SelBookmarks().Count(), 2);
    // QTRY waits for the bookmark list to be mirrored in the view's selection model.
    QTRY_VERIFY(grid.selectionModel()->isRowSelected(9, QModelIndex()));
    QVERIFY(!grid.selectionModel()->isRowSelected(2, QModelIndex()));
    // A bookmark is listed once
    grid.SelBookmarks().Add(5);
    QCOMPARE(grid.SelBookmarks().Count(), 2);
    // Shift+click selects the range from the last row clicked
    clickRow(7, Qt::ShiftModifier);
    QCOMPARE(grid.SelBookmarks().Count(), 6);
    QCOMPARE(grid.SelBookmarks().Item(0), 2);
    QCOMPARE(grid.SelBookmarks().Item(5), 7);
    // A plain click on a cell clears the selection; a record selector selects its row alone
    clickRow(1, {});
    QCOMPARE(grid.SelBookmarks().Count(), 0);
    QCOMPARE(grid.Bookmark(), 1);
    QHeaderView* selectors = grid.verticalHeader();
    // Clicks the vertical centre of row 4's section in the record-selector header.
    QTest::mouseClick(selectors->viewport(), Qt::LeftButton, {},
                      QPoint(selectors->width() / 2,
                             selectors->sectionViewportPosition(4) + selectors->sectionSize(4) / 2));
    QCOMPARE(grid.SelBookmarks().Count(), 1);
    QCOMPARE(grid.SelBookmarks().Item(0), 4);
    QCOMPARE(grid.Bookmark(), 4);
    // Removing entries from the front, as the copy does
    grid.SelBookmarks().Remove(0);
    QCOMPARE(grid.SelBookmarks().Count(), 0);
    // A new result voids the selection
    grid.SelBookmarks().Add(3);
    data.setSource(numbered(10));
    QCOMPARE(grid.SelBookmarks().Count(), 0);
}

// A header click emits HeadClick with the column index and sets the selected column range. A plain
// click picks one column, Shift extends the range from its start, and Ctrl resets the range to the
// clicked column alone.
void TestDataGrid::headerClickSelectsColumns()
{
    DataControl data;
    DataGrid grid;
    for (int c = 0; c < 4; ++c)
        grid.addColumn(QStringLiteral("K%1").arg(c), QString(), 900);
    grid.setDataSource(&data);
    data.setSource(numbered(5));
    grid.resize(600, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setBookmark(3);
    QSignalSpy head(&grid, &DataGrid::HeadClick);
    QHeaderView* h = grid.horizontalHeader();
    auto clickHeader = [&](int col, Qt::KeyboardModifiers mods) {
        // Clicking 10 pixels into a section hits that column rather than the border between
        // sections.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, mods,
                          QPoint(h->sectionViewportPosition(col) + 10, h->height() / 2));
    };
    clickHeader(2, {});
    QCOMPARE(head.count(), 1);
    QCOMPARE(head.at(0).at(0).toInt(), 2);
    QCOMPARE(grid.SelStartCol(), 2);
    QCOMPARE(grid.SelEndCol(), 2);
    clickHeader(0, Qt::ShiftModifier);
    QCOMPARE(grid.SelStartCol(), 0);
    QCOMPARE(grid.SelEndCol(), 2);
    clickHeader(1, Qt::ControlModifier);
    QCOMPARE(grid.SelStartCol(), 1);
    QCOMPARE(grid.SelEndCol(), 1);
    QCOMPARE(grid.Columns(1)->Caption(), QStringLiteral("K1"));
    QCOMPARE(grid.Bookmark(), 3); // the current row stays
}

// The ten columns total 15000 twips, far wider than the 400-pixel grid, so horizontal scrolling is
// needed and moves by whole columns.
void TestDataGrid::leftColScrollsByWholeColumns()
{
    DataControl data;
    DataGrid grid;
    for (int c = 0; c < 10; ++c)
        grid.addColumn(QStringLiteral("K%1").arg(c), QString(), 1500); // 100 pixels each
    grid.setDataSource(&data);
    data.setSource(numbered(5));
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.LeftCol(), 0);
    grid.setLeftCol(4);
    QCOMPARE(grid.LeftCol(), 4);
    QCOMPARE(grid.horizontalHeader()->offset(), grid.horizontalHeader()->sectionPosition(4));
    // Left is measured in twips from the grid's outer edge, so the first visible column starts
    // after the record selectors and the frame. The next column begins 1500 twips further on.
    const int selectors = grid.RecordSelectorsWidth() + PixelsToTwipsX(grid.frameWidth());
    QCOMPARE(grid.Columns(4)->Left(), selectors);
    QCOMPARE(grid.Columns(5)->Left(), selectors + 1500);
    // The scroll bar moves a column at a time
    grid.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(grid.LeftCol(), 5);
    grid.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(grid.LeftCol(), 4);
    // A position past the point where the rest fits is refused
    grid.setLeftCol(9);
    QVERIFY(grid.LeftCol() < 9);
    const int maxLeft = grid.LeftCol();
    QCOMPARE(grid.horizontalHeader()->offset(), grid.horizontalHeader()->sectionPosition(maxLeft));
    // A hidden column is skipped
    grid.setLeftCol(0);
    grid.Columns(1)->setVisible(false);
    // With column 1 hidden, scrolling one column from 0 lands on column 2.
    grid.Scroll(1, 0);
    QCOMPARE(grid.LeftCol(), 2);
    // Moving the current cell to the right keeps whole columns at the left edge
    grid.setLeftCol(0);
    grid.setBookmark(0);
    grid.setCol(0);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(&grid, Qt::Key_Right);
    // Six Right presses from column 0 end on column 7 because hidden column 1 is skipped. LeftCol
    // has moved past 0, and the header offset stays on a column start.
    QCOMPARE(grid.Col(), 7);
    QCOMPARE(grid.horizontalHeader()->offset(), grid.horizontalHeader()->sectionPosition(grid.LeftCol()));
    QVERIFY(grid.LeftCol() > 0);
}

// Checks that widths and visibility survive Refresh, which reopens the result through the opener,
// and that an explicit row height outlasts font changes.
void TestDataGrid::hiddenColumnKeepsItsWidthAcrossRefresh()
{
    DataControl data;
    data.setOpener([](const QString&) { return numbered(20); });
    DataGrid grid;
    grid.addColumn(QStringLiteral("A"), QString(), 600);
    // The final false adds the column hidden while it keeps its 1200-twip width, which comes back
    // when it is shown.
    grid.addColumn(QStringLiteral("B"), QString(), 1200, QString(), false);
    grid.setDataSource(&data);
    data.Refresh();
    QCOMPARE(grid.Columns(1)->Width(), 1200);
    QVERIFY(!grid.Columns(1)->Visible());
    QVERIFY(grid.horizontalHeader()->isSectionHidden(1));
    grid.Columns(0)->setWidth(900);
    data.Refresh();
    // A width set before Refresh is applied to the header section again after it, in pixels
    // converted from twips.
    QCOMPARE(grid.horizontalHeader()->sectionSize(0), TwipsToPixelsX(900));
    QVERIFY(grid.horizontalHeader()->isSectionHidden(1));
    grid.Columns(1)->setVisible(true);
    QCOMPARE(grid.horizontalHeader()->sectionSize(1), TwipsToPixelsX(1200));
    // Rows follow a bigger font (the font-size setting) until a row height is set
    const int before = grid.RowHeight();
    QFont big = grid.font();
    big.setPointSize(big.pointSize() * 2);
    grid.setFont(big);
    // Without an explicit height, the row height grows with the font. After setRowHeight(300),
    // neither a font change nor a Refresh alters it.
    QVERIFY(grid.RowHeight() > before);
    grid.setRowHeight(300);
    QCOMPARE(grid.RowHeight(), 300);
    grid.setFont(QFont());
    QCOMPARE(grid.RowHeight(), 300);
    data.Refresh();
    QCOMPARE(grid.RowHeight(), 300);
}

// Checks FindFirst matching, a grid that outlives its control, and a result with no rows.
void TestDataGrid::findFirstAndEmptyResult()
{
    DataControl data;
    DataGrid grid;
    grid.addColumn(QStringLiteral("Lp."), QString(), 600);
    grid.setDataSource(&data);
    data.setSource(numbered(1000));
    DataRecordset* rs = data.Recordset();
    // Both field names and string values match regardless of case. A hit on number 700 moves the
    // cursor to 0-based position 699.
    rs->FindFirst(QStringLiteral("INDKVI"), 700);
    QVERIFY(!rs->NoMatch());
    QCOMPARE(rs->AbsolutePosition(), 699);
    rs->FindFirst(QStringLiteral("nazwa"), QStringLiteral("krzesło 5"));
    QCOMPARE(rs->AbsolutePosition(), 4);
    // A failed search sets NoMatch and leaves the cursor at position 4, where the previous search
    // put it.
    rs->FindFirst(QStringLiteral("indkvi"), 5000);
    QVERIFY(rs->NoMatch());
    QCOMPARE(rs->AbsolutePosition(), 4);

    {
        auto gone = std::make_unique<DataControl>();
        DataGrid other;
        other.addColumn(QStringLiteral("Lp."), QString(), 600);
        other.setDataSource(gone.get());
        gone->setSource(numbered(10));
        gone.reset(); // the grid outlives its data control: it shows no rows
        QCOMPARE(other.recordsetModel()->rowCount(), 0);
        // A Bookmark of -1 means the grid has no current row.
        QCOMPARE(other.Bookmark(), -1);
    }

    // A result with zero rows puts the recordset at both Bof and Eof. The grid then has no current
    // row, column values are null, and field 0 is invalid.
    data.setSource(numbered(0));
    rs = data.Recordset();
    QVERIFY(rs->Eof());
    QVERIFY(rs->Bof());
    QCOMPARE(grid.Bookmark(), -1);
    QCOMPARE(grid.Columns(0)->Value(), QVariant());
    QVERIFY(!data.Recordset()->Fields(0).isValid());
}

QTEST_MAIN(TestDataGrid)
#include "tst_DataGrid.moc"
