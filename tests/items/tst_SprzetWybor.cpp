/*
 * Tests how SprzetSelToTab and SprzetStrToTab fill the arrays returned by SprzetTab() from a tree
 * seen through ISprzetDrzewo. It also tests that changing the register or the database empties
 * those arrays. Drzewo is a tree backed by a plain list, for these tests.
 */
#include "PrzedmiotyFixture.h"
#include "SprzetWybor.h"

// The selection arrays filled from a tree's content.
class TestSprzetWybor : public QObject
{
    Q_OBJECT
private slots:
    void zaznaczone();
    void kolejnosc();
    void zmianaRejestruIBazy();
};

namespace {

struct Wezel
{
    QString klucz;
    int poziom = 0;
    bool podswietlony = false;
};

// Answers each ISprzetDrzewo query from wezly; wybrany -1 means no node is selected.
class Drzewo : public ISprzetDrzewo
{
public:
    QList<Wezel> wezly;
    int wybrany = -1;
    QString Nazwa() const override { return QStringLiteral("treeMagazyn"); }
    int LiczbaWezlow() const override { return int(wezly.size()); }
    QString Klucz(int i) const override { return wezly[i].klucz; }
    int Poziom(int i) const override { return wezly[i].poziom; }
    bool Podswietlony(int i) const override { return wezly[i].podswietlony; }
    int Wybrany() const override { return wybrany; }
};

// R with K, K with L, then S; B highlighted above A.
Drzewo drzewo()
{
    Drzewo d;
    // Keys W10 to W13 at levels 0, 1, 2 and 0; the last three are highlighted.
    d.wezly = {{"W10", 0, false}, {"W11", 1, true}, {"W12", 2, true}, {"W13", 0, true}};
    return d;
}

} // namespace

void TestSprzetWybor::zaznaczone()
{
    PrzedmiotyFixture f;
    QVERIFY(SprzetTab().TabSprzetSel.isEmpty());
    Drzewo d = drzewo();
    d.wybrany = 2;
    SprzetSelToTab(d);
    // The selected node first, then the other highlighted ones in tree order.
    QCOMPARE(SprzetTab().TabSprzetSel, (QList<qint32>{0, 12, 11, 13}));
    d.wybrany = -1;
    SprzetSelToTab(d);
    // With no selected node the highlighted ones are left out too, so only the leading 0 remains.
    QCOMPARE(SprzetTab().TabSprzetSel, QList<qint32>{0});
}

void TestSprzetWybor::kolejnosc()
{
    PrzedmiotyFixture f;
    Drzewo d = drzewo();
    SprzetStrToTab(d);
    // A leading 0, then each node's number taken from its key in tree order, with the levels
    // alongside.
    QCOMPARE(SprzetTab().TabSprzetInd, (QList<qint32>{0, 10, 11, 12, 13}));
    QCOMPARE(SprzetTab().TabSprzetPoz, (QList<qint32>{0, 0, 1, 2, 0}));
    QCOMPARE(SprzetTab().drzewo_wydruku, QStringLiteral("treeMagazyn"));
    QCOMPARE(SprzetKluczWezla(QStringLiteral("X5")), 0);
}

void TestSprzetWybor::zmianaRejestruIBazy()
{
    {
        PrzedmiotyFixture f;
        Drzewo d = drzewo();
        d.wybrany = 0;
        SprzetSelToTab(d);
        SprzetStrToTab(d);
        // Node 0 is not highlighted, so the five entries are 0, 10 and the three highlighted keys.
        QCOMPARE(SprzetTab().TabSprzetSel.size(), 5);
        f.rejestrBiezacy(f.rejestr(QStringLiteral("S")));
        QVERIFY(SprzetTab().TabSprzetSel.isEmpty());
        QVERIFY(SprzetTab().TabSprzetInd.isEmpty());
        QVERIFY(SprzetTab().drzewo_wydruku.isEmpty());
        // Refills the arrays before the fixture ends, so the check below shows the database change
        // emptying them.
        SprzetSelToTab(d);
    }
    // Another database (the same register key) starts without arrays.
    PrzedmiotyFixture g;
    QVERIFY(SprzetTab().TabSprzetSel.isEmpty());
}

QTEST_GUILESS_MAIN(TestSprzetWybor)
#include "tst_SprzetWybor.moc"
