/*
 * Checks the card's save, read and number lookup against the rows left in a fixture database. Each
 * slot builds its own PrzedmiotyFixture. It then calls PrzedmiotZapisz, PrzedmiotOdczytaj or
 * PrzedmiotNumerZajety and compares the result codes. It also compares the table text produced by
 * stan and wszystko, which shows what the save wrote or left untouched.
 */
#include "PrzedmiotDane.h"
#include "PrzedmiotyFixture.h"

// The card's write of one item with its attachments.
class TestPrzedmiotDane : public QObject
{
    Q_OBJECT
private slots:
    void nowy();
    void edycjaZachowujeRejestr();
    void zmianaWlascicielaZestawu();
    void odmowy();
    void numerZajety();
};

namespace {

// The quantity 1.5 is not a whole number, so the stored value must keep its fraction and read back
// as "1.5".
PrzedmiotDane dane(const QString& nazwa, qint32 wlasciciel)
{
    PrzedmiotDane d;
    d.Nazwa = nazwa;
    d.Indpra = wlasciciel;
    d.Ilosc = 1.5;
    return d;
}

// A single attachment. Saving with it twice must still leave exactly one dblnk row.
const QList<ZrodloWiersz> Zalacznik{{0, QStringLiteral("Faktura"), QStringLiteral("<Dokumenty>\\f.pdf")}};

} // namespace

void TestPrzedmiotDane::nowy()
{
    PrzedmiotyFixture f;
    PrzedmiotDane d = dane(QStringLiteral("Wiertarka"), 0);
    d.Datazak = QDate(2024, 3, 9);
    QCOMPARE(PrzedmiotZapisz(d, Zalacznik), KartaWynik::Zapisany);
    // A new item's key is written back into the data, so a later save of the same object updates
    // that row instead of adding another.
    QVERIFY(d.Indkvi > 0);
    // With the date 9 March 2024 the expected row is register, name, 1.5, 3, 2024, the fixture
    // user JK, a Null number and a Null parent.
    QCOMPARE(f.stan(QStringLiteral("SELECT Indrkv, Nazwa, Ilosc, Miesiac, Rok, Indoso, IIf(Numkvi Is Null, "
                                   "'T', 'N'), IIf(Parent Is Null, 'T', 'N') "
                                   "FROM kvkar WHERE indkvi = %1")
                        .arg(d.Indkvi)),
             QStringLiteral("%1|Wiertarka|1.5|3|2024|JK|T|T").arg(RejestrBiezacy.Indrkv));
    QCOMPARE(ZrodloWczytaj(PrzedmiotZrodla(RejestrBiezacy.Indrkv, d.Indkvi)).size(), 1);

    PrzedmiotDane bezDaty = dane(QStringLiteral("Bez daty"), 0);
    // With no purchase date, month and year are stored as 0, just as the fixture stores them.
    QCOMPARE(PrzedmiotZapisz(bezDaty, {}), KartaWynik::Zapisany);
    QCOMPARE(f.stan(QStringLiteral("SELECT Miesiac, Rok FROM kvkar WHERE indkvi = %1").arg(bezDaty.Indkvi)),
             QStringLiteral("0|0"));
}

void TestPrzedmiotDane::edycjaZachowujeRejestr()
{
    PrzedmiotyFixture f;
    const qint32 pierwszy = RejestrBiezacy.Indrkv;
    PrzedmiotDane d = dane(QStringLiteral("Monitor"), 0);
    QCOMPARE(PrzedmiotZapisz(d, Zalacznik), KartaWynik::Zapisany);
    // Another register is made current while the card stays open.
    f.rejestrBiezacy(f.rejestr(QStringLiteral("S")));
    d.Nazwa = QStringLiteral("Monitor 24");
    QCOMPARE(PrzedmiotZapisz(d, Zalacznik), KartaWynik::Zapisany);
    // The item keeps the register it was first saved in, not the register that is current now.
    QCOMPARE(d.Indrkv, pierwszy);
    QCOMPARE(f.stan(QStringLiteral("SELECT Indrkv, Nazwa FROM kvkar WHERE indkvi = %1").arg(d.Indkvi)),
             QStringLiteral("%1|Monitor 24").arg(pierwszy));
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM dblnk WHERE Rejestr = ?"), {pierwszy}), 1);
    // The second save replaces the attachments instead of adding to them.
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM dblnk")), 1);
}

void TestPrzedmiotDane::zmianaWlascicielaZestawu()
{
    PrzedmiotyFixture f;
    // Builds the set A ← B ← C, plus an unrelated item, all owned by worker 5. Changing A's owner
    // must carry over to B and C but not to "Inny".
    const qint32 a = f.przedmiot(QStringLiteral("A"), 5);
    const qint32 b = f.przedmiot(QStringLiteral("B"), 5, a);
    f.przedmiot(QStringLiteral("C"), 5, b);
    f.przedmiot(QStringLiteral("Inny"), 5);
    PrzedmiotDane d;
    QVERIFY(PrzedmiotOdczytaj(a, d));
    d.Indpra = 7;
    QCOMPARE(PrzedmiotZapisz(d, {}), KartaWynik::Zapisany);
    QCOMPARE(f.stan(QStringLiteral("SELECT Nazwa, indpra FROM kvkar ORDER BY indkvi")),
             QStringLiteral("A|7\nB|7\nC|7\nInny|5"));
}

void TestPrzedmiotDane::odmowy()
{
    PrzedmiotyFixture f;
    const qint32 a = f.przedmiot(QStringLiteral("A"), 5);
    const qint32 b = f.przedmiot(QStringLiteral("B"), 5, a);
    f.zalacznik(a);
    const QString przed = f.wszystko();
    const auto zapisz = [](PrzedmiotDane d, QString* k = nullptr) {
        return PrzedmiotZapisz(d, Zalacznik, k);
    };

    PrzedmiotDane d;
    QVERIFY(PrzedmiotOdczytaj(a, d));
    // B already sits under A, so this would make A a component of its own component.
    d.Parent = b; // its own component
    QCOMPARE(zapisz(d), KartaWynik::BlednaStruktura);
    // The item is read again before each case, so only one field is wrong at a time.
    QVERIFY(PrzedmiotOdczytaj(a, d));
    d.Nazwa.clear();
    QString komunikat;
    QCOMPARE(zapisz(d, &komunikat), KartaWynik::Wymagane);
    QCOMPARE(komunikat,
             QStringLiteral(
                 "Wymagane jest wprowadzenie danych do pola [NAZWA]. Wprowadź dane i spróbuj ponownie."));
    QVERIFY(PrzedmiotOdczytaj(a, d));
    d.Indpra.clear();
    QCOMPARE(zapisz(d), KartaWynik::Wymagane);
    // None of the refusals changed a row.
    QCOMPARE(f.wszystko(), przed);

    // The attachments fail after the row was written: the row stays as it was.
    QVERIFY(PrzedmiotOdczytaj(a, d));
    d.Nazwa = QStringLiteral("Zmieniony");
    // The condition "1" fails every attachment insert. The save throws after writing the item, and
    // the name change must be undone along with it.
    f.awaria("INSERT", "dblnk", QStringLiteral("1"));
    QVERIFY_THROWS_EXCEPTION(DzError, zapisz(d));
    f.awariaKoniec();
    QCOMPARE(f.wszystko(), przed);

    // With view-only rights, both an edit and a new item are refused without writing anything.
    PrzedmiotyFixture::tylkoPodglad(RejestrBiezacy.Indrkv);
    const QString podglad = f.wszystko();
    QCOMPARE(zapisz(d), KartaWynik::Odmowa);
    QCOMPARE(zapisz(dane(QStringLiteral("Nowy"), 0)), KartaWynik::Odmowa);
    QCOMPARE(f.wszystko(), podglad);
    BazaDatabase.Execute(QStringLiteral("DELETE FROM kvkar WHERE indkvi = ?"), {b});
    QVERIFY(PrzedmiotOdczytaj(a, d));
    d.Indkvi = b;
    // The deleted item is reported as missing even though the register is still view-only.
    QCOMPARE(zapisz(d), KartaWynik::BrakPrzedmiotu);
}

void TestPrzedmiotDane::numerZajety()
{
    PrzedmiotyFixture f;
    PrzedmiotyFixture::Item p;
    p.nazwa = QStringLiteral("Drukarka");
    // The number contains a quote character and lives in a register that is not current, yet the
    // lookup still finds it.
    p.numkvi = QStringLiteral("1'/2024");
    p.rejestr = f.rejestr(QStringLiteral("L"));
    const qint32 k = f.przedmiot(p);
    QCOMPARE(PrzedmiotNumerZajety(QStringLiteral("1'/2024"), 0), QStringLiteral("Drukarka"));
    // Passing the holder's own key excludes it, so its own number does not count as taken.
    QCOMPARE(PrzedmiotNumerZajety(QStringLiteral("1'/2024"), k), QString());
    QCOMPARE(PrzedmiotNumerZajety(QStringLiteral("2/2024"), 0), QString());
}

QTEST_GUILESS_MAIN(TestPrzedmiotDane)
#include "tst_PrzedmiotDane.moc"
