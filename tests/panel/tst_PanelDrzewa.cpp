/*
 * Checks PanelDrzewoCzytaj, which reads the current register's items of one owner into a
 * PanelDrzewoDane: flat nodes with levels, parent links, sibling positions and captions. porzadek
 * builds sets, cycles and items whose parent lies outside the tree, then compares the node order
 * and the lookups between keys, indexes and siblings. opisy inserts a single item and checks its
 * caption under combinations of the register's display switches. Both tests read the tree of owner
 * 0.
 */
#include "../items/PrzedmiotyFixture.h"
#include "PanelDrzewa.h"

// The layout of one owner's items: Polish name order, sets in pre-order, every item that no root reaches
// listed after the roots; the captions by the register's display switches with Polish number formats.
class TestPanelDrzewa : public QObject
{
    Q_OBJECT
private slots:
    void porzadek();
    void opisy_data();
    void opisy();
};

namespace {

// The tree as lines: two blanks per level, then the caption; items listed after the roots marked "*".
QStringList linie(const PanelDrzewoDane& d)
{
    QStringList l;
    for (const PanelWezel& w : d.wezly)
        l << QString(w.poziom * 2, u' ') + (w.petla ? QStringLiteral("*") : QString()) + w.opis;
    return l;
}

} // namespace

void TestPanelDrzewa::porzadek()
{
    PrzedmiotyFixture f;
    // A second register; an item placed in it is not shown, so its component ends up among the
    // items listed after the roots.
    const qint32 inny = f.rejestr(QStringLiteral("S"));
    // Added unsorted. The expected order is Cewka, ćma, Lampa, Łódka, Zebra, Żuraw: case is
    // ignored, and ć, Ł and Ż sort right after c, L and Z.
    for (const char* n : {"Żuraw", "Zebra", "ćma", "Lampa", "Cewka"})
        f.przedmiot(QString::fromUtf8(n), 0);
    const qint32 lodka = f.przedmiot(QStringLiteral("Łódka"), 0);
    f.przedmiot(QStringLiteral("Wiosło"), 0, lodka);
    const qint32 kotwica = f.przedmiot(QStringLiteral("Kotwica"), 0, lodka);
    // Łańcuch under Kotwica, and Ogniwo under Łańcuch, give levels one to three; Kotwica still
    // sorts before its sibling Wiosło.
    const qint32 lancuch = f.przedmiot(QStringLiteral("Łańcuch"), 0, kotwica);
    f.przedmiot(QStringLiteral("Ogniwo"), 0, lancuch);

    // Items no root reaches.
    const qint32 sam = f.przedmiot(QStringLiteral("Sam"), 0);
    // Sam becomes its own parent, so no root reaches it or its child.
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET parent = indkvi WHERE indkvi = ?"), {sam});
    f.przedmiot(QStringLiteral("Pod pętlą"), 0, sam);
    const qint32 a = f.przedmiot(QStringLiteral("Para A"), 0);
    const qint32 b = f.przedmiot(QStringLiteral("Para B"), 0, a);
    // A and B now point at each other, a cycle of two.
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET parent = ? WHERE indkvi = ?"), {b, a});
    const qint32 t1 = f.przedmiot(QStringLiteral("Trójka 1"), 0);
    const qint32 t2 = f.przedmiot(QStringLiteral("Trójka 2"), 0, t1);
    const qint32 t3 = f.przedmiot(QStringLiteral("Trójka 3"), 0, t2);
    // T1's parent becomes T3, closing a cycle of three.
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET parent = ? WHERE indkvi = ?"), {t3, t1});
    // Owner 5 keeps Cudzy out of this tree, so its component Obcy zestaw, owned by 0, has no
    // reachable parent.
    const qint32 cudzy = f.przedmiot(QStringLiteral("Cudzy"), 5);
    f.przedmiot(QStringLiteral("Obcy zestaw"), 0, cudzy);
    PrzedmiotyFixture::Item obcyRejestr;
    obcyRejestr.nazwa = QStringLiteral("Zestaw w innym");
    obcyRejestr.rejestr = inny;
    f.przedmiot(QStringLiteral("Inny rejestr"), 0, f.przedmiot(obcyRejestr));
    // The parent key has no row at all.
    f.przedmiot(QStringLiteral("Sierota"), 0, 999999);

    const PanelDrzewoDane d = PanelDrzewoCzytaj(RejestrBiezacy, 0);
    // Unreached items come flat at level 0 in name order, not in cycle order: Pod pętlą comes
    // before its parent Sam.
    QCOMPARE(linie(d), (QStringList{"Cewka",         "ćma",          "Lampa",     "Łódka",     "  Kotwica",
                                    "    Łańcuch",   "      Ogniwo", "  Wiosło",  "Zebra",     "Żuraw",
                                    "*Inny rejestr", "*Obcy zestaw", "*Para A",   "*Para B",   "*Pod pętlą",
                                    "*Sam",          "*Sierota",     "*Trójka 1", "*Trójka 2", "*Trójka 3"}));
    // Each node found again by its key and at its place under its parent.
    for (int i = 0; i < d.wezly.size(); ++i) {
        const PanelWezel& w = d.wezly[i];
        // Wezel maps a key back to its index, and Klucz gives "W" and the key, e.g. W42 for key
        // 42; both hold for starred nodes too.
        QCOMPARE(d.Wezel(w.indkvi), i);
        QCOMPARE(d.Klucz(i), QStringLiteral("W%1").arg(w.indkvi));
        // wiersz is the node's place among its siblings: in korzenie when rodzic is negative,
        // otherwise in the parent's dzieci. value(…, -1) turns a wrong place into a failed
        // compare.
        const QList<int>& rodzenstwo = w.rodzic < 0 ? d.korzenie : d.wezly[w.rodzic].dzieci;
        QCOMPARE(rodzenstwo.value(w.wiersz, -1), i);
    }
    // Cudzy belongs to owner 5, so owner 0's tree has no node for it.
    QCOMPARE(d.Wezel(cudzy), -1);

    // The owner's own tree holds only its items; an owner without items gives an empty tree.
    QCOMPARE(linie(PanelDrzewoCzytaj(RejestrBiezacy, 5)), QStringList{"Cudzy"});
    QVERIFY(PanelDrzewoCzytaj(RejestrBiezacy, -1).wezly.isEmpty());
}

void TestPanelDrzewa::opisy_data()
{
    QTest::addColumn<QString>("przelaczniki"); // k numkvi, c numkat, s numser, i quantity, z price
    QTest::addColumn<QVariantList>("pola");    // numkvi, numkat, numser, ilosc, indjed, cenazak
    QTest::addColumn<bool>("petla");
    QTest::addColumn<QString>("opis");
    const QVariantList pelne{"R/1", "K1", "S1", 2, "szt", 1500};
    // All five switches: the numbers joined by ", ", then " - " before quantity and unit, then ",
    // " before the price with " zł", all in brackets.
    QTest::newRow("wszystkie") << "kcsiz" << pelne << false << "Laptop [R/1, K1, S1 - 2szt, 1500 zł]";
    QTest::newRow("ilosc i cena") << "iz" << pelne << false << "Laptop [2szt, 1500 zł]";
    QTest::newRow("zadne") << "" << pelne << false << "Laptop";
    // Without the price, the brackets close right after the quantity.
    QTest::newRow("katalog i ilosc") << "ci" << pelne << false << "Laptop [K1 - 2szt]";
    const QVariantList puste{QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
    // Null fields add nothing, and with nothing to add no brackets appear.
    QTest::newRow("puste pola") << "kcsiz" << puste << false << "Laptop";
    const QVariantList ulamki{QVariant(), QVariant(), QVariant(), 1.5, QVariant(), 1234567.25};
    // Decimal comma and no thousands separator. The quantity has no unit because indjed is null,
    // so 1.5 gives "1,5" and 1234567.25 gives "1234567,25 zł".
    QTest::newRow("polskie liczby") << "iz" << ulamki << false << "Laptop [1,5, 1234567,25 zł]";
    // Once the item is its own parent it is listed as unreached and shows its bare name.
    QTest::newRow("petla bez dopiskow") << "kcsiz" << pelne << true << "Laptop";
}

void TestPanelDrzewa::opisy()
{
    QFETCH(QString, przelaczniki);
    QFETCH(QVariantList, pola);
    QFETCH(bool, petla);
    QFETCH(QString, opis);
    PrzedmiotyFixture f;
    // The register key is bound first, then the six fields in the column order given above.
    QList<jet::Value> p{RejestrBiezacy.Indrkv};
    for (const QVariant& v : pola)
        p << (v.isValid() ? jet::Value::fromVariant(v) : jet::Value::null());
    BazaDatabase.Execute(
        QStringLiteral("INSERT INTO kvkar (Indrkv, Nazwa, Indpra, Numkvi, Numkat, Numser, Ilosc, "
                       "Indjed, Cenazak, Miesiac, Rok) VALUES (?, 'Laptop', 0, ?, ?, ?, ?, ?, ?, 0, 0)"),
        p);
    if (petla)
        BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET parent = indkvi"));
    // The switches are set on the global register after the insert and before the read.
    RejestrBiezacy.WysNumkvi = przelaczniki.contains(u'k');
    RejestrBiezacy.WysNumkat = przelaczniki.contains(u'c');
    RejestrBiezacy.WysNumser = przelaczniki.contains(u's');
    RejestrBiezacy.WysIlosc = przelaczniki.contains(u'i');
    RejestrBiezacy.WysCena = przelaczniki.contains(u'z');
    const PanelDrzewoDane d = PanelDrzewoCzytaj(RejestrBiezacy, 0);
    // Exactly one node, whether or not it forms a cycle.
    QCOMPARE(d.wezly.size(), 1);
    QCOMPARE(d.wezly[0].opis, opis);
    QVERIFY2(f.bledy.isEmpty(), qPrintable(f.bledy.join(u',')));
}

QTEST_MAIN(TestPanelDrzewa)
#include "tst_PanelDrzewa.moc"
