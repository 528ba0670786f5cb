/*
 * Tests the file-reading steps of the import without a database. Bytes are decoded and split into
 * lines, each line is split into fields at a separator with quote handling, each field is stripped
 * of control characters and cut to its column's length, and the term column's text is read as a
 * number. Each step is table-driven through _data functions and QFETCH.
 */
#include "ImportPlik.h"

#include <QTest>

// Reading an import file: text encodings, line ends, fields and the number of column M.
class TestImportPlik : public QObject
{
    Q_OBJECT
private slots:
    void wiersze_data();
    void wiersze();
    void pola_data();
    void pola();
    void komorki();
    void sterujace_data();
    void sterujace();
    void liczba_data();
    void liczba();
};

void TestImportPlik::wiersze_data()
{
    QTest::addColumn<QByteArray>("bajty");
    QTest::addColumn<QStringList>("wiersze");
    const QString zolw = QStringLiteral(u"Żółw,Łódź");
    QTest::newRow("LF") << QByteArray("a,b\nc,d\n") << QStringList{"a,b", "c,d"};
    QTest::newRow("CRLF") << QByteArray("a,b\r\nc,d\r\n") << QStringList{"a,b", "c,d"};
    QTest::newRow("CR") << QByteArray("a,b\rc,d") << QStringList{"a,b", "c,d"};
    // CRLF counts as one line end and a lone CR as another, so "\r\n\r" yields an empty line. The
    // last line is kept without an end.
    QTest::newRow("mieszane i puste") << QByteArray("a\r\n\rb\n\nc") << QStringList{"a", "", "b", "", "c"};
    // An empty file gives no lines at all, not one empty line.
    QTest::newRow("pusty plik") << QByteArray() << QStringList{};
    QTest::newRow("UTF-8") << zolw.toUtf8() << QStringList{zolw};
    // The BOM is stripped, and the final CRLF adds no trailing empty line.
    QTest::newRow("UTF-8 z BOM") << QByteArray("\xEF\xBB\xBF") + zolw.toUtf8() + "\r\n" << QStringList{zolw};
    // Windows-1250: Ż=AF ó=F3 ł=B3 w , Ł=A3 ó=F3 d ź=9F
    QTest::newRow("cp1250") << QByteArray("\xAF\xF3\xB3w,\xA3\xF3"
                                          "d\x9F\r\n")
                            << QStringList{zolw};
}

void TestImportPlik::wiersze()
{
    QFETCH(QByteArray, bajty);
    QFETCH(QStringList, wiersze);
    QCOMPARE(ImportWiersze(bajty), wiersze);
}

void TestImportPlik::pola_data()
{
    QTest::addColumn<QString>("wiersz");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("pola");
    QTest::newRow("przecinek") << "a,b,c"
                               << "," << QStringList{"a", "b", "c"};
    QTest::newRow("srednik") << "a;b"
                             << ";" << QStringList{"a", "b"};
    QTest::newRow("tabulator") << "a\tb c"
                               << "\t" << QStringList{"a", "b c"};
    QTest::newRow("puste pola") << ",a,,"
                                << "," << QStringList{"", "a", "", ""};
    QTest::newRow("bez separatora") << "abc"
                                    << "," << QStringList{"abc"};
    // An empty line still yields one empty field.
    QTest::newRow("pusty wiersz") << ""
                                  << "," << QStringList{""};
    // The separator is matched as a whole string, so a single "|" stays inside a field.
    QTest::newRow("separator wieloznakowy") << "a|b||c"
                                            << "||" << QStringList{"a|b", "c"};
    // Separator matching is case-sensitive: "X" splits, "x" does not.
    QTest::newRow("wielkosc liter separatora") << "aXbxc"
                                               << "X" << QStringList{"a", "bxc"};
    // Fields are not trimmed; two spaces give an empty field between them.
    QTest::newRow("spacja") << "a b  c"
                            << " " << QStringList{"a", "b", "", "c"};
    QTest::newRow("cudzyslowy") << "\"a\",b"
                                << "," << QStringList{"a", "b"};
    QTest::newRow("separator w cudzyslowie") << "\"a,b\",c"
                                             << "," << QStringList{"a,b", "c"};
    QTest::newRow("podwojony cudzyslow") << "\"say \"\"hi\"\"\",x"
                                         << "," << QStringList{"say \"hi\"", "x"};
    // A quote that never closes loses only itself; the separators after it split as usual.
    QTest::newRow("niezamkniety") << "\"a,b"
                                  << "," << QStringList{"a", "b"};
    QTest::newRow("niezamkniety na poczatku wiersza")
        << "\"Firma ABC,Skr,SYM,,Opole"
        << "," << QStringList{"Firma ABC", "Skr", "SYM", "", "Opole"};
    // A quote in the middle of a field is plain text. Only a quote at the start of a field opens
    // quoting.
    QTest::newRow("niezamkniety w srodku") << "a,\"b;c;d"
                                           << ";" << QStringList{"a,\"b", "c", "d"};
    QTest::newRow("niezamkniety po separatorze") << "a,\"b,c"
                                                 << "," << QStringList{"a", "b", "c"};
    // A lone opening quote at the end produces an empty last field.
    QTest::newRow("sam cudzyslow na koncu") << "a,\""
                                            << "," << QStringList{"a", ""};
    // When the quote never closes, doubled quotes inside are not collapsed.
    QTest::newRow("niezamkniety z podwojonym") << "\"a\"\"b,c"
                                               << "," << QStringList{"a\"\"b", "c"};
    QTest::newRow("cudzyslow w srodku") << "a\"b,c"
                                        << "," << QStringList{"a\"b", "c"};
    QTest::newRow("pusty w cudzyslowie") << "\"\",x"
                                         << "," << QStringList{"", "x"};
}

void TestImportPlik::pola()
{
    QFETCH(QString, wiersz);
    QFETCH(QString, separator);
    QFETCH(QStringList, pola);
    QCOMPARE(ImportPola(wiersz, separator), pola);
}

void TestImportPlik::komorki()
{
    // Columns are numbered from 1, and the header's bracket shows the same length as
    // ImportDlugosc.
    QCOMPARE(ImportNaglowek(1), QStringLiteral("A.Nazwa kontrahenta* [255]"));
    QCOMPARE(ImportNaglowek(17), QStringLiteral(u"Q.Oznaczenie zewnętrzne kontrahenta [20]"));
    // The limit for column c sits at index c - 1.
    const int dlugosci[ImportKolumn] = {255, 60, 10, 10, 40,  40,  15,  20, 150,
                                        50,  60, 60, 3,  255, 255, 255, 20};
    for (int c = 1; c <= ImportKolumn; ++c)
        QCOMPARE(ImportDlugosc(c), dlugosci[c - 1]);
    QCOMPARE(ImportKomorka(QStringLiteral("12345678901"), ImportDlugosc(3)), QStringLiteral("1234567890"));
    // Cutting counts characters, not encoded bytes: four letters cut to 3 keep "Łód".
    QCOMPARE(ImportKomorka(QStringLiteral(u"Łódź"), 3), QStringLiteral(u"Łód"));
}

void TestImportPlik::sterujace_data()
{
    QTest::addColumn<QString>("pole");
    QTest::addColumn<int>("dlugosc");
    QTest::addColumn<QString>("komorka");
    QTest::newRow("NUL") << QStringLiteral(u"Firma\u0000 ABC") << 255 << "Firma ABC";
    QTest::newRow("tabulator") << "A\tB" << 255 << "AB";
    QTest::newRow("C0, DEL, C1") << QStringLiteral(u"\u0001x\u000By\u001F\u007Fz\u0085\u009F") << 255
                                 << "xyz";
    // Control characters go first, so the cut to 10 keeps the ten digits and drops the "X".
    QTest::newRow("usuniete przed obcieciem")
        << QStringLiteral(u"\u0000\u00001234567890X") << 10 << "1234567890";
    // The non-breaking space is not a control character and stays.
    QTest::newRow("polskie litery zostaja")
        << QStringLiteral(u"Łódź\u00A0ul.") << 255 << QStringLiteral(u"Łódź\u00A0ul.");
}

void TestImportPlik::sterujace()
{
    QFETCH(QString, pole);
    QFETCH(int, dlugosc);
    QFETCH(QString, komorka);
    QCOMPARE(ImportKomorka(pole, dlugosc), komorka);
}

void TestImportPlik::liczba_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<double>("wartosc");
    QTest::newRow("30") << "30" << 30.0;
    QTest::newRow("1.5") << "1.5" << 1.5;
    // Only "." is the decimal point; the comma ends the number, giving 1.
    QTest::newRow("1,5") << "1,5" << 1.0;
    QTest::newRow("bez cyfr") << "abc" << 0.0;
    QTest::newRow("pusty") << "" << 0.0;
    // Spaces and tabs are removed before reading, so " 1\t4" reads as 14, and reading stops at the
    // letters.
    QTest::newRow("spacje i tabulatory") << " 1\t4 dni" << 14.0;
    QTest::newRow("ujemna") << "-7" << -7.0;
    QTest::newRow("sama kropka") << "." << 0.0;
    // A second dot ends the number, giving 1.2.
    QTest::newRow("dwie kropki") << "1.2.3" << 1.2;
}

void TestImportPlik::liczba()
{
    QFETCH(QString, tekst);
    QFETCH(double, wartosc);
    QCOMPARE(ImportLiczba(tekst), wartosc);
}

// No widgets are used, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestImportPlik)
#include "tst_ImportPlik.moc"
