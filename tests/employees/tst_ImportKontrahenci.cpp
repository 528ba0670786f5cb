/*
 * Tests contractor import into the swkon table on the database that RejestryFixture provides. Each
 * test function gets a new fixture from init and loses it in cleanup, so rows added by kontrahent
 * never carry over to the next test or data row. Existing contractors are inserted directly, and
 * records to import are built by rekord and ustawienia. The tests then check how external numbers
 * are compared, how ImportSymuluj turns lines into records and reports duplicates, and how
 * ImportKontrahenci writes, refuses, deletes and rolls back.
 */
#include "../registers/RejestryFixture.h"
#include "ImportKontrahenci.h"
#include "ImportPlik.h"

#include <stdexcept>

namespace {

// Every compared column, ordered by name, so two dumps taken through RejestryFixture::stan compare
// row for row.
const QString Stan =
    QStringLiteral("SELECT Nazwa, NumZew, TerDni, Indgko, Indfpl, SymIde, TerPlat, Indoso, Aktywny, "
                   "Skrot FROM swkon ORDER BY Nazwa");

// Adds a stored contractor without going through the import, so that later imports have an
// external number to collide with.
void kontrahent(const QString& nazwa, const QString& numZew)
{
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swkon (Nazwa, NumZew) VALUES (?, ?)"), {nazwa, numZew});
}

// Cells start empty; only index 0 (column A), index 12 (column M, read as the term) and index 16
// (column Q, the external number) are filled, so rekord(QString()) gives a row with no name.
ImportRekord rekord(const QString& nazwa, const QString& terDni = {}, const QString& numZew = {})
{
    ImportRekord r(ImportKolumn);
    r[0] = nazwa;
    r[12] = terDni;
    r[16] = numZew;
    return r;
}

// With no arguments: no deletion, and the whole file was simulated; group 3 and "NIP" show up as
// Indgko and SymIde in the written rows.
ImportUstawienia ustawienia(bool usun = false, bool calosc = true)
{
    ImportUstawienia u;
    u.grupa = 3;
    u.identyfikator = QStringLiteral("NIP");
    u.usun = usun;
    u.caloscPliku = calosc;
    return u;
}

} // namespace

// Writing simulated contractors into swkon and the external-number test.
class TestImportKontrahenci : public QObject
{
    Q_OBJECT
private slots:
    void init() { f = std::make_unique<RejestryFixture>(); }
    void cleanup() { f.reset(); }
    void numZewNowy();
    void symulacja();
    void symulacjaPrzerwana();
    void symulacjaNiezamknietyISterujace();
    void zapisIOdmowa();
    void usuwanie_data();
    void usuwanie();
    void awariaCofaWszystko();

private:
    std::unique_ptr<RejestryFixture> f;
};

void TestImportKontrahenci::numZewNowy()
{
    // "O'Brien" checks that a number holding a single quote is still matched.
    kontrahent(QStringLiteral("Stary"), QStringLiteral("ABC-1"));
    kontrahent(QStringLiteral("Irlandczyk"), QStringLiteral("O'Brien"));
    QVERIFY(!ImportNumZewNowy(QStringLiteral("ABC-1")));
    // The lower-case forms count as already stored, so the comparison ignores letter case.
    QVERIFY(!ImportNumZewNowy(QStringLiteral("abc-1")));
    QVERIFY(!ImportNumZewNowy(QStringLiteral("o'brien")));
    QVERIFY(ImportNumZewNowy(QStringLiteral("ABC-2")));
    // An empty number always counts as new.
    QVERIFY(ImportNumZewNowy(QString()));
    // The parser removes the quotes, so a quoted number matches the stored one.
    QVERIFY(!ImportNumZewNowy(ImportPola(QStringLiteral("a,\"ABC-1\""), QStringLiteral(",")).at(1)));
}

void TestImportKontrahenci::symulacja()
{
    kontrahent(QStringLiteral("Stary"), QStringLiteral("S1"));
    // Fifteen separators after the name, plus the one before the last value, put that value at
    // index 16.
    const QString q = QStringLiteral(",,,,,,,,,,,,,,,"); // fields B to P empty
    const QStringList wiersze = {
        QStringLiteral("bez separatora"),
        QStringLiteral("\"Alfa, sp. j.\",Alf") + q.mid(1) + QStringLiteral(",N1,x,y,z"),
        QStringLiteral("Beta") + q + QStringLiteral(",\"s1\""),
        QStringLiteral("Gamma,G,1234567890123"),
        QStringLiteral("Delta") + q + QStringLiteral(",n1"),
    };
    // The first line has no separator and is skipped; Beta's "s1" matches the stored S1 regardless
    // of case and is left out. The records are Alfa, Gamma and Delta.
    const ImportSymulacja z = ImportSymuluj(wiersze, QStringLiteral(","), true);
    QVERIFY(z.koniec);
    QCOMPARE(z.rekordy.size(), 3);
    QCOMPARE(z.rekordy.at(0).at(0), QStringLiteral("Alfa, sp. j."));
    QCOMPARE(z.rekordy.at(0).at(1), QStringLiteral("Alf"));
    QCOMPARE(z.rekordy.at(0).at(16), QStringLiteral("N1"));
    // Gamma's third field is cut to column C's limit of 10, and the missing fourth field comes
    // back empty, so short lines are padded.
    QCOMPARE(z.rekordy.at(1).at(2), QStringLiteral("1234567890"));
    QCOMPARE(z.rekordy.at(1).at(3), QString());
    // Delta's "n1" repeats Alfa's "N1" regardless of case. It is reported under its record number
    // 3 but still kept.
    QCOMPARE(z.duplikaty, QStringList{QStringLiteral("Wiersz 3: n1")});
    // Without the difference test the stored number is taken too.
    QCOMPARE(ImportSymuluj(wiersze, QStringLiteral(","), false).rekordy.size(), 4);
}

void TestImportKontrahenci::symulacjaPrzerwana()
{
    const QStringList wiersze = {QStringLiteral("a,1"), QStringLiteral("b,2"), QStringLiteral("pominięty"),
                                 QStringLiteral("c,3")};
    // The callback returns false once the record count reaches przy, and a false answer ends the
    // run early with koniec false.
    const auto stop = [](int przy) {
        return [przy](const ImportSymulacja& s, qsizetype) { return s.rekordy.size() != przy; };
    };
    // After "b,2" there are two records, so the run stops before the skipped line and "c,3".
    ImportSymulacja z = ImportSymuluj(wiersze, QStringLiteral(","), false, stop(2));
    QCOMPARE(z.rekordy.size(), 2);
    QVERIFY(!z.koniec);
    // Three records are reached only on the last line, so the run gets to the end and koniec stays
    // true.
    z = ImportSymuluj(wiersze, QStringLiteral(","), false, stop(3));
    QCOMPARE(z.rekordy.size(), 3);
    QVERIFY(z.koniec);
    // Skipped lines reach the caller too, so that a long run of them can still be stopped.
    QList<qsizetype> linie;
    z = ImportSymuluj(wiersze, QStringLiteral(","), false, [&](const ImportSymulacja&, qsizetype linia) {
        linie << linia;
        return linia != 2;
    });
    QCOMPARE(linie, (QList<qsizetype>{0, 1, 2}));
    QCOMPARE(z.rekordy.size(), 2);
    QVERIFY(!z.koniec);
}

// A line whose first field opens a quote that never closes is taken, split at every separator; control
// characters are dropped from the cells and from the external number that the difference test reads.
void TestImportKontrahenci::symulacjaNiezamknietyISterujace()
{
    kontrahent(QStringLiteral("Stary"), QStringLiteral("S1"));
    const QString q = QStringLiteral(",,,,,,,,,,,,,,,"); // fields B to P empty
    const QStringList wiersze = {
        QStringLiteral("\"Firma ABC,Skr,SYM,,Opole"),
        QStringLiteral(u"Nowa\u0000 firma") + q + QStringLiteral(u",N\u00002"),
        QStringLiteral("Znana") + q + QStringLiteral(u",S\t1"),
    };
    const ImportSymulacja z = ImportSymuluj(wiersze, QStringLiteral(","), true);
    // The tab removed from "S\t1" makes it S1, the stored number, so that line is left out and
    // only two records remain.
    QCOMPARE(z.rekordy.size(), 2);
    // The unclosed quote is dropped, and the sixth cell is padding.
    QCOMPARE(z.rekordy.at(0).mid(0, 6), (QStringList{"Firma ABC", "Skr", "SYM", "", "Opole", ""}));
    QCOMPARE(z.rekordy.at(1).at(0), QStringLiteral("Nowa firma"));
    QCOMPARE(z.rekordy.at(1).at(16), QStringLiteral("N2"));
}

void TestImportKontrahenci::zapisIOdmowa()
{
    // The nameless second record is refused. Beta's term "1,5" is read only up to the comma,
    // giving 1.
    const QList<ImportRekord> rekordy = {
        rekord(QStringLiteral("Alfa"), QStringLiteral("30"), QStringLiteral("Z1")), rekord(QString()),
        rekord(QStringLiteral("Beta"), QStringLiteral("1,5"))};
    const ImportWynik w = ImportKontrahenci(rekordy, ustawienia());
    QCOMPARE(w.zapisane, 2);
    QCOMPARE(w.odrzucone, 1);
    QCOMPARE(w.powody.size(), 1);
    // The reason is numbered by the record's 1-based position and names the NAZWA column.
    QVERIFY2(w.powody.at(0).startsWith(QStringLiteral("Wiersz 2: ")) && w.powody.at(0).contains(u"NAZWA"),
             qPrintable(w.powody.at(0)));
    // Columns are joined by "|" and rows by a newline. The fixture renders TerPlat as "[data]".
    QCOMPARE(RejestryFixture::stan(Stan), QStringLiteral("Alfa|Z1|30|3||NIP|[data]|JK|True|\n"
                                                         "Beta||1|3||NIP|[data]|JK|True|"));
    // The closing message starts with the success line, then the counts, then each refusal reason.
    const QString komunikat = ImportKomunikat(w);
    QVERIFY(komunikat.startsWith(QStringLiteral("Dane zostały poprawnie zaimportowane.")));
    QVERIFY(komunikat.contains(QStringLiteral("Zaimportowano wierszy: 2, odrzucono: 1.")));
    QVERIFY(komunikat.contains(w.powody.at(0)));
}

void TestImportKontrahenci::usuwanie_data()
{
    // Deletion happens only with usun and calosc both set and at least one row. With zero rows,
    // "Stary" survives.
    QTest::addColumn<bool>("usun");
    QTest::addColumn<bool>("calosc");
    QTest::addColumn<int>("wierszy");
    QTest::addColumn<QString>("nazwy");
    QTest::newRow("bez usuwania") << false << true << 1 << "Nowy|Stary";
    QTest::newRow("usuwanie calego pliku") << true << true << 1 << "Nowy";
    QTest::newRow("podzbior nie usuwa") << true << false << 1 << "Nowy|Stary";
    QTest::newRow("pusty plik nie usuwa") << true << true << 0 << "Stary";
}

void TestImportKontrahenci::usuwanie()
{
    QFETCH(bool, usun);
    QFETCH(bool, calosc);
    QFETCH(int, wierszy);
    QFETCH(QString, nazwy);
    kontrahent(QStringLiteral("Stary"), QStringLiteral("S1"));
    QList<ImportRekord> rekordy;
    if (wierszy)
        rekordy << rekord(QStringLiteral("Nowy"));
    const ImportWynik w = ImportKontrahenci(rekordy, ustawienia(usun, calosc));
    // Only a deletion left out for want of rows is reported.
    QCOMPARE(w.nieUsuniete, usun && calosc && !wierszy);
    // The message speaks of undeleted data exactly when the result flag says so.
    QCOMPARE(ImportKomunikat(w).contains(QStringLiteral("nie zostały usunięte")), w.nieUsuniete);
    QCOMPARE(
        RejestryFixture::stan(QStringLiteral("SELECT Nazwa FROM swkon ORDER BY Nazwa")).replace(u'\n', u'|'),
        nazwy);
}

void TestImportKontrahenci::awariaCofaWszystko()
{
    kontrahent(QStringLiteral("Stary"), QStringLiteral("S1"));
    // Snapshot taken before the failing import, to prove the rollback.
    const QString przed = RejestryFixture::stan(Stan);
    const QList<ImportRekord> rekordy = {rekord(QStringLiteral("A")), rekord(QStringLiteral("B")),
                                         rekord(QStringLiteral("C"))};
    // The third argument is called per row; a throw at row 3 passes out of ImportKontrahenci. By
    // then the deletion asked for by ustawienia(true) and the earlier rows are already in work,
    // and all of them must be undone.
    const auto awaria = [](int wiersz) {
        if (wiersz == 3)
            throw std::runtime_error("awaria");
    };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, ImportKontrahenci(rekordy, ustawienia(true), awaria));
    // Equal to the snapshot: "Stary" is back and A and B are gone.
    QCOMPARE(RejestryFixture::stan(Stan), przed);
    // The connection works on afterwards.
    QCOMPARE(ImportKontrahenci(rekordy, ustawienia()).zapisane, 3);
}

QTEST_MAIN(TestImportKontrahenci)
#include "tst_ImportKontrahenci.moc"
