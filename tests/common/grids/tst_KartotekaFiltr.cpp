/*
 * Checks the filter parser. KarFiltrSprawdz either rebuilds a stored " And ( ... )" filter from
 * known fields, operators and literal values, or refuses it. KarPolaListy turns column expressions
 * into the field list that the filter is checked against. KarFiltrWiaz turns the filter's literal
 * values into bound parameters.
 */
#include "KartotekaFiltr.h"

#include <QtTest>

// The stored filter of a list window is rebuilt from checked parts, or refused.
class TestKartotekaFiltr : public QObject
{
    Q_OBJECT
private slots:
    void sprawdz_data();
    void sprawdz();
    void polaBezAliasow();
    void wartosciWiazane();
};

namespace {
// Pola is built once, with the alias after "As" dropped and the text lowercased, as polaBezAliasow
// checks, so the filters name fields in lowercase.
const QStringList Pola = KarPolaListy({QStringLiteral("swpra.indpra"), QStringLiteral("swpra.Aktywny"),
                                       QStringLiteral("swpra.Nazwisko & ' ' & swpra.Imie As [NazwiskoImie]"),
                                       QStringLiteral("swpra.Numpok")});
}

void TestKartotekaFiltr::sprawdz_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("rebuilt");
    QTest::newRow("empty") << QString() << true << QString();
    QTest::newRow("text LIKE") << " And ( swpra.numpok LIKE '*1*' )" << true
                               << " And ( swpra.numpok LIKE '*1*' )";
    QTest::newRow("doubled quote kept")
        << " And ( swpra.nazwisko & ' ' & swpra.imie = 'O''Brien Jan' )" << true
        << " And ( swpra.nazwisko & ' ' & swpra.imie = 'O''Brien Jan' )";
    // The rebuilt text normalises keyword case and collapses the double blank before And.
    QTest::newRow("several, Is Null, case")
        << " and ( swpra.aktywny = true or swpra.numpok Is Null  And swpra.indpra >= 12.5 )" << true
        << " And ( swpra.aktywny = True Or swpra.numpok Is Null And swpra.indpra >= 12.5 )";
    QTest::newRow("date") << " And ( swpra.indpra < DateValue('06.09.2000') )" << true
                          << " And ( swpra.indpra < DateValue('06.09.2000') )";
    // Each row from here on must be refused whole, with no partial rebuild. The causes are an
    // unknown field, a value that is not a literal, text left after a closed quote or bracket, a
    // missing leading And, an unlisted operator, or a comment.
    QTest::newRow("unknown field") << " And ( swpra.haslo = 'x' )" << false << QString();
    QTest::newRow("subquery as value") << " And ( swpra.indpra = (SELECT 1) )" << false << QString();
    QTest::newRow("text closed early") << " And ( swpra.numpok = 'a' OR 1=1 )" << false << QString();
    QTest::newRow("tail after bracket") << " And ( swpra.indpra = 1 ) OR 1=1" << false << QString();
    QTest::newRow("unclosed quote") << " And ( swpra.numpok = 'a )" << false << QString();
    QTest::newRow("missing And") << " ( swpra.indpra = 1 )" << false << QString();
    QTest::newRow("unknown operator") << " And ( swpra.indpra IN 1 )" << false << QString();
    QTest::newRow("function as value") << " And ( swpra.indpra = Len('x') )" << false << QString();
    QTest::newRow("comment") << " And ( swpra.indpra = 1 -- )" << false << QString();
}

void TestKartotekaFiltr::sprawdz()
{
    QFETCH(QString, query);
    QFETCH(bool, ok);
    QFETCH(QString, rebuilt);
    const std::optional<QString> wynik = KarFiltrSprawdz(query, Pola);
    QCOMPARE(wynik.has_value(), ok);
    if (ok)
        QCOMPARE(*wynik, rebuilt);
}

void TestKartotekaFiltr::polaBezAliasow()
{
    QCOMPARE(Pola.at(2), QStringLiteral("swpra.nazwisko & ' ' & swpra.imie"));
    // KarTekstSql doubles every single quote, so the single quote becomes two and the trailing
    // pair becomes four.
    QCOMPARE(KarTekstSql(QStringLiteral("O'Brien''")), QStringLiteral("O''Brien''''"));
}

void TestKartotekaFiltr::wartosciWiazane()
{
    const std::optional<KarFiltrWiazany> w = KarFiltrWiaz(
        QStringLiteral(
            " And ( swpra.numpok LIKE '*o''b*' Or swpra.indpra >= 12.5 And swpra.aktywny = true "
            "And swpra.indpra < DateValue('06.09.2000') And swpra.indpra <> -3 And swpra.numpok Is Null )"),
        Pola);
    QVERIFY(w.has_value());
    QCOMPARE(w->sql,
             QStringLiteral(" And ( swpra.numpok LIKE ? Or swpra.indpra >= ? And swpra.aktywny = True And "
                            "swpra.indpra < DateValue(?) And swpra.indpra <> ? And swpra.numpok Is Null )"));
    // Each literal becomes one parameter, in order: the text with its doubled quote undone, 12.5
    // as a double, the date string from inside DateValue, and -3 as a 64-bit integer. True and Is
    // Null stay in the SQL.
    QCOMPARE(w->params,
             (QVariantList{QStringLiteral("*o'b*"), 12.5, QStringLiteral("06.09.2000"), qlonglong(-3)}));
    QVERIFY(!KarFiltrWiaz(QStringLiteral(" And ( swpra.numpok = 'a' OR 1=1 )"), Pola).has_value());
    // An empty filter binds to empty SQL instead of being refused.
    QVERIFY(KarFiltrWiaz(QString(), Pola)->sql.isEmpty());
}

QTEST_MAIN(TestKartotekaFiltr)
#include "tst_KartotekaFiltr.moc"
