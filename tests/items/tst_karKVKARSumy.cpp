#include "DataGrid.h"
#include "FlexGrid.h"
#include "ModSysForm.h"
#include "PrzedmiotKarta.h"
#include "PrzedmiotyFixture.h"
#include "VorCombo.h"
#include "VorNumber.h"
#include "WindowRegistry.h"
#include "dokKVKAR.h"
#include "jet/dao/DBEngine.h"
#include "jet/sql/JetWatch.h"
#include "karKVKAR.h"

#include <QPlainTextEdit>

// The sums row of the item list while cards are saved and items deleted: it follows the saved rows in and
// out of the list's condition, with exact amounts, as a computation over every row gives it, and a save
// does the same work on a register ten times larger.
class TestKarKVKARSumy : public QObject
{
    Q_OBJECT
private slots:
    void poZmianach_data();
    void poZmianach();
    void zapisNieRosnie_data();
    void zapisNieRosnie();
    void liczbaPoZapisie_data();
    void liczbaPoZapisie();
};

namespace {

// What a card save needs: a group, a state, a unit and the company row, the register's defaults set to
// them so that a new item needs only its name.
struct Slowniki
{
    qint32 grupa = 0;
    qint32 stan = 0;
    Slowniki()
    {
        BazaDatabase.Execute(QStringLiteral("INSERT INTO swgkv (Nazwa) VALUES ('Komputery')"));
        BazaDatabase.Execute(QStringLiteral("INSERT INTO swskv (Nazwa) VALUES ('Dobry')"));
        BazaDatabase.Execute(QStringLiteral("INSERT INTO swjed (Indjed, Nazwa) VALUES ('szt', 'sztuka')"));
        BazaDatabase.Execute(QStringLiteral("INSERT INTO dbfir (Nazwa) VALUES ('Firma')"));
        grupa = qint32(PrzedmiotyFixture::liczba(QStringLiteral("SELECT Max(Indgkv) FROM swgkv")));
        stan = qint32(PrzedmiotyFixture::liczba(QStringLiteral("SELECT Max(Indskv) FROM swskv")));
        BazaDatabase.Execute(QStringLiteral("UPDATE swrkv SET Startgkv = ?, Startskv = ?, Startjed = 'szt'"),
                             {grupa, stan});
    }
    // n items of the warehouse, each 1 × 2,50.
    void wiele(int n) const
    {
        BazaDatabase.Execute(
            QStringLiteral(
                "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < ?) "
                "INSERT INTO kvkar (Indrkv, Nazwa, Indskv, Indgkv, Indpra, Ilosc, Indjed, Cenazak, "
                "Miesiac, Rok) SELECT ?, 'Przedmiot ' & i, ?, ?, 0, 1, 'szt', 2.5, 0, 0 FROM c"),
            {n, RejestrBiezacy.Indrkv, stan, grupa});
    }
    qint32 dodaj(qint32 wlasciciel, double ilosc, const jet::Value& cena, qint32 parent = 0) const
    {
        BazaDatabase.Execute(
            QStringLiteral(
                "INSERT INTO kvkar (Indrkv, Nazwa, Indskv, Indgkv, Indpra, Ilosc, Indjed, Cenazak, "
                "Parent, Miesiac, Rok) VALUES (?, 'Przedmiot', ?, ?, ?, ?, 'szt', ?, ?, 0, 0)"),
            {RejestrBiezacy.Indrkv, stan, grupa, wlasciciel, ilosc, cena,
             parent ? jet::Value(parent) : jet::Value::null()});
        return qint32(PrzedmiotyFixture::liczba(QStringLiteral("SELECT Max(indkvi) FROM kvkar")));
    }
};

dokKVKAR* karta()
{
    QWidget* w = nullptr;
    return FormFind(QStringLiteral("dokKVKAR"), w) ? qobject_cast<dokKVKAR*>(w) : nullptr;
}

// A card opened from the list for the item with the key (0: a new item), filled with the owner, quantity
// and price given (an invalid value leaves the field as it is).
dokKVKAR* wypelnij(karKVKAR& lista, qint32 klucz, const QVariant& wlasciciel, const QVariant& ilosc = {},
                   const QVariant& cena = {})
{
    PrzedmiotKartaPokaz(&lista, klucz ? QStringLiteral("Popraw") : QStringLiteral("Nowy"), klucz);
    dokKVKAR* k = karta();
    if (!k)
        return nullptr;
    if (!klucz)
        k->findChild<QPlainTextEdit*>(QStringLiteral("txtNazwa"))->setPlainText(QStringLiteral("Nowy"));
    if (wlasciciel.isValid())
        k->findChild<VorCombo*>(QStringLiteral("cmbPracownik"))->SetValue(wlasciciel);
    if (ilosc.isValid())
        k->findChild<VorNumber*>(QStringLiteral("txtIlosc"))->SetValue(ilosc);
    if (cena.isValid())
        k->findChild<VorNumber*>(QStringLiteral("txtCenazak"))->SetValue(cena);
    return k;
}

// The same, saved.
void zapisz(karKVKAR& lista, qint32 klucz, const QVariant& wlasciciel, const QVariant& ilosc = {},
            const QVariant& cena = {})
{
    dokKVKAR* k = wypelnij(lista, klucz, wlasciciel, ilosc, cena);
    QVERIFY(k);
    k->Zapisz();
    QVERIFY(!k->isVisible());
}

QString sumy(karKVKAR& lista)
{
    FlexGrid* g = lista.gridSuma();
    QString wartosc = g->TextMatrix(0, 17);
    wartosc.remove(QChar(0xA0)).remove(u' ');
    return g->TextMatrix(0, 1) + u'|' + g->TextMatrix(0, 14) + u'|' + wartosc;
}

} // namespace

void TestKarKVKARSumy::poZmianach_data()
{
    QTest::addColumn<bool>("zapisany");
    QTest::newRow("owner selector") << false;
    QTest::newRow("stored filter on the owner column") << true;
}

// The list shows Kowalski's items. Each step's sums are the totals over the rows shown; amounts that end in
// half a grosz round up only when they are added exactly.
void TestKarKVKARSumy::poZmianach()
{
    QFETCH(bool, zapisany);
    PrzedmiotyFixture f;
    Slowniki s;
    const qint32 jan = f.pracownik(QStringLiteral("Kowalski"));
    const qint32 a = s.dodaj(jan, 2, 898.395);
    const qint32 b = s.dodaj(jan, 1, 22472.3225);
    const qint32 c = s.dodaj(0, 3, 10.0);
    const qint32 d = s.dodaj(jan, 1, jet::Value::null());
    const qint32 zestaw = s.dodaj(jan, 1, 100.0);
    s.dodaj(jan, 1, 0.5, zestaw);
    karKVKAR lista;
    lista.resize(1200, 600);
    if (zapisany)
        lista.KarRefresh(true, QStringLiteral(" And ( nazpra = 'Kowalski Jan' )"));
    else
        lista.cmbPracownik()->SetValue(jan);
    lista.KarSumuj(true);
    QCOMPARE(sumy(lista), QStringLiteral("5|6|24369,61"));

    zapisz(lista, zestaw, 0); // out of the list with its component
    QCOMPARE(sumy(lista), QStringLiteral("3|4|24269,11"));

    zapisz(lista, a, {}, 3); // a value changed: 3 × 898,395
    QCOMPARE(sumy(lista), QStringLiteral("3|5|25167,51"));
    zapisz(lista, b, 0); // out of the list
    QCOMPARE(sumy(lista), QStringLiteral("2|4|2695,19"));
    zapisz(lista, c, jan); // into it
    QCOMPARE(sumy(lista), QStringLiteral("3|7|2725,19"));
    zapisz(lista, 0, jan, 2, 0.0025); // a new item in the list
    QCOMPARE(sumy(lista), QStringLiteral("4|9|2725,19"));
    zapisz(lista, 0, 0, 5, 1.0); // and one outside it
    QCOMPARE(sumy(lista), QStringLiteral("4|9|2725,19"));
    zapisz(lista, a, {}, {}, 1.0); // a price changed
    QCOMPARE(sumy(lista), QStringLiteral("4|9|33,01"));
    zapisz(lista, d, {}, 0.5); // a quantity not whole
    QCOMPARE(sumy(lista), QStringLiteral("4|8,5|33,01"));

    // A deleted item leaves the sums.
    lista.DataSource()->Recordset()->FindKey(QStringLiteral("indkvi"), a);
    f.desktop.msgAnswers << MsgAnswer::Yes;
    lista.cmdUsun_Click();
    QCOMPARE(sumy(lista), QStringLiteral("3|5,5|30,01"));

    // The same as computed over every row.
    const QString poZmianach = sumy(lista);
    lista.KarSumuj(false);
    lista.KarSumuj(true);
    QCOMPARE(sumy(lista), poZmianach);
    QCOMPARE(lista.FiltrQueryTekst().isEmpty(), !zapisany);
    if (QWidget* k = karta())
        WindowRegistry::Unload(k);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
}

void TestKarKVKARSumy::zapisNieRosnie_data()
{
    QTest::addColumn<QString>("opcja");
    QTest::newRow("Popraw") << "Popraw";
    QTest::newRow("Nowy") << "Nowy";
    QTest::newRow("Usuń") << "Usun";
}

// With the sums row shown, a save from the list (or a delete) does as much work on 20,000 items as on
// 2,000: SQLite's steps of the same change on both.
void TestKarKVKARSumy::zapisNieRosnie()
{
    QFETCH(QString, opcja);
    qint64 kroki[2] = {0, 0};
    const int rozmiary[2] = {2000, 20000};
    for (int r = 0; r < 2; ++r) {
        jet::WatchStart();
        PrzedmiotyFixture f;
        Slowniki s;
        s.wiele(rozmiary[r]);
        // A new item is the first row, so the list is not counted to find it.
        RegParProgSet(QStringLiteral("Order Przedmioty"), QStringLiteral("1 DESC"));
        karKVKAR lista;
        lista.resize(1000, 500);
        lista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lista));
        lista.KarSumuj(true);
        lista.grid()->setBookmark(3);
        const qint32 klucz = lista.DataSource()->Recordset()->Fields(0).toInt();
        dokKVKAR* k = opcja == u"Usun"   ? nullptr
                      : opcja == u"Nowy" ? wypelnij(lista, 0, 0, 4)
                                         : wypelnij(lista, klucz, {}, 4);
        const qint64 przed = jet::WatchSteps();
        if (k) {
            k->Zapisz();
            QVERIFY(!k->isVisible());
        } else {
            f.desktop.msgAnswers << MsgAnswer::Yes;
            lista.cmdUsun_Click();
        }
        kroki[r] = jet::WatchSteps() - przed;
        // Every item 1 × 2,50; the saved one 4 without a price when new, 4 × 2,50 when edited.
        const int n = rozmiary[r];
        const int liczba = opcja == u"Nowy" ? n + 1 : opcja == u"Usun" ? n - 1 : n;
        const int ilosc = opcja == u"Nowy" ? n + 4 : opcja == u"Usun" ? n - 1 : n + 3;
        const double wartosc = (opcja == u"Usun" ? n - 1 : n) * 2.5 + (opcja == u"Popraw" ? 7.5 : 0);
        QCOMPARE(sumy(lista), QStringLiteral("%1|%2|%3")
                                  .arg(liczba)
                                  .arg(ilosc)
                                  .arg(QString::number(wartosc, 'f', 2).replace(u'.', u',')));
        if (QWidget* k = karta())
            WindowRegistry::Unload(k);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
        jet::WatchStop();
    }
    RegParProgSet(QStringLiteral("Order Przedmioty"), QStringLiteral("1"));
    QVERIFY2(kroki[1] < 2 * kroki[0], qPrintable(QStringLiteral("%1 steps on %2 items, %3 on %4")
                                                     .arg(kroki[0])
                                                     .arg(rozmiary[0])
                                                     .arg(kroki[1])
                                                     .arg(rozmiary[1])));
}

void TestKarKVKARSumy::liczbaPoZapisie_data()
{
    QTest::addColumn<QString>("opcja");
    QTest::addColumn<bool>("zSumami");
    QTest::addColumn<bool>("obcy");      // another connection adds an item before the save
    QTest::addColumn<bool>("policzona"); // the user went to the last row before
    QTest::newRow("Nowy, wiersz sum") << "Nowy" << true << false << false;
    QTest::newRow("Nowy, lista policzona") << "Nowy" << false << false << true;
    QTest::newRow("Nowy, lista niepoliczona") << "Nowy" << false << false << false;
    QTest::newRow("Usuń, lista policzona") << "Usun" << false << false << true;
    QTest::newRow("Nowy, wiersz sum, wpis innego połączenia") << "Nowy" << true << true << false;
    QTest::newRow("Nowy, lista policzona, wpis innego połączenia") << "Nowy" << false << true << true;
}

// In the list's order by key a new item is the last row: the list knows how many rows it holds from the
// count it had (its own or the sums row's) and the saved row, without counting them again, and so does
// the same work on 20,000 items as on 2,000; a row another connection added meanwhile is counted too.
void TestKarKVKARSumy::liczbaPoZapisie()
{
    QFETCH(QString, opcja);
    QFETCH(bool, zSumami);
    QFETCH(bool, obcy);
    QFETCH(bool, policzona);
    qint64 kroki[2] = {0, 0};
    const int rozmiary[2] = {2000, 20000};
    for (int r = 0; r < 2; ++r) {
        jet::WatchStart();
        PrzedmiotyFixture f;
        Slowniki s;
        s.wiele(rozmiary[r]);
        RegParProgSet(QStringLiteral("Order Przedmioty"), QStringLiteral("1"));
        karKVKAR lista;
        lista.resize(1000, 500);
        lista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lista));
        DataRecordset* rs = lista.DataSource()->Recordset();
        if (zSumami)
            lista.KarSumuj(true);
        if (policzona)
            QCOMPARE(rs->FullCount(), rozmiary[r]);
        if (obcy) {
            jet::Database inne = jet::DBEngine::OpenDatabase(f.sciezka());
            inne.Execute(QStringLiteral("INSERT INTO kvkar (Indrkv, Nazwa, Indskv, Indgkv, Indpra, Ilosc, Indjed, "
                                        "Miesiac, Rok) VALUES (?, 'Obcy', ?, ?, 0, 1, 'szt', 0, 0)"),
                         {RejestrBiezacy.Indrkv, s.stan, s.grupa});
            inne.Close();
        }
        if (opcja == u"Usun")
            lista.grid()->setBookmark(rs->FullCount() - 1);
        dokKVKAR* k = opcja == u"Nowy" ? wypelnij(lista, 0, 0, 4) : nullptr;
        QCoreApplication::processEvents(); // while the card is filled
        const qint64 przed = jet::WatchSteps();
        if (k) {
            k->Zapisz();
            QVERIFY(!k->isVisible());
        } else {
            f.desktop.msgAnswers << MsgAnswer::Yes;
            lista.cmdUsun_Click();
        }
        kroki[r] = jet::WatchSteps() - przed;
        rs = lista.DataSource()->Recordset(); // the reload's
        const qint64 wiersze = PrzedmiotyFixture::liczba(QStringLiteral("SELECT Count(*) FROM kvkar"));
        QCOMPARE(wiersze, qint64(rozmiary[r] + (obcy ? 1 : 0) + (opcja == u"Nowy" ? 1 : -1)));
        QCOMPARE(qint64(rs->FullCount()), wiersze);
        const qint64 ostatni = PrzedmiotyFixture::liczba(QStringLiteral("SELECT Max(indkvi) FROM kvkar"));
        QCOMPARE(rs->ValueAt(int(wiersze) - 1, 0).toLongLong(), ostatni);
        if (opcja == u"Nowy")
            QCOMPARE(rs->Fields(0).toLongLong(), ostatni);
        if (zSumami)
            QVERIFY2(sumy(lista).startsWith(QString::number(wiersze) + u'|'), qPrintable(sumy(lista)));
        if (QWidget* w = karta())
            WindowRegistry::Unload(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
        jet::WatchStop();
    }
    if (!obcy)
        QVERIFY2(kroki[1] < 2 * kroki[0], qPrintable(QStringLiteral("%1 steps on %2 items, %3 on %4")
                                                         .arg(kroki[0])
                                                         .arg(rozmiary[0])
                                                         .arg(kroki[1])
                                                         .arg(rozmiary[1])));
}

QTEST_MAIN(TestKarKVKARSumy)
#include "tst_karKVKARSumy.moc"
