/*
 * Renders every report layout against a small Jet database and checks the printed text through
 * pdftotext. initTestCase builds and fills the database once; each layoutToPdf row names a layout,
 * the SQL that feeds it and the strings its PDF must contain, and the test lays the report out
 * into a PageModel, writes a PDF and extracts its text. The item data is sized so that item
 * reports run past one page, which lets the test check totals, the page footer and that the
 * letterhead prints once. logoAndSubtitle checks the logo and subtitle objects, the number of
 * layouts and the error for an unknown name, without any PDF.
 */
#include "ReportFormat.h"
#include "ReportLayouter.h"
#include "ReportLayouts.h"
#include "ReportPainter.h"
#include "Strukton.h"

#include "DzError.h"
#include "jet/dao/DBEngine.h"
#include "jet/dao/Database.h"
#include "jet/dao/Recordset.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

namespace {

// Runs a program and returns its standard output; on a non-zero exit, or no finish within 60
// seconds, it returns a marker holding stderr instead, so the contains checks fail and show why,
// for example when pdftotext cannot be started.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Shared FROM clause of the item queries; the inner join to swpra drops any item without a
// matching employee.
const QString itemsFrom = QStringLiteral(
    " FROM ((kvkar LEFT JOIN swgkv ON kvkar.Indgkv = swgkv.Indgkv) LEFT JOIN swskv ON kvkar.Indskv = "
    "swskv.Indskv) INNER JOIN swpra ON kvkar.Indpra = swpra.indpra");
// Leading item columns; B and D put the computed Wartosc between these and itemsTail.
const QString itemsC = QStringLiteral(
    "SELECT kvkar.Indkvi AS indkvi, kvkar.Datazak, kvkar.Data, kvkar.Indgkv, swgkv.Nazwa, kvkar.Indpra, "
    "swpra.Nazwisko AS Nazpra, kvkar.Numkvi, kvkar.Numkat, kvkar.Numser, kvkar.Indskv, swskv.Nazwa, "
    "kvkar.Nazwa, kvkar.Ilosc, kvkar.Indjed, kvkar.Cenazak");
const QString itemsTail = QStringLiteral(", kvkar.Srodek, kvkar.Uwagi, kvkar.Indoso");

// Field set A: the employee list's columns.
const QString sqlA = QStringLiteral(
    "SELECT swpra.indpra, swpra.Aktywny, swgpc.Nazwa, swkom.Nazwa, swpra.Nazwisko AS NazwiskoImie, "
    "swpra.Numpok, swpra.Telefon, swpra.Email AS email, swpra.Wzrost AS wzrost, swpra.Kolnierz AS kolnierz, "
    "swpra.Obuwie AS obuwie, swpra.Uwagi FROM (swpra INNER JOIN swgpc ON swpra.Indgpc = swgpc.Indgpc) "
    "INNER JOIN swkom ON swpra.Indkom = swkom.Indkom ORDER BY swpra.Nazwisko");
// B: the item list with Wartosc; C: the same columns from the card queries; D: C in tree order with
// Strord and Strpoz.
const QString sqlB = itemsC + QStringLiteral(", kvkar.Ilosc * kvkar.Cenazak AS Wartosc") + itemsTail +
                     itemsFrom + QStringLiteral(" ORDER BY kvkar.Indkvi");
const QString sqlC = sqlB;
const QString sqlD = itemsC + QStringLiteral(", kvkar.Ilosc * kvkar.Cenazak AS Wartosc") + itemsTail +
                     QStringLiteral(", kvkar.Strord, kvkar.Strpoz") + itemsFrom +
                     QStringLiteral(" ORDER BY kvkar.Strord");
// E: one row per group of each grouping.
const QString sqlE = QStringLiteral(
    "SELECT '1. Wg grup' AS Rodzaj, swgkv.Nazwa AS Nazwa, Count(*) AS Liczba, Count(kvkar.Parent) AS "
    "Elementy, Sum(kvkar.Ilosc) AS Ilosc, Sum(kvkar.Ilosc * kvkar.Cenazak) AS Wartosc FROM kvkar INNER JOIN "
    "swgkv ON kvkar.Indgkv = swgkv.Indgkv GROUP BY swgkv.Nazwa UNION ALL "
    "SELECT '2. Wg stanów' AS Rodzaj, swskv.Nazwa AS Nazwa, Count(*) AS Liczba, Count(kvkar.Parent) AS "
    "Elementy, Sum(kvkar.Ilosc) AS Ilosc, Sum(kvkar.Ilosc * kvkar.Cenazak) AS Wartosc FROM kvkar INNER JOIN "
    "swskv ON kvkar.Indskv = swskv.Indskv GROUP BY swskv.Nazwa");

// Extra plain items: with the five tree items they make the 50 rows the item reports must count,
// and they push those reports onto a second page.
constexpr int FillerItems = 45;
// Sum of all Ilosc values: 2.5 + 1 + 4 + 12 + 1 + 45 = 65.5.
constexpr double KnownQuantity = 2.5 + 1 + 4 + 12 + 1 + FillerItems;
// Sum of Ilosc × Cenazak over all rows: 2126.25 + 120 + 9 + 6 + 99.99 + 45 × 310 = 16311.24; the
// first term is also the single row value expected as "2 126,25".
constexpr double KnownValue = 2.5 * 850.5 + 1 * 120 + 4 * 2.25 + 12 * 0.5 + 1 * 99.99 + FillerItems * 310;

} // namespace

class tst_ReportLayouts : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Opened once in initTestCase and shared by every row of layoutToPdf.
    jet::Database m_db;

    // dbFailOnError makes a failed statement raise, so a broken fixture stops the test at setup
    // instead of yielding empty reports.
    void exec(const QString& sql, const QList<jet::Value>& params = {})
    {
        m_db.Execute(sql, params, jet::dbFailOnError);
    }

private slots:
    void initTestCase()
    {
        const QString path = m_dir.filePath(QStringLiteral("uklady.mdb"));
        // Called on the same path before OpenDatabase, so the inserts below run on the schema it
        // leaves there.
        StruktonUtworz(path);
        m_db = jet::DBEngine::OpenDatabase(path);
        exec(QStringLiteral("INSERT INTO swrkv (Indrkv, nazwa, Rodzaj) VALUES (1, 'Sprzęt biurowy', 'L')"));
        exec(QStringLiteral("INSERT INTO swgkv (Indgkv, Nazwa) VALUES (1, 'Meble'), (2, 'Elektronika')"));
        exec(QStringLiteral("INSERT INTO swskv (Indskv, Nazwa) VALUES (1, 'W użyciu'), (2, 'Magazyn')"));
        exec(QStringLiteral("INSERT INTO swgpc (Indgpc, Nazwa) VALUES (1, 'Administracja')"));
        exec(QStringLiteral("INSERT INTO swkom (Indkom, Nazwa) VALUES (1, 'Kadry'), (2, 'Księgowość')"));
        // The first employee fills every column the layouts print, including the sizes 182, 44 and
        // 41 that rapSWPRA3 must show; the second leaves those empty.
        exec(QStringLiteral("INSERT INTO swpra (indpra, Nazwisko, Imie, Aktywny, Indgpc, Indkom, Numpok, "
                            "Telefon, Email, Wzrost, Kolnierz, Obuwie) VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, 182, 44, "
                            "41)"),
             {1, QStringLiteral("Żółkiewska Małgorzata"), QStringLiteral("Małgorzata"), true, 1,
              QStringLiteral("12A"), QStringLiteral("22 555 01 02"), QStringLiteral("m.z@firma.pl")});
        exec(QStringLiteral("INSERT INTO swpra (indpra, Nazwisko, Imie, Aktywny, Indgpc, Indkom, Numpok, "
                            "Telefon, Email) VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?)"),
             {2, QStringLiteral("Kowalski Jan"), QStringLiteral("Jan"), true, 2, QStringLiteral("7"),
              QStringLiteral("22 555 03 04"), QStringLiteral("j.k@")});
        // A set of five levels, then filler rows so that the item reports run to a second page.
        const QList<QList<jet::Value>> items = {
            {1, "Biurko narożne dębowe", 1, 1, 2.5, "szt.", 850.5, "KV/001", "SN-1", jet::Value::null(), 0},
            {2, "Kontener z szufladami", 1, 1, 1, "szt.", 120, "KV/002", "SN-2", 1, 1},
            {3, "Szuflada dolna", 1, 2, 4, "szt.", 2.25, "KV/003", "SN-3", 2, 2},
            {4, "Prowadnica kulkowa", 2, 2, 12, "kpl.", 0.5, "KV/004", "SN-4", 3, 3},
            {5, "Śruba M6 z podkładką", 2, 1, 1, "op.", 99.99, "KV/005", "SN-5", 4, 4}};
        // Each tree item's Parent is the previous item (none for the first), Strpoz runs 0 to 4
        // down the chain and Strord is its own Indkvi; all five belong to employee 1 and share
        // fixed dates.
        for (const auto& it : items)
            exec(QStringLiteral(
                     "INSERT INTO kvkar (Indkvi, Indrkv, Nazwa, Indgkv, Indskv, Indpra, Ilosc, Indjed, "
                     "Cenazak, Numkvi, Numser, Parent, Strpoz, Strord, Data, Datazak, Srodek) "
                     "VALUES (?, 1, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {it[0], it[1], it[2], it[3], it[4], it[5], it[6], it[7], it[8], it[9], it[10], it[0],
                  QDateTime(QDate(2024, 3, 15), QTime()), QDateTime(QDate(2024, 3, 1), QTime()), false});
        // Filler rows go to employee 2 with quantity 1 and price 310; Indkvi and Strord start at
        // 100 so they sort after the tree items, and the padded number gives "KV/100" for i = 0 up
        // to "KV/144" for i = 44.
        for (int i = 0; i < FillerItems; ++i)
            exec(QStringLiteral(
                     "INSERT INTO kvkar (Indkvi, Indrkv, Nazwa, Indgkv, Indskv, Indpra, Ilosc, Indjed, "
                     "Cenazak, Numkvi, Strpoz, Strord) VALUES (?, 1, ?, 1, 1, 2, 1, 'szt.', 310, ?, 0, ?)"),
                 {100 + i, QStringLiteral("Krzesło biurowe nr %1").arg(i + 1),
                  QStringLiteral("KV/1%1").arg(i, 2, 10, QLatin1Char('0')), 100 + i});
    }

    // Every layout from the fixture to PDF: its title, headings, a known row, its totals and the footer.
    void layoutToPdf_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("expected");
        // The formatted total quantity, 65.5, that every item-based row expects.
        const QString sumIlosc = formatNumber(KnownQuantity);
        // Strings every item-based layout must print: headings, the first tree item's name, number
        // and quantity, and the total.
        const QStringList items{QStringLiteral("Nr kvolancyjny"),
                                QStringLiteral("Ilość"),
                                QStringLiteral("Biurko narożne dębowe"),
                                QStringLiteral("KV/001"),
                                QStringLiteral("2,5"),
                                QStringLiteral("Razem:"),
                                sumIlosc};
        const QStringList people{QStringLiteral("Pracownicy"), QStringLiteral("Nazwisko i imię"),
                                 QStringLiteral("Nr pokoju"), QStringLiteral("Żółkiewska Małgorzata"),
                                 QStringLiteral("12A")};
        const QString karta = QStringLiteral("Karta wyposażenia pracownika");
        QTest::newRow("rapSWPRA1") << "rapSWPRA1" << sqlA
                                   << people + QStringList{QStringLiteral("22 555 01 02")};
        QTest::newRow("rapSWPRA2") << "rapSWPRA2" << sqlA
                                   << people + QStringList{QStringLiteral("Dział"), QStringLiteral("Podpis"),
                                                           QStringLiteral("Ilość"),
                                                           QStringLiteral("Księgowość")};
        QTest::newRow("rapSWPRA3") << "rapSWPRA3" << sqlA
                                   << QStringList{QStringLiteral("Nazwisko i imię"), QStringLiteral("Wzrost"),
                                                  QStringLiteral("Obuwie"), QStringLiteral("Kołnierz"),
                                                  QStringLiteral("182"), QStringLiteral("44"),
                                                  QStringLiteral("41"), QStringLiteral("Żółkiewska Małgorzata")};
        // rapKVKAR1 to 7: layout 4 carries the employee card title instead of "Przedmioty", and 6
        // and 7 add the value and price columns with the grand total and the first item's value.
        for (int n = 1; n <= 7; ++n) {
            const QString name = QStringLiteral("rapKVKAR%1").arg(n);
            QStringList e = items + QStringList{n == 4 ? karta : QStringLiteral("Przedmioty")};
            if (n == 6 || n == 7)
                e << QStringLiteral("Wartość") << QStringLiteral("Cena") << formatNumber(KnownValue, 2)
                  << QStringLiteral("2 126,25");
            QTest::newRow(qPrintable(name)) << name << sqlB << e;
        }
        // Of the three employee cards only rapKVKWP3 is expected to print values and their total.
        for (int n = 1; n <= 3; ++n) {
            QStringList e = items + QStringList{karta};
            if (n == 3)
                e << formatNumber(KnownValue, 2) << QStringLiteral("2 126,25");
            QTest::newRow(qPrintable(QStringLiteral("rapKVKWP%1").arg(n)))
                << QStringLiteral("rapKVKWP%1").arg(n) << sqlC << e;
        }
        QTest::newRow("rapKVDOK1") << "rapKVDOK1" << sqlC
                                   << items + QStringList{QStringLiteral("Przyjęcie na stan"),
                                                          QStringLiteral("Wystawił:"),
                                                          QStringLiteral("(data i podpis odbierającego)")};
        // rapKVKSP4 shows the serial number column instead of the inventory one, so SN-1 replaces
        // KV/001; 3 and 4 print values. Every tree card must reach the deepest item, "Śruba M6 z
        // podkładką".
        for (int n = 1; n <= 5; ++n) {
            QStringList e = items + QStringList{karta, QStringLiteral("Śruba M6 z podkładką"),
                                                QStringLiteral("(data i podpis pracownika)")};
            if (n == 4) {
                e.replace(e.indexOf(QStringLiteral("Nr kvolancyjny")), QStringLiteral("Nr seryjny"));
                e.replace(e.indexOf(QStringLiteral("KV/001")), QStringLiteral("SN-1"));
            }
            if (n == 3 || n == 4)
                e << formatNumber(KnownValue, 2) << QStringLiteral("2 126,25");
            QTest::newRow(qPrintable(QStringLiteral("rapKVKSP%1").arg(n)))
                << QStringLiteral("rapKVKSP%1").arg(n) << sqlD << e;
        }
        QTest::newRow("rapRPSTA1") << "rapRPSTA1" << sqlE
                                   << QStringList{QStringLiteral("Statystyka kvolancji wyposażenia"),
                                                  QStringLiteral("Elementy"),
                                                  QStringLiteral("1. Wg grup"),
                                                  QStringLiteral("2. Wg stanów"),
                                                  QStringLiteral("Meble"),
                                                  QStringLiteral("Magazyn")};
    }

    void layoutToPdf()
    {
        QFETCH(QString, layout);
        QFETCH(QString, sql);
        QFETCH(QStringList, expected);
        // The fixed print date and letterhead texts give the header and footer known strings to
        // look for below.
        LayoutReport r = reportLayout(layout);
        r.printDate = QDate(2026, 12, 14);
        r.SetText(QStringLiteral("nagRap1"), QStringLiteral("Przedsiębiorstwo Łączności Sp. z o.o."));
        r.SetText(QStringLiteral("rapPakiet"), QStringLiteral("Deruroraz - ewidencja wyposażenia"));
        jet::Recordset rs = m_db.OpenRecordset(sql, jet::dbOpenSnapshot);
        r.SetDataSource(ReportRows::fromRecordset(rs));
        // layoutReport paginates the filled layout; the page count it yields is what the footer
        // check uses.
        const PageModel model = layoutReport(r);
        const QString pdf = m_dir.filePath(layout + QStringLiteral(".pdf"));
        writePdf(model, pdf, r.title);
        // Setting DZ_KEEP_REPORT_PDF to a directory keeps a copy of each PDF there; the temporary
        // one goes with m_dir.
        if (qEnvironmentVariableIsSet("DZ_KEEP_REPORT_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("DZ_KEEP_REPORT_PDF") + QLatin1Char('/') + layout + ".pdf");
        const QString text =
            run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Both %1 take the page count, so with two pages the footer to find is "Strona 2 z 2".
        expected << QStringLiteral("Przedsiębiorstwo Łączności") << QStringLiteral("Deruroraz - ewidencja")
                 << QStringLiteral("14.12.2026") << QStringLiteral("Strona %1 z %1").arg(model.pages.size());
        for (const QString& e : expected)
            QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral(" not in:\n") + text.left(4000)));
        // Item-based SQL returns 5 tree items plus 45 fillers, so the count line must read 50; for
        // the employee list and statistics this line is not checked.
        if (sql != sqlA && sql != sqlE)
            QVERIFY(text.contains(QRegularExpression(QStringLiteral("Liczba pozycji:\\s+50\\b"))));
        // Every row prints once; a tree card prints it in the detail section of its depth only.
        QCOMPARE(text.count(QStringLiteral("Śruba M6")), sql == sqlA || sql == sqlE ? 0 : 1);
        // The letterhead only on the first page.
        QCOMPARE(text.count(QStringLiteral("Przedsiębiorstwo Łączności")), 1);
    }

    void logoAndSubtitle()
    {
        LayoutReport r = reportLayout(QStringLiteral("rapswpra1"));
        r.ReportComments = QStringLiteral("Stan na koniec roku");
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::red);
        // The check below expects the logo set through this copy to show up in r's picLogo, 40 by
        // 20.
        LayoutReport copy = r;
        *copy.Logo = logo;
        layoutReport(r);
        QCOMPARE(r.object(QStringLiteral("picLogo")).picture.size(), QSize(40, 20));
        QCOMPARE(r.object(QStringLiteral("ptyRejestr")).text, QStringLiteral("Stan na koniec roku"));

        LayoutReport bare = reportLayout(QStringLiteral("rapKVKAR1"));
        // With ReportComments equal to the title, ptyRejestr must stay empty, and with no logo
        // picLogo holds a 1 by 1 picture.
        bare.ReportComments = bare.title;
        layoutReport(bare);
        QCOMPARE(bare.object(QStringLiteral("picLogo")).picture.size(), QSize(1, 1));
        QVERIFY(bare.object(QStringLiteral("ptyRejestr")).text.isEmpty());
        // Twenty names, matching the 20 rows of layoutToPdf_data: 3 employee lists, 7 item lists,
        // 3 employee cards, one document, 5 tree cards and the statistics.
        QCOMPARE(reportLayoutNames().size(), 20);
        try {
            // A name outside that list must raise DzError with jet::ErrItemNotFound.
            reportLayout(QStringLiteral("rapMAKVI3"));
            QFAIL("a name without a layout must raise");
        } catch (const DzError& e) {
            QCOMPARE(e.number(), jet::ErrItemNotFound);
        }
    }
};

QTEST_MAIN(tst_ReportLayouts)
#include "tst_ReportLayouts.moc"
