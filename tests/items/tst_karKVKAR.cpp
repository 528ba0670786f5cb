/*
 * Drives the item list window karKVKAR against a fixture database and checks what it lists, sums,
 * deletes and refreshes, how wide its columns are and where a card opened from it puts the focus.
 * The database tests build a PrzedmiotyFixture, then a Sklad that adds the dictionaries and items,
 * open the window, and read its recordset through klucze or measure its grid through potrzebna.
 * Each such test ends by requiring that the fixture's bledy list is empty. Tests that set the
 * stored "Order Przedmioty" set it back to "1" before they end, and card tests unload the dokKVKAR
 * card before the fixture goes.
 */
#include "DataGrid.h"
#include "FakeMainWindow.h"
#include "FlexGrid.h"
#include "JetWindowSource.h"
#include "ModSysLayout.h"
#include "ModSysForm.h"
#include "PrzedmiotyFixture.h"
#include "PrzedmiotyLista.h"
#include "Twips.h"
#include "VorCombo.h"
#include "WindowRegistry.h"
#include "dokKVKAR.h"
#include "jet/sql/JetWatch.h"
#include "karKVKAR.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionViewItem>

// Registers PrzedmiotyFiltr with the meta-type system, which QTest::addColumn and QFETCH need in
// order to carry it as a data column of warunek.
Q_DECLARE_METATYPE(PrzedmiotyFiltr)

// The item list on a fixture database: the quick-filter condition, the three kinds of owner, a stored
// filter on the owner column, the sums row, deletes in one transaction and the row kept after a reload.
class TestKarKVKAR : public QObject
{
    Q_OBJECT
private slots:
    void warunek_data();
    void warunek();
    void listaWlasciciele();
    void wszystkieRejestry();
    void filtrTekstowyIZapisany();
    void sumy();
    void usunKilkaZAwaria();
    void odswiezWierszZachowujeMiejsce();
    void ostatniWierszBezCzytaniaSrodka();
    void liczenieJakLista();
    void fokusKarty_data();
    void fokusKarty();
    void kolumnyMieszczaTeksty();
    void kolumnyPoZmianieRejestru();
    void kolumnaLpMiesciNumery();
    void zapisKartyNieRosnie_data();
    void zapisKartyNieRosnie();
};

namespace {

// Adds one row with the given Nazwa to a dictionary table and returns its key as the largest value
// of the key column, so it relies on a new row getting the largest key of its table.
qint32 slownik(const char* tabela, const char* kolumna, const QString& nazwa)
{
    BazaDatabase.Execute(QStringLiteral("INSERT INTO %1 (Nazwa) VALUES (?)").arg(QLatin1String(tabela)),
                         {nazwa});
    return qint32(PrzedmiotyFixture::liczba(
        QStringLiteral("SELECT Max(%1) FROM %2").arg(QLatin1String(kolumna), QLatin1String(tabela))));
}

// Items with a group and a state, as the list shows them.
struct Sklad
{
    // Keys of the group and state rows the constructor creates; dodaj uses them for every item
    // unless told otherwise, and a test may reassign stan so that later items take another state.
    qint32 grupa, stan;
    // Must run after the fixture has opened BazaDatabase, since it writes the group "Komputery",
    // the state "Dobry" and the company row at once.
    Sklad()
    {
        grupa = slownik("swgkv", "Indgkv", QStringLiteral("Komputery"));
        stan = slownik("swskv", "Indskv", QStringLiteral("Dobry"));
        // The owner selector takes its two special rows from the company row.
        BazaDatabase.Execute(QStringLiteral("INSERT INTO dbfir (nazwa) VALUES ('Firma')"));
    }
    // Adds an item and returns its key as Max(indkvi). A rejestr of 0 means the current register
    // RejestrBiezacy.Indrkv, and a negative grupaPrz means the Sklad's own group, so passing 999
    // makes an item whose group row does not exist. Miesiac and Rok are always written as 0.
    qint32 dodaj(const QString& nazwa, qint32 wlasciciel, const jet::Value& ilosc = 1.0,
                 const jet::Value& cena = jet::Value::null(), qint32 rejestr = 0, qint32 grupaPrz = -1)
    {
        BazaDatabase.Execute(
            QStringLiteral(
                "INSERT INTO kvkar (Indrkv, Nazwa, Indskv, Indgkv, Indpra, Ilosc, Cenazak, Miesiac, "
                "Rok) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0)"),
            {rejestr ? rejestr : RejestrBiezacy.Indrkv, nazwa, stan, grupaPrz < 0 ? grupa : grupaPrz,
             wlasciciel, ilosc, cena});
        return qint32(PrzedmiotyFixture::liczba(QStringLiteral("SELECT Max(indkvi) FROM kvkar")));
    }
};

// The width a cell of the grid needs to show the text whole, a pixel more for the grid line.
int potrzebna(DataGrid* g, const QString& tekst)
{
    // Builds the style option as an item view builds it for a plain text cell: the grid's palette
    // and state, its font and only the display feature, so the measured size follows the font the
    // grid has now.
    QStyleOptionViewItem o;
    o.initFrom(g);
    o.font = g->font();
    o.features = QStyleOptionViewItem::HasDisplay;
    o.text = tekst;
    return g->style()->sizeFromContents(QStyle::CT_ItemViewItem, &o, QSize(), g).width() + 1;
}

// Returns the keys (column 0) of every row the list's recordset counts, from index 0 to
// FullCount() - 1, sorted ascending so that tests compare sets of items without depending on the
// list's order.
QList<qint32> klucze(karKVKAR& okno)
{
    QList<qint32> k;
    DataRecordset* rs = okno.DataSource()->Recordset();
    const int n = rs->FullCount();
    for (int i = 0; i < n; ++i)
        k << rs->ValueAt(i, 0).toInt();
    std::sort(k.begin(), k.end());
    return k;
}

} // namespace

// Each row pairs a filter with the exact SQL fragment and description PrzedmiotyWarunek must give.
// Note the "+" before kvkar.indrkv in the register condition, the doubled apostrophe in LIKE
// texts, and that the description names the register only when wszystkieRejestry is set.
void TestKarKVKAR::warunek_data()
{
    QTest::addColumn<PrzedmiotyFiltr>("filtr");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("opis");
    PrzedmiotyFiltr f;
    f.rejestr = 7;
    // Only the register is set: the condition names it, the description stays empty.
    QTest::newRow("rejestr") << f << " AND +kvkar.indrkv = 7 "
                             << "";
    PrzedmiotyFiltr w;
    w.wszystkieRejestry = true;
    QTest::newRow("wszystkie") << w << ""
                               << "Wszystkie rejestry; ";
    PrzedmiotyFiltr g = w;
    g.grupa = 3;
    g.grupaTekst = QStringLiteral("Meble");
    QTest::newRow("grupa") << g << " AND kvkar.indgkv = 3 "
                           << "Wszystkie rejestry; Grupa = Meble; ";
    PrzedmiotyFiltr k = w;
    k.pracownik = -1;
    k.pracownikTekst = QStringLiteral("[Kosz]");
    // Owner -1 is given its own condition, written with the literal value and described by the
    // owner text passed in.
    QTest::newRow("kosz") << k << " AND kvkar.indpra = -1 "
                          << "Wszystkie rejestry; Użytkownik = [Kosz]; ";
    PrzedmiotyFiltr m = w;
    m.pracownik = 0;
    m.pracownikTekst = QStringLiteral("[Magazyn]");
    QTest::newRow("magazyn") << m << " AND kvkar.indpra = 0 "
                             << "Wszystkie rejestry; Użytkownik = [Magazyn]; ";
    PrzedmiotyFiltr n = w;
    n.nazwa = QStringLiteral("O'Brien");
    // The apostrophe of O'Brien is doubled inside the LIKE literal, while the description shows
    // the text as typed.
    QTest::newRow("apostrof") << n << " AND kvkar.nazwa LIKE 'O''Brien*' "
                              << "Wszystkie rejestry; Nazwa = O'Brien; ";
    PrzedmiotyFiltr r;
    r.rejestr = 2;
    r.pracownik = 5;
    r.pracownikTekst = QStringLiteral("Nowak Jan");
    r.nazwa = QStringLiteral("Lap");
    r.numkvi = QStringLiteral("12/");
    r.numser = QStringLiteral("X'");
    // Every quick filter at once: the conditions follow in the order register, owner, name,
    // inventory number, serial number, each separated by two spaces, and the apostrophe in "X'" is
    // doubled before the "*".
    QTest::newRow("razem")
        << r
        << " AND +kvkar.indrkv = 2  AND kvkar.indpra = 5  AND kvkar.nazwa LIKE 'Lap*'  AND "
           "kvkar.numkvi LIKE '12/*'  AND kvkar.numser LIKE 'X''*' "
        << "Użytkownik = Nowak Jan; Nazwa = Lap; Nr kvolancyjny = 12/; Nr seryjny = X'; ";
}

void TestKarKVKAR::warunek()
{
    QFETCH(PrzedmiotyFiltr, filtr);
    QFETCH(QString, sql);
    QFETCH(QString, opis);
    QString o;
    // PrzedmiotyWarunek returns the condition and fills its second argument with the description;
    // the test passes an empty string and compares both.
    QCOMPARE(PrzedmiotyWarunek(filtr, o), sql);
    QCOMPARE(o, opis);
}

// Eight items go in; six must be listed: those with an employee owner, the warehouse (0), the bin
// (-1), another bin value (-2), a missing group and no group or state at all. Left out are the
// owner 4242, who has no employee row, and the item in another register.
void TestKarKVKAR::listaWlasciciele()
{
    PrzedmiotyFixture f;
    Sklad s;
    const qint32 jan = f.pracownik(QStringLiteral("Kowalski"));
    const qint32 u = s.dodaj(QStringLiteral("Laptop"), jan);
    const qint32 mag = s.dodaj(QStringLiteral("Biurko"), 0);
    const qint32 kosz = s.dodaj(QStringLiteral("Krzesło"), -1);
    const qint32 kosz2 = s.dodaj(QStringLiteral("Szafa"), -2);
    s.dodaj(QStringLiteral("Sierota"), 4242); // employee gone: not listed
    const qint32 bezGrupy =
        s.dodaj(QStringLiteral("Bez grupy"), 0, 1.0, jet::Value::null(), 0, 999); // group gone
    // Saved without group and state, as the card allows after "Nie" to its questions.
    BazaDatabase.Execute(
        QStringLiteral("INSERT INTO kvkar (Indrkv, Nazwa, Indpra, Ilosc, Cenazak, Miesiac, Rok) "
                       "VALUES (?, 'Bez niczego', ?, 2, 10, 0, 0)"),
        {RejestrBiezacy.Indrkv, jan});
    // The last insert made the largest key, so Max(indkvi) is the key of the item without group
    // and state.
    const qint32 bezNiczego = qint32(f.liczba(QStringLiteral("SELECT Max(indkvi) FROM kvkar")));
    s.dodaj(QStringLiteral("Obcy"), 0, 1.0, jet::Value::null(), f.rejestr(QStringLiteral("L")));
    karKVKAR okno;
    // bledy gathers the errors the code under test reported; opening the list must not add any.
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
    // Every item of the register, whatever its group or state.
    QCOMPARE(klucze(okno), (QList<qint32>{u, mag, kosz, kosz2, bezGrupy, bezNiczego}));
    DataRecordset* rs = okno.DataSource()->Recordset();
    const QList<std::tuple<qint32, QString, QString, QString>> wiersze = {
        {u, QStringLiteral("Kowalski Jan"), QStringLiteral("Komputery"), QStringLiteral("Dobry")},
        {mag, QStringLiteral("[Magazyn]"), QStringLiteral("Komputery"), QStringLiteral("Dobry")},
        {kosz2, QStringLiteral("[Kosz]"), QStringLiteral("Komputery"), QStringLiteral("Dobry")},
        {bezGrupy, QStringLiteral("[Magazyn]"), QString(), QStringLiteral("Dobry")},
        {bezNiczego, QStringLiteral("Kowalski Jan"), QString(), QString()}};
    // Finds each row by key and checks the joined texts: the employee shows as surname and first
    // name, owners 0 and -2 show as the bracketed special names, and a missing group or state
    // gives an empty text.
    for (const auto& [klucz, nazwa, grupa, stan] : wiersze) {
        rs->FindFirst(QStringLiteral("indkvi"), klucz);
        QCOMPARE(rs->Fields(QStringLiteral("Nazpra")).toString(), nazwa);
        QCOMPARE(rs->Fields(QStringLiteral("swgkv.Nazwa")).toString(), grupa);
        QCOMPARE(rs->Fields(QStringLiteral("swskv.Nazwa")).toString(), stan);
    }
    // The sums count them too.
    okno.KarSumuj(true);
    // Column 1 counts the six listed items. Column 14 adds their quantities: five of 1 and one of
    // 2 make 7. Column 17 adds the values: only "Bez niczego" has a price, 2 × 10 = 20, shown as
    // "20,00".
    QCOMPARE(okno.gridSuma()->TextMatrix(0, 1), QStringLiteral("6"));
    QCOMPARE(okno.gridSuma()->TextMatrix(0, 14), QStringLiteral("7"));
    QCOMPARE(okno.gridSuma()->TextMatrix(0, 17), QStringLiteral("20,00"));
    // The owner selector's bin means exactly -1.
    okno.cmbPracownik()->SetValue(-1);
    // Only kosz has owner -1; kosz2, with owner -2, is shown as "[Kosz]" too but does not pass
    // this filter.
    QCOMPARE(klucze(okno), QList<qint32>{kosz});
    QCOMPARE(okno.FiltrOpis(), QStringLiteral("Użytkownik = [Kosz]; "));
    QVERIFY(f.bledy.isEmpty());
}

// The main window's "Wszystkie rejestry" check mark widens the list to every register and back.
void TestKarKVKAR::wszystkieRejestry()
{
    // The list reads the QAction with the object name "mnuRSWszystkie" from the main window, so
    // the action is added there before the list opens.
    PrzedmiotyFixture f;
    Sklad s;
    FakeMainWindow glowne;
    auto* wszystkie = new QAction(&glowne);
    wszystkie->setObjectName(QStringLiteral("mnuRSWszystkie"));
    wszystkie->setCheckable(true);
    glowne.addAction(wszystkie);
    const qint32 nasz = s.dodaj(QStringLiteral("Biurko"), 0);
    const qint32 obcy =
        s.dodaj(QStringLiteral("Szafa"), -1, 1.0, jet::Value::null(), f.rejestr(QStringLiteral("L")));
    karKVKAR okno;
    // Unchecked, only the current register's item is listed and the description is empty.
    QCOMPARE(klucze(okno), QList<qint32>{nasz});
    QCOMPARE(okno.FiltrOpis(), QString());
    wszystkie->setChecked(true);
    // Checking the action alone changes nothing shown; KarRefresh makes the list take it up.
    okno.KarRefresh(false);
    QCOMPARE(klucze(okno), (QList<qint32>{nasz, obcy}));
    QCOMPARE(okno.FiltrOpis(), QStringLiteral("Wszystkie rejestry; "));
    // The other filters still narrow it.
    okno.cmbPracownik()->SetValue(-1);
    QCOMPARE(klucze(okno), QList<qint32>{obcy});
    QCOMPARE(okno.FiltrOpis(), QStringLiteral("Wszystkie rejestry; Użytkownik = [Kosz]; "));
    wszystkie->setChecked(false);
    // With the action unchecked again, the bin filter set above still holds, and the current
    // register's only item belongs to the warehouse, so nothing is left.
    okno.RejestrChange();
    QVERIFY(klucze(okno).isEmpty());

    // A register in the user's exclusion list is left out, unless his access list names it.
    const qint32 ukryty = f.rejestr(QStringLiteral("L"));
    const qint32 wUkrytym = s.dodaj(QStringLiteral("Sejf"), 0, 1.0, jet::Value::null(), ukryty);
    const qint32 dozwolony = f.rejestr(QStringLiteral("L"));
    const qint32 wDozwolonym = s.dodaj(QStringLiteral("Regał"), 0, 1.0, jet::Value::null(), dozwolony);
    // Both new registers go into the exclusion list, but only dozwolony is also in the access
    // list; the owner filter is cleared so that only the register rules decide what shows.
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("WYKJKswrkv"),
                        QStringLiteral("%1,%2,").arg(ukryty).arg(dozwolony)));
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("UPRJKswrkv"), QStringLiteral("%1p,").arg(dozwolony)));
    okno.cmbPracownik()->SetValue(QVariant());
    wszystkie->setChecked(true);
    okno.KarRefresh(false);
    QList<qint32> widoczne = klucze(okno);
    std::sort(widoczne.begin(), widoczne.end());
    // Expected: the first two items and the one in the register the access list names, but not the
    // one in the register only excluded.
    QCOMPARE(widoczne, (QList<qint32>{nasz, obcy, wDozwolonym}));
    QVERIFY(!widoczne.contains(wUkrytym));
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
}

// The name box, a stored filter on the computed owner column and dropping that filter again,
// checked by the keys listed.
void TestKarKVKAR::filtrTekstowyIZapisany()
{
    PrzedmiotyFixture f;
    Sklad s;
    const qint32 jan = f.pracownik(QStringLiteral("Kowalski"));
    const qint32 obrien = s.dodaj(QStringLiteral("O'Brien monitor"), jan);
    const qint32 mag = s.dodaj(QStringLiteral("Biurko"), 0);
    const qint32 kosz = s.dodaj(QStringLiteral("Krzesło"), -1);
    karKVKAR okno;
    // The typed "o'b" matches "O'Brien monitor" despite differing case and the apostrophe.
    okno.txtNazwa()->setText(QStringLiteral("o'b"));
    okno.KarRefresh(false);
    QCOMPARE(klucze(okno), QList<qint32>{obrien});
    okno.txtNazwa()->clear();
    // A stored filter on the owner column reaches every kind of owner; its value is bound.
    okno.KarRefresh(true, QStringLiteral(" And ( nazpra = '[Magazyn]' Or nazpra = 'Kowalski Jan' )"),
                    QString(), QStringLiteral("opis"), QStringLiteral("Moje"));
    QCOMPARE(klucze(okno), (QList<qint32>{obrien, mag}));
    QVERIFY(okno.DataSource()->Parameters().size() == 2);
    okno.KarRefresh(true, QStringLiteral(" And ( nazpra = '[Kosz]' )"));
    QCOMPARE(klucze(okno), QList<qint32>{kosz});
    // Without UseFilter the stored filter is dropped again.
    okno.KarRefresh(false, QStringLiteral(" And ( nazpra = '[Kosz]' )"));
    // KarRefresh(false) lists all three items again and keeps no filter text, even though a filter
    // string is passed.
    QCOMPARE(klucze(okno).size(), 3);
    QVERIFY(okno.FiltrQueryTekst().isEmpty());
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
}

void TestKarKVKAR::sumy()
{
    PrzedmiotyFixture f;
    Sklad s;
    const qint32 jan = f.pracownik(QStringLiteral("Kowalski"));
    // Values are quantity × price: 2,5 × 1,2 = 3 and 3 × 1000,1 = 3000,3, with the Null price of
    // Papier adding nothing, so column 17 sums to 3003,30 while column 14 sums the quantities 2,5
    // + 0,25 + 3 = 5,75.
    s.dodaj(QStringLiteral("Kabel"), jan, 2.5, 1.2);
    s.dodaj(QStringLiteral("Papier"), 0, 0.25, jet::Value::null()); // a Null price adds nothing to the value
    s.dodaj(QStringLiteral("Toner"), -1, 3.0, 1000.1);
    karKVKAR okno;
    // Wide enough that the sums strip has room to be shown.
    okno.resize(1200, 600);
    okno.KarSumuj(true);
    QVERIFY(!okno.pboxSuma()->isHidden());
    FlexGrid* g = okno.gridSuma();
    QCOMPARE(g->TextMatrix(0, 1), QStringLiteral("3"));
    QCOMPARE(g->TextMatrix(0, 14), QStringLiteral("5,75"));
    QString wartosc = g->TextMatrix(0, 17);
    // Thousands may be grouped with a space or a no-break space depending on the locale, so both
    // are removed before comparing.
    wartosc.remove(QChar(0xA0)).remove(u' ');
    QCOMPARE(wartosc, QStringLiteral("3003,30"));
    // A filter the text search of which holds SQL words still sums; the warehouse alone.
    okno.txtNazwa()->setText(QStringLiteral("UNION ORDER FROM"));
    okno.KarRefresh(false);
    QCOMPARE(g->TextMatrix(0, 1), QStringLiteral("0"));
    QCOMPARE(g->TextMatrix(0, 14), QStringLiteral("0"));
    QCOMPARE(g->TextMatrix(0, 17), QStringLiteral("0,00"));
    okno.txtNazwa()->clear();
    // Setting the owner selector refreshes the list and the shown sums without a call to KarSumuj:
    // only Papier, in the warehouse, with 0,25.
    okno.cmbPracownik()->SetValue(0);
    QCOMPARE(g->TextMatrix(0, 1), QStringLiteral("1"));
    QCOMPARE(g->TextMatrix(0, 14), QStringLiteral("0,25"));
    // Hidden and shown again: computed from the current list.
    okno.KarSumuj(false);
    QVERIFY(okno.pboxSuma()->isHidden());
    okno.cmbPracownik()->SetValue(QVariant());
    okno.KarSumuj(true);
    QCOMPARE(g->TextMatrix(0, 1), QStringLiteral("3"));
    // Amounts are exact: 2,5 × 898,39 = 2 245,975 and 22 472,32 make 24 718,295, which shows the grosz
    // above.
    s.dodaj(QStringLiteral("Biurko"), 0, 2.5, 898.39);
    s.dodaj(QStringLiteral("Serwer"), 0, 1.0, 22472.32);
    okno.cmbPracownik()->SetValue(0);
    QCOMPARE(g->TextMatrix(0, 1), QStringLiteral("3"));
    wartosc = g->TextMatrix(0, 17);
    wartosc.remove(QChar(0xA0)).remove(u' ');
    QCOMPARE(wartosc, QStringLiteral("24718,30"));
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
}

// Two of four rows are selected and the delete of the second one is made to fail: nothing at all
// may change, so the first delete must be undone too. A second try without the failure deletes
// both.
void TestKarKVKAR::usunKilkaZAwaria()
{
    PrzedmiotyFixture f;
    Sklad s;
    QList<qint32> k;
    for (int i = 0; i < 4; ++i)
        k << s.dodaj(QStringLiteral("P%1").arg(i), 0);
    karKVKAR okno;
    // Selection bookmarks 0 and 2 are the first and third rows, that is k[0] and k[2], as the
    // final check of the remaining keys shows.
    okno.grid()->SelBookmarks().Add(0);
    okno.grid()->SelBookmarks().Add(2);
    // A snapshot of the whole database, compared after the failed delete.
    const QString przed = f.wszystko();
    // Arms a failure of the DELETE on kvkar for the row of k[2]; awariaKoniec disarms it after the
    // click.
    f.awaria("DELETE", "kvkar", QStringLiteral("old.indkvi = %1").arg(k[2]));
    // Answers Yes to the confirmation question the delete asks first.
    f.desktop.msgAnswers << MsgAnswer::Yes;
    okno.cmdUsun_Click();
    f.awariaKoniec();
    // The failure is reported once, under the name of the click handler, and the question counted
    // the two selected items.
    QCOMPARE(f.bledy, QStringList{QStringLiteral("Przedmioty:UsunClick")});
    QVERIFY(f.desktop.msgBoxes.first().text.startsWith(QStringLiteral("Zostało zaznaczonych 2 przedmiotów")));
    QCOMPARE(f.wszystko(), przed);

    f.bledy.clear();
    f.desktop.msgAnswers << MsgAnswer::Yes;
    okno.cmdUsun_Click();
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
    QCOMPARE(klucze(okno), (QList<qint32>{k[1], k[3]}));
    // After the delete the current row is k[1], the first item still listed.
    QCOMPARE(okno.DataSource()->Recordset()->Fields(0).toInt(), k[1]);
}

// Refreshing one row after a card edit keeps both the first visible row and the current item.
void TestKarKVKAR::odswiezWierszZachowujeMiejsce()
{
    PrzedmiotyFixture f;
    Sklad s;
    // The zero-padded names ("P000" to "P199") give two hundred rows, more than one screen.
    for (int i = 0; i < 200; ++i)
        s.dodaj(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), 0);
    karKVKAR okno;
    okno.resize(1000, 500);
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    okno.grid()->setFirstRow(50);
    // Makes the fourth visible row current, so the current row is not the top one.
    okno.grid()->setBookmark(okno.grid()->FirstRow() + 3);
    const int gora = okno.grid()->FirstRow();
    const int klucz = okno.DataSource()->Recordset()->Fields(0).toInt();
    // Refreshes the current item's row as after a "Popraw" edit.
    okno.KarRefreshRow(QStringLiteral("Popraw"), klucz);
    QCOMPARE(okno.grid()->FirstRow(), gora);
    QCOMPARE(okno.DataSource()->Recordset()->Fields(0).toInt(), klucz);
    QVERIFY(f.bledy.isEmpty());
}

// Sorted by a name that many items share, the list reaches its last row by counting, and every row then
// stands where the list's own query puts it.
void TestKarKVKAR::ostatniWierszBezCzytaniaSrodka()
{
    PrzedmiotyFixture f;
    Sklad s;
    // Seven hundred items get three names by i Mod 3, so each name is shared by about 233 rows and
    // the sort by name alone does not fix their order.
    BazaDatabase.Execute(
        QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 699) "
                       "INSERT INTO kvkar (Indrkv, Nazwa, Indpra, Ilosc, Miesiac, Rok) "
                       "SELECT ?, 'Krzesło ' & (i Mod 3), 0, 1, 0, 0 FROM c"),
        {RejestrBiezacy.Indrkv});
    // Stored before the window opens, since the list takes its order from it when it opens, which
    // the next check shows.
    RegParProgSet(QStringLiteral("Order Przedmioty"), QStringLiteral("13"));
    karKVKAR okno;
    QCOMPARE(okno.Order(), QStringLiteral("13"));
    QList<int> oczekiwane;
    // Runs the window's own query and parameters forward-only to get the order every row must
    // have.
    jet::Recordset wszystkie = BazaDatabase.OpenRecordset(okno.Zapytanie().sql, okno.Zapytanie().params,
                                                          jet::dbOpenForwardOnly, jet::dbReadOnly);
    for (; !wszystkie.Eof(); wszystkie.MoveNext())
        oczekiwane << int(wszystkie.GetInt64(0));
    wszystkie.Close();
    QCOMPARE(oczekiwane.size(), 700);
    DataRecordset* rs = okno.DataSource()->Recordset();
    rs->MoveLast();
    auto* zrodlo = dynamic_cast<JetWindowSource*>(okno.DataSource()->source());
    // The source must have reached the end by counting, having read fewer than all 700 rows from
    // the start.
    QVERIFY(zrodlo && zrodlo->Counted() && zrodlo->ReadFromStart() < 700);
    QCOMPARE(rs->AbsolutePosition(), 699);
    // Walks from the last row to the first, so the rows not read from the start must come out in
    // the same place as the full query puts them.
    for (int w = 699; w >= 0; --w)
        QCOMPARE(rs->ValueAt(w, 0).toInt(), oczekiwane[w]);
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
    // Restores the order "1" the other tests expect.
    RegParProgSet(QStringLiteral("Order Przedmioty"), QStringLiteral("1"));
}

// The quick count agrees with the list's own query under every quick filter, and a jump to the last row
// uses it unless a stored filter is set.
void TestKarKVKAR::liczenieJakLista()
{
    PrzedmiotyFixture f;
    Sklad s;
    const qint32 jan = f.pracownik(QStringLiteral("Kowalski"));
    const qint32 obcyRejestr = f.rejestr(QStringLiteral("L"));
    s.dodaj(QStringLiteral("Laptop"), jan);
    s.dodaj(QStringLiteral("Lampa"), jan, 1.0, jet::Value::null(), 0, 999); // group gone
    s.dodaj(QStringLiteral("Biurko"), 0);
    s.dodaj(QStringLiteral("Krzesło"), -1);
    s.dodaj(QStringLiteral("Szafa"), -2);
    s.dodaj(QStringLiteral("Sierota"), 4242); // employee gone: not listed
    s.dodaj(QStringLiteral("Lada"), 0, 1.0, jet::Value::null(), obcyRejestr);
    // Eight items in two registers: the employee, a missing group, the warehouse, -1, -2, a
    // missing employee, and two items in the other register.
    s.dodaj(QStringLiteral("Lustro"), 4242, 1.0, jet::Value::null(), obcyRejestr);

    // Builds a filter on the current register and lets the given lambda change it.
    const auto filtr = [&](auto&& zmien) {
        PrzedmiotyFiltr w;
        w.rejestr = RejestrBiezacy.Indrkv;
        zmien(w);
        return w;
    };
    const QList<std::pair<const char*, PrzedmiotyFiltr>> przypadki = {
        {"rejestr", filtr([](PrzedmiotyFiltr&) {})},
        {"pracownik", filtr([&](PrzedmiotyFiltr& w) { w.pracownik = jan; })},
        {"magazyn", filtr([](PrzedmiotyFiltr& w) { w.pracownik = 0; })},
        {"kosz", filtr([](PrzedmiotyFiltr& w) { w.pracownik = -1; })},
        {"grupa", filtr([&](PrzedmiotyFiltr& w) { w.grupa = s.grupa; })},
        {"nazwa", filtr([](PrzedmiotyFiltr& w) { w.nazwa = QStringLiteral("La"); })},
        {"wszystkie", filtr([](PrzedmiotyFiltr& w) { w.wszystkieRejestry = true; })},
        {"wszystkie bez obcego", filtr([&](PrzedmiotyFiltr& w) {
             w.wszystkieRejestry = true;
             w.wykluczone = {obcyRejestr};
         })},
    };
    // For each filter, the count of the list's own query (fields, source and condition wrapped in
    // SELECT Count(*)) must equal the quick count of PrzedmiotyLiczenie. Each case must find rows,
    // so a pair of empty results cannot agree by chance.
    for (const auto& [nazwa, w] : przypadki) {
        QString opis;
        const qint64 lista = f.liczba(QStringLiteral("SELECT Count(*) FROM (SELECT ") +
                                      PrzedmiotyPola().join(QStringLiteral(", ")) + PrzedmiotyZrodlo() +
                                      PrzedmiotyWarunek(w, opis) + QStringLiteral(")"));
        QVERIFY2(lista > 0, nazwa);
        QVERIFY2(f.liczba(PrzedmiotyLiczenie(w)) == lista, nazwa);
    }

    // More rows than the first reading takes, so that the jump counts them.
    BazaDatabase.Execute(
        QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 299) "
                       "INSERT INTO kvkar (Indrkv, Nazwa, Indpra, Ilosc, Miesiac, Rok) "
                       "SELECT ?, 'Taboret', 0, 1, 0, 0 FROM c"),
        {RejestrBiezacy.Indrkv});
    karKVKAR okno;
    DataRecordset* rs = okno.DataSource()->Recordset();
    // Without a stored filter the data source has a count query.
    QVERIFY(!okno.DataSource()->CountQuery().isEmpty());
    rs->MoveLast();
    auto* zrodlo = dynamic_cast<JetWindowSource*>(okno.DataSource()->source());
    QVERIFY(zrodlo && zrodlo->Counted());
    // 305 = the 300 "Taboret" rows plus the five current-register items the list shows (Laptop,
    // Lampa, Biurko, Krzesło, Szafa); "Sierota" has no employee. The last row therefore stands at
    // index 304.
    QCOMPARE(rs->FullCount(), 305);
    QCOMPARE(rs->AbsolutePosition(), 304);
    // A stored filter may test any column: the rows are counted over the list's query.
    okno.KarRefresh(true, QStringLiteral(" And ( nazpra = 'Kowalski Jan' )"));
    // A stored filter clears the count query, and the last row is reached over the list's query:
    // Laptop and Lampa belong to Kowalski Jan, so 2.
    QVERIFY(okno.DataSource()->CountQuery().isEmpty());
    rs = okno.DataSource()->Recordset();
    rs->MoveLast();
    QCOMPARE(rs->FullCount(), 2);
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
}

void TestKarKVKAR::fokusKarty_data()
{
    QTest::addColumn<bool>("nowy");
    QTest::addColumn<bool>("numerStaly"); // automatic numbers the user may not edit
    QTest::addColumn<QString>("fokus");
    // Expected focus: the inventory number box for a new item, the serial number box when numbers
    // are automatic, the name box when editing.
    QTest::newRow("Nowy") << true << false << "txtNumkvi";
    QTest::newRow("Nowy, number box disabled") << true << true << "txtNumser";
    QTest::newRow("Popraw") << false << false << "txtNazwa";
}

// Nowy and Popraw of the list put the focus where the user types first; any later activation of the card
// puts it into the number box, when that box is enabled.
void TestKarKVKAR::fokusKarty()
{
    QFETCH(bool, nowy);
    QFETCH(bool, numerStaly);
    QFETCH(QString, fokus);
    PrzedmiotyFixture f;
    Sklad s;
    s.dodaj(QStringLiteral("Biurko"), 0);
    // NumAuto follows numerStaly and NumEdycja is off, so with automatic numbers the user may not
    // edit the number box.
    RejestrBiezacy.NumAuto = numerStaly;
    RejestrBiezacy.NumEdycja = false;
    karKVKAR okno;
    okno.resize(900, 500);
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    if (nowy)
        okno.cmdNowy_Click();
    else
        okno.cmdPopraw_Click();
    QWidget* w = nullptr;
    QVERIFY(FormFind(QStringLiteral("dokKVKAR"), w));
    auto* karta = qobject_cast<dokKVKAR*>(w);
    QVERIFY(QTest::qWaitForWindowActive(karta));
    // Focus arrives through queued events, so QTRY_COMPARE retries until it reaches the expected
    // box.
    QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), fokus);

    // Activates the list and then the card again: the second activation must move the focus into
    // the number box, unless that box is disabled, when it stays where it was first put.
    okno.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&okno));
    karta->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(karta));
    QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                 numerStaly ? fokus : QStringLiteral("txtNumkvi"));
    // Cancels and unloads the card, then deletes it at once, so it is gone before the fixture
    // closes the database.
    karta->Anuluj();
    WindowRegistry::Unload(karta);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
}

// The columns of names and states fit their texts when the list opens ("W naprawie", not "W napra…"),
// measured on the rows a screen shows: a long list is not read to the end for it. Widths the user stored
// win over the fitting.
void TestKarKVKAR::kolumnyMieszczaTeksty()
{
    PrzedmiotyFixture f;
    Sklad s;
    // Every state and group is renamed to a text longer than its column's design width, and two
    // thousand items share them with an employee of long name.
    BazaDatabase.Execute(QStringLiteral("UPDATE swskv SET Nazwa = 'W naprawie'"));
    BazaDatabase.Execute(QStringLiteral("UPDATE swgkv SET Nazwa = 'Sprzęt komputerowy'"));
    BazaDatabase.Execute(
        QStringLiteral("INSERT INTO swpra (Nazwisko, Imie, Indgpc, Indkom) VALUES ('Wiśniewski', 'Grzegorz', 1, 1)"));
    const qint32 wisniewski = qint32(f.liczba(QStringLiteral("SELECT Max(indpra) FROM swpra")));
    BazaDatabase.Execute(
        QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 1999) "
                       "INSERT INTO kvkar (Indrkv, Nazwa, Indskv, Indgkv, Indpra, Ilosc, Miesiac, Rok) "
                       "SELECT ?, 'Monitor', ?, ?, ?, 1, 0, 0 FROM c"),
        {RejestrBiezacy.Indrkv, s.stan, s.grupa, wisniewski});
    // Column index, the text it must show, and the column's design width in twips.
    const QList<std::tuple<int, QString, int>> kolumny = {{4, QStringLiteral("Sprzęt komputerowy"), 1395},
                                                          {6, QStringLiteral("Wiśniewski Grzegorz"), 1605},
                                                          {11, QStringLiteral("W naprawie"), 1005}};
    {
        karKVKAR okno;
        auto* zrodlo = dynamic_cast<JetWindowSource*>(okno.DataSource()->source());
        // The fitting must not have read all 2000 rows from the start.
        QVERIFY(zrodlo && zrodlo->ReadFromStart() < 2000);
        for (const auto& [kolumna, tekst, projekt] : kolumny) {
            const int szerokosc = okno.grid()->columnWidth(kolumna);
            // The design width in pixels is narrower than the text, so a passing width check
            // proves that the column was widened.
            QVERIFY(TwipsToPixelsX(projekt) < potrzebna(okno.grid(), tekst));
            QVERIFY2(szerokosc >= potrzebna(okno.grid(), tekst),
                     qPrintable(QStringLiteral("%1: %2").arg(tekst).arg(szerokosc)));
        }
        // Sets a width as a user would and stores it; the next window, opened after this one is
        // destroyed at the end of the block, must keep 700 in place of the fitted width.
        okno.grid()->Columns(11)->setWidth(700);
        ColumnsSaveWidth(okno.grid(), QStringLiteral("Przedmioty"), QStringLiteral("1"));
    }
    {
        karKVKAR okno;
        QCOMPARE(okno.grid()->Columns(11)->Width(), 700);
        ColumnsSaveWidth(okno.grid(), QStringLiteral("Przedmioty"), QStringLiteral("0"));
    }
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
}

// When the register changes, the list fits its columns to the new register's rows as the opening does:
// group, owner and state show their texts whole, and the item's name too as far as the window's width
// goes. A column the user sized keeps its width from then on.
void TestKarKVKAR::kolumnyPoZmianieRejestru()
{
    // Three registers: the first with a short item of Nowak, the second with long group, owner,
    // state and name texts, the third with a 255-character name.
    PrzedmiotyFixture f;
    Sklad s;
    const qint32 nowak = f.pracownik(QStringLiteral("Nowak"));
    s.dodaj(QStringLiteral("Biurko"), nowak);
    const qint32 pierwszy = RejestrBiezacy.Indrkv;

    const qint32 drugi = f.rejestr(QStringLiteral("S"));
    const qint32 grupa = slownik("swgkv", "Indgkv", QStringLiteral("Sprzęt komputerowy"));
    const qint32 naprawa = slownik("swskv", "Indskv", QStringLiteral("W naprawie"));
    // Changing s.stan before adding makes the second register's long item take the state "Do
    // likwidacji".
    s.stan = slownik("swskv", "Indskv", QStringLiteral("Do likwidacji"));
    BazaDatabase.Execute(QStringLiteral(
        "INSERT INTO swpra (Nazwisko, Imie, Indgpc, Indkom) VALUES ('Wiśniewski', 'Grzegorz', 1, 1)"));
    const qint32 wisniewski = qint32(f.liczba(QStringLiteral("SELECT Max(indpra) FROM swpra")));
    s.dodaj(QStringLiteral("Monitor ciekłokrystaliczny z głośnikami i kamerą internetową"), wisniewski, 1.0,
            jet::Value::null(), drugi, grupa);
    s.dodaj(QStringLiteral("Drukarka"), 0, 1.0, jet::Value::null(), drugi);
    // Drukarka gets the state "W naprawie", so the second register holds two different long
    // states.
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Indskv = ? WHERE Nazwa = 'Drukarka'"), {naprawa});

    const qint32 trzeci = f.rejestr(QStringLiteral("S"));
    s.dodaj(QString(255, u'W'), nowak, 1.0, jet::Value::null(), trzeci);

    karKVKAR okno;
    okno.resize(1600, 500);
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    DataGrid* g = okno.grid();
    // Makes the given register current, tells the list, and lets queued events run so that the
    // fitting done after the reload is finished before widths are read.
    const auto zmien = [&](qint32 rejestr) {
        PrzedmiotyFixture::rejestrBiezacy(rejestr);
        okno.RejestrChange();
        QCoreApplication::processEvents();
    };

    zmien(drugi);
    QCOMPARE(okno.DataSource()->Recordset()->FullCount(), 2);
    const QList<std::pair<int, int>> kolumny = {{4, 1395}, {6, 1605}, {11, 1005}, {12, 3000}};
    // For each column, each of the two rows' texts must fit, and the longest must be wider than
    // the design width.
    for (const auto& [kolumna, projekt] : kolumny) {
        int najdluzszy = 0;
        for (int r = 0; r < 2; ++r) {
            const QString tekst = g->model()->index(r, kolumna).data().toString();
            najdluzszy = std::max(najdluzszy, potrzebna(g, tekst));
            QVERIFY2(g->columnWidth(kolumna) >= potrzebna(g, tekst),
                     qPrintable(QStringLiteral("%1: %2").arg(tekst).arg(g->columnWidth(kolumna))));
        }
        // The texts are longer than the design widths: they were fitted, not merely left as designed.
        QVERIFY2(TwipsToPixelsX(projekt) < najdluzszy, qPrintable(QString::number(kolumna)));
    }
    // The name column was fitted to the long name without reaching the viewport's width.
    QVERIFY(g->columnWidth(12) < g->viewport()->width());

    // A name longer than the window: the column takes the window's width, no more.
    zmien(trzeci);
    QVERIFY(potrzebna(g, QString(255, u'W')) > g->viewport()->width());
    // The name of 255 "W"s is wider than the viewport, so the column is capped at the viewport's
    // width, allowing one pixel less.
    QVERIFY2(g->columnWidth(12) <= g->viewport()->width() && g->columnWidth(12) >= g->viewport()->width() - 1,
             qPrintable(QStringLiteral("%1 / %2").arg(g->columnWidth(12)).arg(g->viewport()->width())));

    // Back to the short texts: the columns are those of an opening again.
    zmien(pierwszy);
    // Columns(12) and Columns(11) report the design values 3000 and 1005 again after the short
    // texts of the first register.
    QCOMPARE(g->Columns(12)->Width(), 3000);
    QCOMPARE(g->Columns(11)->Width(), 1005);

    // The user sizes a column: no register change refits any column any more.
    g->horizontalHeader()->resizeSection(11, 40);
    zmien(drugi);
    QCOMPARE(g->columnWidth(11), 40);
    QCOMPARE(g->Columns(12)->Width(), 3000);
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
}

// The column Lp. fits the largest item number, whether or not its row is among those read, after the font
// grows and after a reload brings a longer number.
void TestKarKVKAR::kolumnaLpMiesciNumery()
{
    PrzedmiotyFixture f;
    Sklad s;
    // Adds an item with the given number as its key.
    const auto dodaj = [](const QString& klucz) {
        BazaDatabase.Execute(QStringLiteral("INSERT INTO kvkar (Indkvi, Indrkv, Nazwa, Indpra, Ilosc, Miesiac, Rok) "
                                            "VALUES (?, ?, 'Monitor', 0, 1, 0, 0)"),
                             {klucz.toLongLong(), RejestrBiezacy.Indrkv});
    };
    // Keys 1 to 1500, then one of 1000010, longer than the others.
    BazaDatabase.Execute(
        QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 1500) "
                       "INSERT INTO kvkar (Indkvi, Indrkv, Nazwa, Indpra, Ilosc, Miesiac, Rok) "
                       "SELECT i, ?, 'Krzesło', 0, 1, 0, 0 FROM c"),
        {RejestrBiezacy.Indrkv});
    dodaj(QStringLiteral("1000010"));
    // Kept so that the shared list font can be restored after the test enlarges it.
    const QString czcionka = FontKartoteka;
    karKVKAR okno;
    // Sorted by the number: the largest one stands last, beyond the rows read.
    QCOMPARE(okno.Order(), QStringLiteral("1"));
    auto* zrodlo = dynamic_cast<JetWindowSource*>(okno.DataSource()->source());
    // The row of 1000010, last in order "1", was not among the rows read.
    QVERIFY(zrodlo && zrodlo->ReadFromStart() < 1500);
    // Returns an empty text when column 0 is at least as wide as the given number needs, otherwise
    // a message with the number, the width and the need for QVERIFY2.
    const auto miesci = [&](const QString& liczba) {
        const int szerokosc = okno.grid()->columnWidth(0);
        return szerokosc >= potrzebna(okno.grid(), liczba)
                   ? QString()
                   : QStringLiteral("%1: %2 < %3").arg(liczba).arg(szerokosc).arg(potrzebna(okno.grid(), liczba));
    };
    // The number needs more than 600 twips, so its fitting width cannot come from that width
    // alone.
    QVERIFY(TwipsToPixelsX(600) < potrzebna(okno.grid(), QStringLiteral("1000010")));
    QVERIFY2(miesci(QStringLiteral("1000010")).isEmpty(), qPrintable(miesci(QStringLiteral("1000010"))));

    // GridRefresh applies the larger font; the global is put back at once, while the grid keeps
    // the font it was given, and potrzebna measures with the grid's own font.
    FontKartoteka = QStringLiteral("17");
    okno.GridRefresh();
    FontKartoteka = czcionka;
    QVERIFY2(miesci(QStringLiteral("1000010")).isEmpty(), qPrintable(miesci(QStringLiteral("1000010"))));

    // A longer number is added and the list reloaded, so the column must grow to 100000010.
    dodaj(QStringLiteral("100000010"));
    okno.KarRefresh(false);
    QVERIFY2(miesci(QStringLiteral("100000010")).isEmpty(), qPrintable(miesci(QStringLiteral("100000010"))));
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
}

void TestKarKVKAR::zapisKartyNieRosnie_data()
{
    QTest::addColumn<bool>("nowy");
    QTest::addColumn<QString>("porzadek");
    // Editing the fourth row in order "1"; a new item in "1 DESC", where it stands first; a new
    // item in "1", where it stands last.
    QTest::newRow("Popraw on the first screen") << false << "1";
    QTest::newRow("Nowy, the first row of the list") << true << "1 DESC";
    QTest::newRow("Nowy, the last row of the list") << true << "1";
}

// A card save from the list (the write, the reload and the saved item made the current row)
// does as much work on 20,000 items as on 2,000: SQLite's steps of the same save on both. A new item at
// the end of the list is found from the end: the rows are counted, the rows between not read.
void TestKarKVKAR::zapisKartyNieRosnie()
{
    QFETCH(bool, nowy);
    QFETCH(QString, porzadek);
    // Only a new item in ascending order lands at the end of the list, where the counting is
    // checked in place of the step comparison.
    const bool naKoncu = porzadek == u"1" && nowy;
    // SQLite steps of the save, for 2000 and 20000 items.
    qint64 kroki[2] = {0, 0};
    const int rozmiary[2] = {2000, 20000};
    for (int r = 0; r < 2; ++r) {
        // Step counting starts before the fixture is built, but only the steps spent inside Zapisz
        // are kept.
        jet::WatchStart();
        PrzedmiotyFixture f;
        Sklad s;
        // A unit row and the register's start group, state and unit, for the new item's card to
        // use.
        BazaDatabase.Execute(QStringLiteral("INSERT INTO swjed (Indjed, Nazwa) VALUES ('szt', 'sztuka')"));
        BazaDatabase.Execute(QStringLiteral("UPDATE swrkv SET Startgkv = ?, Startskv = ?, Startjed = 'szt'"),
                             {s.grupa, s.stan});
        BazaDatabase.Execute(
            QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < ?) "
                           "INSERT INTO kvkar (Indrkv, Nazwa, Indskv, Indgkv, Indpra, Ilosc, Indjed, Miesiac, "
                           "Rok) SELECT ?, 'Przedmiot ' & i, ?, ?, 0, 1, 'szt', 0, 0 FROM c"),
            {rozmiary[r], RejestrBiezacy.Indrkv, s.stan, s.grupa});
        RegParProgSet(QStringLiteral("Order Przedmioty"), porzadek);
        karKVKAR okno;
        okno.resize(1000, 500);
        okno.show();
        QVERIFY(QTest::qWaitForWindowExposed(&okno));
        qint32 klucz = 0;
        if (nowy) {
            okno.cmdNowy_Click();
        } else {
            // Makes the fourth row current and remembers its key before the card opens on it.
            okno.grid()->setBookmark(3);
            klucz = okno.DataSource()->Recordset()->Fields(0).toInt();
            okno.cmdPopraw_Click();
        }
        QWidget* w = nullptr;
        QVERIFY(FormFind(QStringLiteral("dokKVKAR"), w));
        auto* karta = qobject_cast<dokKVKAR*>(w);
        // Fills in the two fields the save needs: a name, and the warehouse as owner.
        karta->findChild<QPlainTextEdit*>(QStringLiteral("txtNazwa"))->setPlainText(QStringLiteral("Biurko"));
        karta->findChild<VorCombo*>(QStringLiteral("cmbPracownik"))->SetValue(0);
        const qint64 przed = jet::WatchSteps();
        karta->Zapisz();
        kroki[r] = jet::WatchSteps() - przed;
        QVERIFY(!karta->isVisible());
        if (nowy)
            klucz = qint32(PrzedmiotyFixture::liczba(QStringLiteral("SELECT Max(indkvi) FROM kvkar")));
        QCOMPARE(PrzedmiotyFixture::liczba(
                     QStringLiteral("SELECT Count(*) FROM kvkar WHERE Nazwa = 'Biurko' And indkvi = %1")
                         .arg(klucz)),
                 1);
        // The saved item is the list's current row.
        QCOMPARE(okno.DataSource()->Recordset()->Fields(0).toInt(), klucz);
        if (naKoncu) {
            auto* zrodlo = dynamic_cast<JetWindowSource*>(okno.DataSource()->source());
            QVERIFY(zrodlo && zrodlo->Counted());
            QVERIFY2(zrodlo->ReadFromStart() < 1000, qPrintable(QString::number(zrodlo->ReadFromStart())));
            // The new item stands after all rozmiary[r] items, so its 0-based position is
            // rozmiary[r], found while reading fewer than 1000 rows from the start.
            QCOMPARE(okno.DataSource()->Recordset()->AbsolutePosition(), rozmiary[r]);
        }
        WindowRegistry::Unload(karta);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
        jet::WatchStop();
    }
    RegParProgSet(QStringLiteral("Order Przedmioty"), QStringLiteral("1"));
    if (naKoncu)
        return;
    // The larger database may cost less than twice the steps of the smaller, although it holds ten
    // times the items: 500 steps on 2000 items allow at most 999 on 20000.
    QVERIFY2(kroki[1] < 2 * kroki[0], qPrintable(QStringLiteral("%1 steps on %2 items, %3 on %4")
                                                     .arg(kroki[0])
                                                     .arg(rozmiary[0])
                                                     .arg(kroki[1])
                                                     .arg(rozmiary[1])));
}

QTEST_MAIN(TestKarKVKAR)
#include "tst_karKVKAR.moc"
