/*
 * Tests the sums row that sits in a box under a list grid, together with the progress counter and
 * two header helpers for flex grids. openItems builds an MDI list window wired the way a form
 * wires it: column resizes, key presses, row/column changes and sums scrolling each drive the
 * other side, so sums column k+1 stays under grid column k. GridSumActivate shows or hides the
 * box, SumaStan mirrors that state into the main window's menu and button, and checkAligned checks
 * the screen edges after each change. Errors raised inside the helpers reach a handler that
 * records only the procedure name.
 */
#include "ErrorShow.h"
#include "FakeMainWindow.h"
#include "ModSysForm.h"
#include "ModSysProgress.h"
#include "ModSysSuma.h"
#include "TestListWindow.h"
#include "TestRowSource.h"
#include "Twips.h"

#include <QApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

// Each slot runs between init and cleanup, so every test gets a fresh 1000×700 main window and an
// empty error list.
class TestModSysSuma : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void progressSteps();
    void flexColumnsAndClearRow();
    void sumsRowFollowsColumnsAndScrolling();
    void fitDecidesTheBoxHeight();
    void backgroundColour();
    void sumaStanFollowsTheActiveWindow();

private:
    // The item list: 10 columns of 1500 twips (100 pixels), the fourth hidden; 50 rows.
    TestListWindow* openItems(int width);
    // Sums cells stand under the grid's columns: same left edge on the screen.
    static void checkAligned(TestListWindow* list);
    std::unique_ptr<FakeMainWindow> m_main;
    // Procedure names given to the error handler, in order; fitDecidesTheBoxHeight expects exactly
    // one entry.
    QStringList m_errors;
};

void TestModSysSuma::init()
{
    m_main = std::make_unique<FakeMainWindow>();
    m_main->resize(1000, 700);
    m_main->show();
    // Set again before each test because backgroundColour leaves it at "255".
    KolorTla = QStringLiteral("1");
    m_errors.clear();
    // Records the failing procedure's name only, so tests check where an error arose rather than
    // its text.
    ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_errors << proc; });
}

void TestModSysSuma::cleanup()
{
    ErrorShowSetHandler(nullptr);
    m_main.reset();
}

TestListWindow* TestModSysSuma::openItems(int width)
{
    auto* list = new TestListWindow(QStringLiteral("karKVKAR"));
    // The last argument is the visibility flag, so only column 3 is hidden: the nine visible
    // columns take 900 pixels, which fit in 1600 but not in 600 or 800.
    for (int c = 0; c < 10; ++c)
        list->grid()->addColumn(QStringLiteral("Kolumna %1").arg(c), QString(), 1500, QString(), c != 3);
    list->data().setSource(
        std::make_unique<TestRowSource>(QStringList{QStringLiteral("a")}, 50, [](int r, int) { return r; }));
    QMdiSubWindow* sub = m_main->MdiAdd(list);
    sub->setWindowFlags(Qt::FramelessWindowHint);
    sub->resize(width, 400);
    sub->show();
    m_main->mdiArea()->setActiveSubWindow(sub);
    // Activating both the subwindow and the application window makes this list the active one that
    // SumaStan reads.
    QApplication::setActiveWindow(m_main.get());
    // These connections stand in for a form's handlers; sums indices are the grid's plus one,
    // because the sums row has one extra leading column (11 against 10).
    connect(list->grid(), &DataGrid::ColResize, list,
            [list](int col) { GridSumResize(col, list->grid(), list->box(), list->sums()); });
    connect(list->grid(), &DataGrid::KeyDown, list,
            [list](int key, int) { GridSumKey(key, list->grid(), list->sums()); });
    // Realigns only while the box is shown, so moving about a grid with sums off leaves the hidden
    // row untouched.
    connect(list->grid(), &DataGrid::RowColChange, list, [list] {
        if (!list->box()->isHidden())
            list->sums()->setLeftCol(list->grid()->LeftCol() + 1);
    });
    connect(list->sums(), &FlexGrid::Scroll, list,
            [list] { list->grid()->setLeftCol(list->sums()->LeftCol() - 1); });
    return list;
}

void TestModSysSuma::checkAligned(TestListWindow* list)
{
    DataGrid* grid = list->grid();
    FlexGrid* sums = list->sums();
    QCOMPARE(sums->LeftCol(), grid->LeftCol() + 1);
    for (int k = grid->LeftCol(); k < grid->ColumnsCount(); ++k) {
        const QRect cell = sums->cellRect(0, k + 1);
        // Such cells are off screen or have zero width (hidden column 3 is 0 wide in the sums
        // row), so there is no edge to compare.
        if (cell.isEmpty() || !grid->Columns(k)->Visible())
            continue;
        const QPoint sumsLeft = sums->viewport()->mapTo(list, cell.topLeft());
        // Column Left is in twips relative to the grid, so it is converted to pixels, and both
        // points are mapped into the list to compare them on one axis.
        const QPoint gridLeft = grid->mapTo(list, QPoint(TwipsToPixelsX(grid->Columns(k)->Left()), 0));
        QVERIFY2(sumsLeft.x() == gridLeft.x(),
                 qPrintable(QStringLiteral("column %1: %2 / %3").arg(k).arg(sumsLeft.x()).arg(gridLeft.x())));
        QCOMPARE(cell.width(), grid->horizontalHeader()->sectionSize(k));
    }
}

void TestModSysSuma::progressSteps()
{
    // The bar shows the counter less one, capped at the maximum: three steps show 0, 1, 2, and
    // after five the counter is 5 while the bar stays at 3.
    ProgressStart(0, 3);
    QList<int> shown;
    for (int i = 0; i < 3; ++i) {
        ProgressStep();
        shown << m_main->ProgressValue();
    }
    QCOMPARE(shown, (QList<int>{0, 1, 2}));
    ProgressStep();
    ProgressStep(); // beyond the maximum: the bar stays, the counter goes on
    QCOMPARE(m_main->ProgressValue(), 3);
    QCOMPARE(ProgressPozycja, 5);
    ProgressEnd();
    QCOMPARE(m_main->ProgressValue(), 0);
    QCOMPARE(ProgressPozycja, 0);
    ProgressStep(); // without a start: from the last position
    QCOMPARE(ProgressPozycja, 1);
    ProgressStart(0, 100000); // more rows than a 16-bit counter holds
    for (int i = 0; i < 40000; ++i)
        ProgressStep();
    // 40000 steps give a bar value of 39999, past 32767, so the value does not wrap.
    QCOMPARE(m_main->ProgressValue(), 39999);
    ProgressEnd();
    // ProgressStep and ProgressEnd must still run with no main window; the window is set back for
    // cleanup and later tests.
    MainWindowSet(nullptr);
    ProgressStep(); // no main window: the counter alone
    ProgressEnd();
    MainWindowSet(m_main.get());
}

void TestModSysSuma::flexColumnsAndClearRow()
{
    FlexGrid grid;
    grid.setCols(2);
    FlexAddColumn(&grid, QStringLiteral("  "), 450, 1);
    QCOMPARE(grid.TextMatrix(0, 0), QStringLiteral("  "));
    QCOMPARE(grid.ColWidth(0), 450);
    QCOMPARE(grid.ColAlignment(0), 1);
    FlexAddColumn(&grid, QString(), 900, 1); // an empty caption leaves the column free
    // A caption goes into the first header cell still empty, so "Nazwa [1]" lands in column 1 and
    // Cols stays 2; "Miasto [2]" finds none free and makes column 2.
    FlexAddColumn(&grid, QStringLiteral("Nazwa [1]"), 1500, 1);
    QCOMPARE(grid.Cols(), 2);
    QCOMPARE(grid.TextMatrix(0, 1), QStringLiteral("Nazwa [1]"));
    QCOMPARE(grid.ColWidth(1), 1500);
    FlexAddColumn(&grid, QStringLiteral("Miasto [2]"), 1200, 1);
    QCOMPARE(grid.Cols(), 3);
    QCOMPARE(grid.TextMatrix(0, 2), QStringLiteral("Miasto [2]"));

    grid.setRows(10);
    grid.setTextMatrix(1, 1, QStringLiteral("x"));
    grid.setTextMatrix(5, 2, QStringLiteral("y"));
    // Leaves the header row and one empty data row, whatever was there before.
    FlexClearRow(&grid);
    QCOMPARE(grid.Rows(), 2);
    QCOMPARE(grid.TextMatrix(1, 1), QString());
    QCOMPARE(grid.TextMatrix(0, 2), QStringLiteral("Miasto [2]"));
    FlexAddColumn(nullptr, QStringLiteral("x"), 1, 1);
    FlexClearRow(nullptr);
}

void TestModSysSuma::sumsRowFollowsColumnsAndScrolling()
{
    TestListWindow* list = openItems(600);
    DataGrid* grid = list->grid();
    FlexGrid* sums = list->sums();
    QVERIFY(QTest::qWaitForWindowExposed(grid));
    // Nine 100-pixel columns do not fit in 600 pixels, so activating keeps the grid's left column
    // at 5 instead of resetting it.
    grid->setLeftCol(5);
    GridSumActivate(true, grid, list->box(), sums, 0);
    QVERIFY(m_errors.isEmpty());
    QVERIFY(!list->box()->isHidden());
    // While the box is shown the sums row carries horizontal scrolling, so the grid's own bar is
    // switched off.
    QCOMPARE(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(sums->Cols(), 11);
    QCOMPARE(sums->ColWidth(4), 0); // hidden column 3
    QCOMPARE(sums->ColWidth(5), 1500);
    QTRY_VERIFY(list->box()->minimumHeight() > 0);
    QCOMPARE(grid->LeftCol(), 5);
    checkAligned(list);

    // Scrolling the sums row scrolls the grid
    sums->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(grid->LeftCol(), 4);
    checkAligned(list);

    // GridSumKey: Right puts the sums row one column ahead, Left one behind (while the grid is not at 0)
    GridSumKey(39, grid, sums);
    QCOMPARE(sums->LeftCol(), grid->LeftCol() + 2);
    GridSumKey(37, grid, sums);
    QCOMPARE(sums->LeftCol(), grid->LeftCol());
    GridSumKey(13, grid, sums);
    QCOMPARE(sums->LeftCol(), grid->LeftCol());
    sums->setLeftCol(grid->LeftCol() + 1);

    // The Right arrow moves the sums row one ahead; the row/column change puts it back in step
    grid->setFocus();
    grid->setBookmark(0);
    grid->setCol(grid->LeftCol());
    QTest::keyClick(grid, Qt::Key_Right);
    checkAligned(list);

    // A resized column is followed
    grid->horizontalHeader()->resizeSection(6, 130);
    // The section was resized in pixels but the widths are compared in twips, through the grid
    // column's Width.
    QCOMPARE(sums->ColWidth(7), grid->Columns(6)->Width());
    checkAligned(list);

    // Hiding gives the grid its scroll bar back
    GridSumActivate(false, grid, list->box(), sums, 0);
    QVERIFY(list->box()->isHidden());
    QCOMPARE(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

void TestModSysSuma::fitDecidesTheBoxHeight()
{
    TestListWindow* list = openItems(1600);
    DataGrid* grid = list->grid();
    QVERIFY(QTest::qWaitForWindowExposed(grid));
    // Set away from 0 to show that a full fit resets it.
    grid->setLeftCol(3);
    GridSumActivate(true, grid, list->box(), list->sums(), 0);
    // All columns fit: both grids start at their first column, low box
    QCOMPARE(grid->LeftCol(), 0);
    QCOMPARE(list->sums()->LeftCol(), 1);
    const int low = list->box()->minimumHeight();
    QVERIFY(low >= TwipsToPixelsY(SumaBoxHeightFit));
    checkAligned(list);
    // One column widened past the fit: higher box, room for the scroll bar
    grid->horizontalHeader()->resizeSection(0, 1000);
    QVERIFY(list->box()->minimumHeight() > low);
    QVERIFY(list->box()->minimumHeight() >= TwipsToPixelsY(SumaBoxHeightScroll));
    checkAligned(list);
    // A failure hides the half-built row and is reported
    GridSumActivate(true, grid, list->box(), nullptr, 0);
    QCOMPARE(m_errors, QStringList{QStringLiteral("GridSumActivate")});
    QVERIFY(list->box()->isHidden());
    QCOMPARE(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

void TestModSysSuma::backgroundColour()
{
    TestListWindow* list = openItems(800);
    // "1" gives the palette's base colour rather than a colour number.
    KolorTla = QStringLiteral("1");
    GridSumActivate(true, list->grid(), list->box(), list->sums(), 0);
    QCOMPARE(list->sums()->BackColor(), list->sums()->palette().color(QPalette::Base));
    KolorTla = QStringLiteral("255"); // 0x0000FF: red
    GridSumActivate(true, list->grid(), list->box(), list->sums(), 0);
    QCOMPARE(list->sums()->BackColor(), QColor(255, 0, 0));
}

void TestModSysSuma::sumaStanFollowsTheActiveWindow()
{
    TestListWindow* items = openItems(800);
    GridSumActivate(true, items->grid(), items->box(), items->sums(), 0);
    // SumaStan reads the active subwindow: with its box shown the menu is checked and the button
    // enabled and pressed.
    SumaStan();
    QVERIFY(m_main->SumujMenuChecked());
    QVERIFY(m_main->sumujButtonEnabled());
    QVERIFY(m_main->sumujButtonPressed());
    GridSumActivate(false, items->grid(), items->box(), items->sums(), 0);
    SumaStan();
    QVERIFY(!m_main->SumujMenuChecked());
    QVERIFY(m_main->sumujButtonEnabled());
    QVERIFY(!m_main->sumujButtonPressed());

    // The employee list has no sums row: the button is released and disabled, the menu check stays
    m_main->SumujMenuSetChecked(true);
    // The false argument makes a list without a sums row; the check set just before shows that
    // SumaStan leaves the menu alone here.
    auto* employees = new TestListWindow(QStringLiteral("karSWPRA"), false);
    QMdiSubWindow* sub = m_main->MdiAdd(employees);
    sub->show();
    m_main->mdiArea()->setActiveSubWindow(sub);
    SumaStan();
    QVERIFY(!m_main->sumujButtonEnabled());
    QVERIFY(!m_main->sumujButtonPressed());
    QVERIFY(m_main->SumujMenuChecked());
}

// Creates the application and runs each private slot, with init before and cleanup after each.
QTEST_MAIN(TestModSysSuma)
#include "tst_ModSysSuma.moc"
