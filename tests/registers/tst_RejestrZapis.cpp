/*
 * Tests creating, storing and deleting registers through RejestrZapis on a database set up by
 * RejestryFixture. The fixture adds registers, items and attachments, runs count and dump queries,
 * and exposes a fake desktop and the collected errors. Each test builds its own fixture, so the
 * tables start empty. Results are checked through the RejestrWynik codes and by comparing table
 * dumps taken before and after. A refused or failed operation must therefore leave every row as it
 * was.
 */
#include "ModSysUprawnienia.h"
#include "RejestrZapis.h"
#include "RejestryFixture.h"

#include <QFile>

#include <sqlite3.h>

// Creating, storing and deleting registers on the database.
class TestRejestrZapis : public QObject
{
    Q_OBJECT
private slots:
    void utworzNazwy_data();
    void utworzNazwy();
    void utworzOdmowaRstCheck();
    void zapiszBezZmian();
    void zapiszStrukturyWTransakcji();
    void zapiszBrakWiersza();
    void usunWszystko();
    void usunBladDrugiejInstrukcji();
    void tylkoWlasne();
};

void TestRejestrZapis::utworzNazwy_data()
{
    QTest::addColumn<QString>("nazwa");
    QTest::addColumn<bool>("utworzony");
    // Names are compared without case, Polish letters included: "ŁÓDŹ" matches the stored "łódź".
    // A name containing an apostrophe is still stored.
    QTest::newRow("ta sama") << "Sprzęt biurowy" << false;
    QTest::newRow("wielkie litery") << "SPRZĘT BIUROWY" << false;
    QTest::newRow("male litery z ogonkami") << "sprzęt biurowy" << false;
    QTest::newRow("wielkie polskie litery") << "ŁÓDŹ" << false;
    QTest::newRow("apostrof") << "Sprzęt O'Briena" << true;
    QTest::newRow("inna") << "Narzędzia" << true;
}

void TestRejestrZapis::utworzNazwy()
{
    QFETCH(QString, nazwa);
    QFETCH(bool, utworzony);
    RejestryFixture f;
    f.rejestr(QStringLiteral("Sprzęt biurowy"));
    f.rejestr(QStringLiteral("łódź"));
    RejestrDane d;
    d.nazwa = nazwa;
    d.Rodzaj = QStringLiteral("L");
    d.NumSzablon = QStringLiteral("Numer/Miesiąc/Rok[2]");
    d.NumEdycja = true;
    QCOMPARE(RejestrUtworz(d), utworzony ? RejestrWynik::Zapisany : RejestrWynik::Istnieje);
    // The fixture made two registers, so a new one makes three.
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM swrkv")), utworzony ? 3 : 2);
    if (utworzony) // stored as typed, automatic numbering off but the template and flags kept
        QCOMPARE(f.stan(QStringLiteral("SELECT nazwa, Rodzaj, NumSzablon, NumEdycja, NumAuto FROM swrkv "
                                       "WHERE Indrkv > 2")),
                 nazwa + QStringLiteral("|L|Numer/Miesiąc/Rok[2]|True|False"));
    QVERIFY(f.bledy.isEmpty());
}

void TestRejestrZapis::utworzOdmowaRstCheck()
{
    RejestryFixture f;
    RejestrDane d;
    d.nazwa = QStringLiteral("Bez rodzaju");
    // Without a Rodzaj the check refuses. Nothing is stored, and one message naming RODZAJ is
    // shown.
    QCOMPARE(RejestrUtworz(d), RejestrWynik::Odmowa);
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM swrkv")), 0);
    QCOMPARE(f.desktop.msgBoxes.size(), 1);
    QVERIFY(f.desktop.msgBoxes[0].text.contains(QStringLiteral("RODZAJ")));
}

void TestRejestrZapis::zapiszBezZmian()
{
    RejestryFixture f;
    const qint32 r = f.rejestr(QStringLiteral("Sprzęt"));
    // Reading a register and storing it unchanged must leave every column identical.
    const QString przed = f.stan(QStringLiteral("SELECT * FROM swrkv"));
    RejestrDane d;
    QVERIFY(RejestrOdczytaj(r, d));
    QCOMPARE(RejestrZapisz(r, d, false), RejestrWynik::Zapisany);
    QCOMPARE(f.stan(QStringLiteral("SELECT * FROM swrkv")), przed);
}

// The set links go only with a stored row: a refused store keeps them.
void TestRejestrZapis::zapiszStrukturyWTransakcji()
{
    RejestryFixture f;
    const qint32 r = f.rejestr(QStringLiteral("Sprzęt"));
    // A set root owned by 7 and one component of it.
    const qint32 zestaw = f.przedmiot(r, 7);
    f.przedmiot(r, 7, zestaw);
    QVERIFY(RejestrMaStruktury(r));
    RejestrDane d;
    QVERIFY(RejestrOdczytaj(r, d));
    d.Rodzaj = QStringLiteral("L");
    d.nazwa.clear(); // required: RstCheck refuses
    // Changing the kind from S to L with the third argument true takes the sets apart only when
    // the row is actually stored.
    QCOMPARE(RejestrZapisz(r, d, true), RejestrWynik::Odmowa);
    QVERIFY(RejestrMaStruktury(r));
    QCOMPARE(f.stan(QStringLiteral("SELECT Rodzaj FROM swrkv")), QStringLiteral("S"));

    d.nazwa = QStringLiteral("Lista");
    QCOMPARE(RejestrZapisz(r, d, true), RejestrWynik::Zapisany);
    QVERIFY(!RejestrMaStruktury(r));
    QCOMPARE(f.stan(QStringLiteral("SELECT nazwa, Rodzaj FROM swrkv")), QStringLiteral("Lista|L"));
}

void TestRejestrZapis::zapiszBrakWiersza()
{
    RejestryFixture f;
    RejestrDane d;
    d.nazwa = QStringLiteral("X");
    d.Rodzaj = QStringLiteral("L");
    // The table is empty here, so 999 has no row.
    QCOMPARE(RejestrZapisz(999, d, true), RejestrWynik::BrakWiersza);
    // A failed read leaves the passed data as it was.
    QVERIFY(!RejestrOdczytaj(999, d));
    QCOMPARE(d.nazwa, QStringLiteral("X"));
}

// Items of every owner and in sets, their attachments and the register's access entries go; nothing of
// the other register does.
void TestRejestrZapis::usunWszystko()
{
    RejestryFixture f;
    const qint32 r = f.rejestr(QStringLiteral("Usuwany"));
    const qint32 inny = f.rejestr(QStringLiteral("Inny"));
    // Each owner gets a set root and a component with an attachment, so owners 0 and -1 are
    // deleted too.
    for (qint32 wlasciciel : {7, 0, -1}) {
        const qint32 zestaw = f.przedmiot(r, wlasciciel);
        f.zalacznik(r, f.przedmiot(r, wlasciciel, zestaw));
    }
    f.zalacznik(inny, f.przedmiot(inny, 7));
    const QString sr = QString::number(r), si = QString::number(inny);
    // Access entries for swrkv name both registers, and the exclusion list names only r. An entry
    // for swpra carries r's number but belongs to another table, so it must survive.
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("UPRJKswrkv"), si + "e, " + sr + " p,"));
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("WYKABswrkv"), sr + " ,"));
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("UPRJKswpra"), sr + "e,"));

    QCOMPARE(RejestrUsun(r), RejestrWynik::Zapisany);
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM kvkar WHERE Indrkv = ?"), {r}), 0);
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM dblnk WHERE Rejestr = ?"), {r}), 0);
    QCOMPARE(f.stan(QStringLiteral("SELECT nazwa FROM swrkv")), QStringLiteral("Inny"));
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM kvkar")), 1);
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM dblnk")), 1);
    // Only r's entry is removed from the list. The other register's entry stays, and the swpra
    // entry is untouched.
    QCOMPARE(BaseParRead(BazaDatabase, QStringLiteral("UPRJKswrkv"), QStringLiteral("?")), si + "e,");
    QCOMPARE(BaseParRead(BazaDatabase, QStringLiteral("WYKABswrkv"), QStringLiteral("?")), QString());
    QCOMPARE(BaseParRead(BazaDatabase, QStringLiteral("UPRJKswpra"), QStringLiteral("?")), sr + "e,");
}

void TestRejestrZapis::usunBladDrugiejInstrukcji()
{
    RejestryFixture f;
    const qint32 r = f.rejestr(QStringLiteral("Usuwany"));
    f.zalacznik(r, f.przedmiot(r, 7));
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("UPRJKswrkv"), QString::number(r) + "p,"));
    // One string of three counts, for example "1/1/1" for one register, one item and one
    // attachment.
    const QString sql =
        QStringLiteral("SELECT (SELECT Count(*) FROM swrkv) & '/' & (SELECT Count(*) FROM kvkar) "
                       "& '/' & (SELECT Count(*) FROM dblnk)");
    const QString przed = f.stan(sql);
    QCOMPARE(przed, QStringLiteral("1/1/1"));
    // Another connection makes the items' delete fail: the statement after the attachments' fails.
    const QByteArray plik = QFile::encodeName(BazaDatabase.Name());
    sqlite3* obcy = nullptr;
    QCOMPARE(sqlite3_open(plik.constData(), &obcy), SQLITE_OK);
    QCOMPARE(sqlite3_exec(obcy,
                          "CREATE TRIGGER blokada BEFORE DELETE ON kvkar BEGIN SELECT RAISE(ABORT, 'x'); END",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    // The delete throws DzError. The unchanged counts and access entry then show that the
    // attachments already deleted were taken back.
    QVERIFY_THROWS_EXCEPTION(DzError, RejestrUsun(r));
    // The trigger is dropped before the check, so it does not outlast this test.
    QCOMPARE(sqlite3_exec(obcy, "DROP TRIGGER blokada", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(obcy);
    QCOMPARE(f.stan(sql), przed);
    QCOMPARE(BaseParRead(BazaDatabase, QStringLiteral("UPRJKswrkv"), QString()), QString::number(r) + "p,");
}

// A user who may change only his own records neither takes apart sets holding another user's component nor
// deletes a register holding another user's item; nothing changes. Another user's item the change leaves
// alone does not stop it.
void TestRejestrZapis::tylkoWlasne()
{
    RejestryFixture f;
    const qint32 r = f.rejestr(QStringLiteral("Sprzęt"));
    const qint32 zestaw = f.przedmiot(r, 7);
    const qint32 cudzy = f.przedmiot(r, 7, zestaw);
    f.zalacznik(r, zestaw);
    const qint32 drugi = f.rejestr(QStringLiteral("Drugi"));
    f.przedmiot(drugi, 7, f.przedmiot(drugi, 7));
    const qint32 cudzyLuzem = f.przedmiot(drugi, 7);
    // Every item belongs to JK except cudzy, a component of r's set, and cudzyLuzem, a loose item
    // in drugi, which belong to AB.
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Indoso = 'JK'"));
    BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET Indoso = 'AB' WHERE Indkvi IN (?, ?)"),
                         {cudzy, cudzyLuzem});
    // Turns on the own-records limit this test exercises.
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("USEREDJK"), QStringLiteral("1")));
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("WYKABswrkv"), QString::number(r) + ","));
    // Dumps the four tables the refused calls could touch.
    const auto wszystko = [&f] {
        QStringList t;
        for (const char* tabela : {"swrkv", "kvkar", "dblnk", "dbpar"})
            t << f.stan(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(tabela)));
        return t.join(u'\n');
    };
    const QString przed = wszystko();
    RejestrDane d;
    QVERIFY(RejestrOdczytaj(r, d));
    d.Rodzaj = QStringLiteral("L");
    d.nazwa = QStringLiteral("Lista");
    // Taking apart r's set and deleting r or drugi are all refused because each reaches an AB
    // item.
    QCOMPARE(RejestrZapisz(r, d, true), RejestrWynik::NieWlasny);
    QCOMPARE(RejestrUsun(r), RejestrWynik::NieWlasny);
    QCOMPARE(RejestrUsun(drugi), RejestrWynik::NieWlasny);
    QCOMPARE(wszystko(), przed);

    // Converting drugi is allowed: its set is all JK's, and the loose AB item is left alone.
    QVERIFY(RejestrOdczytaj(drugi, d));
    d.Rodzaj = QStringLiteral("L");
    QCOMPARE(RejestrZapisz(drugi, d, true), RejestrWynik::Zapisany);
    QVERIFY(!RejestrMaStruktury(drugi));
    // With the limit off, r is deleted with all its items.
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("USEREDJK"), QStringLiteral("0")));
    QCOMPARE(RejestrUsun(r), RejestrWynik::Zapisany);
    QCOMPARE(f.liczba(QStringLiteral("SELECT Count(*) FROM kvkar WHERE Indrkv = ?"), {r}), 0);
    QVERIFY(f.bledy.isEmpty());
}

QTEST_MAIN(TestRejestrZapis)
#include "tst_RejestrZapis.moc"
