/*
 * Qt Test cases for the item store's write operations, each run against the database a
 * PrzedmiotyFixture sets up. A case seeds items, takes a snapshot of every table with
 * f.wszystko(), and then calls one write. That write is a drop, a bin or list delete, a paste, a
 * split, a card save or an employee delete. The case then checks the returned code and the rows
 * that result. f.awaria makes a chosen statement fail until f.awariaKoniec, so an unchanged
 * snapshot shows that a failed write was rolled back completely. Refusals are checked the same
 * way: a code comes back and nothing changes.
 */
#include "ModSysBaza.h"
#include "PracownicyUsun.h"
#include "PrzedmiotDane.h"
#include "PrzedmiotKopia.h"
#include "PrzedmiotPrzenies.h"
#include "PrzedmiotUsun.h"
#include "PrzedmiotyFixture.h"

#include <QHash>

// The item store's writes: moves, deletes, paste, split and the employee delete; each one transaction.
class TestPrzedmiotZapis : public QObject
{
    Q_OBJECT
private slots:
    void przeniesienia_data();
    void przeniesienia();
    void przeniesienieAwariaIOdmowa();
    void koszUsun();
    void listaUsun();
    void wklej();
    void wklejDoRejestruL();
    void podziel();
    void podzielOdmowy_data();
    void podzielOdmowy();
    void pracownikUsun();
    void tylkoWlasne();
    void kartaTylkoWlasne();
};

namespace {

constexpr qint32 E = 5; // the employee who has the items
constexpr qint32 T = 6; // another employee

// A: a set of employee E with B, which has C; D a free item of E; W in the warehouse; K in the bin;
// X and Y of E a loop of parents, as damaged data can hold.
struct Drzewa
{
    // Maps each item's name to its key. The empty name maps to 0, so a row that gives no parent
    // looks up key 0.
    QHash<QString, qint32> id;

    explicit Drzewa(PrzedmiotyFixture& f)
    {
        id[""] = 0;
        id["A"] = f.przedmiot(QStringLiteral("A"), E);
        id["B"] = f.przedmiot(QStringLiteral("B"), E, id["A"]);
        id["C"] = f.przedmiot(QStringLiteral("C"), E, id["B"]);
        id["D"] = f.przedmiot(QStringLiteral("D"), E);
        id["W"] = f.przedmiot(QStringLiteral("W"), WlascicielMagazyn);
        id["K"] = f.przedmiot(QStringLiteral("K"), WlascicielKosz);
        id["X"] = f.przedmiot(QStringLiteral("X"), E);
        id["Y"] = f.przedmiot(QStringLiteral("Y"), E, id["X"]);
        // X is created before Y exists, so its parent is set here, after Y, to close the loop
        // X→Y→X.
        BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET parent = ? WHERE indkvi = ?"),
                             {id["Y"], id["X"]});
    }

    // "name:owner/parent-name" of every item, in name order.
    QString opis() const
    {
        // Inverts id so that parent keys print as names. A key that is not in id prints as an
        // empty name.
        QHash<qint32, QString> nazwy;
        for (auto it = id.cbegin(); it != id.cend(); ++it)
            nazwy[it.value()] = it.key();
        QStringList wynik;
        jet::Recordset rs = BazaDatabase.OpenRecordset(
            QStringLiteral("SELECT Nazwa, indpra, parent FROM kvkar ORDER BY Nazwa"), jet::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext())
            wynik << QStringLiteral("%1:%2/%3")
                         .arg(rs.GetText(0))
                         .arg(rs.GetInt64(1))
                         .arg(nazwy.value(qint32(rs.GetInt64(2))));
        rs.Close();
        return wynik.join(u' ');
    }
};

// The expected opis() right after construction: bin items show owner -1, warehouse items owner 0,
// and X and Y each name the other as parent. Every row that must leave the data untouched expects
// exactly this string.
const QString Poczatek = QStringLiteral("A:5/ B:5/A C:5/B D:5/ K:-1/ W:0/ X:5/Y Y:5/X");

} // namespace

// Each row drops item x, whose owner is z and whose old parent is stary, onto the new parent nowy,
// through the Drop function chosen by gdzie. It also gives the expected result and the opis()
// afterwards. For example, the first row drops A of E to T with no parent: A, B and C all get
// owner 6 and keep their parents, while D stays with 5.
void TestPrzedmiotZapis::przeniesienia_data()
{
    QTest::addColumn<QString>("rodzaj"); // of the current register
    QTest::addColumn<QString>("gdzie");  // S employee, M warehouse, K bin
    QTest::addColumn<QString>("x");
    QTest::addColumn<qint32>("z");
    QTest::addColumn<qint32>("na");     // DropSprzet only
    QTest::addColumn<QString>("stary"); // "-" for -1
    QTest::addColumn<QString>("nowy");
    QTest::addColumn<int>("wynik");
    QTest::addColumn<QString>("po");

    const int zap = int(SprzetWynik::Zapisany), bez = int(SprzetWynik::BezZmian),
              zla = int(SprzetWynik::BlednaStruktura);
    QTest::newRow("set to another employee, components follow")
        << "S"
        << "S"
        << "A" << E << T << ""
        << "" << zap << "A:6/ B:6/A C:6/B D:5/ K:-1/ W:0/ X:5/Y Y:5/X";
    // B has parent A, so moving B to another owner while keeping A would split the set between two
    // owners. The move is refused and nothing changes.
    QTest::newRow("component to another employee keeping its parent") << "S"
                                                                      << "S"
                                                                      << "B" << E << T << "A"
                                                                      << "A" << zla << Poczatek;
    // C lies below A, so making C the parent of A would create a cycle; the drop is refused.
    QTest::newRow("set onto its own component") << "S"
                                                << "S"
                                                << "A" << E << E << ""
                                                << "C" << zla << Poczatek;
    QTest::newRow("component to empty space becomes a root")
        << "S"
        << "S"
        << "B" << E << E << "A"
        << "" << zap << "A:5/ B:5/ C:5/B D:5/ K:-1/ W:0/ X:5/Y Y:5/X";
    // D is already a root, so dropping it on empty space changes nothing and reports BezZmian.
    QTest::newRow("root to empty space") << "S"
                                         << "S"
                                         << "D" << E << E << ""
                                         << "" << bez << Poczatek;
    QTest::newRow("same owner, other set") << "S"
                                           << "S"
                                           << "D" << E << E << ""
                                           << "C" << zap << "A:5/ B:5/A C:5/B D:5/C K:-1/ W:0/ X:5/Y Y:5/X";
    // z is W's owner, 0. na is not passed to DropKosz, and stary is -1. W ends up with owner -1
    // under K.
    QTest::newRow("warehouse item onto a bin item")
        << "S"
        << "K"
        << "W" << 0 << 0 << "-"
        << "K" << zap << "A:5/ B:5/A C:5/B D:5/ K:-1/ W:-1/K X:5/Y Y:5/X";
    QTest::newRow("set to the bin as a root")
        << "S"
        << "K"
        << "A" << E << 0 << "-"
        << "" << zap << "A:-1/ B:-1/A C:-1/B D:5/ K:-1/ W:0/ X:5/Y Y:5/X";
    QTest::newRow("employee item onto a warehouse item")
        << "S"
        << "M"
        << "D" << E << 0 << "-"
        << "W" << zap << "A:5/ B:5/A C:5/B D:0/W K:-1/ W:0/ X:5/Y Y:5/X";
    // In an L register, a drop on a node of the same tree leaves the item where it is.
    QTest::newRow("L: a drop on a node of the same tree") << "L"
                                                          << "S"
                                                          << "D" << E << E << ""
                                                          << "A" << bez << Poczatek;
    // In an L register the new parent W is not kept, so D goes to the warehouse as a root.
    QTest::newRow("L: from another tree becomes a root")
        << "L"
        << "M"
        << "D" << E << 0 << "-"
        << "W" << zap << "A:5/ B:5/A C:5/B D:0/ K:-1/ W:0/ X:5/Y Y:5/X";
    // Y goes to the warehouse together with X as its component. X becomes a root, which breaks the
    // loop, and Y keeps X as its parent.
    QTest::newRow("loop: moved with its partner, the loop ends")
        << "S"
        << "M"
        << "X" << E << 0 << "-"
        << "" << zap << "A:5/ B:5/A C:5/B D:5/ K:-1/ W:0/ X:0/ Y:0/X";
    // With Y given as the old parent, X moves under D and Y stays under X, so the loop ends here
    // too.
    QTest::newRow("loop: dropped on another item")
        << "S"
        << "S"
        << "X" << E << E << "Y"
        << "D" << zap << "A:5/ B:5/A C:5/B D:5/ K:-1/ W:0/ X:5/D Y:5/X";
    // Making D a child of Y would hang it under the loop, so the drop is refused and the data
    // stays unchanged.
    QTest::newRow("loop: a parent inside the loop is refused") << "S"
                                                               << "S"
                                                               << "D" << E << E << ""
                                                               << "Y" << zla << Poczatek;
}

void TestPrzedmiotZapis::przeniesienia()
{
    QFETCH(QString, rodzaj);
    QFETCH(QString, gdzie);
    QFETCH(QString, x);
    QFETCH(qint32, z);
    QFETCH(qint32, na);
    QFETCH(QString, stary);
    QFETCH(QString, nowy);

    PrzedmiotyFixture f;
    // The register kind is set before Drzewa builds the items.
    f.rejestrBiezacy(f.rejestr(rodzaj));
    Drzewa d(f);
    // "-" stands for the old-parent value -1 that the warehouse and bin rows pass. An empty name
    // gives 0 through id[""].
    const qint32 o = stary == u"-" ? -1 : d.id[stary];
    // Starts as Odmowa and is overwritten by whichever Drop function the row selects.
    SprzetWynik w = SprzetWynik::Odmowa;
    if (gdzie == u"S")
        w = DropSprzet(d.id[x], z, na, o, d.id[nowy]);
    else if (gdzie == u"M")
        w = DropMagazyn(d.id[x], z, o, d.id[nowy]);
    else
        w = DropKosz(d.id[x], z, o, d.id[nowy]);
    QTEST(int(w), "wynik");
    QTEST(d.opis(), "po");
    QVERIFY(f.bledy.isEmpty());
}

void TestPrzedmiotZapis::przeniesienieAwariaIOdmowa()
{
    PrzedmiotyFixture f;
    Drzewa d(f);
    const QString przed = f.wszystko();
    // The set's own row is written last: its components were already moved when it fails.
    f.awaria("UPDATE", "kvkar", QStringLiteral("NEW.indkvi = %1").arg(d.id["A"]));
    // The failure hits only A's own row, which is written after B and C.
    QVERIFY_THROWS_EXCEPTION(DzError, DropKosz(d.id["A"], E, -1, 0));
    f.awariaKoniec();
    // The snapshot is unchanged even though B and C had already been updated, so the whole move
    // was rolled back.
    QCOMPARE(f.wszystko(), przed);

    // With the current register only viewable, the move is refused as Odmowa.
    PrzedmiotyFixture::tylkoPodglad(RejestrBiezacy.Indrkv);
    QCOMPARE(DropSprzet(d.id["A"], E, T, 0, 0), SprzetWynik::Odmowa);
    QCOMPARE(f.wszystko(), przed);
}

void TestPrzedmiotZapis::koszUsun()
{
    PrzedmiotyFixture f;
    const qint32 zestaw = f.przedmiot(QStringLiteral("Z"), WlascicielKosz);
    const qint32 skladnik = f.przedmiot(QStringLiteral("S"), WlascicielKosz, zestaw);
    // Adds one attached-file row for each of the two bin items.
    f.zalacznik(skladnik);
    f.zalacznik(zestaw);
    const QString przed = f.wszystko();
    // A set that still has a component cannot be deleted.
    QCOMPARE(KoszUsun(zestaw), SprzetWynik::MaSkladniki);
    QCOMPARE(f.wszystko(), przed);

    // The condition "1" makes every DELETE on kvkar fail.
    f.awaria("DELETE", "kvkar", QStringLiteral("1"));
    QVERIFY_THROWS_EXCEPTION(DzError, KoszUsun(skladnik));
    f.awariaKoniec();
    QCOMPARE(f.wszystko(), przed);

    // Gone for good; its attached-file rows remain.
    QCOMPARE(KoszUsun(skladnik), SprzetWynik::Zapisany);
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM kvkar WHERE indkvi = ?"), {skladnik}), 0);
    QCOMPARE(
        f.liczba(QStringLiteral("SELECT Count(*) FROM dblnk WHERE Numer = ?"), {QString::number(skladnik)}),
        1);
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM dblnk")), 2);
    // Only an item of the bin is deleted; a key is never handed out again.
    const qint32 wMagazynie = f.przedmiot(QStringLiteral("M"), WlascicielMagazyn);
    QCOMPARE(KoszUsun(wMagazynie), SprzetWynik::BezZmian);
    // The set has no component left now, so deleting it succeeds.
    QCOMPARE(KoszUsun(zestaw), SprzetWynik::Zapisany);
    QVERIFY(f.przedmiot(QStringLiteral("N"), 0) > wMagazynie);
}

void TestPrzedmiotZapis::listaUsun()
{
    PrzedmiotyFixture f;
    Drzewa d(f);
    for (const char* n : {"A", "B", "C", "D"})
        f.zalacznik(d.id[n]);
    const QString przed = f.wszystko();
    // A set without its components is refused.
    QCOMPARE(PrzedmiotyUsun({d.id["A"], d.id["B"]}), SprzetWynik::MaSkladniki);
    QCOMPARE(f.wszystko(), przed);

    // The delete fails only on C's row, so any partial delete would show up in the snapshot below.
    f.awaria("DELETE", "kvkar", QStringLiteral("OLD.indkvi = %1").arg(d.id["C"]));
    QVERIFY_THROWS_EXCEPTION(DzError, PrzedmiotyUsun({d.id["A"], d.id["B"], d.id["C"]}));
    f.awariaKoniec();
    QCOMPARE(f.wszystko(), przed);

    // An item of a register the user may only view refuses the whole delete.
    const qint32 drugi = f.rejestr(QStringLiteral("S"));
    // A default item placed in the second register.
    PrzedmiotyFixture::Item obcy;
    obcy.rejestr = drugi;
    const qint32 wDrugim = f.przedmiot(obcy);
    PrzedmiotyFixture::tylkoPodglad(drugi);
    const QString przedDrugim = f.wszystko();
    // D alone could be deleted, but the view-only item makes the whole list refused, so D stays
    // too.
    QCOMPARE(PrzedmiotyUsun({d.id["D"], wDrugim}), SprzetWynik::Odmowa);
    QCOMPARE(f.wszystko(), przedDrugim);
    // So does an item of a register in the user's exclusion list.
    const qint32 trzeci = f.rejestr(QStringLiteral("S"));
    obcy.rejestr = trzeci;
    const qint32 wTrzecim = f.przedmiot(obcy);
    // Puts the third register's key, followed by a comma, into that list.
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("WYKJKswrkv"), QStringLiteral("%1,").arg(trzeci)));
    const QString przedTrzecim = f.wszystko();
    QCOMPARE(PrzedmiotyUsun({d.id["D"], wTrzecim}), SprzetWynik::Odmowa);
    QCOMPARE(f.wszystko(), przedTrzecim);

    // All four are deleted together even though C is listed before its parents. The set check
    // therefore looks at the whole list, not at its order.
    QCOMPARE(PrzedmiotyUsun({d.id["C"], d.id["A"], d.id["B"], d.id["D"]}), SprzetWynik::Zapisany);
    // The two "Przedmiot" rows are the default items of the other registers. They are not in id,
    // so their parent prints empty.
    QCOMPARE(d.opis(), QStringLiteral("K:-1/ Przedmiot:0/ Przedmiot:0/ W:0/ X:5/Y Y:5/X"));
    // Unlike KoszUsun, deleting through the list also removed the four attached-file rows.
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM dblnk")), 0);
}

void TestPrzedmiotZapis::wklej()
{
    PrzedmiotyFixture f;
    Drzewa d(f);
    const qint32 b2 = f.przedmiot(QStringLiteral("Ba"), E, d.id["A"]); // after B by name
    // Gives every row non-default values in these fields, so the check below can show that the
    // copies keep them. & is the database's string concatenation.
    BazaDatabase.Execute(
        QStringLiteral("UPDATE kvkar SET Numkvi = Nazwa & '/2024', Ilosc = 2.5, Srodek = True"));
    const QString przed = f.wszystko();

    // A failure in the middle of the copy leaves nothing behind.
    f.awaria("INSERT", "kvkar", QStringLiteral("NEW.Nazwa = 'C'"));
    // Copies are made in pre-order, so the copies of A and B already exist when the insert of C
    // fails.
    QVERIFY_THROWS_EXCEPTION(DzError, SprzetWklej(d.id["A"], E, WlascicielMagazyn, d.id["W"]));
    f.awariaKoniec();
    QCOMPARE(f.wszystko(), przed);

    qint32 ostatni = 0;
    // ostatni receives the key of the last row inserted.
    QCOMPARE(SprzetWklej(d.id["A"], E, WlascicielMagazyn, d.id["W"], &ostatni), SprzetWynik::Zapisany);
    // Pre-order, siblings by name: A, B, C, Ba; the copies keep every field but key, owner and parent.
    QCOMPARE(
        f.stan(
            QStringLiteral(
                "SELECT k.Nazwa, k.Numkvi, k.Ilosc, IIf(k.Srodek, 'T', 'N'), k.indpra, p.Nazwa FROM kvkar k "
                "LEFT JOIN kvkar p ON k.parent = p.indkvi WHERE k.indkvi > %1 ORDER BY k.indkvi")
                .arg(b2)),
        QStringLiteral("A|A/2024|2.5|T|0|W\nB|B/2024|2.5|T|0|A\nC|C/2024|2.5|T|0|B\n"
                       "Ba|Ba/2024|2.5|T|0|A"));
    // Ba is copied last, so ostatni points to its copy.
    QCOMPARE(f.stan(QStringLiteral("SELECT Nazwa FROM kvkar WHERE indkvi = %1").arg(ostatni)),
             QStringLiteral("Ba"));

    // Pasted again: another independent copy; as a root when no set is chosen.
    QCOMPARE(SprzetWklej(d.id["A"], E, T, 0), SprzetWynik::Zapisany);
    // The second paste adds four rows for T, and only the copy of A is a root.
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM kvkar WHERE indpra = ? And parent Is Null"), {T}),
             1);
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM kvkar WHERE indpra = ?"), {T}), 4);
    // A set that is not the owner's, an item that changed hands, a loop: nothing or a finite copy.
    const QString dalej = f.wszystko();
    // W is a warehouse item, not one of T's, so it cannot become the new parent.
    QCOMPARE(SprzetWklej(d.id["A"], E, T, d.id["W"]), SprzetWynik::BlednaStruktura);
    // A is not T's item, so nothing is copied.
    QCOMPARE(SprzetWklej(d.id["A"], T, T, 0), SprzetWynik::BezZmian);
    QCOMPARE(f.wszystko(), dalej);
    // Copying the loop X→Y takes each item once: two rows, both in the bin.
    QCOMPARE(SprzetWklej(d.id["X"], E, WlascicielKosz, 0), SprzetWynik::Zapisany);
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM kvkar WHERE indpra = -1 And Nazwa IN ('X', 'Y')")),
             2);

    PrzedmiotyFixture::tylkoPodglad(RejestrBiezacy.Indrkv);
    const QString koniec = f.wszystko();
    // With the register view-only, the paste is refused before any write.
    QCOMPARE(SprzetWklej(d.id["A"], E, T, 0), SprzetWynik::Odmowa);
    QCOMPARE(f.wszystko(), koniec);
}

void TestPrzedmiotZapis::wklejDoRejestruL()
{
    PrzedmiotyFixture f;
    Drzewa d(f);
    f.rejestrBiezacy(f.rejestr(QStringLiteral("L")));
    const qint32 cel = f.przedmiot(QStringLiteral("Cel"), WlascicielMagazyn);
    // The expected rows show A, B and C, each with the current register and an empty parent. In an
    // L register the pasted tree is flattened, and cel is not used as a parent.
    QCOMPARE(SprzetWklej(d.id["A"], E, WlascicielMagazyn, cel), SprzetWynik::Zapisany);
    QCOMPARE(
        f.stan(QStringLiteral("SELECT Nazwa, indrkv, parent FROM kvkar WHERE indkvi > %1 ORDER BY indkvi")
                   .arg(cel)),
        QStringLiteral("A|%1|\nB|%1|\nC|%1|").arg(RejestrBiezacy.Indrkv));
}

void TestPrzedmiotZapis::podziel()
{
    PrzedmiotyFixture f;
    const qint32 zestaw = f.przedmiot(QStringLiteral("Zestaw"), E);
    PrzedmiotyFixture::Item p;
    p.nazwa = QStringLiteral("Kabel");
    p.wlasciciel = E;
    p.parent = zestaw;
    p.ilosc = 10.1;
    p.numkvi = QStringLiteral("7/2024");
    p.datazak = QDate(2024, 2, 3);
    // Kabel holds 10.1, sits in the set, and has a register number and a purchase date.
    const qint32 kabel = f.przedmiot(p);
    const QString przed = f.wszystko();

    f.awaria("UPDATE", "kvkar", QStringLiteral("NEW.indkvi = %1").arg(kabel));
    // The failure is on the original row's update. The equal snapshot shows that no new row was
    // left either.
    QVERIFY_THROWS_EXCEPTION(DzError, PodzielZapisz(kabel, 3, QStringLiteral("8/2024"), QString()));
    f.awariaKoniec();
    QCOMPARE(f.wszystko(), przed);

    qint32 nowy = 0;
    // Splits off 3; nowy receives the new row's key.
    QCOMPARE(PodzielZapisz(kabel, 3, QStringLiteral("8/2024"), QString(), &nowy), SprzetWynik::Zapisany);
    // The fields both rows share: name, register, owner, parent, the parts of the purchase date,
    // then Miesiac and Rok.
    const QString wspolne =
        QStringLiteral("Kabel|%1|%2|%3|2024|2|3|2|2024").arg(RejestrBiezacy.Indrkv).arg(E).arg(zestaw);
    // The original keeps its number and shows Numser "S-" followed by its own key. The new row has
    // the number passed in and an empty Numser.
    QCOMPARE(
        f.stan(
            QStringLiteral(
                "SELECT Nazwa, indrkv, indpra, parent, Year(Datazak), Month(Datazak), Day(Datazak), Miesiac, "
                "Rok, Numkvi, Numser FROM kvkar WHERE indkvi IN (%1, %2) ORDER BY indkvi")
                .arg(kabel)
                .arg(nowy)),
        wspolne + QStringLiteral("|7/2024|S-%1\n").arg(kabel) + wspolne + QStringLiteral("|8/2024|"));
    const double reszta =
        f.stan(QStringLiteral("SELECT Ilosc FROM kvkar WHERE indkvi = %1").arg(kabel)).toDouble();
    const double czesc =
        f.stan(QStringLiteral("SELECT Ilosc FROM kvkar WHERE indkvi = %1").arg(nowy)).toDouble();
    QCOMPARE(reszta, 7.1);
    QCOMPARE(czesc, 3.0);
    // QCOMPARE on doubles tolerates small differences. This exact sum checks that the two
    // quantities add back to 10.1 with no rounding gap.
    QVERIFY(reszta + czesc == 10.1);
}

void TestPrzedmiotZapis::podzielOdmowy_data()
{
    // The item holds 10.1, and the part must be above 0 and below the whole. So 0, -1, 10.1 and 11
    // all give BlednaIlosc.
    QTest::addColumn<double>("ilosc");
    QTest::addColumn<bool>("skladnik");
    QTest::addColumn<bool>("podglad");
    QTest::addColumn<int>("wynik");
    QTest::newRow("0") << 0.0 << false << false << int(SprzetWynik::BlednaIlosc);
    QTest::newRow("negative") << -1.0 << false << false << int(SprzetWynik::BlednaIlosc);
    QTest::newRow("the whole") << 10.1 << false << false << int(SprzetWynik::BlednaIlosc);
    QTest::newRow("more") << 11.0 << false << false << int(SprzetWynik::BlednaIlosc);
    QTest::newRow("with a component") << 1.0 << true << false << int(SprzetWynik::MaSkladniki);
    QTest::newRow("only viewing") << 1.0 << false << true << int(SprzetWynik::Odmowa);
}

void TestPrzedmiotZapis::podzielOdmowy()
{
    QFETCH(double, ilosc);
    QFETCH(bool, skladnik);
    QFETCH(bool, podglad);
    PrzedmiotyFixture f;
    PrzedmiotyFixture::Item p;
    p.ilosc = 10.1;
    const qint32 k = f.przedmiot(p);
    if (skladnik)
        f.przedmiot(QStringLiteral("S"), 0, k);
    if (podglad)
        PrzedmiotyFixture::tylkoPodglad(RejestrBiezacy.Indrkv);
    const QString przed = f.wszystko();
    QTEST(int(PodzielZapisz(k, ilosc, QString(), QString())), "wynik");
    QCOMPARE(f.wszystko(), przed);
    // k + 100 names no item created here, so the split reports BezZmian.
    QCOMPARE(PodzielZapisz(k + 100, 1, QString(), QString()), SprzetWynik::BezZmian);
}

void TestPrzedmiotZapis::pracownikUsun()
{
    PrzedmiotyFixture f;
    const qint32 zostaje = f.pracownik(QStringLiteral("Nowak"));
    const qint32 odchodzi = f.pracownik(QStringLiteral("Kowalski"));
    const qint32 drugi = f.rejestr(QStringLiteral("L"));
    f.przedmiot(QStringLiteral("Jego"), odchodzi);
    PrzedmiotyFixture::Item wDrugim;
    wDrugim.wlasciciel = odchodzi;
    wDrugim.rejestr = drugi;
    f.przedmiot(wDrugim);
    f.przedmiot(QStringLiteral("Sierota"), 99); // an employee deleted before
    f.przedmiot(QStringLiteral("Nowaka"), zostaje);
    f.przedmiot(QStringLiteral("Kosz"), WlascicielKosz);
    const QString przed = f.wszystko();

    // The failure is on the orphan's row, whose owner is 99. This shows that deleting an employee
    // also moves items whose owner no longer exists, and the snapshot shows the other moves
    // undone.
    f.awaria("UPDATE", "kvkar", QStringLiteral("NEW.Nazwa = 'Sierota'"));
    QVERIFY_THROWS_EXCEPTION(DzError, PracownicyUsun(odchodzi));
    f.awariaKoniec();
    QCOMPARE(f.wszystko(), przed);

    // Items in a register the user may only view: refused, naming it, and nothing changes.
    PrzedmiotyFixture::tylkoPodglad(drugi);
    QCOMPARE(PracownicyUsun(odchodzi),
             std::optional<QString>(PracownicyUsunOdmowaTekst(QStringLiteral("Rejestr %1").arg(drugi))));
    QCOMPARE(f.wszystko(), przed);
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("UPRJKswrkv"), QString()));

    // His item saved by another user, while this one may change only his own: refused, saying why.
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Indoso = 'JK'"));
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Indoso = 'AB' WHERE Nazwa = 'Jego'"));
    // Turns on the flag that limits the user to his own records.
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("USEREDJK"), QStringLiteral("1")));
    const QString przedWlasne = f.wszystko();
    QCOMPARE(PracownicyUsun(odchodzi), std::optional<QString>(PracownicyUsunWlasneTekst()));
    QCOMPARE(f.wszystko(), przedWlasne);
    // Another user's items that stay where they are do not stop it.
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Indoso = 'JK'"));
    // Now the only items of another user are Nowaka's and the bin item, and neither moves.
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Indoso = 'AB' WHERE Nazwa IN ('Nowaka', 'Kosz')"));

    // std::nullopt means the delete went through. Jego, the item in the L register and the orphan
    // move to owner 0, while Nowaka's item and the bin item stay where they are.
    QCOMPARE(PracownicyUsun(odchodzi), std::nullopt);
    QCOMPARE(f.stan(QStringLiteral("SELECT Nazwa, indpra FROM kvkar ORDER BY indkvi")),
             QStringLiteral("Jego|0\nPrzedmiot|0\nSierota|0\nNowaka|%1\nKosz|-1").arg(zostaje));
}

// A user who may change only his own records changes and deletes none saved by another, and nothing
// of a refused write is left behind.
void TestPrzedmiotZapis::tylkoWlasne()
{
    PrzedmiotyFixture f;
    const qint32 wlasny = f.przedmiot(QStringLiteral("Własny"), E);
    const qint32 cudzy = f.przedmiot(QStringLiteral("Cudzy"), E);
    const qint32 wKoszu = f.przedmiot(QStringLiteral("Cudzy w koszu"), WlascicielKosz);
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Indoso = 'AB'"));
    // Every row belongs to another user except wlasny, which is saved as lowercase "jk". The later
    // successful move and delete of wlasny show that the case does not matter.
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Indoso = 'jk' WHERE indkvi = ?"), {wlasny});
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("USEREDJK"), QStringLiteral("1")));
    const QString przed = f.wszystko();

    // One foreign item in the list refuses the whole delete, including the user's own item.
    QCOMPARE(PrzedmiotyUsun({wlasny, cudzy}), SprzetWynik::NieWlasny);
    QCOMPARE(KoszUsun(wKoszu), SprzetWynik::NieWlasny);
    QCOMPARE(PodzielZapisz(cudzy, 0.5, QString(), QString()), SprzetWynik::NieWlasny);
    PrzedmiotDane karta;
    QVERIFY(PrzedmiotOdczytaj(cudzy, karta));
    karta.Nazwa = QStringLiteral("Zmieniony");
    // The card's save follows the same rule and returns KartaWynik::NieWlasny.
    QCOMPARE(PrzedmiotZapisz(karta, {}), KartaWynik::NieWlasny);
    QCOMPARE(f.wszystko(), przed);

    // Moves and the paste: another user's item, his component taken along, his set as the new parent.
    const qint32 zestaw = f.przedmiot(QStringLiteral("Własny zestaw"), E);
    const qint32 cudzySkladnik = f.przedmiot(QStringLiteral("Cudzy składnik"), E, zestaw);
    // The set is the user's own, while its component belongs to another user.
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Indoso = 'JK' WHERE indkvi = ?"), {zestaw});
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Indoso = 'AB' WHERE indkvi = ?"), {cudzySkladnik});
    const QString przedRuchami = f.wszystko();
    QCOMPARE(DropSprzet(cudzy, E, T, 0, 0), SprzetWynik::NieWlasny);
    QCOMPARE(DropMagazyn(cudzy, E, -1, 0), SprzetWynik::NieWlasny);
    QCOMPARE(DropKosz(cudzy, E, -1, 0), SprzetWynik::NieWlasny);
    // Moving the user's own set would carry the foreign component to T.
    QCOMPARE(DropSprzet(zestaw, E, T, 0, 0), SprzetWynik::NieWlasny);
    // cudzy would become the new parent of wlasny.
    QCOMPARE(DropSprzet(wlasny, E, E, 0, cudzy), SprzetWynik::NieWlasny);
    // Pasting into a foreign set is refused too.
    QCOMPARE(SprzetWklej(wlasny, E, E, cudzy), SprzetWynik::NieWlasny);
    QCOMPARE(f.wszystko(), przedRuchami);
    QCOMPARE(DropSprzet(wlasny, E, T, 0, 0), SprzetWynik::Zapisany);
    // Copying another user's item into one's own set is allowed.
    QCOMPARE(SprzetWklej(cudzy, E, E, zestaw), SprzetWynik::Zapisany);

    QCOMPARE(PrzedmiotyUsun({wlasny}), SprzetWynik::Zapisany);
    // Without the flag every record may be changed.
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("USEREDJK"), QStringLiteral("0")));
    // karta still holds the changed name; with the flag off, the same save goes through.
    QCOMPARE(PrzedmiotZapisz(karta, {}), KartaWynik::Zapisany);
    QCOMPARE(KoszUsun(wKoszu), SprzetWynik::Zapisany);
}

// The card's save under the own-documents rule, as a move: no set of another user's as the new parent (an
// existing item or a new one), no component of another user's taken along to another owner.
void TestPrzedmiotZapis::kartaTylkoWlasne()
{
    PrzedmiotyFixture f;
    const qint32 zestaw = f.przedmiot(QStringLiteral("Własny zestaw"), E);
    const qint32 cudzySkladnik = f.przedmiot(QStringLiteral("Cudzy składnik"), E, zestaw);
    const qint32 wlasny = f.przedmiot(QStringLiteral("Własny"), E);
    const qint32 cudzyZestaw = f.przedmiot(QStringLiteral("Cudzy zestaw"), E);
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Indoso = 'JK'"));
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Indoso = 'AB' WHERE indkvi IN (?, ?)"),
                         {cudzySkladnik, cudzyZestaw});
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("USEREDJK"), QStringLiteral("1")));
    // Builds the card data. For a positive key it reads the item; for 0 it makes a new item named
    // Nowy with owner E and no key.
    const auto karta = [](qint32 indkvi) {
        PrzedmiotDane d;
        if (indkvi > 0) {
            PrzedmiotOdczytaj(indkvi, d);
        } else {
            d.Nazwa = QStringLiteral("Nowy");
            d.Indpra = E;
        }
        return d;
    };
    const QString przed = f.wszystko();

    PrzedmiotDane d = karta(zestaw); // to another employee, with another user's component
    d.Indpra = T;
    // zestaw holds cudzySkladnik, so changing its owner would carry that component to T.
    QCOMPARE(PrzedmiotZapisz(d, {}), KartaWynik::NieWlasny);
    d = karta(wlasny); // into another user's set
    d.Parent = cudzyZestaw;
    QCOMPARE(PrzedmiotZapisz(d, {}), KartaWynik::NieWlasny);
    d = karta(0); // a new item into another user's set, as the panel's "Nowy" presets it
    d.Parent = cudzyZestaw;
    QCOMPARE(PrzedmiotZapisz(d, {}), KartaWynik::NieWlasny);
    QCOMPARE(f.wszystko(), przed);

    // His own set and his own items stay his to change: a new component, the set saved where it is.
    d = karta(0);
    d.Parent = zestaw;
    QCOMPARE(PrzedmiotZapisz(d, {}), KartaWynik::Zapisany);
    // A successful save fills d.Indkvi with the new key, and f.gdzie gives "owner/parent".
    QCOMPARE(f.gdzie(d.Indkvi), QStringLiteral("%1/%2").arg(E).arg(zestaw));
    d = karta(zestaw);
    d.Nazwa = QStringLiteral("Zestaw");
    // Renaming the set keeps it in place, so its foreign component does not block the save.
    QCOMPARE(PrzedmiotZapisz(d, {}), KartaWynik::Zapisany);
    d = karta(wlasny);
    d.Parent = zestaw;
    d.Indpra = E;
    QCOMPARE(PrzedmiotZapisz(d, {}), KartaWynik::Zapisany);
    // Without the flag the set goes with its component.
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("USEREDJK"), QStringLiteral("0")));
    d = karta(zestaw);
    d.Indpra = T;
    QCOMPARE(PrzedmiotZapisz(d, {}), KartaWynik::Zapisany);
    // With the flag off, the component follows the set to T and keeps zestaw as its parent.
    QCOMPARE(f.gdzie(cudzySkladnik), QStringLiteral("%1/%2").arg(T).arg(zestaw));
}

QTEST_GUILESS_MAIN(TestPrzedmiotZapis)
#include "tst_PrzedmiotZapis.moc"
