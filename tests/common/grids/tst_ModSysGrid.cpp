/*
 * Drives the list grid commands against a fake main window and a fake desktop. It covers the sort
 * order text built from header clicks, the order read back from settings, and copying selected or
 * all rows to the clipboard with the Escape question. It also covers the watch that holds input
 * back during a copy. Each test opens its list window inside a fresh main window, and errors shown
 * by the code under test are collected by procedure name.
 */
#include "ErrorShow.h"
#include "EscapeWatch.h"
#include "FakeDesktop.h"
#include "FakeMainWindow.h"
#include "ModSysGrid.h"
#include "ModSysSettings.h"
#include "TestListWindow.h"
#include "TestRowSource.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

class TestModSysGrid : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sortOrder_data();
    void sortOrder();
    void sortOrderReadsCtrlAtTheClick();
    void orderFromSettingsIsChecked_data();
    void orderFromSettingsIsChecked();
    void copySelectedRowsInSelectionOrder();
    void copyAllRowsAfterMarkAllOnce();
    void escapeStopsTheCopyKeepingRows();
    void escapeQuestionTakesKeysAndClicks();
    void emptyListCopiesTheHeader();
    void windowWithoutGrid();
    void escapeWatchSeesTheKeyAndHoldsInputBack();

private:
    // An active list window with the employee list's first columns and rows with Polish text.
    TestListWindow* openList(int rows);
    std::unique_ptr<FakeMainWindow> m_main;
    std::unique_ptr<FakeDesktop> m_desktop;
    QStringList m_errors;
};

void TestModSysGrid::init()
{
    m_main = std::make_unique<FakeMainWindow>();
    m_desktop = std::make_unique<FakeDesktop>();
    m_main->resize(900, 600);
    m_main->show();
    m_errors.clear();
    // The handler keeps only the procedure name, so tests compare where an error was raised rather
    // than its text.
    ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_errors << proc; });
}

void TestModSysGrid::cleanup()
{
    // The probe and the handler capture this or a finished test's locals, so they are cleared
    // before any later test can call into them.
    GridCopyEscapeProbeSet(nullptr);
    ErrorShowSetHandler(nullptr);
    m_main.reset();
    m_desktop.reset();
}

TestListWindow* TestModSysGrid::openList(int rows)
{
    auto* list = new TestListWindow(QStringLiteral("karSWPRA"), false);
    DataGrid* grid = list->grid();
    grid->addColumn(QStringLiteral("Numer"), QStringLiteral("indpra"), 979);
    grid->addColumn(QStringLiteral("Aktywny"), QStringLiteral("Aktywny"), 926, QStringLiteral("Yes/No"));
    grid->addColumn(QStringLiteral("Nazwisko, imię"), QStringLiteral("NazwiskoImie"), 3519);
    grid->addColumn(QStringLiteral("Uwagi"), QStringLiteral("Uwagi"), 5292, QString(), false);
    grid->addColumn(QStringLiteral("Wzrost"), QStringLiteral("wzrost"), 1773,
                    QStringLiteral("General Number"));
    // The source has a sixth field, "email", with no grid column; the five tabs per line in the
    // copy show that it is never copied.
    list->data().setSource(std::make_unique<TestRowSource>(
        QStringList{QStringLiteral("indpra"), QStringLiteral("Aktywny"), QStringLiteral("NazwiskoImie"),
                    QStringLiteral("Uwagi"), QStringLiteral("wzrost"), QStringLiteral("email")},
        rows, [](int r, int f) -> QVariant {
            switch (f) {
            case 0:
                return r + 1;
            case 1:
                // Rows alternate -1 and 0 from the first. Only row index 2 has a remark, and it
                // holds a line break and a tab. Wzrost is 170.5 plus the index, so index 4 gives
                // 174,5 in the copy.
                return r % 2 ? 0 : -1;
            case 2:
                return QStringLiteral("Łęcka Żaneta %1").arg(r + 1);
            case 3:
                return r == 2 ? QVariant(QStringLiteral("a\r\nb\tc")) : QVariant();
            case 4:
                return 170.5 + r;
            default:
                return QStringLiteral("ktoś@firma.pl");
            }
        }));
    QMdiSubWindow* sub = m_main->MdiAdd(list);
    sub->resize(700, 400);
    sub->show();
    m_main->mdiArea()->setActiveSubWindow(sub);
    QApplication::setActiveWindow(m_main.get());
    return list;
}

void TestModSysGrid::sortOrder_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QString>("result");
    // A plain click replaces the whole order. It gives DESC only when the clicked column's item is
    // already in the order and no item there is DESC, and ASC otherwise. For example, "1" on
    // column 0 gives "1 DESC", while "2 ASC, 5 DESC" on column 1 gives "2 ASC".
    QTest::newRow("default, first") << "1" << 0 << false << "1 DESC";
    QTest::newRow("default, third") << "1" << 2 << false << "3 ASC";
    QTest::newRow("third again") << "3 ASC" << 2 << false << "3 DESC";
    QTest::newRow("third once more") << "3 DESC" << 2 << false << "3 ASC";
    // Ctrl appends the column's item as ASC, or flips its direction in place if a directed item
    // for it exists. An undirected item, or a longer number such as 12, does not match.
    QTest::newRow("ctrl adds") << "3 DESC" << 0 << true << "3 DESC, 1 ASC";
    QTest::newRow("ctrl toggles in place") << "3 DESC, 1 ASC" << 0 << true << "3 DESC, 1 DESC";
    QTest::newRow("ctrl toggles back") << "3 DESC, 1 DESC" << 0 << true << "3 DESC, 1 ASC";
    QTest::newRow("ctrl toggles first item") << "3 DESC, 1 ASC" << 2 << true << "3 ASC, 1 ASC";
    QTest::newRow("plain after multi") << "3 DESC, 1 DESC" << 1 << false << "2 ASC";
    QTest::newRow("whole items only") << "12 DESC" << 1 << true << "12 DESC, 2 ASC";
    QTest::newRow("13 is not 1") << "13 ASC" << 0 << false << "1 ASC";
    QTest::newRow("undirected not toggled") << "1" << 0 << true << "1, 1 ASC";
    QTest::newRow("named, DESC elsewhere") << "2 ASC, 5 DESC" << 1 << false << "2 ASC";
    QTest::newRow("named, no DESC") << "2 ASC, 5 ASC" << 4 << false << "5 DESC";
}

void TestModSysGrid::sortOrder()
{
    QFETCH(QString, order);
    QFETCH(int, column);
    QFETCH(bool, ctrl);
    QFETCH(QString, result);
    // Columns are 0-based here and 1-based in the order text; the three column arguments are the
    // clicked column and the selection's start and end.
    QCOMPARE(GridSortOrderText(order, column, column, column, ctrl), result);
    // Several columns selected, or another one: unchanged
    QCOMPARE(GridSortOrderText(order, column, column, column + 1, ctrl), order);
    QCOMPARE(GridSortOrderText(order, column, column + 1, column + 1, ctrl), order);
}

void TestModSysGrid::sortOrderReadsCtrlAtTheClick()
{
    TestListWindow* list = openList(5);
    DataGrid* grid = list->grid();
    QVERIFY(QTest::qWaitForWindowExposed(grid));
    QString order = QStringLiteral("1");
    QStringList seen;
    connect(grid, &DataGrid::HeadClick, this, [&](int col) {
        // GridSortOrder takes no Ctrl flag, so it reads the modifier at the click; the expected
        // list holds each click's result in turn.
        GridSortOrder(order, col, grid->SelStartCol(), grid->SelEndCol());
        seen << order;
    });
    QHeaderView* h = grid->horizontalHeader();
    auto click = [&](int col, Qt::KeyboardModifiers mods) {
        QTest::mouseClick(h->viewport(), Qt::LeftButton, mods,
                          QPoint(h->sectionViewportPosition(col) + 10, h->height() / 2));
    };
    click(2, {});
    click(2, {});
    click(0, Qt::ControlModifier);
    click(0, Qt::ControlModifier);
    // Shift spreads the selection over two columns, so the order is left as it was.
    click(1, Qt::ShiftModifier); // two columns selected: unchanged
    click(1, {});
    QCOMPARE(seen, (QStringList{QStringLiteral("3 ASC"), QStringLiteral("3 DESC"),
                                QStringLiteral("3 DESC, 1 ASC"), QStringLiteral("3 DESC, 1 DESC"),
                                QStringLiteral("3 DESC, 1 DESC"), QStringLiteral("2 ASC")}));
}

void TestModSysGrid::orderFromSettingsIsChecked_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("checked");
    // GridOrderCheck normalises blanks, commas and direction case, and keeps items numbered from 1
    // to the column count. For anything else it falls back to "1" for the whole text, so one bad
    // item, such as the empty one in "2,,3", discards all.
    QTest::newRow("default") << "1"
                             << "1";
    QTest::newRow("multi") << "3 DESC, 1 asc"
                           << "3 DESC, 1 ASC";
    QTest::newRow("blanks") << " 2   DESC ,5"
                            << "2 DESC, 5";
    QTest::newRow("last column") << "20 DESC"
                                 << "20 DESC";
    QTest::newRow("beyond the grid") << "21"
                                     << "1";
    QTest::newRow("zero") << "0 ASC"
                          << "1";
    QTest::newRow("empty") << ""
                           << "1";
    QTest::newRow("empty item") << "2,,3"
                                << "1";
    QTest::newRow("name") << "Nazwa"
                          << "1";
    QTest::newRow("spliced sql") << "1; DELETE FROM kvkar"
                                 << "1";
    QTest::newRow("subquery") << "(SELECT 1)"
                              << "1";
    QTest::newRow("other word") << "2 DOWN"
                                << "1";
}

void TestModSysGrid::orderFromSettingsIsChecked()
{
    QFETCH(QString, stored);
    QFETCH(QString, checked);
    // 20 is the column count, so "20 DESC" passes and "21" falls back.
    QCOMPARE(GridOrderCheck(stored, 20), checked);
    // As a list window reads it from the parameter cache (one spare entry, as the program starts it)
    ParNames = QStringList{QStringLiteral("Zapisz przy wyjsciu"), QString()};
    ParValues = QStringList{QStringLiteral("0"), QString()};
    RegParProgSet(QStringLiteral("Order Przedmioty"), stored);
    QCOMPARE(GridOrderRead(QStringLiteral("Przedmioty"), 20), checked);
}

static QString header()
{
    // Every line, the header included, ends in a tab before CRLF, giving five tabs for five
    // columns.
    return QStringLiteral("Numer\tAktywny\tNazwisko, imię\tUwagi\tWzrost\t\r\n");
}

void TestModSysGrid::copySelectedRowsInSelectionOrder()
{
    TestListWindow* list = openList(200);
    DataGrid* grid = list->grid();
    QVERIFY(QTest::qWaitForWindowExposed(grid));
    // Bookmarks are 0-based row indexes, so 4, 2 and 150 copy the rows numbered 5, 3 and 151, in
    // the order they were selected rather than sorted.
    grid->setBookmark(10);
    const int first = grid->FirstRow();
    const int row = grid->Row();
    grid->SelBookmarks().Add(4);
    grid->SelBookmarks().Add(2);
    grid->SelBookmarks().Add(150);
    GridCopyRows();
    // Row 3's remark "a\r\nb\tc" arrives as "a b c", because the line break and the tab each
    // become one space.
    const QString expected = header() + QStringLiteral("5\t-1\tŁęcka Żaneta 5\t\t174,5\t\r\n") +
                             QStringLiteral("3\t-1\tŁęcka Żaneta 3\ta b c\t172,5\t\r\n") +
                             QStringLiteral("151\t-1\tŁęcka Żaneta 151\t\t320,5\t\r\n");
    QCOMPARE(QApplication::clipboard()->text(), expected);
    // After the copy the selection is cleared and the first shown row and current row are back.
    // The progress bar is at its minimum, status panel 1 is empty and no override cursor remains.
    QCOMPARE(grid->SelBookmarks().Count(), 0);
    QCOMPARE(grid->FirstRow(), first);
    QCOMPARE(grid->Row(), row);
    QCOMPARE(m_main->ProgressValue(), m_main->ProgressMinimum());
    QCOMPARE(m_main->StatusPanelText(1), QString());
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TestModSysGrid::copyAllRowsAfterMarkAllOnce()
{
    TestListWindow* list = openList(1200);
    DataGrid* grid = list->grid();
    QVERIFY(QTest::qWaitForWindowExposed(grid));
    grid->setBookmark(30);
    const int first = grid->FirstRow();
    const int row = grid->Row();
    // Bookmark 7 is selected before KarMarkAll, and the count of 1200 shows it is not added twice.
    grid->SelBookmarks().Add(7); // selected before: still copied once
    KarMarkAll();
    QCOMPARE(grid->SelBookmarks().Count(), 1200);
    QCOMPARE(grid->FirstRow(), first);
    QCOMPARE(grid->Row(), row);
    // QTRY_VERIFY lets events run, so the view may mark the last row as selected only after that.
    QTRY_VERIFY(grid->selectionModel()->isRowSelected(1199, QModelIndex()));

    QStringList statuses;
    // The probe runs during the copy: it samples status panel 1 and returns false, so Escape is
    // never reported.
    GridCopyEscapeProbeSet([&] {
        statuses << m_main->StatusPanelText(1);
        return false;
    });
    GridCopyRows();
    const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    // The split gives one header line, 1200 rows and one empty piece after the final CRLF.
    QCOMPARE(lines.size(), 1 + 1200 + 1);
    QCOMPARE(lines.first() + QStringLiteral("\r\n"), header());
    // Index 8 holds the row with index 7, which has 0 in Aktywny because 7 is odd, and 177,5.
    QCOMPARE(lines.at(8), QStringLiteral("8\t0\tŁęcka Żaneta 8\t\t177,5\t"));
    QCOMPARE(lines.at(1200), QStringLiteral("1200\t0\tŁęcka Żaneta 1200\t\t1369,5\t"));
    QVERIFY(lines.last().isEmpty());
    for (const QString& line : lines.mid(0, 1201))
        QCOMPARE(line.count(QLatin1Char('\t')), 5); // the same columns under the header as in the rows
    // Among the samples is the progress text for 1000 of 1200 rows.
    QVERIFY(statuses.contains(
        QStringLiteral("Kopiowanie wierszy do schowka 1000/1200 - naciśnij ESC aby przerwać")));
    QCOMPARE(grid->SelBookmarks().Count(), 0);
    QCOMPARE(m_main->StatusPanelText(1), QString());
    QVERIFY(m_desktop->msgBoxes.isEmpty());
}

void TestModSysGrid::escapeStopsTheCopyKeepingRows()
{
    TestListWindow* list = openList(50);
    QVERIFY(QTest::qWaitForWindowExposed(list->grid()));
    KarMarkAll();
    int calls = 0;
    // The probe reports Escape on its second and fourth calls. The first question is answered No
    // and the copy goes on; the second is answered Yes and the copy stops, leaving the header and
    // four rows.
    GridCopyEscapeProbeSet([&] { return ++calls == 2 || calls == 4; });
    m_desktop->msgAnswers = {MsgAnswer::No, MsgAnswer::Yes};
    GridCopyRows();
    QCOMPARE(m_desktop->msgBoxes.size(), 2);
    QCOMPARE(m_desktop->msgBoxes.first().text, QStringLiteral("Przerwać kopiowanie wierszy?"));
    QCOMPARE(m_desktop->msgBoxes.first().title, QStringLiteral("kopiowanie wierszy do schowka"));
    QCOMPARE(m_desktop->msgBoxes.first().style, Msg::YesNo | Msg::Question | Msg::Default2);
    const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 1 + 4 + 1);
    QCOMPARE(list->grid()->SelBookmarks().Count(), 0);
}

void TestModSysGrid::escapeQuestionTakesKeysAndClicks()
{
    TestListWindow* list = openList(50);
    QVERIFY(QTest::qWaitForWindowExposed(list->grid()));
    KarMarkAll();
    // The question's window stands in for the message box: its input must get through while it asks.
    QWidget question;
    auto* answer = new QLineEdit(&question);
    auto* yes = new QPushButton(&question);
    yes->move(0, 40);
    question.show();
    int clicks = 0;
    connect(yes, &QPushButton::clicked, this, [&] { ++clicks; });
    QString typed;
    // With no probe set, the copy itself sees the posted Escape. The question handler then types
    // and clicks in another window, and those events must reach it even though the watch holds
    // input back.
    m_desktop->onMsgBox = [&](const FakeDesktop::MsgBoxCall&) -> std::optional<MsgAnswer> {
        QTest::keyClicks(answer, QStringLiteral("tak"));
        QTest::mouseClick(yes, Qt::LeftButton);
        typed = answer->text();
        return MsgAnswer::Yes;
    };
    QCoreApplication::postEvent(list->grid(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    GridCopyRows();
    QCOMPARE(m_desktop->msgBoxes.size(), 1);
    QCOMPARE(typed, QStringLiteral("tak"));
    QCOMPARE(clicks, 1);
    QCOMPARE(QApplication::clipboard()->text().split(QStringLiteral("\r\n")).size(), 1 + 1 + 1);
    // After the copy the watch is gone: input reaches the window again.
    QTest::keyClicks(answer, QStringLiteral("!"));
    QCOMPARE(answer->text(), QStringLiteral("tak!"));
}

void TestModSysGrid::emptyListCopiesTheHeader()
{
    // With no rows, KarMarkAll selects nothing and the copy still puts the header on the
    // clipboard.
    TestListWindow* list = openList(0);
    QVERIFY(QTest::qWaitForWindowExposed(list->grid()));
    KarMarkAll();
    QCOMPARE(list->grid()->SelBookmarks().Count(), 0);
    GridCopyRows();
    QCOMPARE(QApplication::clipboard()->text(), header());
    // A list with rows but none selected: the header alone too
    list->data().setSource(std::make_unique<TestRowSource>(QStringList{QStringLiteral("indpra")}, 3,
                                                           [](int r, int) { return r; }));
    GridCopyRows();
    QCOMPARE(QApplication::clipboard()->text(), header());
}

void TestModSysGrid::windowWithoutGrid()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("karKVPAN"));
    WindowRegistry::Load(panel);
    QMdiSubWindow* sub = m_main->MdiAdd(panel);
    sub->show();
    m_main->mdiArea()->setActiveSubWindow(sub);
    QApplication::clipboard()->setText(QStringLiteral("bez zmian"));
    // A window without a grid makes KarMarkAll report one error under its own name. GridCopyRows
    // adds none and leaves the clipboard, status panel 1 and the cursor as they were.
    KarMarkAll();
    QCOMPARE(m_errors, QStringList{QStringLiteral("KarMarkAll")});
    GridCopyRows();
    QCOMPARE(m_errors.size(), 1);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("bez zmian"));
    QCOMPARE(m_main->StatusPanelText(1), QString());
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TestModSysGrid::escapeWatchSeesTheKeyAndHoldsInputBack()
{
    QWidget target;
    int keys = 0;
    struct Counter : QObject
    {
        int* n;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress)
                ++*n;
            return false;
        }
    } counter;
    counter.n = &keys;
    target.installEventFilter(&counter);
    EscapeWatch watch;
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    // qSleep does not run the event loop, so the posted keys are still queued when pressed() is
    // first called.
    QTest::qSleep(120);
    // The first call reports the Escape and the second finds none left.
    QVERIFY(watch.pressed());
    QVERIFY(!watch.pressed());
    QCOMPARE(keys, 0); // held back while the loop runs
}

QTEST_MAIN(TestModSysGrid)
#include "tst_ModSysGrid.moc"
