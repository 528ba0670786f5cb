/*
 * Exercises the employee list window karSWPRA on a database seeded through jet::Recordset by
 * slownik, pracownik and Kadra. Each test creates RejestryFixture first, then Kadra, then the
 * window, so the window's first query already sees the seeded rows. Results are read back as key
 * lists in the recordset's current order through klucze. To force failures, obokZmien or a raw
 * sqlite3 handle changes the database file through a second connection beside the program's own.
 * Some tests swap the static card callback with KartaSet and reset it to null at the end.
 */
#include "../registers/RejestryFixture.h"
#include "DataGrid.h"
#include "DzError.h"
#include "ModSysForm.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "PracownikKarta.h"
#include "WindowRegistry.h"
#include "karSWPRA.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <sqlite3.h>

// The employee list on a fixture database: outer joins, quick filters, stored filter and order checked,
// delete in one transaction, the card opened for the current row.
class TestKarSWPRA : public QObject
{
    Q_OBJECT
private slots:
    void listaZPustymiSlownikami();
    void filtrySzybkie_data();
    void filtrySzybkie();
    void filtrZapisany();
    void porzadekZmieniony();
    void naglowekZachowujeFiltr();
    void usunPrzenosiPrzedmioty();
    void usunWJednejTransakcji();
    void kartaDlaBiezacegoWiersza();
    void nowyPracownikOdImienia();
};

namespace {

// Changes the open database through a connection of its own, beside the program's.
void obokZmien(const char* sql)
{
    // QVERIFY returns from this void helper on failure, so the statement is then not run.
    sqlite3* db = nullptr;
    QVERIFY(sqlite3_open(QFile::encodeName(BazaDatabase.Name()).constData(), &db) == SQLITE_OK);
    // The schema names the program's collation; a bytewise one of that name lets it be read.
    sqlite3_create_collation(db, "JETPL", SQLITE_UTF8, nullptr,
                             [](void*, int na, const void* a, int nb, const void* b) {
                                 // Bytewise comparison over the shorter length, with ties broken
                                 // by length, so a prefix sorts first. For example "ab" against
                                 // "abc" gives memcmp 0 and then 2 - 3 = -1.
                                 const int c = std::memcmp(a, b, size_t(std::min(na, nb)));
                                 return c != 0 ? c : na - nb;
                             });
    // On failure the message comes from the connection's last error.
    QVERIFY2(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sqlite3_errmsg(db));
    sqlite3_close(db);
}

qint32 slownik(const QString& tabela, const QString& nazwa)
{
    // Works for any table with a Nazwa column whose first field is the key.
    jet::Recordset rs = BazaDatabase.OpenRecordset(tabela, jet::dbOpenTable);
    rs.AddNew();
    // The key is read from field 0 straight after AddNew and before Update, so this depends on the
    // recordset filling the autonumber at AddNew.
    const qint32 klucz = rs.Fields(0).Value().toInt();
    rs.Fields(QStringLiteral("Nazwa")) = nazwa;
    rs.Update();
    rs.Close();
    return klucz;
}

// jet::Value lets a caller pass null for the first name, group or department.
qint32 pracownik(const QString& nazwisko, const jet::Value& imie, const jet::Value& grupa,
                 const jet::Value& dzial, const QString& pokoj = QString())
{
    jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("swpra"), jet::dbOpenTable);
    rs.AddNew();
    const qint32 klucz = rs.Fields(QStringLiteral("indpra")).Value().toInt();
    rs.Fields(QStringLiteral("Nazwisko")) = nazwisko;
    rs.Fields(QStringLiteral("Imie")) = imie;
    rs.Fields(QStringLiteral("Indgpc")) = grupa;
    rs.Fields(QStringLiteral("Indkom")) = dzial;
    // An empty pokoj leaves Numpok unset rather than writing an empty string.
    if (!pokoj.isEmpty())
        rs.Fields(QStringLiteral("Numpok")) = pokoj;
    rs.Update();
    rs.Close();
    return klucz;
}

// Employees: two in a proper group and department, one with no group, one whose department is gone, one
// without a first name.
struct Kadra
{
    // Keys returned by the inserts. The tests compare against these rather than fixed numbers.
    qint32 grupa, dzial, jan, janina, obrien, bezGrupy, bezImienia;
    Kadra()
    {
        grupa = slownik(QStringLiteral("swgpc"), QStringLiteral("Biuro"));
        dzial = slownik(QStringLiteral("swkom"), QStringLiteral("Kadry"));
        jan =
            pracownik(QStringLiteral("Kowalski"), QStringLiteral("Jan"), grupa, dzial, QStringLiteral("101"));
        janina =
            pracownik(QStringLiteral("Nowak"), QStringLiteral("Janina"), grupa, dzial, QStringLiteral("202"));
        // Department 999 matches no swkom row, since only one department is inserted.
        obrien = pracownik(QStringLiteral("O'Brien"), QStringLiteral("Sean"), jet::Value::null(), 999,
                           QStringLiteral("110"));
        bezGrupy = pracownik(QStringLiteral("Janowski"), QStringLiteral("Piotr"), jet::Value::null(), dzial);
        bezImienia = pracownik(QStringLiteral("Zieliński"), jet::Value::null(), grupa, jet::Value::null());
    }
};

// Reads column 0 of every row up to FullCount in the recordset's current order. Tests that check
// sorting therefore compare this list unsorted.
QList<qint32> klucze(karSWPRA& okno)
{
    QList<qint32> k;
    DataRecordset* rs = okno.DataSource()->Recordset();
    const int n = rs->FullCount();
    for (int i = 0; i < n; ++i)
        k << rs->ValueAt(i, 0).toInt();
    return k;
}

// Used where only the set of rows matters, not their order.
QList<qint32> posortowane(QList<qint32> k)
{
    std::sort(k.begin(), k.end());
    return k;
}

} // namespace

void TestKarSWPRA::listaZPustymiSlownikami()
{
    RejestryFixture f;
    const Kadra k;
    karSWPRA okno;
    // Checks the grid's model for consistency while the test runs and reports through QtTest.
    QAbstractItemModelTester tester(okno.grid()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // All five employees come back, including those with a null or dangling group or department.
    QCOMPARE(posortowane(klucze(okno)), (QList<qint32>{k.jan, k.janina, k.obrien, k.bezGrupy, k.bezImienia}));
    DataRecordset* rs = okno.DataSource()->Recordset();
    rs->FindFirst(QStringLiteral("indpra"), k.bezImienia);
    QVERIFY(!rs->NoMatch());
    // With a null first name the combined column still holds the surname followed by a trailing
    // space.
    QCOMPARE(rs->Fields(QStringLiteral("NazwiskoImie")).toString(), QStringLiteral("Zieliński "));
    QVERIFY(rs->Fields(3).isNull());
    QCOMPARE(okno.grid()->ColumnsCount(), 12);
    // Column 4, counting from 0, is the combined name. It is column 5 in the 1-based order strings
    // used by the tests below.
    QCOMPARE(okno.grid()->Columns(4)->Caption(), QStringLiteral("Nazwisko, imię"));
    QCOMPARE(okno.grid()->Columns(9)->Caption(), QStringLiteral("Nr kołnierza"));
    QVERIFY(f.bledy.isEmpty());
}

void TestKarSWPRA::filtrySzybkie_data()
{
    QTest::addColumn<QString>("nazwisko");
    QTest::addColumn<QString>("pokoj");
    QTest::addColumn<QStringList>("oczekiwane");
    // "jan" matches the surname prefix of bezGrupy and the first name of jan exactly. janina's
    // first name merely starts with it and is not matched.
    QTest::newRow("Jan: surnames from Jan, first name Jan") << "jan"
                                                            << "" << QStringList{"jan", "bezGrupy"};
    QTest::newRow("apostrophe") << "O'Brien"
                                << "" << QStringList{"obrien"};
    // A leading star matches surnames ending in "ski", including the one with a Polish letter.
    QTest::newRow("leading star") << "*ski"
                                  << "" << QStringList{"jan", "bezGrupy", "bezImienia"};
    // Rooms 101 and 110 start with "1"; 202 does not.
    QTest::newRow("room prefix") << ""
                                 << "1" << QStringList{"jan", "obrien"};
    // A quote in the room filter yields an empty list rather than an error, as filtrySzybkie also
    // checks that f.bledy is empty.
    QTest::newRow("room with quote") << ""
                                     << "1'" << QStringList{};
    // "*" matches any surname, and room "20" narrows the result to 202.
    QTest::newRow("both") << "*"
                          << "20" << QStringList{"janina"};
}

void TestKarSWPRA::filtrySzybkie()
{
    QFETCH(QString, nazwisko);
    QFETCH(QString, pokoj);
    QFETCH(QStringList, oczekiwane);
    RejestryFixture f;
    const Kadra k;
    const QHash<QString, qint32> nazwy = {{"jan", k.jan},
                                          {"janina", k.janina},
                                          {"obrien", k.obrien},
                                          {"bezGrupy", k.bezGrupy},
                                          {"bezImienia", k.bezImienia}};
    QList<qint32> spodziewane;
    for (const QString& n : oczekiwane)
        spodziewane << nazwy.value(n);
    karSWPRA okno;
    okno.txtNazwisko()->setText(nazwisko);
    okno.txtNumpok()->setText(pokoj);
    // The quick filters apply only when cmdWybierz is clicked.
    okno.findChild<QPushButton*>(QStringLiteral("cmdWybierz"))->click();
    QCOMPARE(posortowane(klucze(okno)), posortowane(spodziewane));
    QVERIFY(f.bledy.isEmpty());
}

void TestKarSWPRA::filtrZapisany()
{
    RejestryFixture f;
    const Kadra k;
    karSWPRA okno;
    // The stored condition doubles the quote inside its LIKE pattern. The third and fourth
    // arguments come back as FiltrOpis and FiltrNazwaTekst.
    okno.KarRefresh(true, QStringLiteral(" And ( swpra.nazwisko & ' ' & swpra.imie LIKE '*o''b*' )"),
                    QString(), QStringLiteral("opis"), QStringLiteral("Irlandczycy"));
    QCOMPARE(klucze(okno), QList<qint32>{k.obrien});
    QCOMPARE(okno.FiltrNazwaTekst(), QStringLiteral("Irlandczycy"));
    QCOMPARE(okno.FiltrOpis(), QStringLiteral("opis"));

    // A tampered condition is refused with a message; the list shows every employee without a filter.
    okno.KarRefresh(true, QStringLiteral(" And ( swpra.indpra = 1 ) OR 1=1; DELETE FROM swpra"), QString(),
                    QString(), QStringLiteral("Zepsuty"));
    QCOMPARE(f.desktop.msgBoxes.size(), 1);
    QVERIFY(f.desktop.msgBoxes.last().text.contains(QStringLiteral("Zepsuty")));
    QVERIFY(okno.FiltrQueryTekst().isEmpty());
    QCOMPARE(klucze(okno).size(), 5);
    QVERIFY(f.bledy.isEmpty());
}

void TestKarSWPRA::porzadekZmieniony()
{
    RejestryFixture f;
    const Kadra k;
    // A stored order with an extra statement is rejected: Order falls back to "1", one box is
    // raised, and the lowest key, jan, comes first.
    RegParProgSet(QStringLiteral("Order Pracownicy"), QStringLiteral("5 DESC; DROP TABLE swpra"));
    {
        karSWPRA okno;
        QCOMPARE(okno.Order(), QStringLiteral("1"));
        QCOMPARE(f.desktop.msgBoxes.size(), 1);
        QCOMPARE(klucze(okno).first(), k.jan);
    }
    // Lower-case "desc" is accepted and normalised to "5 DESC", which puts bezImienia's surname
    // first.
    RegParProgSet(QStringLiteral("Order Pracownicy"), QStringLiteral("5 desc"));
    karSWPRA okno;
    QCOMPARE(okno.Order(), QStringLiteral("5 DESC"));
    QCOMPARE(klucze(okno).first(), k.bezImienia);
    // The valid order raises no new box, so the count stays at the earlier one.
    QCOMPARE(f.desktop.msgBoxes.size(), 1);
}

void TestKarSWPRA::naglowekZachowujeFiltr()
{
    RejestryFixture f;
    const Kadra k;
    karSWPRA okno;
    okno.KarRefresh(true, QStringLiteral(" And ( swpra.numpok Is Not Null )"), QString(), QString(),
                    QStringLiteral("Z pokojem"));
    // The header shows the column and the direction of the order.
    QHeaderView* naglowek = okno.grid()->horizontalHeader();
    // Turns the header's 0-based section back into the 1-based column used in Order, so both can
    // be compared as strings.
    auto znak = [naglowek] {
        return naglowek->isSortIndicatorShown()
                   ? QStringLiteral("%1 %2").arg(naglowek->sortIndicatorSection() + 1)
                         .arg(naglowek->sortIndicatorOrder() == Qt::AscendingOrder ? "ASC" : "DESC")
                   : QStringLiteral("brak");
    };
    // Section 4 becomes Order "5 ASC". Only three rows show, because the stored filter drops the
    // two employees without a room.
    emit naglowek->sectionClicked(4);
    QCOMPARE(okno.Order(), QStringLiteral("5 ASC"));
    QCOMPARE(znak(), QStringLiteral("5 ASC"));
    QCOMPARE(klucze(okno), (QList<qint32>{k.jan, k.janina, k.obrien}));
    // A second click on the same section flips the order to DESC.
    emit naglowek->sectionClicked(4);
    QCOMPARE(klucze(okno), (QList<qint32>{k.obrien, k.janina, k.jan}));
    QCOMPARE(znak(), QStringLiteral("5 DESC"));
    // The standard layout sorts by the first column descending at once and drops nothing else.
    okno.KarSaveParam(QStringLiteral("0"));
    QCOMPARE(okno.Order(), QStringLiteral("1 DESC"));
    QCOMPARE(znak(), QStringLiteral("1 DESC"));
    QCOMPARE(klucze(okno), (QList<qint32>{k.obrien, k.janina, k.jan}));
    QCOMPARE(RegParProgRead(QStringLiteral("Order Pracownicy"), QString()), QStringLiteral("1 DESC"));
    // A quick filter drops the stored one.
    okno.findChild<QPushButton*>(QStringLiteral("cmdWybierz"))->click();
    QVERIFY(okno.FiltrNazwaTekst().isEmpty());
    QCOMPARE(klucze(okno).size(), 5);
    QVERIFY(f.bledy.isEmpty());
    // A re-sort that fails (a table of the query gone) is reported; the order and its mark stay those of
    // the rows shown.
    obokZmien("ALTER TABLE swgpc RENAME TO swgpc_x");
    emit naglowek->sectionClicked(1);
    // The failed re-sort reports one error and keeps the previous order, header mark and rows.
    QCOMPARE(f.bledy, QStringList{QStringLiteral("Pracownicy:KarRefresh")});
    QCOMPARE(okno.Order(), QStringLiteral("1 DESC"));
    QCOMPARE(znak(), QStringLiteral("1 DESC"));
    QCOMPARE(klucze(okno).size(), 5);
}

void TestKarSWPRA::usunPrzenosiPrzedmioty()
{
    RejestryFixture f;
    const Kadra k;
    const qint32 rej = f.rejestr(QStringLiteral("Sprzęt"));
    const qint32 jego = f.przedmiot(rej, k.janina);
    // Key 4242 belongs to no employee.
    const qint32 sieroty = f.przedmiot(rej, 4242); // left behind by an employee deleted earlier
    const qint32 cudzy = f.przedmiot(rej, k.jan);
    karSWPRA okno;
    DataRecordset* rs = okno.DataSource()->Recordset();
    rs->FindFirst(QStringLiteral("indpra"), k.janina);
    f.desktop.msgAnswers << MsgAnswer::Yes;
    // Deleting janina releases her item and the orphan by setting their indpra to 0, and leaves
    // jan's item untouched.
    okno.cmdUsun_Click();
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
    // The confirmation text names the employee as surname then first name.
    QVERIFY(f.desktop.msgBoxes.first().text.contains(QStringLiteral("Nowak Janina")));
    QVERIFY(!klucze(okno).contains(k.janina));
    QCOMPARE(okno.DataSource()->Recordset()->Fields(0).toInt(), k.obrien); // the next row becomes current
    QCOMPARE(f.stan(QStringLiteral("SELECT indkvi, indpra FROM kvkar ORDER BY indkvi")),
             QStringLiteral("%1|0\n%2|0\n%3|%4").arg(jego).arg(sieroty).arg(cudzy).arg(k.jan));

    // Nie keeps the employee.
    f.desktop.msgAnswers << MsgAnswer::No;
    okno.cmdUsun_Click();
    QCOMPARE(klucze(okno).size(), 4);
}

void TestKarSWPRA::usunWJednejTransakcji()
{
    RejestryFixture f;
    const Kadra k;
    const qint32 rej = f.rejestr(QStringLiteral("Sprzęt"));
    f.przedmiot(rej, k.jan);
    karSWPRA okno;
    okno.DataSource()->Recordset()->FindFirst(QStringLiteral("indpra"), k.jan);
    const QByteArray plik = QFile::encodeName(BazaDatabase.Name());
    sqlite3* obcy = nullptr;
    QCOMPARE(sqlite3_open(plik.constData(), &obcy), SQLITE_OK);
    // The trigger aborts any update of kvkar, so releasing jan's items fails partway through the
    // delete.
    QCOMPARE(sqlite3_exec(obcy,
                          "CREATE TRIGGER blokada BEFORE UPDATE ON kvkar BEGIN SELECT RAISE(ABORT, 'x'); END",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    f.desktop.msgAnswers << MsgAnswer::Yes;
    okno.cmdUsun_Click();
    // Dropped right after the click so that the checks below and the fixture teardown can use
    // kvkar again.
    QCOMPARE(sqlite3_exec(obcy, "DROP TRIGGER blokada", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(obcy);
    QCOMPARE(f.bledy, QStringList{QStringLiteral("Pracownicy:UsunClick")});
    // The employee and its item both remain, so the delete and the item update were undone
    // together.
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM swpra WHERE indpra = ?"), {k.jan}), 1);
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM kvkar WHERE indpra = ?"), {k.jan}), 1);
}

void TestKarSWPRA::kartaDlaBiezacegoWiersza()
{
    RejestryFixture f;
    const Kadra k;
    QStringList wywolania;
    // Replaces the static card opener. The callback also checks that the list window is the parent
    // passed in.
    karSWPRA::KartaSet([&](QWidget* rodzic, const QString& tag, qint32 indpra) {
        QVERIFY(qobject_cast<karSWPRA*>(rodzic));
        wywolania << tag + QLatin1Char(':') + QString::number(indpra);
    });
    {
        karSWPRA okno;
        okno.DataSource()->Recordset()->FindFirst(QStringLiteral("indpra"), k.obrien);
        // A double-click opens "Popraw" with the current row's key; cmdNowy passes "Nowy" with 0.
        emit okno.grid()->DblClick();
        okno.cmdNowy_Click();
        QCOMPARE(wywolania,
                 (QStringList{QStringLiteral("Popraw:%1").arg(k.obrien), QStringLiteral("Nowy:0")}));
        // An empty list opens nothing for Popraw.
        okno.txtNazwisko()->setText(QStringLiteral("nikt"));
        // Re-queries with the quick filter "nikt", which matches no one. Popraw then has no
        // current row and opens nothing.
        okno.KarRefresh(false);
        okno.cmdPopraw_Click();
        QCOMPARE(wywolania.size(), 2);
    }
    // A user who may only view: Nowy disabled and refused, Popraw still opens the card.
    UzytPoziom = QStringLiteral("P");
    karSWPRA okno;
    QVERIFY(!okno.findChild<QPushButton*>(QStringLiteral("cmdNowy"))->isEnabled());
    okno.cmdNowy_Click();
    okno.cmdPopraw_Click();
    QCOMPARE(wywolania.size(), 3);
    QVERIFY(wywolania.last().startsWith(QStringLiteral("Popraw:")));
    // Resetting the static callback keeps it from reaching later tests.
    karSWPRA::KartaSet(nullptr);
}

// Nowy of the list: the employee card takes the typing from the first name on.
void TestKarSWPRA::nowyPracownikOdImienia()
{
    RejestryFixture f;
    const Kadra k;
    // The real card opener is installed, so a dokSWPRA actually opens.
    karSWPRA::KartaSet(PracownikKartaPokaz);
    karSWPRA okno;
    // The list is shown and exposed so that the card can become the active window and take focus.
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    okno.cmdNowy_Click();
    QWidget* karta = nullptr;
    QVERIFY(FormFind(QStringLiteral("dokSWPRA"), karta));
    QVERIFY(QTest::qWaitForWindowActive(karta));
    // Focus arrives through queued events, so the comparison is polled until txtImie holds it.
    QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                 QStringLiteral("txtImie"));
    // The card is unloaded and its deferred deletion delivered here, because RejestryFixture alone
    // is not relied on to do so.
    WindowRegistry::Unload(karta);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    karSWPRA::KartaSet(nullptr);
}

// The moc include is required because the Q_OBJECT test class is defined in this .cpp.
QTEST_MAIN(TestKarSWPRA)
#include "tst_karSWPRA.moc"
