/*
 * Tests how report parameters are restored from remembered text, turned into a WHERE condition
 * with bound values, an ORDER BY and a description, and remembered from one listing to the next.
 * Helpers build parameter declarations of each kind. The data-driven tests feed them to
 * RepParamPrzywroc and RepParamWhere, and FakeParamSiatka grids drive RepSzablony and
 * RepParamZapisz. initTestCase first sets the default locale to Polish and moves the settings
 * store into a temporary directory, so saved texts follow that locale and land in the temporary
 * directory.
 */
#include "FakeParamSiatka.h"
#include "RejestrBiezacy.h"
#include "RepParamWhere.h"
#include "RepParametry.h"
#include "RepSzablony.h"
#include "SettingsStore.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

// Lets RepParam be used as a QTest data column.
Q_DECLARE_METATYPE(RepParam)

namespace {

// Builds a remembered parameter named "Parametr" with the given clause, control, type and value
// list. domyslna is its value before anything is restored.
RepParam deklaracja(const QString& klauzula, const QString& kontrolka, const QString& typ,
                    const QString& lista, const jet::Value& domyslna)
{
    RepParam p;
    p.Pamietaj = true;
    p.Nazwa = QStringLiteral("Parametr");
    p.Klauzula = klauzula;
    p.Kontrolka = kontrolka;
    p.Typ = typ;
    p.Lista = lista;
    p.Wartosc = domyslna;
    return p;
}

// Builds a WHERE parameter over one field, with its value, the text shown for it and an optional
// operator. An empty operator is left for RepParamWhere to fill in, as the where test checks.
RepParam gdzie(const QString& nazwa, const QString& typ, const QString& pole, const jet::Value& wartosc,
               const QString& tekst, const QString& op = QString())
{
    RepParam p;
    p.Nazwa = nazwa;
    p.Klauzula = QStringLiteral("WHERE");
    p.Typ = typ;
    p.Pole = pole;
    p.Operator = op;
    p.Wartosc = wartosc;
    p.Tekst = tekst;
    return p;
}

// Builds a combo parameter whose name equals its clause, such as ORDER or SORT, so an error
// description names the clause.
RepParam klauzula(const char* k, const jet::Value& wartosc, const QString& lista = QString())
{
    RepParam p;
    p.Nazwa = QString::fromLatin1(k);
    p.Klauzula = QString::fromLatin1(k);
    p.Kontrolka = QStringLiteral("COMBO");
    p.Lista = lista;
    p.Wartosc = wartosc;
    return p;
}

// Empty is tested before null, so an absent value reads "<brak>" and an all-entry reads "<Null>".
// Any other value shows as its text.
QString opisWartosci(const jet::Value& v)
{
    if (v.isEmpty())
        return QStringLiteral("<brak>");
    if (v.isNull())
        return QStringLiteral("<Null>");
    return v.toString();
}

// A value list is "LIST " followed by value;label pairs separated by "|", as the yes/no cases
// below show. Here the values are 2, 13,8 and 7,13, and the last two name two columns each.
const QString SortKar = QStringLiteral("LIST 2;Data nabycia|13,8;Nazwa przedmiotu|7,13;Użytkownik");
const QString Porzadek = QStringLiteral("LIST ASC;Rosnąco|DESC;Malejąco");

} // namespace

class tst_RepParametry : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // Polish as the default locale gives the decimal comma and the number format that saved
        // numbers follow.
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        // Remembered values go to a settings file in the temporary directory; cleanupTestCase
        // closes it.
        SettingsStore::instance().setPath(m_dir.filePath(QStringLiteral("settings.db")));
    }
    void cleanupTestCase() { SettingsStore::instance().close(); }

    // What a remembered text restores, by type and source.
    void przywroc_data()
    {
        QTest::addColumn<RepParam>("p");
        QTest::addColumn<QString>("zapisany");
        QTest::addColumn<QString>("oczekiwany");
        const RepParam liczba =
            deklaracja(QStringLiteral("WHERE"), QStringLiteral("COMBO"), QStringLiteral("NUMBER"),
                       QStringLiteral("SELECT Indgkv, Nazwa FROM swgkv"), jet::Value());
        // A number is restored whichever decimal mark it was saved with, comma or point. A text
        // that is no number becomes 0.
        QTest::newRow("decimal comma") << liczba << "12,5"
                                       << "12.5";
        QTest::newRow("whole number") << liczba << "7"
                                      << "7";
        // The saved text comes from the locale's own formatting, so any grouping it puts into
        // 1234.5 must be read back.
        QTest::newRow("thousands of the user's format") << liczba << QLocale().toString(1234.5) << "1234.5";
        QTest::newRow("decimal point") << liczba << "3.25"
                                       << "3.25";
        QTest::newRow("no number") << liczba << "abc"
                                   << "0";
        // An empty text for a parameter with no default restores no value at all.
        QTest::newRow("empty keeps no default") << liczba << ""
                                                << "<brak>";
        const RepParam tytul =
            deklaracja(QStringLiteral("PARAM"), QStringLiteral("TEXT"), QString(), QString(),
                       jet::Value(QStringLiteral("Karta wyposażenia pracownika")));
        QTest::newRow("text") << tytul << "Karta sprzętu"
                              << "Karta sprzętu";
        // An empty text gives back the declared default title.
        QTest::newRow("empty keeps the default") << tytul << ""
                                                 << "Karta wyposażenia pracownika";
        const RepParam order = deklaracja(QStringLiteral("ORDER"), QStringLiteral("COMBO"),
                                          QStringLiteral("TEXT"), SortKar, jet::Value("13,8"));
        // An ORDER or SORT value is restored only when it matches one of its list's values
        // exactly. Anything else falls back to the default, even a near match such as "DESC, 1".
        QTest::newRow("order from its list") << order << "7,13"
                                             << "7,13";
        QTest::newRow("order not in its list") << order << "1;DROP TABLE kvkar"
                                               << "13,8";
        QTest::newRow("order of another list") << order << "5"
                                               << "13,8";
        const RepParam sort = deklaracja(QStringLiteral("SORT"), QStringLiteral("COMBO"),
                                         QStringLiteral("TEXT"), Porzadek, jet::Value("ASC"));
        QTest::newRow("sort DESC") << sort << "DESC"
                                   << "DESC";
        QTest::newRow("sort not in its list") << sort << "DESC, 1"
                                              << "ASC";
        const RepParam takNie =
            deklaracja(QStringLiteral("WHERE"), QStringLiteral("COMBO"), QStringLiteral("NUMBER"),
                       QStringLiteral("LIST -1;Tak|0;Nie"), jet::Value());
        QTest::newRow("yes stays yes") << takNie << "-1"
                                       << "-1";
        QTest::newRow("no stays no") << takNie << "0"
                                     << "0";
        // A yes/no list restores only -1 or 0. "True" is not in the list, so it restores no value.
        QTest::newRow("old True is not in the list") << takNie << "True"
                                                     << "<brak>";
        const RepParam przelacznik =
            deklaracja(QStringLiteral("PARAM"), QStringLiteral("COMBO"), QStringLiteral("TEXT"),
                       QStringLiteral("LIST Tak;Tak|Nie;Nie"), jet::Value("Tak"));
        // A text switch keeps "Nie" rather than going back to its default "Tak".
        QTest::newRow("switch off") << przelacznik << "Nie"
                                    << "Nie";
    }

    void przywroc()
    {
        QFETCH(RepParam, p);
        QFETCH(QString, zapisany);
        QFETCH(QString, oczekiwany);
        // The restored value is compared through its description, so an absent value and a null
        // one are told apart.
        QCOMPARE(opisWartosci(RepParamPrzywroc(p, zapisany)), oczekiwany);
    }

    // The condition, its bound values, the order and the description.
    void where_data()
    {
        QTest::addColumn<RepParams>("params");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QStringList>("wartosci");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("opis");
        const RepParam pracownik =
            gdzie(QStringLiteral("Pracownik"), QStringLiteral("NUMBER"), QStringLiteral("swpra.Indpra"),
                  jet::Value(12), QStringLiteral("Nowak Jan"));
        // The value is bound, not written into the SQL: the condition holds "?", the bound list
        // holds 12, and the shown text goes into the description.
        QTest::newRow("number") << RepParams{pracownik} << "swpra.Indpra = ?" << QStringList{"12"} << ""
                                << "Pracownik = Nowak Jan";
        // A number given as text with a decimal comma is bound as 2.5, while the description keeps
        // "2,5" and the operator given.
        QTest::newRow("number given as text")
            << RepParams{gdzie(QStringLiteral("Ilość"), QStringLiteral("NUMBER"),
                               QStringLiteral("kvkar.Ilosc"), jet::Value("2,5"), QStringLiteral("2,5"),
                               QStringLiteral(">="))}
            << "kvkar.Ilosc >= ?" << QStringList{"2.5"} << ""
            << "Ilość >= 2,5";
        QTest::newRow("text with a quote is bound")
            << RepParams{gdzie(QStringLiteral("Nazwa"), QStringLiteral("TEXT"), QStringLiteral("kvkar.Nazwa"),
                               jet::Value("Biurko 'dębowe'"), QStringLiteral("Biurko 'dębowe'"))}
            << "kvkar.Nazwa = ?" << QStringList{"Biurko 'dębowe'"} << ""
            << "Nazwa = Biurko 'dębowe'";
        // A date is bound as its display text and converted by DateValue inside the query.
        QTest::newRow("date from the display text")
            << RepParams{gdzie(QStringLiteral("Od"), QStringLiteral("DATE"), QStringLiteral("kvkar.Data"),
                               jet::Value(QDate(2024, 2, 1)), QStringLiteral("01.02.2024"),
                               QStringLiteral(">="))}
            << "kvkar.Data >= DateValue(?)" << QStringList{"01.02.2024"} << ""
            << "Od >= 01.02.2024";
        RepParam wszyscy = pracownik;
        wszyscy.Wartosc = jet::Value::null();
        RepParam brak = pracownik;
        brak.Wartosc = jet::Value();
        RepParam grupa = gdzie(QStringLiteral("Grupa"), QStringLiteral("NUMBER"),
                               QStringLiteral("swpra.Indgpc"), jet::Value(3), QStringLiteral("Kadry"));
        // A null value (the all-entry) and an empty one are skipped. The rest are joined with "
        // And " in their given order, and their descriptions with "; ".
        QTest::newRow("all-entry and absent value skipped, others joined")
            << RepParams{wszyscy, brak, grupa, pracownik} << "swpra.Indgpc = ? And swpra.Indpra = ?"
            << QStringList{"3", "12"} << ""
            << "Grupa = Kadry; Pracownik = Nowak Jan";
        // A parameter with no type gives no condition, no bound value and no description.
        QTest::newRow("type without condition")
            << RepParams{gdzie(QStringLiteral("X"), QString(), QStringLiteral("kvkar.X"), jet::Value(1), "1")}
            << "" << QStringList{} << ""
            << "";
        // The direction applies to the first chosen column only: "13,8" with DESC becomes "ORDER
        // BY 13 DESC, 8".
        QTest::newRow("descending sorts the chosen column")
            << RepParams{klauzula("ORDER", jet::Value("13,8"), SortKar),
                         klauzula("SORT", jet::Value("DESC"), Porzadek)}
            << "" << QStringList{} << "ORDER BY 13 DESC, 8"
            << "";
        // An ORDER parameter with no list takes its value as given.
        QTest::newRow("ascending") << RepParams{klauzula("ORDER", jet::Value("5")),
                                                klauzula("SORT", jet::Value("ASC"), Porzadek)}
                                   << "" << QStringList{} << "ORDER BY 5 ASC"
                                   << "";
        // A direction without an ORDER parameter gives no ORDER BY.
        QTest::newRow("sort without order")
            << RepParams{klauzula("SORT", jet::Value("DESC"), Porzadek)} << "" << QStringList{} << ""
            << "";
        RepParam zla = pracownik;
        zla.Wartosc = jet::Value("dwanaście");
        // One value that does not fit its type drops the whole condition, the bound values and the
        // order, and the description names that parameter.
        QTest::newRow("a faulty value drops every condition")
            << RepParams{grupa, zla} << "" << QStringList{} << ""
            << "błąd parametru: Pracownik";
        // An ORDER value outside its list is handled the same way, so the other parameter's
        // condition is dropped too.
        QTest::newRow("order outside its list")
            << RepParams{grupa, klauzula("ORDER", jet::Value("1; DELETE FROM kvkar"), SortKar)} << ""
            << QStringList{} << ""
            << "błąd parametru: ORDER";
    }

    void where()
    {
        QFETCH(RepParams, params);
        QFETCH(QString, where);
        QFETCH(QStringList, wartosci);
        // RepParamWhere returns the condition, the values to bind in order, the ORDER BY text and
        // the description.
        const RepWarunek w = RepParamWhere(params);
        QCOMPARE(w.where, where);
        QStringList bound;
        // Bound values are compared as text.
        for (const jet::Value& v : w.params)
            bound << v.toString();
        QCOMPARE(bound, wartosci);
        QTEST(w.order, "order");
        QTEST(w.opis, "opis");
        // params is the test's own copy. After the call every parameter must carry an operator,
        // including the ORDER and SORT ones built with none.
        for (const RepParam& p : params)
            QVERIFY(!p.Operator.isEmpty());
    }

    // Values chosen in the grid are remembered under the caption and come back at the next listing; the
    // register is not remembered and starts on the current one, an all-entry comes back as the default.
    void zapamietaneWartosci()
    {
        RejestrBiezacy = {};
        // The current register is 4, so the grid's first row starts on it.
        RejestrBiezacy.Indrkv = 4;
        const QString okno = QStringLiteral("Raport przedmiotów - pamięć");
        RepStan stan;
        stan.MasSzab = QStringLiteral("RPKAR");
        stan.caption = okno;
        FakeParamSiatka siatka;
        RepSzablony(stan, &siatka);
        // RepSzablony gives the grid one row per RPKAR parameter, in this order.
        QCOMPARE(siatka.etykiety(),
                 (QStringList{"Rejestr", "Użytkownik", "Grupa przedmiotów", "Stan przedmiotów",
                              "Środek trwały", "Sortuj wg kolumny", "Porządek sortowania"}));
        QCOMPARE(siatka.wiersze[0].wartosc.toInt(), 4);
        // ustaw counts rows from 1, while params and wiersze count from 0, as the "[Kosz]" text
        // landing in params[1] shows.
        siatka.ustaw(1, 9, QStringLiteral("Inny rejestr"));
        siatka.ustaw(2, -1, QStringLiteral("[Kosz]"));
        // The group row gets no value and "..." as its text, the all-entry.
        siatka.ustaw(3, QVariant(), QStringLiteral("..."));
        siatka.ustaw(5, QStringLiteral("-1"), QStringLiteral("Tak"));
        siatka.ustaw(6, QStringLiteral("7,13"), QStringLiteral("Użytkownik"));
        siatka.ustaw(7, QStringLiteral("DESC"), QStringLiteral("Malejąco"));
        // Saving moves the grid's current row back to 0.
        siatka.biezacy = 3;
        RepParamZapisz(stan.params, siatka, okno);
        QCOMPARE(siatka.biezacy, 0);
        QCOMPARE(stan.params[1].Tekst, QStringLiteral("[Kosz]"));

        RejestrBiezacy.Indrkv = 5;
        RepStan znowu;
        znowu.MasSzab = QStringLiteral("RPKAR");
        znowu.caption = okno;
        FakeParamSiatka druga;
        RepSzablony(znowu, &druga);
        QStringList wartosci;
        for (const RepParam& p : std::as_const(znowu.params))
            wartosci << opisWartosci(p.Wartosc);
        // The register comes back as 5, the new current one, not the saved 9. Then come the bin
        // for the user, no value for the group saved as its all-entry and none for the state that
        // was never set, then yes, the two-column order and descending.
        QCOMPARE(wartosci, (QStringList{"5", "-1", "<brak>", "<brak>", "-1", "7,13", "DESC"}));
        // The restored user also shows in the new grid's second row.
        QCOMPARE(druga.wiersze[1].wartosc.toInt(), -1);

        // The statistics switches keep "Nie".
        RepStan sta;
        sta.MasSzab = QStringLiteral("RPSTA");
        sta.caption = okno;
        FakeParamSiatka s1;
        RepSzablony(sta, &s1);
        // The statistics grid's second parameter is switched to "Nie"; the first stays on its
        // default.
        s1.ustaw(2, QStringLiteral("Nie"), QStringLiteral("Nie"));
        RepParamZapisz(sta.params, s1, okno);
        RepStan sta2;
        sta2.MasSzab = QStringLiteral("RPSTA");
        sta2.caption = okno;
        FakeParamSiatka s2;
        RepSzablony(sta2, &s2);
        // Only the switched row comes back as "Nie".
        QCOMPARE(s2.wiersze[1].wartosc.toString(), QStringLiteral("Nie"));
        QCOMPARE(s2.wiersze[0].wartosc.toString(), QStringLiteral("Tak"));
    }

    void liczbaWFormacieUzytkownika()
    {
        // A number is saved in the locale's format and a null as empty text. 1234567.25 survives
        // saving and restoring with its grouping and decimal comma.
        QCOMPARE(RepParamTekstZapisu(jet::Value(1234.5)), QLocale().toString(1234.5));
        QCOMPARE(RepParamTekstZapisu(jet::Value::null()), QString());
        RepParam p;
        p.Typ = QStringLiteral("NUMBER");
        QCOMPARE(RepParamPrzywroc(p, RepParamTekstZapisu(jet::Value(1234567.25))).toDouble(), 1234567.25);
    }
};

QTEST_GUILESS_MAIN(tst_RepParametry)
#include "tst_RepParametry.moc"
