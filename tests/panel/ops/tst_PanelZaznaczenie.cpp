#include "PanelMenu.h"
#include "PanelZaznaczenie.h"

#include <QtTest>

// The highlight of the trees kept by node position, and the tree pop-up menu's entries.
class TestPanelZaznaczenie : public QObject
{
    Q_OBJECT
private slots:
    void ctrlKlik();
    void pierwszyKlikIPustePole();
    void kotwicaPoPrzebudowie();
    void klikCzysciInneDrzewa();
    void menu_data();
    void menu();
};

namespace {

// The highlighted positions of a tree.
QList<int> podswietlone(const PanelZaznaczenieDrzewa& d)
{
    QList<int> w;
    for (int i = 0; i < d.LiczbaWezlow(); ++i) {
        if (d.Podswietlony(i))
            w << i;
    }
    return w;
}

void klik(PanelZaznaczenie& z, PanelDrzewo d, int wezel, bool ctrl)
{
    z.Drzewo(d).Wybierz(wezel);
    z.Klik(d, ctrl);
}

} // namespace

void TestPanelZaznaczenie::ctrlKlik()
{
    PanelZaznaczenie z;
    PanelZaznaczenieDrzewa& d = z.Drzewo(PanelDrzewo::Magazyn);
    d.Przebuduj(6, -1);
    klik(z, PanelDrzewo::Magazyn, 1, false); // A
    QCOMPARE(podswietlone(d), QList<int>{});
    klik(z, PanelDrzewo::Magazyn, 3, true); // B: A and B
    QCOMPARE(podswietlone(d), (QList<int>{1, 3}));
    QCOMPARE(d.Wybrany(), 3);
    klik(z, PanelDrzewo::Magazyn, 4, true); // C
    QCOMPARE(podswietlone(d), (QList<int>{1, 3, 4}));
    klik(z, PanelDrzewo::Magazyn, 3, true); // B again: out, and no longer selected
    QCOMPARE(podswietlone(d), (QList<int>{1, 4}));
    QCOMPARE(d.Wybrany(), -1);
    // The next Ctrl+click adds to what is left rather than clearing it.
    klik(z, PanelDrzewo::Magazyn, 5, true);
    QCOMPARE(podswietlone(d), (QList<int>{1, 4, 5}));
    klik(z, PanelDrzewo::Magazyn, 2, false); // a plain click clears all
    QCOMPARE(podswietlone(d), QList<int>{});
    QCOMPARE(d.Wybrany(), 2);
}

void TestPanelZaznaczenie::pierwszyKlikIPustePole()
{
    PanelZaznaczenie z;
    PanelZaznaczenieDrzewa& d = z.Drzewo(PanelDrzewo::Sprzet);
    d.Przebuduj(4, -1);
    klik(z, PanelDrzewo::Sprzet, 2, true); // the first click with Ctrl only selects
    QCOMPARE(podswietlone(d), QList<int>{});
    QCOMPARE(d.Ostatni(), 2);
    klik(z, PanelDrzewo::Sprzet, 0, true);
    QCOMPARE(podswietlone(d), (QList<int>{0, 2}));
    klik(z, PanelDrzewo::Sprzet, -1, true); // Ctrl+click on empty space keeps the highlight
    QCOMPARE(podswietlone(d), (QList<int>{0, 2}));
    QCOMPARE(d.Ostatni(), -1);
    klik(z, PanelDrzewo::Sprzet, -1, false);
    QCOMPARE(podswietlone(d), QList<int>{});
}

void TestPanelZaznaczenie::kotwicaPoPrzebudowie()
{
    PanelZaznaczenie z;
    PanelZaznaczenieDrzewa& d = z.Drzewo(PanelDrzewo::Kosz);
    d.Przebuduj(5, -1);
    klik(z, PanelDrzewo::Kosz, 1, false);
    d.UpuszczenieUstaw(2);
    // A rebuild put a new node above the one clicked: it now stands at 2 and stays selected. The anchor
    // follows it, so a Ctrl+click takes it with the new node and not whatever stands at the old place.
    d.Przebuduj(6, 2);
    QCOMPARE(podswietlone(d), QList<int>{});
    QCOMPARE(d.Upuszczenie(), -1);
    QCOMPARE(d.Ostatni(), 2);
    klik(z, PanelDrzewo::Kosz, 4, true);
    QCOMPARE(podswietlone(d), (QList<int>{2, 4}));
    // A rebuild that selects nothing leaves no anchor, whatever was asked for.
    d.Przebuduj(3, 57);
    QCOMPARE(d.Wybrany(), -1);
    QCOMPARE(d.Ostatni(), -1);
    klik(z, PanelDrzewo::Kosz, 0, true);
    QCOMPARE(podswietlone(d), QList<int>{});
}

void TestPanelZaznaczenie::klikCzysciInneDrzewa()
{
    PanelZaznaczenie z;
    for (PanelDrzewo t : {PanelDrzewo::Sprzet, PanelDrzewo::Magazyn, PanelDrzewo::Kosz}) {
        z.Drzewo(t).Przebuduj(3, 0);
        z.Drzewo(t).Podswietl(0, true);
        z.Drzewo(t).Podswietl(1, true);
        z.Drzewo(t).UpuszczenieUstaw(2);
    }
    klik(z, PanelDrzewo::Kosz, 2, true);
    QCOMPARE(podswietlone(z.Drzewo(PanelDrzewo::Sprzet)), QList<int>{});
    QCOMPARE(podswietlone(z.Drzewo(PanelDrzewo::Magazyn)), QList<int>{});
    QCOMPARE(z.Drzewo(PanelDrzewo::Magazyn).Upuszczenie(), -1);
    QCOMPARE(podswietlone(z.Drzewo(PanelDrzewo::Kosz)), (QList<int>{0, 1, 2}));
}

namespace {

// The enabled entries as a text of letters: N Nowy, P Popraw, U Usuń, D Podziel, R Drukuj, K Kopiuj,
// W Wklej; then the checks of Magazyn and Kosz as m and k.
QString stan(const QList<PanelMenuPozycja>& pozycje)
{
    static const QHash<QString, QChar> litery{
        {"mnuRSprzNowy", 'N'},    {"mnuRSprzWlas", 'P'},         {"mnuRSprzUsun", 'U'},
        {"mnuRSprzPodziel", 'D'}, {"mnuRSprzDrukuj", 'R'},       {"mnuRSprzKopiuj", 'K'},
        {"mnuRSprzWklej", 'W'},   {"mnuRSprzPanelMagazyn", 'm'}, {"mnuRSprzPanelKosz", 'k'}};
    QString s;
    for (const PanelMenuPozycja& p : pozycje) {
        if (p.zaznaczalna ? p.zaznaczona : p.wlaczona)
            s += litery.value(p.nazwa, '?');
    }
    return s;
}

} // namespace

Q_DECLARE_METATYPE(PanelMenuWejscie)

void TestPanelZaznaczenie::menu_data()
{
    QTest::addColumn<PanelMenuWejscie>("we");
    QTest::addColumn<QString>("wynik");
    const auto we = [](PanelDrzewo d, bool wybrany, bool schowek, bool pracownicy, bool edycja, bool druk) {
        PanelMenuWejscie w;
        w.drzewo = d;
        w.wybrany = wybrany;
        w.schowek = schowek;
        w.pracownicy = pracownicy;
        w.edycja = edycja;
        w.druk = druk;
        w.magazyn = true;
        return w;
    };
    using enum PanelDrzewo;
    QTest::newRow("employee, all allowed") << we(Sprzet, true, true, true, true, true) << "NPUDRKWm";
    QTest::newRow("empty space") << we(Sprzet, false, true, true, true, true) << "NDRWm";
    QTest::newRow("nothing copied") << we(Magazyn, true, false, true, true, true) << "NPUDRKm";
    QTest::newRow("empty employee list") << we(Sprzet, true, true, false, true, true) << "NPUDRKm";
    QTest::newRow("warehouse, empty employee list")
        << we(Magazyn, true, true, false, true, true) << "NPUDRKWm";
    QTest::newRow("employee, view only, no print") << we(Sprzet, true, true, true, false, false) << "m";
    QTest::newRow("warehouse, view only") << we(Magazyn, true, true, true, false, false) << "PRm";
    QTest::newRow("bin, view only") << we(Kosz, true, true, true, false, true) << "PRm";
    QTest::newRow("employee, may not print") << we(Sprzet, true, false, true, true, false) << "NPUDKm";
}

void TestPanelZaznaczenie::menu()
{
    QFETCH(PanelMenuWejscie, we);
    QFETCH(QString, wynik);
    QCOMPARE(stan(PanelMenuSprzet(we)), wynik);
}

QTEST_APPLESS_MAIN(TestPanelZaznaczenie)
#include "tst_PanelZaznaczenie.moc"
