/*
 * Tests dlgZnajdz against Lista, a bare list window whose DataGrid shows rows from makeRows or a
 * TestRowSource. Each test sets the current row, the search text and a column or all columns, then
 * calls Znajdz. It then checks the recordset position and the grid's selected bookmarks.
 * FakeDesktop queues answers to the wrap question and records every message shown. Later tests
 * cover a target deleted under the dialog, a window without a grid, and long searches stopped by
 * Anuluj or the close box while events are let through.
 */
#include "DataControl.h"
#include "DataGrid.h"
#include "DataGridColumn.h"
#include "ErrorShow.h"
#include "FakeDesktop.h"
#include "IListWindow.h"
#include "ModSysSettings.h"
#include "TestRowSource.h"
#include "VorCombo.h"
#include "dlgZnajdz.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

// The find dialog on a list window: where a search starts, the wrap question, Polish case, Null values, all
// columns, a closed target, and Anuluj stopping a long search.
class TestDlgZnajdz : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void szukanie_data();
    void szukanie();
    void datyILiczbyJakWSiatce_data();
    void datyILiczbyJakWSiatce();
    void kolejneTrafieniaIZawiniecie();
    void zamknieteOkno();
    void anulujZatrzymujeDlugieSzukanie_data();
    void anulujZatrzymujeDlugieSzukanie();
    void zamkniecieWTrakcieTylkoZatrzymuje();
};

namespace {

// A list window over rows given by the test.
class Lista : public QWidget, public IListWindow
{
public:
    // One grid column per source field, named after it and 1200 wide, is added before the source
    // is attached.
    explicit Lista(std::unique_ptr<GridRowSource> rows)
    {
        auto* l = new QVBoxLayout(this);
        m_grid = new DataGrid(this);
        m_grid->setDataSource(&m_data);
        l->addWidget(m_grid);
        const int n = rows->FieldCount();
        for (int i = 0; i < n; ++i)
            m_grid->addColumn(rows->FieldName(i), QString(), 1200);
        m_data.setSource(std::move(rows));
    }
    QString RegSection() const override { return QStringLiteral("Test"); }
    QString FiltrOpis() const override { return QString(); }
    DataGrid* grid() const override { return m_grid; }
    // The interface method is const but returns a mutable DataControl, hence the const_cast.
    DataControl* DataSource() const override { return const_cast<DataControl*>(&m_data); }
    DataRecordset* rs() const { return m_data.Recordset(); }

private:
    DataControl m_data;
    DataGrid* m_grid = nullptr;
};

// Four employees: row 1 has a Null city, row 2 a Null height, and rows 0 and 3 hold the same city
// in different case.
std::unique_ptr<Lista> pracownicy()
{
    return std::make_unique<Lista>(
        makeRows({QStringLiteral("Nazwisko"), QStringLiteral("Miasto"), QStringLiteral("Wzrost")},
                 {{QStringLiteral("Kowalski"), QStringLiteral("Łódź"), 180},
                  {QStringLiteral("Nowak"), QVariant(), 175.5},
                  {QStringLiteral("Żółkiewski"), QStringLiteral("Kraków"), QVariant()},
                  {QStringLiteral("Kowalczyk"), QStringLiteral("ŁÓDŹ"), 190}}));
}

// Selected rows in selection order, not sorted, so tests can see which hit was added last.
QList<int> wybrane(const Lista& l)
{
    const auto& items = l.grid()->SelBookmarks().items();
    return QList<int>(items.begin(), items.end());
}

} // namespace

void TestDlgZnajdz::initTestCase()
{
    // Polish locale, so the grid shows 175.5 as '175,5' and dates day first.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    RegPakietKeyCreate();
    RegPakietKeyOpen();
}

void TestDlgZnajdz::szukanie_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<int>("kolumna");
    QTest::addColumn<int>("wiersz"); // -1: nothing found
    // kolumna -1 picks '... (wszystkie)'; 0 to 2 name a grid column. The search starts at the
    // current row itself, so 'kow' from row 0 stops there but from row 1 goes on to Kowalczyk at
    // row 3.
    QTest::newRow("current row first") << 0 << "kow" << -1 << 0;
    QTest::newRow("from a later row") << 1 << "kow" << -1 << 3;
    QTest::newRow("Polish letters ignore case") << 0 << "żółk" << 0 << 2;
    QTest::newRow("upper-case Polish in data") << 1 << "łódź" << 1 << 3;
    QTest::newRow("one column only") << 0 << "kraków" << 0 << -1;
    QTest::newRow("all columns: a number as text") << 0 << "175,5" << -1 << 1;
    // Empty text matches any non-Null value. From row 1 the Miasto column is Null, so the search
    // moves to row 2, while across all columns row 1 matches at once.
    QTest::newRow("Null in the column never matches, empty text") << 1 << "" << 1 << 2;
    QTest::newRow("empty text in all columns") << 1 << "" << -1 << 1;
}

void TestDlgZnajdz::szukanie()
{
    QFETCH(int, start);
    QFETCH(QString, tekst);
    QFETCH(int, kolumna);
    QFETCH(int, wiersz);
    FakeDesktop desktop;
    // A No is queued for a wrap question that must never come.
    desktop.msgAnswers << MsgAnswer::No;
    auto lista = pracownicy();
    lista->rs()->setAbsolutePosition(start);
    dlgZnajdz dlg(nullptr, lista.get());
    QCOMPARE(dlg.cmbKolumna()->ListCount(), 4);
    QCOMPARE(dlg.cmbKolumna()->ItemText(0), QStringLiteral("... (wszystkie)"));
    dlg.txtSzukaj()->setText(tekst);
    dlg.cmbKolumna()->SetValue(kolumna);
    QCOMPARE(dlg.Znajdz(), wiersz >= 0);
    if (wiersz >= 0) {
        QCOMPARE(lista->rs()->AbsolutePosition(), wiersz);
        QCOMPARE(wybrane(*lista), QList<int>{wiersz});
    } else {
        // A miss leaves the recordset at Eof with nothing selected.
        QVERIFY(lista->rs()->Eof());
        QVERIFY(wybrane(*lista).isEmpty());
    }
    QVERIFY(desktop.msgBoxes.isEmpty());
}

void TestDlgZnajdz::datyILiczbyJakWSiatce_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<int>("kolumna");
    QTest::addColumn<int>("wiersz"); // -1: nothing found
    // Column 1 uses Short Date, 2 a two-decimal format with thousands separator, 3 General Number.
    // '500,50' is found inside the amount shown for 1500.5, while '1500,5' matches no shown text.
    QTest::newRow("a date as shown, day below 10") << "06.09.2000" << 1 << 1;
    QTest::newRow("an amount as shown, two decimals") << "500,50" << 2 << 1;
    QTest::newRow("a general number") << "12,25" << 3 << 2;
    QTest::newRow("the stored form of an amount is not shown") << "1500,5" << 2 << -1;
}

// Dates and numbers are compared in the text the grid shows in their columns.
void TestDlgZnajdz::datyILiczbyJakWSiatce()
{
    QFETCH(QString, tekst);
    QFETCH(int, kolumna);
    QFETCH(int, wiersz);
    FakeDesktop desktop;
    desktop.msgAnswers << MsgAnswer::No;
    Lista lista(makeRows(
        {QStringLiteral("Nazwa"), QStringLiteral("Data"), QStringLiteral("Cena"), QStringLiteral("Ilosc")},
        {{QStringLiteral("Biurko"), QDate(2000, 10, 16), 20.0, 1.0},
         {QStringLiteral("Szafa"), QDate(2000, 9, 6), 1500.5, 2.0},
         {QStringLiteral("Krzesło"), QDateTime(QDate(2000, 9, 7), QTime(8, 30)), 3.0, 12.25}}));
    lista.grid()->Columns(1)->setNumberFormat(QStringLiteral("Short Date"));
    lista.grid()->Columns(2)->setNumberFormat(QStringLiteral("#,##0.00"));
    lista.grid()->Columns(3)->setNumberFormat(QStringLiteral("General Number"));
    dlgZnajdz dlg(nullptr, &lista);
    dlg.txtSzukaj()->setText(tekst);
    dlg.cmbKolumna()->SetValue(kolumna);
    QCOMPARE(dlg.Znajdz(), wiersz >= 0);
    if (wiersz >= 0)
        QCOMPARE(lista.rs()->AbsolutePosition(), wiersz);
}

void TestDlgZnajdz::kolejneTrafieniaIZawiniecie()
{
    FakeDesktop desktop;
    auto lista = pracownicy();
    dlgZnajdz dlg(nullptr, lista.get());
    // 'SKI' matches Kowalski at row 0 and Żółkiewski at row 2 regardless of case.
    dlg.txtSzukaj()->setText(QStringLiteral("SKI"));
    QVERIFY(dlg.Znajdz());
    QVERIFY(dlg.Znajdz()); // skips the row found last
    QCOMPARE(wybrane(*lista), (QList<int>{0, 2}));
    QVERIFY(!dlg.Znajdz()); // to the end without a match, no question on the way
    QVERIFY(lista->rs()->Eof());
    QVERIFY(desktop.msgBoxes.isEmpty());

    // The next search asks at once; Nie ends it.
    desktop.msgAnswers << MsgAnswer::No;
    QVERIFY(!dlg.Znajdz());
    QCOMPARE(desktop.msgBoxes.size(), 1);
    QCOMPARE(
        desktop.msgBoxes.last().text,
        QStringLiteral("Osiągnięty został ostatni wiersz tabeli. Chcesz rozpocząć przeszukiwanie od początku "
                       "tabeli?"));
    QCOMPARE(desktop.msgBoxes.last().style & Msg::Question, Msg::Question);

    // Tak starts again from the first row; the rows selected before stay selected.
    desktop.msgAnswers << MsgAnswer::Yes;
    // Yes restarts at row 0 and finds Kowalski there again; it is already selected, so the
    // selection does not change.
    QVERIFY(dlg.Znajdz());
    QCOMPARE(lista->rs()->AbsolutePosition(), 0);
    QCOMPARE(wybrane(*lista), (QList<int>{0, 2}));

    // After the user moves, the search begins at the new row.
    lista->rs()->setAbsolutePosition(1);
    dlg.txtSzukaj()->setText(QStringLiteral("nowak"));
    // Nowak at row 1 is appended after the earlier hits.
    QVERIFY(dlg.Znajdz());
    QCOMPARE(wybrane(*lista), (QList<int>{0, 2, 1}));
    // Two wrap questions in all: the one answered No and the one answered Yes.
    QCOMPARE(desktop.msgBoxes.size(), 2);
}

void TestDlgZnajdz::zamknieteOkno()
{
    FakeDesktop desktop;
    QStringList bledy;
    // A handler records the procedure of each reported error instead of showing it; the previous
    // handler is restored at the end.
    const ErrorHandler poprzedni =
        ErrorShowSetHandler([&](const QString& proc, const ErrInfo&) { bledy << proc; });
    auto lista = pracownicy();
    dlgZnajdz dlg(nullptr, lista.get());
    dlg.txtSzukaj()->setText(QStringLiteral("kow"));
    // Deleting the list clears the dialog's target, and the search then reports an error under
    // Znajdź.
    lista.reset();
    QVERIFY(!dlg.Cel());
    QVERIFY(!dlg.Znajdz());
    QCOMPARE(bledy, QStringList{QStringLiteral("Znajdź")});

    // A window without a grid offers only "... (wszystkie)" and the search reports it.
    QWidget bezSiatki;
    // A plain QWidget is no list window, so the dialog has only the all-columns item and its
    // search reports a second error.
    dlgZnajdz pusty(nullptr, &bezSiatki);
    QCOMPARE(pusty.cmbKolumna()->ListCount(), 1);
    QVERIFY(!pusty.Znajdz());
    QCOMPARE(bledy.size(), 2);
    ErrorShowSetHandler(poprzedni);
}

void TestDlgZnajdz::anulujZatrzymujeDlugieSzukanie_data()
{
    QTest::addColumn<bool>("szybko");
    QTest::newRow("rows shown as they pass") << false;
    QTest::newRow("quick search") << true;
}

void TestDlgZnajdz::anulujZatrzymujeDlugieSzukanie()
{
    QFETCH(bool, szybko);
    FakeDesktop desktop;
    // 100000 rows, none containing 'Biurko', so only Anuluj can end the search before the last
    // row.
    Lista lista(std::make_unique<TestRowSource>(QStringList{QStringLiteral("Nr"), QStringLiteral("Nazwa")},
                                                100000, [](int r, int f) -> QVariant {
                                                    if (f == 0)
                                                        return r;
                                                    return QStringLiteral("Krzesło %1").arg(r);
                                                }));
    lista.resize(400, 300);
    lista.show();
    dlgZnajdz dlg(nullptr, &lista);
    // Kept alive on close so its state can still be checked after Anuluj.
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    // Both the row-by-row display and the quick search, chosen by the checkbox, must let events
    // through.
    dlg.cbUkryj()->setChecked(szybko);
    dlg.txtSzukaj()->setText(QStringLiteral("Biurko"));
    dlg.show();
    bool szukalo = false;
    // The first events let through stop the search.
    QTimer::singleShot(0, &dlg, [&] {
        // Records that a search is running when the timer fires, then cancels it.
        szukalo = dlg.Szuka();
        dlg.cmdAnuluj()->click();
    });
    QElapsedTimer czas;
    czas.start();
    QVERIFY(!dlg.Znajdz());
    QVERIFY(szukalo);
    QVERIFY(!dlg.Szuka());
    QVERIFY2(!lista.rs()->Eof(), "the search stopped before the last row");
    QVERIFY(dlg.isVisible()); // Anuluj during a search keeps the dialog
    QVERIFY(czas.elapsed() < 60000);
    // Idle, Anuluj closes.
    dlg.cmdAnuluj()->click();
    QVERIFY(!dlg.isVisible());
}

void TestDlgZnajdz::zamkniecieWTrakcieTylkoZatrzymuje()
{
    FakeDesktop desktop;
    Lista lista(std::make_unique<TestRowSource>(QStringList{QStringLiteral("Nr")}, 100000,
                                                [](int r, int) -> QVariant { return r; }));
    // Quick search is stored as 0 while the checkbox is ticked, so the stored value shows when the
    // choice is saved.
    RegParProgSet(QStringLiteral("Szybkie wyszukiwanie"), QStringLiteral("0"));
    auto* dlg = new dlgZnajdz(nullptr, &lista);
    QPointer<dlgZnajdz> straz(dlg);
    dlg->txtSzukaj()->setText(QStringLiteral("x"));
    dlg->cbUkryj()->setChecked(true);
    dlg->show();
    // The close request arrives during the search. It must stop the search only, leave the dialog
    // open and save nothing.
    QTimer::singleShot(0, dlg, [dlg] { dlg->close(); });
    QVERIFY(!dlg->Znajdz());
    QVERIFY(straz && dlg->isVisible());
    QCOMPARE(RegParProgRead(QStringLiteral("Szybkie wyszukiwanie"), QStringLiteral("0")),
             QStringLiteral("0"));
    // Idle, the close box closes it and keeps the quick-search choice.
    dlg->close();
    // Closed while idle, the dialog deletes itself, which clears the guard pointer, and the ticked
    // checkbox is saved as 1.
    QTRY_VERIFY(!straz);
    QCOMPARE(RegParProgRead(QStringLiteral("Szybkie wyszukiwanie"), QStringLiteral("0")),
             QStringLiteral("1"));
}

QTEST_MAIN(TestDlgZnajdz)
#include "tst_dlgZnajdz.moc"
