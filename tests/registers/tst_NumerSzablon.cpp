/*
 * Tests the number-template functions without a GUI: leading-number parsing in Val, NumberUtworz
 * expanding a template from counter, date, register and group, and NumerLicznikOdczyt reading the
 * counter back from a finished number. It also tests NumerSzablonRozloz and NumerSzablonZloz,
 * which convert between a template string and the dialog controls' values. Most tests are data
 * rows. licznikWracaZNumeru instead enumerates every template the dialogs can build and checks
 * that expanding then reading gives back the counter.
 */
#include "NumerSzablon.h"
#include "VbVal.h"

#include <QtTest>

// Register number templates: expanding, reading the counter back, splitting and joining.
class TestNumerSzablon : public QObject
{
    Q_OBJECT
private slots:
    void val_data();
    void val();
    void utworz_data();
    void utworz();
    void licznik_data();
    void licznik();
    void licznikWracaZNumeru();
    void rozloz_data();
    void rozloz();
    void zloz_data();
    void zloz();
};

void TestNumerSzablon::val_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<double>("wartosc");
    // Val reads a leading number. "0007/03" gives 7, leading spaces are skipped, a sign is taken,
    // a second dot stops the read ("1.2.3" gives 1.2), and an inner space is skipped ("1 2" gives
    // 12). A letter first gives 0.
    QTest::newRow("liczba") << "0007/03" << 7.0;
    QTest::newRow("odstepy i znak") << "  -12.5x" << -12.5;
    QTest::newRow("plus") << "+3" << 3.0;
    QTest::newRow("jedna kropka") << "1.2.3" << 1.2;
    QTest::newRow("odstep w liczbie") << "1 2" << 12.0;
    QTest::newRow("nie liczba") << "AB12" << 0.0;
    QTest::newRow("pusty") << "" << 0.0;
}

void TestNumerSzablon::val()
{
    QFETCH(QString, tekst);
    QFETCH(double, wartosc);
    QCOMPARE(Val(tekst), wartosc);
}

void TestNumerSzablon::utworz_data()
{
    QTest::addColumn<QString>("szablon");
    QTest::addColumn<int>("licznik");
    QTest::addColumn<QDate>("data");
    QTest::addColumn<int>("rejestr");
    QTest::addColumn<int>("grupa");
    QTest::addColumn<QString>("numer");
    // This date gives Rok[4] 2019, Rok[2] 19 and Miesiąc 03.
    const QDate marzec(2019, 3, 15);
    // The counter is unpadded when Numer comes first ("7/2019") and is padded to four digits
    // elsewhere ("19-03-0007"). A value above 9999 is written whole. The register is written as is
    // (12), and the group gets at least two digits (3 gives "03", 123 stays "123").
    QTest::newRow("numer na poczatku") << "Numer/Rok[4]" << 7 << marzec << 12 << 3 << "7/2019";
    QTest::newRow("rok miesiac numer") << "Rok[2]-Miesiąc-Numer" << 7 << marzec << 12 << 3 << "19-03-0007";
    QTest::newRow("rejestr") << "Rejestr/Numer" << 123 << marzec << 12 << 3 << "12/0123";
    QTest::newRow("grupa") << "Grupa/Numer/Rok[2]" << 45 << marzec << 12 << 3 << "03/0045/19";
    QTest::newRow("sam numer") << "Numer" << 5 << QDate() << 0 << 0 << "5";
    QTest::newRow("licznik 9999") << "Rok[4]/Numer" << 9999 << marzec << 1 << 1 << "2019/9999";
    QTest::newRow("licznik 10000 caly") << "Rok[4]/Numer" << 10000 << marzec << 1 << 1 << "2019/10000";
    QTest::newRow("licznik 40000 caly") << "Miesiąc:Numer" << 40000 << marzec << 1 << 1 << "03:40000";
    QTest::newRow("grupa 123 cala") << "Grupa#Numer" << 1 << marzec << 1 << 123 << "123#0001";
    // Only the first three parts are tokens. A fourth part is literal text even when it reads
    // "Grupa", and "Rok" without a width is not a token either.
    QTest::newRow("tekst z tokenem zostaje")
        << "Numer/Rok[2]/Miesiąc/Grupa" << 1 << marzec << 1 << 3 << "1/19/03/Grupa";
    QTest::newRow("tekst wolny") << "Numer/Miesiąc/Rok[2]/AB" << 8 << marzec << 1 << 1 << "8/03/19/AB";
    QTest::newRow("tekst z innym separatorem") << "Numer-Rok[4]-A/B" << 8 << marzec << 1 << 1 << "8-2019-A/B";
    QTest::newRow("tekst Rok nie tokenem") << "Numer/Rok" << 2 << marzec << 1 << 1 << "2/Rok";
    // A missing date gives the date message, register 0 and group -1 give their own messages, and
    // with group 0 and no date the date message is returned.
    QTest::newRow("bez daty") << "Numer/Miesiąc" << 1 << QDate() << 1 << 1 << "? - Błędna data";
    QTest::newRow("bez daty rok") << "Numer/Rok[4]" << 1 << QDate() << 1 << 1 << "? - Błędna data";
    QTest::newRow("zly rejestr") << "Rejestr/Numer" << 1 << marzec << 0 << 1 << "? - Błędny rejestr";
    QTest::newRow("zla grupa") << "Grupa/Numer" << 1 << marzec << 1 << -1 << "? - Błędna grupa";
    QTest::newRow("pierwszy blad wg tokenow")
        << "Grupa/Miesiąc/Numer" << 1 << QDate() << 1 << 0 << "? - Błędna data";
    // An empty template gives an empty number.
    QTest::newRow("pusty") << "" << 1 << marzec << 1 << 1 << "";
}

void TestNumerSzablon::utworz()
{
    QFETCH(QString, szablon);
    QFETCH(int, licznik);
    QFETCH(QDate, data);
    QFETCH(int, rejestr);
    QFETCH(int, grupa);
    QFETCH(QString, numer);
    QCOMPARE(NumberUtworz(licznik, data, rejestr, grupa, szablon), numer);
}

void TestNumerSzablon::licznik_data()
{
    QTest::addColumn<QString>("numer");
    QTest::addColumn<QString>("szablon");
    QTest::addColumn<int>("licznik");
    // The counter is read from the Numer position. It is 0 when the template has no Numer, when
    // the number was typed by hand, or when the number is empty. Above 9999 it is read whole, and
    // a value too large for an int gives 0.
    QTest::newRow("trzeci skladnik") << "19-03-0007"
                                     << "Rok[2]-Miesiąc-Numer" << 7;
    QTest::newRow("na poczatku") << "7/2019"
                                 << "Numer/Rok[4]" << 7;
    QTest::newRow("sam numer") << "0005"
                               << "Numer" << 5;
    QTest::newRow("bez numeru w szablonie") << "2019/03"
                                            << "Rok[4]/Miesiąc" << 0;
    QTest::newRow("wpisany recznie") << "ABC"
                                     << "Rok[4]/Numer" << 0;
    QTest::newRow("pusty numer") << ""
                                 << "Rok[4]/Numer" << 0;
    QTest::newRow("ponad 9999") << "2019/40000"
                                << "Rok[4]/Numer" << 40000;
    QTest::newRow("tekst z innym separatorem")
        << "19-0012-A/B"
        << "Rok[2]-Numer-A/B" << 12; // "/" is checked first, yet "-" is the separator
    QTest::newRow("za duzy") << "2019/99999999999"
                             << "Rok[4]/Numer" << 0;
    QTest::newRow("grupa przed numerem") << "123#0045"
                                         << "Grupa#Numer" << 45;
}

void TestNumerSzablon::licznik()
{
    QFETCH(QString, numer);
    QFETCH(QString, szablon);
    QFETCH(int, licznik);
    QCOMPARE(NumerLicznikOdczyt(numer, szablon, QStringLiteral("/")), licznik);
}

// Every template the register dialogs can build gives back its counter.
void TestNumerSzablon::licznikWracaZNumeru()
{
    // The values a dialog selector can hold: empty, or a token with a leading "/".
    const QStringList wartosci = {QString(),
                                  QStringLiteral("/Numer"),
                                  QStringLiteral("/Miesiąc"),
                                  QStringLiteral("/Rok[2]"),
                                  QStringLiteral("/Rok[4]"),
                                  QStringLiteral("/Grupa"),
                                  QStringLiteral("/Rejestr")};
    const QStringList teksty = {QString(), QStringLiteral("AB"), QStringLiteral("x-y/z")};
    const QDate data(2024, 11, 30);
    int szablony = 0;
    // The first selector is never empty, and templates without Numer are skipped because they
    // carry no counter.
    for (const QString& k1 : wartosci.mid(1))
        for (const QString& k2 : wartosci)
            for (const QString& k3 : wartosci)
                for (const QChar sep : NumerSeparatory)
                    for (const QString& tekst : teksty) {
                        if (!(k1 + k2 + k3).contains(QStringLiteral("Numer")))
                            continue;
                        // Builds the template from three selectors, a text and a separator, as the
                        // dialog does.
                        const QString szablon = NumerSzablonZloz(k1, k2, k3, tekst, QString(sep));
                        ++szablony;
                        // Counters on each side of every digit-count boundary, including past four
                        // digits, where padding stops.
                        for (const qint32 licznik :
                             {1, 9, 10, 99, 100, 999, 1000, 9999, 10000, 19999, 20000}) {
                            const QString numer = NumberUtworz(licznik, data, 123, 45, szablon);
                            if (NumerLicznikOdczyt(numer, szablon) != licznik)
                                QFAIL(qPrintable(QStringLiteral("%1 -> %2").arg(szablon, numer)));
                        }
                    }
    // Three fixed templates are checked for every counter up to 20000. Group 123 has three digits,
    // and the text "x-y" holds a dash that is not the separator.
    for (const QString& szablon : {QStringLiteral("Numer/Rok[4]"), QStringLiteral("Rok[2]-Miesiąc-Numer"),
                                   QStringLiteral("Grupa#Numer#x-y")})
        for (qint32 licznik = 1; licznik <= 20000; ++licznik)
            QCOMPARE(NumerLicznikOdczyt(NumberUtworz(licznik, data, 1, 123, szablon), szablon), licznik);
    // Guards against the loops silently building almost nothing.
    QVERIFY(szablony > 500);
}

void TestNumerSzablon::rozloz_data()
{
    QTest::addColumn<QString>("szablon");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("komponenty"); // "-" for a control the template does not reach
    QTest::addColumn<QString>("tekst");          // "-" likewise
    // Without a separator in the template, "/" is reported. An empty template reaches no control.
    QTest::newRow("numer") << "Numer"
                           << "/" << QStringList{"/Numer", "-", "-"} << "-";
    QTest::newRow("numer i tekst") << "Numer/ABC"
                                   << "/" << QStringList{"/Numer", "-", "-"} << "ABC";
    QTest::newRow("trzy") << "Rok[2]-Miesiąc-Numer"
                          << "-" << QStringList{"/Rok[2]", "/Miesiąc", "/Numer"} << "-";
    QTest::newRow("z tekstem") << "Numer:Rok[4]:AB"
                               << ":" << QStringList{"/Numer", "/Rok[4]", "-"} << "AB";
    QTest::newRow("pusty") << ""
                           << "/" << QStringList{"-", "-", "-"} << "-";
}

void TestNumerSzablon::rozloz()
{
    QFETCH(QString, szablon);
    QFETCH(QString, separator);
    QFETCH(QStringList, komponenty);
    QFETCH(QString, tekst);
    // Controls the template does not reach come back empty, which value_or turns into "-".
    const NumerSzablonKontrolki k = NumerSzablonRozloz(szablon);
    QCOMPARE(k.separator, separator);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(k.komponent[i].value_or(QStringLiteral("-")), komponenty[i]);
    QCOMPARE(k.tekst.value_or(QStringLiteral("-")), tekst);
}

void TestNumerSzablon::zloz_data()
{
    QTest::addColumn<QStringList>("wartosci"); // three selectors and the text
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("szablon");
    // Empty selectors are skipped without doubling the separator, and a value without a leading
    // "/" is taken as it is.
    QTest::newRow("brak trzeciego") << QStringList{"/Numer", "/Rok[4]", "", ""} << "-"
                                    << "Numer-Rok[4]";
    QTest::newRow("z tekstem") << QStringList{"/Numer", "/Miesiąc", "/Rok[2]", "AB"} << "/"
                               << "Numer/Miesiąc/Rok[2]/AB";
    QTest::newRow("luka w srodku") << QStringList{"/Numer", "", "/Rok[2]", ""} << "#"
                                   << "Numer#Rok[2]";
    QTest::newRow("kreator bez ukosnika") << QStringList{"Numer", "/Rok[4]", "", ""} << "/"
                                          << "Numer/Rok[4]";
    QTest::newRow("wszystko puste") << QStringList{"", "", "", ""} << "/"
                                    << "";
}

void TestNumerSzablon::zloz()
{
    QFETCH(QStringList, wartosci);
    QFETCH(QString, separator);
    QFETCH(QString, szablon);
    QCOMPARE(NumerSzablonZloz(wartosci[0], wartosci[1], wartosci[2], wartosci[3], separator), szablon);
    // Splitting the joined template and joining the parts again must give the same string.
    if (!szablon.isEmpty()) {
        const NumerSzablonKontrolki k = NumerSzablonRozloz(szablon);
        QCOMPARE(NumerSzablonZloz(k.komponent[0].value_or(QString()), k.komponent[1].value_or(QString()),
                                  k.komponent[2].value_or(QString()), k.tekst.value_or(QString()),
                                  k.separator),
                 szablon);
    }
}

QTEST_GUILESS_MAIN(TestNumerSzablon)
#include "tst_NumerSzablon.moc"
