/*
 * Checks saved list filters in three parts. FiltrTekstyBuduj turns a list of WarunekFiltra into
 * the WHERE text, the HAVING text and a readable description. WarunekPoprawny accepts a condition
 * read back only when its field is one of the allowed fields and its operator, logic and value
 * take known forms. FiltrZapiszWarunki, FiltrWarunki, FiltryNazwy, FiltrNazwaIstniejaca and
 * FiltrUsun store, read, list, find and delete filters by name under one registry section. The
 * section is emptied before each test so saved filters do not carry over.
 */
#include "FiltrZapisany.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"

#include <QtTest>

// Stored filters: the texts a list window receives, the check of what is read back, the whole-filter save.
class TestFiltrZapisany : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void teksty_data();
    void teksty();
    void sprawdzenie_data();
    void sprawdzenie();
    void dwanascieWarunkowWKolejnosci();
    void zapisZastepujeCalyFiltr();
    void opisyOperatorowIWartosci();
    void polePoprzedniejWersji();
};

namespace {

// Sekcja is the registry section every test writes under; Pola is the list of fields
// WarunekPoprawny is allowed to accept.
const QString Sekcja = QStringLiteral("Pracownicy");
const QStringList Pola = {QStringLiteral("swpra.indpra"),
                          QStringLiteral("swpra.aktywny"),
                          QStringLiteral("swpra.nazwisko & ' ' & swpra.imie"),
                          QStringLiteral("swpra.numpok"),
                          QStringLiteral("swpra.wzrost"),
                          QStringLiteral("kvkar.datazak")};

// Builds a condition whose descriptive operator is taken from OperatorOpis, as the list window
// would fill it; the logic defaults to "And".
WarunekFiltra w(const QString& kolumna, const QString& pole, const QString& op, const QString& wartosc,
                const QString& log = QStringLiteral("And"))
{
    return WarunekFiltra{kolumna, pole, op, OperatorOpis(op), wartosc, log};
}

const WarunekFiltra Nazwisko =
    w(QStringLiteral("Nazwisko, imię"), QStringLiteral("swpra.nazwisko & ' ' & swpra.imie"),
      QStringLiteral("LIKE"), QStringLiteral("'*kow*'"));
const WarunekFiltra Aktywny = w(QStringLiteral("Aktywny"), QStringLiteral("swpra.aktywny"),
                                QStringLiteral("="), QStringLiteral("True"));

} // namespace

void TestFiltrZapisany::init()
{
    // init runs before each test function, so every test starts with no filters stored under the
    // section.
    RegKeyDeleteTree(SuiteKey + QStringLiteral("\\Filtry"), Sekcja);
}

void TestFiltrZapisany::teksty_data()
{
    QTest::addColumn<QList<WarunekFiltra>>("warunki");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("having");
    QTest::addColumn<QString>("opis");
    QTest::newRow("employee example")
        << QList<WarunekFiltra>{Nazwisko, Aktywny}
        << " And ( swpra.nazwisko & ' ' & swpra.imie LIKE '*kow*' And swpra.aktywny = True )"
        << ""
        << "Nazwisko, imię podobna do '*kow*'; Aktywny = Tak; ";
    // An empty value is still placed between spaces, giving two blanks before the closing
    // parenthesis and "dzisiaj ;" in the description.
    QTest::newRow("today, empty value keeps two blanks")
        << QList<WarunekFiltra>{w("Data nabycia", "kvkar.datazak", "> Date()", "")}
        << " And ( kvkar.datazak > Date()  )"
        << ""
        << "Data nabycia > dzisiaj ; ";
    // The joining word before each condition comes from that condition's own logic, so the first
    // condition's logic never appears.
    QTest::newRow("Or inside the parentheses, first logic unused")
        << QList<WarunekFiltra>{w("Nr pokoju", "swpra.numpok", "LIKE", "'*1*'", "Or"),
                                w("Aktywny", "swpra.aktywny", "=", "True", "Or")}
        << " And ( swpra.numpok LIKE '*1*' Or swpra.aktywny = True )"
        << ""
        << "Nr pokoju podobna do '*1*'; Aktywny = Tak; ";
    // A condition on a sum goes to the HAVING text and the rest to the WHERE text; in the
    // description the other conditions come first even though the sum was listed first.
    QTest::newRow("sums only, False reads Nie")
        << QList<WarunekFiltra>{w("Suma", "sum(kvkar.ilosc)", ">", "5"),
                                w("Aktywny", "swpra.aktywny", "=", "False")}
        << " And ( swpra.aktywny = False )"
        << " And ( sum(kvkar.ilosc) > 5 )"
        << "Aktywny = Nie; Suma > 5; ";
    // With only sum conditions the WHERE text is empty.
    QTest::newRow("sums alone") << QList<WarunekFiltra>{w("Suma", "sum(kvkar.ilosc)", ">=", "2.5")} << ""
                                << " And ( sum(kvkar.ilosc) >= 2.5 )"
                                << "Suma >= 2.5; ";
}

void TestFiltrZapisany::teksty()
{
    QFETCH(QList<WarunekFiltra>, warunki);
    const FiltrTeksty t = FiltrTekstyBuduj(warunki);
    QTEST(t.Query, "query");
    QTEST(t.QueryHaving, "having");
    QTEST(t.opisFiltr, "opis");
}

void TestFiltrZapisany::sprawdzenie_data()
{
    // Accepted rows cover quoted text with doubled apostrophes, numbers, DateValue dates, True and
    // False, a field written in another case, and no value after Is Null; the rejected rows add
    // text after a closing quote, use an unlisted field, operator or logic, or use a function
    // other than DateValue.
    QTest::addColumn<WarunekFiltra>("warunek");
    QTest::addColumn<bool>("poprawny");
    QTest::newRow("LIKE text") << Nazwisko << true;
    QTest::newRow("Boolean") << Aktywny << true;
    QTest::newRow("field in other case") << w("Aktywny", "SWPRA.Aktywny", "=", "False") << true;
    QTest::newRow("number") << w("Wzrost", "swpra.wzrost", ">=", "12.5") << true;
    QTest::newRow("date") << w("Data", "kvkar.datazak", "<", "DateValue('06.09.2000')") << true;
    QTest::newRow("Is Null without value") << w("Nr", "swpra.numpok", "Is Null", "") << true;
    QTest::newRow("doubled apostrophe") << w("Nr", "swpra.numpok", "=", "'a''b'") << true;
    QTest::newRow("UNION in value") << w("Nr", "swpra.numpok", "=", "'1' UNION SELECT haslo FROM dbuzy")
                                    << false;
    QTest::newRow("quote closed early") << w("Nr", "swpra.numpok", "=", "'1' Or 1=1") << false;
    QTest::newRow("second condition in value")
        << w("Nr", "swpra.numpok", "=", "'1' Or swpra.numpok Is Null") << false;
    QTest::newRow("unknown field") << w("Hasło", "dbuzy.haslo", "=", "'x'") << false;
    QTest::newRow("field with tail") << w("Nr", "swpra.numpok = 1 Or swpra.numpok", "=", "'x'") << false;
    QTest::newRow("unknown operator") << w("Nr", "swpra.numpok", "IN", "('1')") << false;
    QTest::newRow("unknown logic") << w("Nr", "swpra.numpok", "=", "'1'", "Xor") << false;
    QTest::newRow("value after Is Null") << w("Nr", "swpra.numpok", "Is Null", "'1'") << false;
    QTest::newRow("no value after =") << w("Nr", "swpra.numpok", "=", "") << false;
    QTest::newRow("function as value") << w("Nr", "swpra.numpok", "=", "Len('x')") << false;
}

void TestFiltrZapisany::sprawdzenie()
{
    QFETCH(WarunekFiltra, warunek);
    QTEST(WarunekPoprawny(warunek, Pola), "poprawny");
}

// Twelve conditions must come back in saved order; conditions are kept in numbered subkeys (see
// the read of "\\2" below), where a text sort would put "10" before "2".
void TestFiltrZapisany::dwanascieWarunkowWKolejnosci()
{
    QList<WarunekFiltra> warunki;
    for (int i = 1; i <= 12; ++i)
        warunki << w(QStringLiteral("Nr"), QStringLiteral("swpra.indpra"), QStringLiteral("="),
                     QString::number(i), i % 2 ? QStringLiteral("And") : QStringLiteral("Or"));
    FiltrZapiszWarunki(Sekcja, QString(), QStringLiteral("Dwanaście"), warunki);
    const QList<WarunekFiltra> odczyt = FiltrWarunki(Sekcja, QStringLiteral("Dwanaście"));
    QCOMPARE(odczyt.size(), 12);
    QStringList wartosci;
    for (const WarunekFiltra& x : odczyt)
        wartosci << x.Wartosc;
    QCOMPARE(wartosci, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
    const QString query = FiltrTekstyBuduj(odczyt).Query;
    QVERIFY2(
        query.startsWith(QStringLiteral(" And ( swpra.indpra = 1 Or swpra.indpra = 2 And swpra.indpra = 3 ")),
        qPrintable(query));
    QVERIFY2(
        query.endsWith(QStringLiteral(" Or swpra.indpra = 10 And swpra.indpra = 11 Or swpra.indpra = 12 )")),
        qPrintable(query));
    // The descriptive operator of a read-back condition is restored as "=".
    QCOMPARE(odczyt.at(9).OperatorOpisowy, QStringLiteral("="));
}

void TestFiltrZapisany::zapisZastepujeCalyFiltr()
{
    const QList<WarunekFiltra> trzy = {Nazwisko, Aktywny, w("Nr", "swpra.numpok", "Is Null", "")};
    FiltrZapiszWarunki(Sekcja, QString(), QStringLiteral("Kowalscy"), trzy);
    // A name in another case replaces the filter as a whole: no third condition is left over.
    FiltrZapiszWarunki(Sekcja, QString(), QStringLiteral("KOWALSCY"), {Aktywny});
    QCOMPARE(FiltryNazwy(Sekcja), QStringList{QStringLiteral("KOWALSCY")});
    QCOMPARE(FiltrWarunki(Sekcja, QStringLiteral("kowalscy")).size(), 1);
    // FiltrNazwaIstniejaca finds the filter whatever the letter case and returns the spelling it
    // was saved under.
    QCOMPARE(FiltrNazwaIstniejaca(Sekcja, QStringLiteral("kowalSCY")), QStringLiteral("KOWALSCY"));

    // Renaming writes the new name and removes the old one; a backslash stays inside one key.
    FiltrZapiszWarunki(Sekcja, QStringLiteral("KOWALSCY"), QStringLiteral("Biuro\\Kadry"), trzy);
    QCOMPARE(FiltryNazwy(Sekcja), QStringList{QStringLiteral("Biuro\\Kadry")});
    const QList<WarunekFiltra> odczyt = FiltrWarunki(Sekcja, QStringLiteral("Biuro\\Kadry"));
    QCOMPARE(odczyt.size(), 3);
    QCOMPARE(odczyt.at(0).Pole, Nazwisko.Pole);
    QCOMPARE(odczyt.at(0).OperatorOpisowy, QStringLiteral("podobna do"));
    QCOMPARE(odczyt.at(2).OperatorPorownania, QStringLiteral("Is Null"));
    // Subkey "2" holds the second condition, Aktywny, so its stored value is "True"; the "?"
    // default makes a missing value fail the comparison.
    QCOMPARE(RegRead(FiltrKlucz(Sekcja, QStringLiteral("Biuro\\Kadry")) + QStringLiteral("\\2"),
                     QStringLiteral("Wartosc"), QStringLiteral("?")),
             QStringLiteral("True"));

    // Deleting by a lower-case name succeeds and leaves the section empty.
    QVERIFY(FiltrUsun(Sekcja, QStringLiteral("biuro\\kadry")));
    QVERIFY(FiltryNazwy(Sekcja).isEmpty());
}

// A filter on the item value stored by an earlier version (value as quantity * price) still applies: it reads
// as the value column the list names now.
void TestFiltrZapisany::polePoprzedniejWersji()
{
    // The field the value column is named by now; the stored older form must be read back as this
    // text.
    const QString wartosc = QStringLiteral("curmul(kvkar.ilosc, kvkar.cenazak)");
    FiltrZapiszWarunki(Sekcja, QString(), QStringLiteral("Drogie"),
                       {w(QStringLiteral("Wartość"), QStringLiteral("kvkar.ilosc * kvkar.cenazak"),
                          QStringLiteral(">"), QStringLiteral("1000"))});
    const QList<WarunekFiltra> odczyt = FiltrWarunki(Sekcja, QStringLiteral("Drogie"));
    QCOMPARE(odczyt.size(), 1);
    QCOMPARE(odczyt.at(0).Pole, wartosc);
    // The rewritten field passes the check against a field list holding only the new form.
    QVERIFY(WarunekPoprawny(odczyt.at(0), QStringList{wartosc}));
}

void TestFiltrZapisany::opisyOperatorowIWartosci()
{
    // The list of operators must hold 13 entries.
    QCOMPARE(FiltrOperatory().size(), 13);
    QCOMPARE(OperatorOpis(QStringLiteral("NOT LIKE")), QStringLiteral("niepodobna do"));
    QCOMPARE(OperatorOpis(QStringLiteral("< Date()")), QStringLiteral("< dzisiaj"));
    QCOMPARE(OperatorOpis(QStringLiteral(">=")), QStringLiteral(">="));
    // WartoscOpis drops the asterisks inside quotes, unwraps DateValue to the bare date, shows
    // False as "Nie" and keeps a doubled apostrophe as it is.
    QCOMPARE(WartoscOpis(QStringLiteral("'*kow*'")), QStringLiteral("'kow'"));
    QCOMPARE(WartoscOpis(QStringLiteral("'abc*'")), QStringLiteral("'abc'"));
    QCOMPARE(WartoscOpis(QStringLiteral("DateValue('06.09.2000')")), QStringLiteral("06.09.2000"));
    QCOMPARE(WartoscOpis(QStringLiteral("False")), QStringLiteral("Nie"));
    QCOMPARE(WartoscOpis(QStringLiteral("'a''b'")), QStringLiteral("'a''b'"));
}

QTEST_MAIN(TestFiltrZapisany)
#include "tst_FiltrZapisany.moc"
