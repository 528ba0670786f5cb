/*
 * Tests the report export end to end: the same two records and three-page layout are written in
 * each format, and the files are read back. Data formats (CSV, tab or character separated, DIF,
 * XML, xlsx) work from the records and ExportOptions. Page formats (PDF, RTF, HTML, text) work
 * from the page model. Workbooks and PDFs are inspected through external tools (unzip, pdfinfo,
 * pdftotext) and through the XlsxCells helpers. Many tests reuse one target path and change
 * options between calls, so each ExportReport must fully replace the previous file.
 */
#include "DzError.h"
#include "ExportFile.h"
#include "ExportFormat.h"
#include "ExportXlsx.h"
#include "PageModel.h"
#include "Report.h"
#include "ReportLayouter.h"
#include "ReportRows.h"
#include "RtfReader.h"
#include "XlsxCells.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <clocale>
#include <langinfo.h>
#include <tuple>

using namespace report;

namespace {

// Two records with a text that needs quoting, a whole number, a fraction, a date, a truth value and a Null.
ReportRows fixtureRows()
{
    // The first record's text holds both a double quote and a comma to test quoting, and its last
    // field is Null to test empty output. The second record gives a negative number, a date with a
    // time and a plain string.
    std::vector<std::vector<jet::Value>> rows;
    rows.push_back({jet::Value(QStringLiteral("Zażółć \"gęślą\", jaźń")), jet::Value(2), jet::Value(12.5),
                    jet::Value(QDate(2024, 3, 1)), jet::Value(true), jet::Value::null()});
    rows.push_back({jet::Value(QStringLiteral("Monitor")), jet::Value(-1), jet::Value(0.25),
                    jet::Value(QDate(2023, 12, 31), QTime(8, 30)), jet::Value(false),
                    jet::Value(QStringLiteral("x"))});
    return ReportRows({"Nazwa", "Ilosc", "Cena", "Data", "Aktywny", "Uwagi"}, std::move(rows));
}

// Three pages, each with a heading on its first line and two texts on one line further down.
PageModel fixturePages()
{
    PageModel model;
    // Page size in twips (11906 by 16838). Item rectangles below use twips too, and the text
    // formats map them to character columns and lines.
    model.pageSize = QSizeF(11906, 16838);
    for (int p = 1; p <= 3; ++p) {
        Page page;
        PageItem heading;
        // The heading is bold and sits alone on a line. The two texts share a y of 960 and differ
        // only in left edge, 1200 against 4800, so layout-based exports put them in one row at two
        // columns.
        heading.rect = QRect(1200, 480, 6000, 240);
        heading.text = QStringLiteral("Strona %1 – Łódź").arg(p);
        heading.font.bold = true;
        page.items << heading;
        PageItem left = heading;
        left.font.bold = false;
        left.rect = QRect(1200, 960, 2400, 240);
        left.text = QStringLiteral("lewa%1").arg(p);
        PageItem right = left;
        right.rect = QRect(4800, 960, 2400, 240);
        right.text = QStringLiteral("prawa%1").arg(p);
        PageItem line;
        // A zero-height line item, which carries no text and must not add a row or a line of text
        // to the exports.
        line.type = PageItem::Line;
        line.rect = QRect(1200, 1300, 6000, 0);
        page.items << left << right << line;
        model.pages << page;
    }
    return model;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // An unreadable or missing file reads as an empty array, so comparisons fail with a visible
    // difference instead of aborting the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // Waits at most 30 seconds and returns standard output only; a missing tool yields an empty
    // string and the following checks fail.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class tst_ExportReport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    ReportRows m_rows = fixtureRows();
    PageModel m_pages = fixturePages();

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Exports the shared fixture to a file in the test's temporary folder and returns its bytes;
    // the same name is overwritten on each call.
    QByteArray exported(const ExportOptions& o, const QString& name)
    {
        ExportReport(m_rows, m_pages, o, path(name));
        return readAll(path(name));
    }

private slots:
    void delimited_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("reportFormats");
        QTest::addColumn<QString>("expected");
        // Expected CSV: every caption and string is quoted with inner quotes doubled, numbers and
        // truth values are bare, the Null leaves an empty last field, and lines end in CRLF.
        const QString csv = QStringLiteral("\"Nazwa\",\"Ilosc\",\"Cena\",\"Data\",\"Aktywny\",\"Uwagi\"\r\n"
                                           "\"Zażółć \"\"gęślą\"\", jaźń\",2,12.5,\"2024-03-01\",True,\r\n"
                                           "\"Monitor\",-1,0.25,\"2023-12-31 08:30:00\",False,\"x\"\r\n");
        QTest::newRow("csv") << fmt::Csv << ","
                             << "\"" << false << csv;
        // As the report prints them: the price with its two decimals, the date as dd.MM.yyyy.
        QTest::newRow("csv as printed")
            << fmt::Csv << ";"
            << "\"" << true
            << QStringLiteral("\"Nazwa\";\"Ilosc\";\"Cena\";\"Data\";\"Aktywny\";\"Uwagi\"\r\n"
                              "\"Zażółć \"\"gęślą\"\", jaźń\";\"2\";\"12,50\";\"01.03.2024\";True;\r\n"
                              "\"Monitor\";\"-1\";\"0,25\";\"31.12.2023 08:30:00\";False;\"x\"\r\n");
        // The character-separated text takes no report formats.
        QTest::newRow("character separated")
            << fmt::CharSeparated << ";"
            << "'" << true
            << QStringLiteral("'Nazwa';'Ilosc';'Cena';'Data';'Aktywny';'Uwagi'\r\n"
                              "'Zażółć \"gęślą\", jaźń';2;12.5;'2024-03-01';True;\r\n"
                              "'Monitor';-1;0.25;'2023-12-31 08:30:00';False;'x'\r\n");
        // The Tsv format uses a tab between fields whatever separator is given, but keeps the
        // double-quote delimiter and doubling.
        QTest::newRow("tsv") << fmt::Tsv << ","
                             << "\"" << false
                             << QStringLiteral(
                                    "\"Nazwa\"\t\"Ilosc\"\t\"Cena\"\t\"Data\"\t\"Aktywny\"\t\"Uwagi\"\r\n"
                                    "\"Zażółć \"\"gęślą\"\", jaźń\"\t2\t12.5\t\"2024-03-01\"\tTrue\t\r\n"
                                    "\"Monitor\"\t-1\t0.25\t\"2023-12-31 08:30:00\"\tFalse\t\"x\"\r\n");
        // Tab text ignores the string delimiter and report formats, writing values bare.
        QTest::newRow("tab text") << fmt::TabText << ","
                                  << "\"" << true
                                  << QStringLiteral("Nazwa\tIlosc\tCena\tData\tAktywny\tUwagi\r\n"
                                                    "Zażółć \"gęślą\", jaźń\t2\t12.5\t2024-03-01\tTrue\t\r\n"
                                                    "Monitor\t-1\t0.25\t2023-12-31 08:30:00\tFalse\tx\r\n");
    }

    void delimited()
    {
        QFETCH(int, format);
        QFETCH(QString, separator);
        QFETCH(QString, delimiter);
        QFETCH(bool, reportFormats);
        QFETCH(QString, expected);
        ExportOptions o;
        o.FormatType = format;
        o.CharFieldDelimiter = separator;
        o.CharStringDelimiter = delimiter;
        o.UseReportNumberFormat = o.UseReportDateFormat = reportFormats;
        o.fieldDecimals.insert(QStringLiteral("Cena"), 2);
        // Every delimited format starts with the UTF-8 byte order mark EF BB BF.
        QCOMPARE(exported(o, QStringLiteral("dane.txt")), QByteArray("\xEF\xBB\xBF") + expected.toUtf8());
    }

    void difAndXml()
    {
        ExportOptions o;
        o.FormatType = fmt::Dif;
        const QString dif = QString::fromUtf8(exported(o, QStringLiteral("dane.dif")));
        // DIF header: one table, 6 vectors for the six fields, and 3 tuples for the caption row
        // plus two records.
        QVERIFY(dif.startsWith(
            QStringLiteral("TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,6\r\n\"\"\r\nTUPLES\r\n0,3\r\n")));
        // In DIF a string is a "1,0" line followed by the quoted text, and a number is "0,value"
        // followed by V. The file closes with the -1,0 end marker and EOD.
        QVERIFY(dif.contains(
            QStringLiteral("BOT\r\n1,0\r\n\"Zażółć \"\"gęślą\"\", jaźń\"\r\n0,2\r\nV\r\n0,12.5\r\nV\r\n")));
        QVERIFY(dif.endsWith(QStringLiteral("-1,0\r\nEOD\r\n")));

        o.FormatType = fmt::Xml;
        QXmlStreamReader xml(exported(o, QStringLiteral("dane.xml")));
        QStringList fields;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Pole")) {
                const QString name = xml.attributes().value(QLatin1String("nazwa")).toString();
                // Collects name=value for each Pole element. The Null field is absent, so Null
                // fields are left out of the XML rather than written empty.
                fields << name + u'=' + xml.readElementText();
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(fields, QStringList({"Nazwa=Zażółć \"gęślą\", jaźń", "Ilosc=2", "Cena=12.5",
                                      "Data=2024-03-01", "Aktywny=True", "Nazwa=Monitor", "Ilosc=-1",
                                      "Cena=0.25", "Data=2023-12-31T08:30:00", "Aktywny=False", "Uwagi=x"}));
    }

    // The sheet as a spreadsheet program reads it: captions, numbers as numbers, dates as date serials.
    void spreadsheet()
    {
        ExportOptions o;
        o.FormatType = fmt::Excel80;
        // The .xls name still yields an xlsx package, since the sheet is read straight from its
        // zip parts.
        ExportReport(m_rows, m_pages, o, path(QStringLiteral("arkusz.xls")));
        const QString sheet = run(QStringLiteral("unzip"),
                                  {"-p", path(QStringLiteral("arkusz.xls")), "xl/worksheets/sheet1.xml"});
        const QString strings =
            run(QStringLiteral("unzip"), {"-p", path(QStringLiteral("arkusz.xls")), "xl/sharedStrings.xml"});
        QVERIFY(strings.contains(QStringLiteral("<t>Nazwa</t>")));
        QVERIFY(strings.contains(QStringLiteral("Zażółć &quot;gęślą&quot;, jaźń")) ||
                strings.contains(QStringLiteral("Zażółć \"gęślą\", jaźń")));
        QVERIFY(sheet.contains(QStringLiteral("<c r=\"B2\"><v>2</v></c>")));
        QVERIFY(sheet.contains(QStringLiteral("<c r=\"C3\"><v>0.25</v></c>")));
        // 2024-03-01 as a date serial: 2024-01-01 is 45292, plus 31 days of January and 29 of the
        // leap February gives 45352. The cell carries a style index so it shows as a date.
        QVERIFY(
            sheet.contains(QRegularExpression(QStringLiteral("<c r=\"D2\" s=\"\\d+\"><v>45352</v></c>"))));
        QVERIFY(sheet.contains(QStringLiteral("<c r=\"E2\" t=\"b\"><v>1</v></c>")));
        // The Null in F2 writes no cell at all, and with no sums there is no fourth row.
        QVERIFY(!sheet.contains(QStringLiteral("r=\"F2\"")));
        QVERIFY(sheet.contains(QStringLiteral("<cols>")));
        QVERIFY(!sheet.contains(QStringLiteral("r=\"A4\"")));
    }

    // The report's sums after the records: values, or SUBTOTAL formulas over the records' cells; in the
    // report's own layout each line of a page is a row and each left edge a column.
    void spreadsheetSumsAndLayout()
    {
        ExportOptions o;
        o.FormatType = fmt::Excel50;
        // Field names in sumFields match without regard to case: "cena" sums the Cena column.
        o.sumFields = QStringList{QStringLiteral("cena"), QStringLiteral("Ilosc")};
        const QString file = path(QStringLiteral("sumy.xls"));
        const auto sheet = [&] {
            ExportReport(m_rows, m_pages, o, file);
            return run(QStringLiteral("unzip"), {"-p", file, "xl/worksheets/sheet1.xml"});
        };
        QString xml = sheet();
        // The sums go in row 4, after the caption row and the two records. Ilosc sums to 2 + (-1)
        // = 1, Cena to 12.5 + 0.25 = 12.75, and A4 holds a text label.
        QVERIFY2(xml.contains(QRegularExpression(QStringLiteral("<c r=\"B4\" s=\"\\d+\"><v>1</v></c>"))),
                 qPrintable(xml));
        QVERIFY(xml.contains(QRegularExpression(QStringLiteral("<c r=\"C4\" s=\"\\d+\"><v>12.75</v></c>"))));
        QVERIFY(xml.contains(QRegularExpression(QStringLiteral("<c r=\"A4\" s=\"\\d+\" t=\"s\">"))));
        QVERIFY(!xml.contains(QStringLiteral("<f>")));

        o.ExcelUseWorksheetFunctions = true;
        xml = sheet();
        // With worksheet functions, each sum becomes SUBTOTAL(9, …) over the records' rows 2 to 3,
        // with the computed value cached alongside.
        QVERIFY2(xml.contains(QStringLiteral("<f>SUBTOTAL(9,C2:C3)</f><v>12.75</v>")), qPrintable(xml));
        QVERIFY(xml.contains(QStringLiteral("<f>SUBTOTAL(9,B2:B3)</f><v>1</v>")));

        // Switching off the tabular format exports the page layout instead of the records, so
        // captions such as Nazwa disappear and page texts appear.
        o.ExcelUseTabularFormat = false;
        xml = sheet();
        const QString strings = run(QStringLiteral("unzip"), {"-p", file, "xl/sharedStrings.xml"});
        QVERIFY(strings.contains(QStringLiteral("prawa3")));
        QVERIFY(!strings.contains(QStringLiteral("Nazwa")));
        // Two lines a page on three pages, the right text in the second column.
        QVERIFY(xml.contains(QStringLiteral("r=\"B6\"")));
        QVERIFY(!xml.contains(QStringLiteral("r=\"A7\"")));
        QVERIFY(!xml.contains(QStringLiteral("r=\"C")));
    }

    // A report that names its columns: each data format heads them with the report's captions in the
    // report's order, the record number counted, fields it does not print left out and its group field first.
    void reportColumns()
    {
        ExportOptions o;
        // An empty field name marks a counted record-number column. The other entries pair a
        // caption with a field, and their order sets the column order.
        o.columns = {{QStringLiteral("Lp"), QString()},
                     {QStringLiteral("Cena zakupu"), QStringLiteral("Cena")},
                     {QStringLiteral("Nazwa przedmiotu"), QStringLiteral("Nazwa")}};
        o.FormatType = fmt::Csv;
        QCOMPARE(exported(o, QStringLiteral("kolumny.csv")),
                 "\xEF\xBB\xBF" +
                     QStringLiteral("\"Lp\",\"Cena zakupu\",\"Nazwa przedmiotu\"\r\n"
                                    "1,12.5,\"Zażółć \"\"gęślą\"\", jaźń\"\r\n2,0.25,\"Monitor\"\r\n")
                         .toUtf8());

        o.groupFields = {QStringLiteral("Uwagi")};
        o.FormatType = fmt::Dif;
        const QString dif = QString::fromUtf8(exported(o, QStringLiteral("kolumny.dif")));
        // With Uwagi as the group field, DIF has 4 vectors: the group field first, then the three
        // named columns. Ilosc is left out because no column names it.
        QVERIFY2(dif.contains(QStringLiteral("VECTORS\r\n0,4\r\n")), qPrintable(dif));
        QVERIFY(dif.contains(
            QStringLiteral("BOT\r\n1,0\r\n\"Uwagi\"\r\n1,0\r\n\"Lp\"\r\n1,0\r\n\"Cena zakupu\"\r\n"
                           "1,0\r\n\"Nazwa przedmiotu\"\r\n")));
        QVERIFY(!dif.contains(QStringLiteral("Ilosc")));

        o.FormatType = fmt::Xml;
        QXmlStreamReader xml(exported(o, QStringLiteral("kolumny.xml")));
        QStringList fields;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Pole")) {
                const QString name = xml.attributes().value(QLatin1String("nazwa")).toString();
                fields << name + u'=' + xml.readElementText();
            }
        }
        // The first record's Uwagi is Null and omitted, so "Uwagi=x" is the second record's group
        // field, written before its Lp.
        QCOMPARE(fields, QStringList({"Lp=1", "Cena zakupu=12.5", "Nazwa przedmiotu=Zażółć \"gęślą\", jaźń",
                                      "Uwagi=x", "Lp=2", "Cena zakupu=0.25", "Nazwa przedmiotu=Monitor"}));

        o.FormatType = fmt::Excel80;
        const QString file = path(QStringLiteral("kolumny.xlsx"));
        ExportReport(m_rows, m_pages, o, file);
        const QString strings = run(QStringLiteral("unzip"), {"-p", file, "xl/sharedStrings.xml"});
        QVERIFY2(strings.contains(QStringLiteral("<t>Cena zakupu</t>")), qPrintable(strings));
        QVERIFY(!strings.contains(QStringLiteral("<t>Ilosc</t>")));
        const QString sheet = run(QStringLiteral("unzip"), {"-p", file, "xl/worksheets/sheet1.xml"});
        // Column A holds the group field, so the record number lands in B2 and the price in C2. No
        // fifth column is written.
        QVERIFY2(sheet.contains(QStringLiteral("<c r=\"B2\"><v>1</v></c>")), qPrintable(sheet));
        QVERIFY(sheet.contains(QStringLiteral("<c r=\"C2\"><v>12.5</v></c>")));
        QVERIFY(!sheet.contains(QStringLiteral("r=\"E")));
    }

    // A grouped report: a sub-totals row after each group, as SUBTOTAL formulas over the group's records
    // or as values; with report sums only their columns, and the report's total leaves the sub-totals out.
    void spreadsheetGroupSubtotals()
    {
        std::vector<std::vector<jet::Value>> data;
        // Three records in two groups by Rodzaj: two in the first group and one in the second.
        for (const auto& [rodzaj, nazwa, liczba, wartosc] :
             {std::tuple{"1. Wg rejestrów", "Sprzęt", 2, 100.5},
              std::tuple{"1. Wg rejestrów", "Meble", 3, 20.0}, std::tuple{"2. Wg grup", "Biuro", 5, 120.5}})
            data.push_back({jet::Value(QString::fromUtf8(rodzaj)), jet::Value(QString::fromUtf8(nazwa)),
                            jet::Value(liczba), jet::Value(wartosc)});
        const ReportRows rows({"Rodzaj", "Nazwa", "Liczba", "Wartosc"}, std::move(data));
        ExportOptions o;
        o.FormatType = fmt::Excel80;
        o.ExcelUseWorksheetFunctions = true;
        o.columns = {{QStringLiteral("Nazwa"), QStringLiteral("Nazwa")},
                     {QStringLiteral("Liczba"), QStringLiteral("Liczba")},
                     {QStringLiteral("Wartość"), QStringLiteral("Wartosc")}};
        o.groupFields = {QStringLiteral("Rodzaj")};
        const QString file = path(QStringLiteral("grupy.xlsx"));
        const auto sheet = [&] {
            ExportReport(rows, m_pages, o, file);
            return run(QStringLiteral("unzip"), {"-p", file, "xl/worksheets/sheet1.xml"});
        };
        QString xml = sheet();
        // Rows run: caption 1, group one's records 2 to 3, its sub-total 4, group two's record 5,
        // its sub-total 6. Liczba 2 + 3 = 5 and Wartosc 100.5 + 20 = 120.5 in the first group. The
        // second group's single row gives the ranges C5:C5 and D5:D5.
        for (const char* cell : {"<f>SUBTOTAL(9,C2:C3)</f><v>5</v>", "<f>SUBTOTAL(9,D2:D3)</f><v>120.5</v>",
                                 "<f>SUBTOTAL(9,C5:C5)</f><v>5</v>", "<f>SUBTOTAL(9,D5:D5)</f><v>120.5</v>"})
            QVERIFY2(xml.contains(QLatin1String(cell)), cell);
        QVERIFY(xml.contains(QRegularExpression(QStringLiteral("<c r=\"A4\" s=\"\\d+\" t=\"s\">"))));
        // Without sumFields there is no grand total, so nothing is written after the last
        // sub-total in row 6.
        QVERIFY(!xml.contains(QStringLiteral("r=\"A7\"")));
        const QString strings = run(QStringLiteral("unzip"), {"-p", file, "xl/sharedStrings.xml"});
        // The sub-total row's label joins "Razem: " with the group's value.
        QVERIFY2(strings.contains(QStringLiteral("<t>Razem: 1. Wg rejestrów</t>")), qPrintable(strings));

        o.ExcelUseWorksheetFunctions = false;
        xml = sheet();
        QVERIFY(!xml.contains(QStringLiteral("<f>")));
        QVERIFY(xml.contains(QRegularExpression(QStringLiteral("<c r=\"D4\" s=\"\\d+\"><v>120.5</v></c>"))));

        o.ExcelUseWorksheetFunctions = true;
        // Naming a sum field keeps sub-totals only for that column and adds a grand total in row
        // 7.
        o.sumFields = {QStringLiteral("Wartosc")};
        xml = sheet();
        QVERIFY(!xml.contains(QStringLiteral("SUBTOTAL(9,C")));
        QVERIFY(xml.contains(QStringLiteral("<f>SUBTOTAL(9,D5:D5)</f><v>120.5</v>")));
        // The total's range D2:D6 spans the sub-total rows, and SUBTOTAL skips other SUBTOTAL
        // results in its range. So it gives 100.5 + 20 + 120.5 = 241, not 482.
        QVERIFY2(xml.contains(QStringLiteral("<f>SUBTOTAL(9,D2:D6)</f><v>241</v>")), qPrintable(xml));
    }

    // The workbook heads its records with the captions the delimited text heads them with, in bold, and
    // keeps them in view when column headings are asked for.
    void spreadsheetCaptions()
    {
        ExportOptions o;
        o.columns = {{QStringLiteral("Lp"), QString()},
                     {QStringLiteral("Cena zakupu"), QStringLiteral("Cena")},
                     {QStringLiteral("Nazwa przedmiotu"), QStringLiteral("Nazwa")}};
        o.groupFields = {QStringLiteral("Uwagi")};
        o.FormatType = fmt::Csv;
        // An empty string delimiter leaves the captions unquoted, so the first line can be split
        // on commas directly.
        o.CharStringDelimiter.clear();
        // mid(3) drops the three byte-order-mark bytes before the first caption.
        const QStringList captions = QString::fromUtf8(exported(o, QStringLiteral("naglowki.csv")).mid(3))
                                         .section(QStringLiteral("\r\n"), 0, 0)
                                         .split(u',');
        QCOMPARE(captions, QStringList({"Uwagi", "Lp", "Cena zakupu", "Nazwa przedmiotu"}));

        o.FormatType = fmt::Excel80;
        const QString file = path(QStringLiteral("naglowki.xlsx"));
        const QString columns = QStringLiteral("ABCD");
        for (const bool kept : {false, true}) {
            o.ExcelTabHasColumnHeadings = kept;
            ExportReport(m_rows, m_pages, o, file);
            QStringList styled;
            // Each pass overwrites the same file; XlsxCells also fills styled with the references
            // of cells that carry a style.
            const QMap<QString, QString> cells = XlsxCells(file, &styled);
            for (int c = 0; c < captions.size(); ++c) {
                const QString ref = columns.at(c) + QStringLiteral("1");
                QCOMPARE(cells.value(ref), captions.at(c));
                QVERIFY(styled.contains(ref));
            }
            QVERIFY(!cells.contains(QStringLiteral("E1")));
            // The first record right below the captions.
            QCOMPARE(cells.value(QStringLiteral("B2")), QStringLiteral("1"));
            QCOMPARE(cells.value(QStringLiteral("D2")), QStringLiteral("Zażółć \"gęślą\", jaźń"));
            const QString sheet = run(QStringLiteral("unzip"), {"-p", file, "xl/worksheets/sheet1.xml"});
            // A frozen pane below row 1 appears only when ExcelTabHasColumnHeadings is set;
            // without it the captions are still written and styled.
            QCOMPARE(sheet.contains(QRegularExpression(
                         QStringLiteral("<pane ySplit=\"1\" topLeftCell=\"A2\"[^>]*state=\"frozen\"/>"))),
                     kept);
        }
    }

    // The workbook's numbers are written with a point whatever the system locale is (printf under a
    // Polish locale writes a decimal comma, which spreadsheet programs refuse), and read back exactly.
    void spreadsheetNumbersInAnyLocale()
    {
        // Under the Polish locale the tests run under, the C library's own numbers have a comma.
        if (qEnvironmentVariable("LANG").startsWith(QLatin1String("pl_PL"))) {
            // Reads the decimal separator of the environment's locale to show that the C library
            // really writes commas here. The check below thus runs under conditions where a
            // locale-dependent printf would break the workbook.
            const locale_t system = newlocale(LC_ALL_MASK, "", locale_t(nullptr));
            QVERIFY2(system, "The locale pl_PL.UTF-8 is not generated: scripts/setup.sh generates it.");
            const QByteArray radix = nl_langinfo_l(RADIXCHAR, system);
            freelocale(system);
            QCOMPARE(radix, QByteArray(","));
        }
        std::vector<std::vector<jet::Value>> data;
        data.push_back({jet::Value(QStringLiteral("Biurko")), jet::Value(2.5), jet::Value(898.39),
                        jet::Value(QDate(2023, 12, 31), QTime(8, 30))});
        data.push_back({jet::Value(QStringLiteral("Monitor")), jet::Value(1), jet::Value(2245.98),
                        jet::Value(QDate(2024, 3, 1))});
        const ReportRows rows({"Nazwa", "Ilosc", "Cenazak", "Data"}, std::move(data));
        ExportOptions o;
        o.FormatType = fmt::Excel80;
        // Wartosc is not among the records' fields, yet the test expects its column filled with
        // quantity times price.
        o.columns = {{QStringLiteral("Nazwa"), QStringLiteral("Nazwa")},
                     {QStringLiteral("Ilość"), QStringLiteral("Ilosc")},
                     {QStringLiteral("Cena"), QStringLiteral("Cenazak")},
                     {QStringLiteral("Wartość"), QStringLiteral("Wartosc")},
                     {QStringLiteral("Data"), QStringLiteral("Data")}};
        o.sumFields = {QStringLiteral("Wartosc")};
        const QString file = path(QStringLiteral("liczby.xlsx"));
        for (const bool formulas : {false, true}) {
            o.ExcelUseWorksheetFunctions = formulas;
            ExportReport(rows, m_pages, o, file);
            const QStringList parts = XlsxParts(file);
            QVERIFY(parts.contains(QStringLiteral("xl/styles.xml")));
            // Matches a number with a decimal comma at the start of an attribute value or a <v>
            // element in any package part.
            static const QRegularExpression comma(QStringLiteral("(=\"|<v>)-?\\d+,\\d[^<\"]*"));
            for (const QString& part : parts) {
                const QRegularExpressionMatch m = comma.match(XlsxPart(file, part));
                QVERIFY2(!m.hasMatch(), qPrintable(part + QStringLiteral(": ") + m.captured()));
            }
            const QString sheet = run(QStringLiteral("unzip"), {"-p", file, "xl/worksheets/sheet1.xml"});
            QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("<col [^>]*width=\"\\d+\\.\\d+\""))));
            // Column widths and page margins are fractional numbers too, so they are checked for a
            // point.
            QVERIFY(sheet.contains(QStringLiteral("<pageMargins left=\"0.7\"")));

            // 2,5 × 898,39 is the exact 2 245,975; the total leaves nothing out.
            const QMap<QString, QString> cells = XlsxCells(file);
            for (const auto& [ref, value] :
                 {std::pair{"B2", 2.5}, std::pair{"C2", 898.39}, std::pair{"D2", 2245.975},
                  std::pair{"B3", 1.0}, std::pair{"C3", 2245.98}, std::pair{"D3", 2245.98},
                  std::pair{"D4", 4491.955}}) {
                bool ok = false;
                QCOMPARE(cells.value(QLatin1String(ref)).toDouble(&ok), value);
                QVERIFY2(ok, ref);
            }
            // 2023-12-31 is serial 45291 and 08:30 is 8.5 / 24 = 0.3541666… of a day, so only the
            // leading digits are compared.
            QVERIFY2(cells.value(QStringLiteral("E2")).startsWith(QStringLiteral("45291.354166")),
                     qPrintable(cells.value(QStringLiteral("E2"))));
            QCOMPARE(cells.value(QStringLiteral("E3")), QStringLiteral("45352"));

            // Amounts, their sum included, show two decimals as the lists do (2,50, not 2,5); the
            // quantity keeps the general format.
            const QMap<QString, QString> formats = XlsxNumberFormats(file);
            for (const char* ref : {"C2", "D2", "C3", "D3", "D4"})
                QVERIFY2(formats.value(QLatin1String(ref)) == QLatin1String("#,##0.00"), ref);
            for (const char* ref : {"B2", "B3"})
                QVERIFY2(formats.value(QLatin1String(ref), QStringLiteral("General")) == u"General", ref);
        }
    }

    // The worksheet is named after the report, within what spreadsheet programs accept.
    void spreadsheetSheetName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("plain") << QStringLiteral("Karty wyposażenia") << QStringLiteral("Karty wyposażenia");
        QTest::newRow("none") << QString() << QStringLiteral("Raport");
        QTest::newRow("forbidden characters")
            << QStringLiteral("Stan: [a/b\\c] *?") << QStringLiteral("Stan a b c");
        // When nothing is left after removing forbidden characters, the name falls back to
        // "Raport", as for an empty title.
        QTest::newRow("only forbidden") << QStringLiteral("[]:*?/\\") << QStringLiteral("Raport");
        QTest::newRow("apostrophes") << QStringLiteral("'Zestaw' '") << QStringLiteral("Zestaw");
        QTest::newRow("longer than 31")
            << QStringLiteral("Zestawienie sprzętu wg działów firmy i pracowników")
            << QStringLiteral("Zestawienie sprzętu wg działów");
    }

    void spreadsheetSheetName()
    {
        QFETCH(QString, title);
        QFETCH(QString, sheet);
        QCOMPARE(XlsxSheetName(title), sheet);
        QVERIFY(sheet.size() <= 31);
        ExportOptions o;
        o.FormatType = fmt::Excel80;
        o.title = title;
        const QString file = path(QStringLiteral("arkusz.xlsx"));
        ExportReport(m_rows, m_pages, o, file);
        QCOMPARE(XlsxSheetNames(file), QStringList{sheet});
    }

    // The page formats: a page range for PDF and RTF, split HTML pages with a navigator, text with and
    // without page breaks.
    void pageFormats()
    {
        ExportOptions o;
        o.FormatType = fmt::Pdf;
        o.PDFExportAllPages = false;
        o.PDFFirstPageNumber = 2;
        o.PDFLastPageNumber = 3;
        ExportReport(m_rows, m_pages, o, path(QStringLiteral("raport.pdf")));
        // Pages 2 to 3 of three give a two-page PDF whose text starts at the second page's
        // heading.
        QVERIFY(run(QStringLiteral("pdfinfo"), {path(QStringLiteral("raport.pdf"))})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
        const QString pdfText = run(QStringLiteral("pdftotext"), {path(QStringLiteral("raport.pdf")), "-"});
        QVERIFY(pdfText.contains(QStringLiteral("Strona 2 – Łódź")));
        QVERIFY(!pdfText.contains(QStringLiteral("Strona 1")));

        o.FormatType = fmt::Rtf;
        o.RTFExportAllPages = false;
        o.RTFFirstPageNumber = 2;
        o.RTFLastPageNumber = 3;
        QTextDocument doc;
        QCOMPARE(rtf::Read(exported(o, QStringLiteral("raport.rtf")), doc).status, rtf::ReadStatus::Ok);
        QCOMPARE(doc.toPlainText(),
                 QStringLiteral("Strona 2 – Łódź\nlewa2\tprawa2\nStrona 3 – Łódź\nlewa3\tprawa3"));
        // Block 2, the third page's heading, starts a new page; block 1, inside the second page,
        // does not.
        QVERIFY(doc.findBlockByNumber(2).blockFormat().pageBreakPolicy() &
                QTextFormat::PageBreak_AlwaysBefore);
        QVERIFY(!(doc.findBlockByNumber(1).blockFormat().pageBreakPolicy() &
                  QTextFormat::PageBreak_AlwaysBefore));
        // The tab stop sits at the right text's left edge, 4800 twips, converted back from the
        // document's pixels.
        QCOMPARE(rtf::PxToTwips(doc.findBlockByNumber(1).blockFormat().tabPositions().value(0).position),
                 4800);

        o.FormatType = fmt::Dhtml;
        o.HTMLEnableSeparatedPages = true;
        o.HTMLHasPageNavigator = true;
        const QString first = QString::fromUtf8(exported(o, QStringLiteral("raport.html")));
        // Separate pages write raport.html, then raport_2.html and raport_3.html beside it; the
        // first file holds only page 1.
        const QString second = QString::fromUtf8(readAll(path(QStringLiteral("raport_2.html"))));
        QVERIFY(QFile::exists(path(QStringLiteral("raport_3.html"))));
        QVERIFY(first.contains(QStringLiteral("Strona 1 – Łódź")) &&
                !first.contains(QStringLiteral("Strona 2")));
        // On page 2 the first and previous links both point to raport.html, and the next and last
        // links both point to raport_3.html.
        QVERIFY(second.contains(
            QStringLiteral("<a href=\"raport.html\">Pierwsza</a> <a href=\"raport.html\">Poprzednia</a> "
                           "<a href=\"raport_3.html\">Następna</a> <a href=\"raport_3.html\">Ostatnia</a>")));

        o.FormatType = fmt::PagedText;
        const QString paged = QString::fromUtf8(exported(o, QStringLiteral("raport.txt")));
        // Paged text separates three pages with two form feeds, and DOS text has none.
        QCOMPARE(paged.count(u'\f'), 2);
        // Twips map to text at 120 per column and 240 per line. The heading at y 480 falls two
        // lines down and x 1200 gives 10 spaces. The right text at 4800 starts at column 40, so
        // "lewa1" (columns 10 to 14) is padded with 25 spaces.
        QCOMPARE(paged.section(u'\f', 0, 0),
                 QStringLiteral("\r\n\r\n          Strona 1 – Łódź\r\n\r\n          lewa1"
                                "                         prawa1\r\n"));
        o.FormatType = fmt::DosText;
        QCOMPARE(QString::fromUtf8(exported(o, QStringLiteral("raport.txt"))).count(u'\f'), 0);
    }

    // Text files: each printed row is one line, a wrapped value goes on in the lines under it within its own
    // column (an unbroken one cut at the column's width), and no empty line stands between rows.
    void textRows()
    {
        const QString dlugi = QStringLiteral("Biurko narożne z nadstawką i szufladami zamykanymi na klucz");
        // A 30-character value with no space, so it cannot wrap at a word and must be cut at the
        // column's 20 characters.
        const QString ciagly = QStringLiteral("KV2026ŁÓDŹMAGAZYN000017WWWWWWW");
        std::vector<std::vector<jet::Value>> rows;
        // Row 4 gets the long wrapping name, row 8 the unbroken one, and the quantity is ten times
        // the row number.
        for (int i = 1; i <= 12; ++i)
            rows.push_back({jet::Value(i == 4   ? dlugi
                                       : i == 8 ? ciagly
                                                : QStringLiteral("Przedmiot %1").arg(i)),
                            jet::Value(double(i * 10))});
        Report r;
        ReportSection& d = r.addSection(QStringLiteral("Section3"), SectionKind::Detail, 270);
        ReportObject lp =
            ReportObject::makeSpecial(QStringLiteral("numLp"), 0, 0, 450, 270, Special::RecordNumber);
        lp.alignment = Qt::AlignRight;
        ReportObject nazwa =
            ReportObject::makeField(QStringLiteral("txtNazwa"), 600, 0, 2400, 270, QStringLiteral("Nazwa"));
        // Only the name may grow, so its extra lines are the only continuation lines.
        nazwa.canGrow = true;
        ReportObject ilosc =
            ReportObject::makeField(QStringLiteral("numIlosc"), 3100, 0, 800, 270, QStringLiteral("Ilosc"));
        ilosc.alignment = Qt::AlignRight;
        d.objects << lp << nazwa << ilosc;
        r.SetDataSource(ReportRows({QStringLiteral("Nazwa"), QStringLiteral("Ilosc")}, std::move(rows)));
        // The report is laid out here and its page model exported; the text formats read the
        // pages, so m_rows passed below does not shape the text.
        const PageModel pages = layoutReport(r);
        QCOMPARE(pages.pages.size(), 1);

        // The name column starts at the left margin plus 600 twips, in 120-twip characters. It is
        // 2400 / 120 = 20 characters wide, and the quantity follows after it.
        const int kolNazwa = (r.LeftMargin + 600) / 120;
        for (const int format : {fmt::DosText, fmt::PagedText}) {
            ExportOptions o;
            o.FormatType = format;
            ExportReport(m_rows, pages, o, path(QStringLiteral("wiersze.txt")));
            QStringList linie =
                QString::fromUtf8(readAll(path(QStringLiteral("wiersze.txt")))).split(QStringLiteral("\r\n"));
            // Leading and trailing empty lines come from the page's margins and are dropped before
            // checking rows.
            while (!linie.isEmpty() && linie.first().isEmpty())
                linie.removeFirst();
            while (!linie.isEmpty() && linie.last().isEmpty())
                linie.removeLast();
            // Lines that start a row carry its number left of the name column; the others go on with a name.
            QList<QStringList> nazwy;
            qsizetype koniec = -1;
            for (const QString& l : std::as_const(linie)) {
                QVERIFY2(!l.trimmed().isEmpty(), qPrintable(linie.join(u'\n')));
                const QString numer = l.left(kolNazwa).trimmed();
                // A line with a record number starts a new row; otherwise it continues the
                // previous row's name.
                if (!numer.isEmpty()) {
                    QCOMPARE(numer, QString::number(nazwy.size() + 1));
                    // The quantity stands at the right of its column in every row.
                    QCOMPARE(l.mid(kolNazwa + 20).trimmed(), QString::number((nazwy.size() + 1) * 10));
                    if (koniec < 0)
                        koniec = l.size();
                    // All row-starting lines have one length, because the right-aligned quantity
                    // ends in the same column each time.
                    QCOMPARE(l.size(), koniec);
                    nazwy.append(QStringList());
                } else
                    QVERIFY2(l.size() <= kolNazwa + 20, qPrintable(l));
                QVERIFY(!nazwy.isEmpty());
                nazwy.last() << l.mid(kolNazwa, 20).trimmed();
            }
            QCOMPARE(nazwy.size(), 12);
            QCOMPARE(nazwy[3].join(u' '), dlugi);
            QVERIFY(nazwy[3].size() > 1);
            // The unbroken value is cut into its first 20 characters and the remaining 10.
            QCOMPARE(nazwy[7], (QStringList{ciagly.left(20), ciagly.mid(20)}));
            QCOMPARE(nazwy[0], QStringList{QStringLiteral("Przedmiot 1")});
        }
    }

    // A failed export leaves the old file byte for byte and no temporary file behind.
    void failureKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("stary.pdf"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("stara zawartość");
        old.close();

        // ExportAtomically hands the callback a temporary path. When the callback throws, the
        // partial file must be discarded and the target left untouched.
        QVERIFY_THROWS_EXCEPTION(DzError, ExportAtomically(target, [](const QString& temporaryPath) {
                                     QFile part(temporaryPath);
                                     QVERIFY(part.open(QIODevice::WriteOnly));
                                     part.write("połowa");
                                     part.close();
                                     throw DzError(ErrExportFile, QStringLiteral("przerwany zapis"));
                                 }));
        ExportOptions o;
        // An unknown format number also throws before the target is touched.
        o.FormatType = 99;
        QVERIFY_THROWS_EXCEPTION(DzError, ExportReport(m_rows, m_pages, o, target));
        QCOMPARE(readAll(target), QByteArray("stara zawartość"));
        // The Hidden filter makes sure no dot-named temporary file remains either.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"stary.pdf"});

        o.FormatType = fmt::Csv;
        // A successful export replaces the old file in place and again leaves only the target in
        // the folder.
        ExportReport(m_rows, m_pages, o, target);
        QVERIFY(readAll(target).startsWith("\xEF\xBB\xBF\"Nazwa\""));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"stary.pdf"});
    }
};

QTEST_MAIN(tst_ExportReport)
#include "tst_ExportReport.moc"
