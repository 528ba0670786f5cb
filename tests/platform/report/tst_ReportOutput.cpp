/*
 * Takes a report from a Jet database to a PDF and a printer. initTestCase builds a database in a
 * temporary folder with one group and 60 item rows. rowsFromQueryToPdf turns a join query into
 * ReportRows, lays out a landscape item report, writes a PDF and checks it with the external
 * pdfinfo and pdftotext tools. The other two tests expect DzError for a PDF path inside a missing
 * folder and for an unknown printer name.
 */
#include "Report.h"
#include "ReportLayouter.h"
#include "ReportPainter.h"

#include "DzError.h"
#include "jet/dao/DBEngine.h"
#include "jet/dao/Database.h"
#include "jet/sql/FieldDef.h"
#include "jet/dao/Recordset.h"
#include "jet/sql/TableDef.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

namespace {

// Runs a tool and waits up to 60 seconds. On failure to start, a timeout or a nonzero exit, it
// returns a marker holding stderr instead of output, so the caller's contains() check fails and
// prints that marker.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// An item list on landscape A4: the title, column headings, one row per item, the totals and the page footer.
Report itemReport()
{
    // The paper size stays at the default, so landscape gives A4 at 842 × 595 points in the PDF.
    Report r;
    r.paperOrientation = PaperOrientation::Landscape;
    r.printDate = QDate(2026, 12, 14);
    ReportObject title =
        ReportObject::makeText(QStringLiteral("tytTytul"), 0, 0, 14000, 500, QStringLiteral("Przedmioty"));
    title.font.pointSize = 16;
    title.font.bold = true;
    title.alignment = Qt::AlignHCenter;
    r.addSection(QStringLiteral("Section2"), SectionKind::ReportHeader, 700).objects << title;
    ReportSection& ph = r.addSection(QStringLiteral("Section1"), SectionKind::PageHeader, 400);
    const QStringList heads{QStringLiteral("Lp"),    QStringLiteral("Grupa"),   QStringLiteral("Nazwa"),
                            QStringLiteral("Ilość"), QStringLiteral("Wartość"), QStringLiteral("Środek")};
    // lefts and widths are indexed like heads, so heading i and detail object i share a column.
    const int lefts[] = {0, 700, 3000, 9000, 10500, 12500};
    const int widths[] = {600, 2200, 5900, 1400, 1900, 1500};
    for (int i = 0; i < heads.size(); ++i) {
        ReportObject k =
            ReportObject::makeText(QStringLiteral("kol%1").arg(i), lefts[i], 50, widths[i], 300, heads[i]);
        k.font.bold = true;
        ph.objects << k;
    }
    ph.objects << ReportObject::makeLine(QStringLiteral("linKolumny"), 0, 380, 14500, 0);
    ReportSection& d = r.addSection(QStringLiteral("Section3"), SectionKind::Detail, 280);
    d.objects << ReportObject::makeSpecial(QStringLiteral("numLp"), lefts[0], 0, widths[0], 280,
                                           Special::RecordNumber)
              << ReportObject::makeField(QStringLiteral("txtGrupa"), lefts[1], 0, widths[1], 280,
                                         QStringLiteral("swgkv.Nazwa"))
              << ReportObject::makeField(QStringLiteral("txtNazwa"), lefts[2], 0, widths[2], 280,
                                         QStringLiteral("kvkar.Nazwa"))
              << ReportObject::makeField(QStringLiteral("numIlosc"), lefts[3], 0, widths[3], 280,
                                         QStringLiteral("Ilosc"))
              << ReportObject::makeField(QStringLiteral("numWartosc"), lefts[4], 0, widths[4], 280,
                                         QStringLiteral("Wartosc"))
              << ReportObject::makeField(QStringLiteral("txtSrodek"), lefts[5], 0, widths[5], 280,
                                         QStringLiteral("Srodek"));
    // d.objects holds numLp, txtGrupa, txtNazwa, numIlosc, numWartosc, txtSrodek in that order.
    // Index 2 lets long names wrap, 3 and 4 align right, and Wartosc prints two decimals.
    d.objects[2].canGrow = true;
    d.objects[3].alignment = d.objects[4].alignment = Qt::AlignRight;
    d.objects[4].decimals = 2;
    ReportSection& f = r.addSection(QStringLiteral("Section4"), SectionKind::ReportFooter, 400);
    f.objects << ReportObject::makeText(QStringLiteral("opiRazem"), lefts[2], 100, 3000, 280,
                                        QStringLiteral("Razem:"))
              << ReportObject::makeSpecial(QStringLiteral("sumIlosc"), lefts[3], 100, widths[3], 280,
                                           Special::Sum, QStringLiteral("Ilosc"))
              << ReportObject::makeSpecial(QStringLiteral("sumWartosc"), lefts[4], 100, widths[4], 280,
                                           Special::Sum, QStringLiteral("Wartosc"));
    // The footer objects are opiRazem, sumIlosc and sumWartosc; the totals align right under their
    // columns, and the Wartosc total keeps two decimals like the rows.
    f.objects[1].alignment = f.objects[2].alignment = Qt::AlignRight;
    f.objects[2].decimals = 2;
    ReportSection& pf = r.addSection(QStringLiteral("Section5"), SectionKind::PageFooter, 400);
    pf.objects
        << ReportObject::makeText(QStringLiteral("rapPakiet"), 0, 100, 4000, 280, QStringLiteral("Deruroraz"))
        << ReportObject::makeSpecial(QStringLiteral("datWydruku"), 5000, 100, 3000, 280, Special::PrintDate)
        << ReportObject::makeSpecial(QStringLiteral("numStrona"), 11000, 100, 3500, 280, Special::PageNofM);
    // last() is numStrona, the page N of M text.
    pf.objects.last().alignment = Qt::AlignRight;
    return r;
}

} // namespace

class tst_ReportOutput : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // m_dir is declared first, so it is built before m_db and destroyed after it, and the database
    // file's folder outlives the database object.
    jet::Database m_db;

private slots:
    void initTestCase()
    {
        // initTestCase runs once before the test slots, so every slot shares this database.
        m_db = jet::DBEngine::CreateDatabase(m_dir.filePath(QStringLiteral("Kartoteka.mdb")));
        jet::TableDef g;
        g.Name = QStringLiteral("swgkv");
        g.Fields << jet::FieldDef::Long(QStringLiteral("Indgkv"))
                 << jet::FieldDef::Text(QStringLiteral("Nazwa"), 20);
        m_db.CreateTable(g);
        jet::TableDef t;
        t.Name = QStringLiteral("kvkar");
        t.Fields << jet::FieldDef::AutoNumber(QStringLiteral("indkvi"))
                 << jet::FieldDef::Long(QStringLiteral("Indgkv"))
                 << jet::FieldDef::Text(QStringLiteral("Nazwa"), 255)
                 << jet::FieldDef::Double(QStringLiteral("Ilosc"))
                 << jet::FieldDef::Currency(QStringLiteral("Cenazak"))
                 << jet::FieldDef::YesNo(QStringLiteral("Srodek"));
        m_db.CreateTable(t);
        m_db.Execute(QStringLiteral("INSERT INTO swgkv (Indgkv, Nazwa) VALUES (1, 'Meble biurowe')"));
        // Every item joins group 1. Ilosc is the item number, Cenazak is 100.25 and Srodek is true
        // on even numbers. Item 7 gets a name long enough to wrap.
        for (int i = 1; i <= 60; ++i)
            m_db.Execute(
                QStringLiteral(
                    "INSERT INTO kvkar (Indgkv, Nazwa, Ilosc, Cenazak, Srodek) VALUES (1, ?, ?, ?, ?)"),
                {i == 7 ? QStringLiteral("Krzesło obrotowe z podłokietnikami, żółte, zagłówek regulowany, "
                                         "kółka do twardych podłóg, gwarancja pięć lat, nr fabryczny 123/45")
                        : QStringLiteral("Krzesło %1").arg(i),
                 double(i), 100.25, i % 2 == 0});
    }

    void rowsFromQueryToPdf()
    {
        // The query selects no Wartosc, so it is derived per row as Ilosc × Cenazak. The two Nazwa
        // columns stay distinct through their table prefixes.
        jet::Recordset rs = m_db.OpenRecordset(QStringLiteral(
            "SELECT kvkar.indkvi, swgkv.Nazwa, kvkar.Nazwa, kvkar.Ilosc, kvkar.Cenazak, kvkar.Srodek "
            "FROM kvkar INNER JOIN swgkv ON kvkar.Indgkv = swgkv.Indgkv ORDER BY kvkar.indkvi"));
        const ReportRows rows = ReportRows::fromRecordset(rs);
        QCOMPARE(rows.count(), 60);
        QCOMPARE(rows.value(6, QStringLiteral("swgkv.Nazwa")).toString(), QStringLiteral("Meble biurowe"));
        QCOMPARE(rows.value(2, QStringLiteral("kvkar.Nazwa")).toString(), QStringLiteral("Krzesło 3"));

        Report r = itemReport();
        r.SetDataSource(rows);
        const PageModel model = layoutReport(r);
        // Sixty rows of at least 280 twips, 16800 twips in all, exceed a landscape A4 height of
        // 11906 twips.
        QVERIFY(model.pages.size() >= 2);
        const QString pdf = m_dir.filePath(QStringLiteral("raport.pdf"));
        writePdf(model, pdf, QStringLiteral("Przedmioty"));

        // The page count reported by pdfinfo must equal the model's page count.
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\n").arg(model.pages.size()))),
                 qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts"))),
                 qPrintable(info)); // landscape A4
        // -layout keeps each printed row together, so phrases such as "Strona 1 z" stay contiguous
        // in the text.
        const QString text =
            run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        const QString last = QStringLiteral("Strona %1 z %1").arg(model.pages.size());
        // Row 3's Wartosc is 3 × 100.25 = 300,75. The Ilosc total is 1+…+60 = 1830, and the
        // Wartosc total is 1830 × 100.25 = 183457.5, shown with two decimals. Srodek prints Tak or
        // Nie, and "gwarancja pięć" comes from item 7's wrapped name.
        for (const QString& expected :
             {QStringLiteral("Przedmioty"), QStringLiteral("Ilość"), QStringLiteral("Wartość"),
              QStringLiteral("Środek"), QStringLiteral("Meble biurowe"), QStringLiteral("Krzesło 3"),
              QStringLiteral("300,75"), QStringLiteral("Tak"), QStringLiteral("Nie"),
              QStringLiteral("Strona 1 z"), last, QStringLiteral("14.12.2026"), QStringLiteral("1 830"),
              QStringLiteral("183 457,50"), QStringLiteral("gwarancja pięć")})
            QVERIFY2(text.contains(expected),
                     qPrintable(expected + QStringLiteral(" not in:\n") + text.left(3000)));
        // Setting DZ_KEEP_REPORT_PDF copies the PDF out of the temporary folder, which is removed
        // with the test object; QFile::copy does not overwrite an existing file.
        if (qEnvironmentVariableIsSet("DZ_KEEP_REPORT_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("DZ_KEEP_REPORT_PDF"));
    }

    void pdfToAnUnwritablePathRaises()
    {
        Report r = itemReport();
        try {
            // The brak subfolder is never created, so the file cannot be opened; the error
            // description must name the file.
            writePdf(layoutReport(r), m_dir.filePath(QStringLiteral("brak/raport.pdf")));
            QFAIL("writing into a missing folder must raise");
        } catch (const DzError& e) {
            QVERIFY(e.description().contains(QLatin1String("raport.pdf")));
        }
    }

    void unknownPrinterRaises()
    {
        Report r = itemReport();
        try {
            // The printer is looked up by name, and the raised description must carry that name
            // back.
            printModel(layoutReport(r), QStringLiteral("Drukarka, której nie ma"));
            QFAIL("an unknown printer must raise");
        } catch (const DzError& e) {
            QVERIFY(e.description().contains(QStringLiteral("Drukarka, której nie ma")));
        }
    }
};

// QTEST_MAIN supplies main() and runs every private slot of tst_ReportOutput.
QTEST_MAIN(tst_ReportOutput)
#include "tst_ReportOutput.moc"
