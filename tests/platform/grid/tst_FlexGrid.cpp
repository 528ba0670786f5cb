/*
 * Tests the grid's cells and horizontal scrolling. The first slot covers tab-separated rows,
 * widths, alignment, clearing and row heights that follow the font. The second sizes the window so
 * exactly three 100-pixel columns fit beside fixed column 0. It then checks that LeftCol is
 * clamped to the range that keeps the view filled, and that a scroll-bar step emits Scroll.
 */
#include "FlexGrid.h"
#include "Twips.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

class TestFlexGrid : public QObject
{
    Q_OBJECT
private slots:
    void cellsRowsAndClear();
    void leftColRefusesPastTheEnd();
};

void TestFlexGrid::cellsRowsAndClear()
{
    FlexGrid grid;
    QCOMPARE(grid.Rows(), 2);
    QCOMPARE(grid.Cols(), 2);
    grid.setCols(3);
    grid.setTextMatrix(0, 1, QStringLiteral("Nazwa"));
    // AddItem splits on tabs, one field per column, and appends a row, so the two default rows
    // become three and the new one is row 2.
    grid.AddItem(QStringLiteral("1\tŻółw\tx"));
    QCOMPARE(grid.Rows(), 3);
    QCOMPARE(grid.TextMatrix(2, 1), QStringLiteral("Żółw"));
    QCOMPARE(grid.TextMatrix(2, 2), QStringLiteral("x"));
    // Reading outside the grid gives an empty string rather than failing.
    QCOMPARE(grid.TextMatrix(9, 9), QString());
    grid.setColWidth(1, 450);
    QCOMPARE(grid.ColWidth(1), 450);
    grid.setColAlignment(1, FlexGrid::AlignLeftCenter);
    QCOMPARE(grid.ColAlignment(1), 1);
    // Clear empties the text but keeps the row count at 3.
    grid.Clear();
    QCOMPARE(grid.Rows(), 3);
    QCOMPARE(grid.TextMatrix(0, 1), QString());
    grid.setRows(1);
    grid.setFixedRows(1);
    QCOMPARE(grid.Rows(), 1);
    // Rows follow the font until they get a height of their own
    const int before = grid.RowHeight(0);
    QFont big = grid.font();
    big.setPointSize(big.pointSize() * 2);
    grid.setFont(big);
    QVERIFY(grid.RowHeight(0) > before);
    grid.setRowHeight(0, 300);
    QCOMPARE(grid.RowHeight(0), 300);
}

void TestFlexGrid::leftColRefusesPastTheEnd()
{
    FlexGrid grid;
    grid.setRows(1);
    grid.setFixedRows(0);
    grid.setCols(8);
    grid.setColWidth(0, 240);
    for (int c = 1; c < 8; ++c)
        grid.setColWidth(c, 1500); // 100 pixels
    // At 15 twips per pixel (1500 twips = 100 pixels), column 0's 240 twips are 16 pixels. That
    // leaves room for exactly three 100-pixel columns, plus the frame on both sides.
    grid.resize(16 + 300 + 2 * grid.frameWidth(), 60);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.LeftCol(), 1);
    grid.setLeftCol(3);
    QCOMPARE(grid.LeftCol(), 3);
    // Column 3 starts right after the fixed column, and the scrolled-out column 2 has no
    // rectangle.
    QCOMPARE(grid.cellRect(0, 3).left(), TwipsToPixelsX(240));
    QVERIFY(grid.cellRect(0, 2).isEmpty());
    // Columns 5, 6 and 7 fill the view: nothing further is accepted
    grid.setLeftCol(7);
    // Of columns 1 to 7, 5 is the last start that still fills the 300-pixel view, so 7 is pulled
    // back to 5.
    QCOMPARE(grid.LeftCol(), 5);
    grid.setLeftCol(0);
    // Column 0 is fixed, so the first scrollable column, 1, is used instead.
    QCOMPARE(grid.LeftCol(), 1);
    // A user scroll is announced
    QSignalSpy scrolled(&grid, &FlexGrid::Scroll);
    // One single step moves one column, 1 to 2, and raises exactly one Scroll.
    grid.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(grid.LeftCol(), 2);
    QCOMPARE(scrolled.count(), 1);
    // Everything fits: only the first scrollable column
    for (int c = 1; c < 8; ++c)
        grid.setColWidth(c, 0);
    QCOMPARE(grid.LeftCol(), 1);
    QVERIFY(!grid.horizontalScrollBar()->isVisible());
}

QTEST_MAIN(TestFlexGrid)
#include "tst_FlexGrid.moc"
