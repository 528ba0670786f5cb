/*
 * Checks the password hashing: the raw key derivation HasloPbkdf2 against fixed expected bytes,
 * the round trip of HasloKoduj and HasloSprawdz, and the shape of the stored text. That text must
 * carry its own salt and the current HasloIteracje, and it must fit the Haslo field of the dboso
 * table as Schema describes it. Stored texts not in that form never match any typed password, not
 * even an empty one against an empty one.
 */
#include "ModSysHaslo.h"
#include "Schema.h"

#include <QtTest>

class TestModSysHaslo : public QObject
{
    Q_OBJECT
private slots:
    void pbkdf2_data();
    void pbkdf2();
    void sprawdzenie_data();
    void sprawdzenie();
    void zapisanaPostac();
    void obcePostacieNiePasuja_data();
    void obcePostacieNiePasuja();
};

void TestModSysHaslo::pbkdf2_data()
{
    QTest::addColumn<QByteArray>("haslo");
    QTest::addColumn<QByteArray>("sol");
    QTest::addColumn<int>("iteracje");
    QTest::addColumn<QByteArray>("wynik");

    // Each row gives password and salt bytes, an iteration count and the expected result; the
    // length asked of HasloPbkdf2 is the length of that result, so rows also cover outputs of
    // different sizes.
    QTest::newRow("jedna iteracja, dwa bloki")
        << QByteArray("passwd") << QByteArray("salt") << 1
        << QByteArray::fromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                               "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    QTest::newRow("80000 iteracji")
        << QByteArray("Password") << QByteArray("NaCl") << 80000
        << QByteArray::fromHex("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                               "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
    // The password goes in as UTF-8 bytes, so Polish letters reach the derivation as multi-byte
    // sequences.
    QTest::newRow("polskie litery w UTF-8")
        << QStringLiteral("Zażółć gęślą jaźń").toUtf8() << QByteArray("sol-16-bajtow-xx") << 1000
        << QByteArray::fromHex("a0e033d9ff461e90cded7003e5396166bfb0ac69ad33d825d6717f2473431d49");
    QTest::newRow("klucz dłuższy niż blok")
        << QByteArray(100, 'k') << QByteArray("salt") << 2
        << QByteArray::fromHex("2c1357648009149f57e4d5544c3435bbca87a6b231300fa3abb2a89b50f56ec3");
}

void TestModSysHaslo::pbkdf2()
{
    QFETCH(QByteArray, haslo);
    QFETCH(QByteArray, sol);
    QFETCH(int, iteracje);
    QFETCH(QByteArray, wynik);
    // Comparing hex strings makes a failing row print readable bytes instead of raw binary.
    QCOMPARE(HasloPbkdf2(haslo, sol, iteracje, int(wynik.size())).toHex(), wynik.toHex());
}

void TestModSysHaslo::sprawdzenie_data()
{
    QTest::addColumn<QString>("zapisane");
    QTest::addColumn<QString>("wpisane");
    QTest::addColumn<bool>("pasuje");

    const QString polskie = QStringLiteral("Zażółć gęślą jaźń");
    QTest::newRow("polskie litery") << polskie << polskie << true;
    // Each of these near misses must fail: one letter changed, diacritics dropped, letter case
    // changed, a prefix of the password, a longer password, and an empty one.
    QTest::newRow("ł zamiast l") << polskie << QStringLiteral("Zażólć gęślą jaźń") << false;
    QTest::newRow("bez polskich liter") << polskie << QStringLiteral("Zazolc gesla jazn") << false;
    QTest::newRow("wielkość liter") << QStringLiteral("Hasło") << QStringLiteral("hasło") << false;
    QTest::newRow("początek hasła") << QStringLiteral("Hasło1") << QStringLiteral("Hasło") << false;
    QTest::newRow("dłuższe") << QStringLiteral("Hasło") << QStringLiteral("Hasło1") << false;
    QTest::newRow("puste wpisane") << QStringLiteral("Hasło") << QString() << false;
    // Ó typed as O with a combining acute accent is the same text.
    QTest::newRow("postać rozłożona")
        << QStringLiteral("PÓŁKA") << QStringLiteral("PO\u0301\u0141KA") << true;
    QTest::newRow("długie") << QString(300, QChar(u'ś')) << QString(300, QChar(u'ś')) << true;
}

void TestModSysHaslo::sprawdzenie()
{
    QFETCH(QString, zapisane);
    QFETCH(QString, wpisane);
    QFETCH(bool, pasuje);
    // Every row encodes the stored password fresh, so each check runs against a newly salted form.
    QCOMPARE(HasloSprawdz(wpisane, HasloKoduj(zapisane)), pasuje);
}

void TestModSysHaslo::zapisanaPostac()
{
    // An empty password encodes to empty text, which by the rows below never matches anything.
    QVERIFY(HasloKoduj(QString()).isEmpty());

    const QString haslo = QStringLiteral("Źdźbło");
    const QString a = HasloKoduj(haslo);
    const QString b = HasloKoduj(haslo);
    QVERIFY2(a != b, "each stored form has its own salt");
    QVERIFY(HasloSprawdz(haslo, a));
    QVERIFY(HasloSprawdz(haslo, b));
    QVERIFY(!a.contains(haslo));
    // The stored text begins with the scheme tag and the iteration count, each followed by '$'.
    QVERIFY(a.startsWith(QStringLiteral("$pbkdf2-sha256$%1$").arg(HasloIteracje)));
    QVERIFY(HasloIteracje >= 100000);

    const SchemaTabela* dboso = SchemaTabelaZnajdz(QStringLiteral("dboso"));
    QVERIFY(dboso);
    const auto pole = std::find_if(dboso->Pola.begin(), dboso->Pola.end(),
                                   [](const SchemaPole& p) { return p.Nazwa == QLatin1String("Haslo"); });
    QVERIFY(pole != dboso->Pola.end());
    // The encoded form must fit the declared size of the Haslo field; on failure the message
    // prints the form.
    QVERIFY2(a.size() <= pole->Rozmiar, qPrintable(a));
}

void TestModSysHaslo::obcePostacieNiePasuja_data()
{
    QTest::addColumn<QString>("zapisane");
    QTest::addColumn<QString>("wpisane");

    // Each row is a stored text HasloSprawdz must reject: none, plain text, an older marked form,
    // another algorithm, a salt that cannot be read, or zero iterations.
    QTest::newRow("brak hasła, wpisane puste") << QString() << QString();
    QTest::newRow("brak hasła, wpisane") << QString() << QStringLiteral("abc");
    QTest::newRow("tekst jawny") << QStringLiteral("abc") << QStringLiteral("abc");
    QTest::newRow("stara postać ze znacznikiem") << QStringLiteral("k#8\u2013Xq!aa") << QStringLiteral("k#8");
    QTest::newRow("obcy algorytm") << QStringLiteral("$pbkdf2-sha1$1000$c2FsdA$AAAA") << QStringLiteral("x");
    QTest::newRow("uszkodzona sól") << QStringLiteral("$pbkdf2-sha256$1000$@@@$") + QString(43, u'A')
                                    << QStringLiteral("x");
    QTest::newRow("zerowe iteracje") << QStringLiteral("$pbkdf2-sha256$0$c2FsdA$") + QString(43, u'A')
                                     << QStringLiteral("x");
}

void TestModSysHaslo::obcePostacieNiePasuja()
{
    QFETCH(QString, zapisane);
    QFETCH(QString, wpisane);
    QVERIFY(!HasloSprawdz(wpisane, zapisane));
}

QTEST_GUILESS_MAIN(TestModSysHaslo)
#include "tst_ModSysHaslo.moc"
