/*
 * Unit tests for the report engine, run under QtTest with an application object so palette colors
 * and font metrics are available. Helpers build an in-memory row set and a small five-section
 * report whose geometry makes page capacity easy to count. Each test edits a Report (texts,
 * suppression, sections, handlers, data source), calls layoutReport and inspects the resulting
 * PageModel by looking up PageItems by object name. The helpers colorFromStored, formatValue and
 * pageSequence are checked through data-driven tables.
 */
#include "Report.h"
#include "ReportColor.h"
#include "ReportFormat.h"
#include "ReportLayouter.h"
#include "ReportPainter.h"

#include "DzError.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTest>

using namespace report;

namespace {

// Rows of a small item list: number, name, quantity, price.
ReportRows itemRows(int n, const QString& longName = QString())
{
    // Each row holds five values matching the five column names below. Row 2 takes longName when
    // one is given. The first n/2 rows (integer division) fall in group "Biuro" and the rest in
    // "Magazyn", so n = 3 yields Biuro, Magazyn, Magazyn.
    std::vector<std::vector<jet::Value>> rows;
    // Quantity equals the 1-based row number and price is a fixed 2.5, so a derived Ilosc ×
    // Cenazak is i × 2.5, for example 7.5 for row 3.
    for (int i = 1; i <= n; ++i)
        rows.push_back(
            {jet::Value(QStringLiteral("N%1").arg(i)),
             jet::Value(i == 2 && !longName.isEmpty() ? longName : QStringLiteral("Przedmiot %1").arg(i)),
             jet::Value(double(i)), jet::Value(2.5), jet::Value(i <= n / 2 ? "Biuro" : "Magazyn")});
    // The column list mixes table-qualified names (kvkar.Nazwa, swgkv.Nazwa) and bare ones;
    // rowsBindFieldsByName depends on both forms.
    return ReportRows({QStringLiteral("Numkvi"), QStringLiteral("kvkar.Nazwa"), QStringLiteral("Ilosc"),
                       QStringLiteral("Cenazak"), QStringLiteral("swgkv.Nazwa")},
                      std::move(rows));
}

// A page 10000 twips tall with 1000 twips margins, a 500 twips page header and footer and 300 twips rows:
// the body holds exactly 23 rows.
Report smallReport(int rows)
{
    // Sections are added in the order report header, page header, detail, report footer, page
    // footer. Later tests index Sections() by this order, where index 2 is the detail section, and
    // insert group sections relative to it.
    Report r;
    r.paperSize = QSizeF(8000, 10000);
    r.TopMargin = r.BottomMargin = 1000;
    r.LeftMargin = r.RightMargin = 500;
    // A fixed print date makes the PrintDate special print 07.03.2026 on every page, whatever day
    // the test runs.
    r.printDate = QDate(2026, 3, 7);
    r.addSection(QStringLiteral("Section1"), SectionKind::ReportHeader, 400)
        .objects.append(
            ReportObject::makeText(QStringLiteral("tytTytul"), 0, 0, 7000, 400, QStringLiteral("Tytuł")));
    ReportSection& ph = r.addSection(QStringLiteral("Section2"), SectionKind::PageHeader, 500);
    ph.objects.append(
        ReportObject::makeText(QStringLiteral("kolNazwa"), 500, 0, 3000, 300, QStringLiteral("Nazwa")));
    ph.objects.append(ReportObject::makeLine(QStringLiteral("linKol"), 0, 450, 7000, 0));
    // numLp is the running record number and numIlosc is right-aligned. numWartosc binds Wartosc,
    // which is not a column and is derived per row. txtBrak binds Numser, which no row has, so it
    // prints empty.
    ReportSection& d = r.addSection(QStringLiteral("Section3"), SectionKind::Detail, 300);
    d.objects.append(
        ReportObject::makeSpecial(QStringLiteral("numLp"), 0, 0, 400, 300, Special::RecordNumber));
    d.objects.append(
        ReportObject::makeField(QStringLiteral("txtNazwa"), 500, 0, 3000, 300, QStringLiteral("Nazwa")));
    ReportObject qty =
        ReportObject::makeField(QStringLiteral("numIlosc"), 3600, 0, 1000, 300, QStringLiteral("Ilosc"));
    qty.alignment = Qt::AlignRight;
    d.objects.append(qty);
    d.objects.append(
        ReportObject::makeField(QStringLiteral("numWartosc"), 4700, 0, 1200, 300, QStringLiteral("Wartosc")));
    d.objects.append(
        ReportObject::makeField(QStringLiteral("txtBrak"), 6000, 0, 900, 300, QStringLiteral("Numser")));
    // Footer totals are a Count over all rows and Sums of Ilosc and Wartosc; at 50 rows they are
    // checked as 50, 1 275 and 3 187,5.
    ReportSection& f = r.addSection(QStringLiteral("Section4"), SectionKind::ReportFooter, 300);
    f.objects.append(ReportObject::makeSpecial(QStringLiteral("sumLiczba"), 0, 0, 1000, 300, Special::Count));
    f.objects.append(ReportObject::makeSpecial(QStringLiteral("sumIlosc"), 3600, 0, 1000, 300, Special::Sum,
                                               QStringLiteral("Ilosc")));
    f.objects.append(ReportObject::makeSpecial(QStringLiteral("sumWartosc"), 4700, 0, 1200, 300, Special::Sum,
                                               QStringLiteral("Wartosc")));
    // The page footer starts at 10000 − 1000 − 500 = 8500, so objects placed at offset 100 start
    // at 8600.
    ReportSection& pf = r.addSection(QStringLiteral("Section5"), SectionKind::PageFooter, 500);
    pf.objects.append(
        ReportObject::makeSpecial(QStringLiteral("datWydruku"), 0, 100, 2000, 300, Special::PrintDate));
    pf.objects.append(
        ReportObject::makeSpecial(QStringLiteral("numStrona"), 4000, 100, 3000, 300, Special::PageNofM));
    r.SetDataSource(itemRows(rows));
    return r;
}

// Returns the nth (0-based) item with the given name, in item order. Because && short-circuits,
// nth is decremented only on a name match, so nth = 2 skips two matches. Gives nullptr when there
// are fewer matches.
const PageItem* itemNamed(const Page& page, const QString& name, int nth = 0)
{
    for (const PageItem& i : page.items)
        if (i.objectName == name && nth-- == 0)
            return &i;
    return nullptr;
}

// Counts every item with the name, including the border lines a bordered object adds under its own
// name.
int countNamed(const Page& page, const QString& name)
{
    int n = 0;
    for (const PageItem& i : page.items)
        n += i.objectName == name ? 1 : 0;
    return n;
}

} // namespace

class tst_ReportEngine : public QObject
{
    Q_OBJECT

private slots:
    // The rows show the stored-color scheme: the lowest byte is red and the third is blue. Values
    // with the high bit set select palette roles (0x80000008 WindowText, 0x80000005 Base), whether
    // unsigned or sign-extended from 32 bits. The value 1 leaves the current color alone, which
    // here is the fallback 10,20,30.
    void colors_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QColor>("expected");
        const QColor keep(10, 20, 30);
        QTest::newRow("red in the low byte") << qint64(0x0000FF) << QColor(255, 0, 0);
        QTest::newRow("blue in the third") << qint64(0xFF0000) << QColor(0, 0, 255);
        QTest::newRow("mixed") << qint64(0x804020) << QColor(0x20, 0x40, 0x80);
        QTest::newRow("1 keeps") << qint64(1) << keep;
        QTest::newRow("black") << qint64(0) << QColor(0, 0, 0);
        QTest::newRow("window text") << qint64(0x80000008)
                                     << QGuiApplication::palette().color(QPalette::WindowText);
        QTest::newRow("window text as signed")
            << qint64(qint32(0x80000008)) << QGuiApplication::palette().color(QPalette::WindowText);
        QTest::newRow("window background")
            << qint64(0x80000005) << QGuiApplication::palette().color(QPalette::Base);
    }
    // Each row is checked on two paths: colorFromStored with the 10,20,30 fallback, and
    // setTextColor on an object already holding that color. Both must agree, including keeping the
    // prior color for 1.
    void colors()
    {
        QFETCH(qint64, stored);
        QFETCH(QColor, expected);
        QCOMPARE(colorFromStored(stored, QColor(10, 20, 30), QGuiApplication::palette()), expected);
        ReportObject o;
        o.textColor = QColor(10, 20, 30);
        o.setTextColor(stored);
        QCOMPARE(o.textColor, expected);
    }

    // Numbers use a space as the thousands separator and a comma as the decimal point. Decimals =
    // -1 gives the shortest form (2.25 → 2,25, 3.0 → 3). Booleans print Tak/Nie, dates print as
    // dd.MM.yyyy with an optional HH:mm:ss, and null prints as an empty string.
    void formats_data()
    {
        QTest::addColumn<jet::Value>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("thousands, comma") << jet::Value(1234567.5) << 2 << QStringLiteral("1 234 567,50");
        QTest::newRow("shortest") << jet::Value(2.25) << -1 << QStringLiteral("2,25");
        QTest::newRow("whole as double") << jet::Value(3.0) << -1 << QStringLiteral("3");
        QTest::newRow("negative") << jet::Value(-1500.0) << 2 << QStringLiteral("-1 500,00");
        QTest::newRow("integer") << jet::Value(12) << -1 << QStringLiteral("12");
        QTest::newRow("yes") << jet::Value(true) << -1 << QStringLiteral("Tak");
        QTest::newRow("no") << jet::Value(false) << -1 << QStringLiteral("Nie");
        QTest::newRow("date") << jet::Value(QDate(2026, 1, 5)) << -1 << QStringLiteral("05.01.2026");
        QTest::newRow("date and time")
            << jet::Value(QDate(2026, 1, 5), QTime(8, 3, 0)) << -1 << QStringLiteral("05.01.2026 08:03:00");
        QTest::newRow("null") << jet::Value::null() << -1 << QString();
        QTest::newRow("text") << jet::Value("Zażółć") << -1 << QStringLiteral("Zażółć");
    }
    void formats()
    {
        QFETCH(jet::Value, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(formatValue(value, decimals), expected);
    }

    // The expectations show that lookup ignores case and matches on the part after the dot.
    // "nazwa" resolves to kvkar.Nazwa, the earlier of the two Nazwa columns, and "swskv.Numkvi"
    // still finds the bare Numkvi.
    void rowsBindFieldsByName()
    {
        const ReportRows rows = itemRows(3);
        QCOMPARE(rows.value(0, QStringLiteral("kvkar.Nazwa")).toString(), QStringLiteral("Przedmiot 1"));
        QCOMPARE(rows.value(0, QStringLiteral("nazwa")).toString(), QStringLiteral("Przedmiot 1"));
        QCOMPARE(rows.value(2, QStringLiteral("SWGKV.NAZWA")).toString(), QStringLiteral("Magazyn"));
        QCOMPARE(rows.value(1, QStringLiteral("swskv.Numkvi")).toString(), QStringLiteral("N2"));
        // Numser is not a column, so value returns null instead of raising; row 5 lies past the
        // three rows and is null too.
        QVERIFY(rows.value(0, QStringLiteral("Numser")).isNull());
        // Row index 2 is the third item, so the derived value is 3 × 2.5.
        QCOMPARE(rows.value(2, QStringLiteral("Wartosc")).toDouble(), 7.5); // Ilosc × Cenazak
        QVERIFY(rows.value(5, QStringLiteral("Ilosc")).isNull());
        // A Wartosc of the query wins over the product.
        const ReportRows own({QStringLiteral("Ilosc"), QStringLiteral("Cenazak"), QStringLiteral("Wartosc")},
                             {{jet::Value(2.0), jet::Value(3.0), jet::Value(100.0)}});
        QCOMPARE(own.value(0, QStringLiteral("Wartosc")).toDouble(), 100.0);
    }

    // Objects and sections are found by name ignoring case, so TYTTYTUL finds tytTytul.
    // Suppressing an object removes its items from the page.
    void objectsByNameSetTextSuppress()
    {
        Report r = smallReport(3);
        r.SetText(QStringLiteral("TYTTYTUL"), QStringLiteral("Przedmioty zażółć"));
        r.Suppress(QStringLiteral("kolNazwa"), true);
        r.Suppress(QStringLiteral("txtBrak"), true);
        // A line object whose lineStyle is NoLine produces no item, as checked below.
        r.object(QStringLiteral("linKol")).lineStyle = NoLine;
        QCOMPARE(r.object(QStringLiteral("numLp")).kind, ObjectKind::Field);
        // Line objects report kind value 3, while a RecordNumber special reports
        // ObjectKind::Field.
        QCOMPARE(int(r.object(QStringLiteral("linKol")).kind), 3);
        const PageModel m = layoutReport(r);
        QCOMPARE(m.pages.size(), 1);
        const Page& p = m.pages[0];
        QCOMPARE(itemNamed(p, QStringLiteral("tytTytul"))->text, QStringLiteral("Przedmioty zażółć"));
        QVERIFY(!itemNamed(p, QStringLiteral("kolNazwa")));
        QVERIFY(!itemNamed(p, QStringLiteral("txtBrak")));
        QVERIFY(!itemNamed(p, QStringLiteral("linKol"))); // a line without a style is not drawn
        // The third numIlosc item belongs to row 3, whose quantity 3 formats as "3".
        const PageItem* qty = itemNamed(p, QStringLiteral("numIlosc"), 2);
        QCOMPARE(qty->text, QStringLiteral("3"));
        QCOMPARE(qty->alignment, Qt::AlignRight);
        // Report header at the top margin, page header under it, rows under that; left margin added.
        QCOMPARE(itemNamed(p, QStringLiteral("tytTytul"))->rect.top(), 1000);
        // Left is 500 + 3600 = 4100. Top is the 1000 margin + 400 report header + 500 page header
        // + two 300 rows = 2500.
        QCOMPARE(qty->rect, QRect(500 + 3600, 1000 + 400 + 500 + 2 * 300, 1000, 300));
        // A suppressed section leaves no room.
        r.Suppress(QStringLiteral("Section1"), true);
        // Without the report header, the first row starts at 1000 + 500 = 1500.
        QCOMPARE(itemNamed(layoutReport(r).pages[0], QStringLiteral("numIlosc"))->rect.top(), 1500);

        // Naming an unknown object raises DzError with jet::ErrItemNotFound instead of being
        // ignored.
        try {
            r.SetText(QStringLiteral("nieMa"), QStringLiteral("x"));
            QFAIL("a missing object must raise");
        } catch (const DzError& e) {
            QCOMPARE(e.number(), jet::ErrItemNotFound);
        }
    }

    void missingFieldPrintsEmptyAndValueIsComputed()
    {
        // With two rows, the second Wartosc is 2 × 2.5 = 5, printed without decimals.
        Report r = smallReport(2);
        const Page p = layoutReport(r).pages[0];
        QCOMPARE(itemNamed(p, QStringLiteral("txtBrak"))->text, QString());
        QCOMPARE(itemNamed(p, QStringLiteral("numWartosc"), 1)->text, QStringLiteral("5"));
        QCOMPARE(itemNamed(p, QStringLiteral("txtNazwa"), 1)->text, QStringLiteral("Przedmiot 2"));
    }

    void pageBreaksTotalsAndPageNumbers()
    {
        // The body ends at 8500 twips: the first page holds 22 rows under both headers, the others 23.
        Report r = smallReport(50);
        // The body spans 1500 to 8500, which is 7000 twips or 23 rows of 300. Page 1 also holds
        // the 400-twip report header, leaving 6600 twips or 22 rows, and 50 = 22 + 23 + 5.
        const PageModel m = layoutReport(r);
        QCOMPARE(m.pages.size(), 3);
        QCOMPARE(countNamed(m.pages[0], QStringLiteral("numLp")), 22);
        QCOMPARE(countNamed(m.pages[1], QStringLiteral("numLp")), 23);
        QCOMPARE(countNamed(m.pages[2], QStringLiteral("numLp")), 5);
        // RecordNumber keeps counting across pages, so the first row on page 2 is 23.
        QCOMPARE(itemNamed(m.pages[1], QStringLiteral("numLp"))->text, QStringLiteral("23"));
        QCOMPARE(countNamed(m.pages[1], QStringLiteral("tytTytul")), 0); // the report header once
        QCOMPARE(countNamed(m.pages[2], QStringLiteral("kolNazwa")), 1); // headings on every page
        // PageNofM uses the final page count, so page 1 already shows "z 3".
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(itemNamed(m.pages[i], QStringLiteral("numStrona"))->text,
                     QStringLiteral("Strona %1 z 3").arg(i + 1));
            QCOMPARE(itemNamed(m.pages[i], QStringLiteral("datWydruku"))->text, QStringLiteral("07.03.2026"));
            // The footer top is 10000 paper − 1000 bottom margin − 500 footer height, plus the
            // object's offset of 100, giving 8600.
            QCOMPARE(itemNamed(m.pages[i], QStringLiteral("numStrona"))->rect.top(),
                     10000 - 1000 - 500 + 100);
            for (const PageItem& it : m.pages[i].items) // nothing runs into the footer
                if (it.objectName == QStringLiteral("numLp"))
                    QVERIFY(it.rect.bottom() < 8500);
        }
        // Totals appear on the last page: count 50, Ilosc 1+…+50 = 1275, and Wartosc 1275 × 2.5 =
        // 3187.5, printed with the shortest decimals.
        QCOMPARE(itemNamed(m.pages[2], QStringLiteral("sumLiczba"))->text, QStringLiteral("50"));
        QCOMPARE(itemNamed(m.pages[2], QStringLiteral("sumIlosc"))->text, QStringLiteral("1 275"));
        QCOMPARE(itemNamed(m.pages[2], QStringLiteral("sumWartosc"))->text, QStringLiteral("3 187,5"));
    }

    void emptyReportHasOnePage()
    {
        // With no rows, layout still makes one page carrying the report footer, with Count 0 and
        // "Strona 1 z 1".
        Report r = smallReport(0);
        const PageModel m = layoutReport(r);
        QCOMPARE(m.pages.size(), 1);
        QCOMPARE(itemNamed(m.pages[0], QStringLiteral("sumLiczba"))->text, QStringLiteral("0"));
        QCOMPARE(itemNamed(m.pages[0], QStringLiteral("numStrona"))->text, QStringLiteral("Strona 1 z 1"));
    }

    void groupsSumAndCountPerGroup()
    {
        Report r = smallReport(6); // rows 1-3 "Biuro", 4-6 "Magazyn"
        ReportSection gh;
        gh.name = QStringLiteral("Section6");
        gh.kind = SectionKind::GroupHeader;
        gh.height = 300;
        // The group header is keyed on swgkv.Nazwa, so the rows split into a Biuro group and a
        // Magazyn group.
        gh.groupField = QStringLiteral("swgkv.Nazwa");
        gh.objects.append(ReportObject::makeField(QStringLiteral("txtGrupa"), 0, 0, 3000, 300,
                                                  QStringLiteral("swgkv.Nazwa")));
        // The footer is copied from the header, so it keeps the same groupField and 300 height and
        // only replaces name, kind and objects.
        ReportSection gf = gh;
        gf.name = QStringLiteral("Section7");
        gf.kind = SectionKind::GroupFooter;
        gf.objects = {
            ReportObject::makeSpecial(QStringLiteral("sumGrIlosc"), 0, 0, 1000, 300, Special::Sum,
                                      QStringLiteral("Ilosc")),
            ReportObject::makeSpecial(QStringLiteral("sumGrLiczba"), 1000, 0, 1000, 300, Special::Count)};
        // Sections are [report header, page header, detail, report footer, page footer]. Inserting
        // at 2 and then at 4 gives [report header, page header, group header, detail, group
        // footer, report footer, page footer], so the group sections wrap the detail.
        r.Sections().insert(r.Sections().begin() + 2, gh);
        r.Sections().insert(r.Sections().begin() + 4, gf);
        const Page p = layoutReport(r).pages[0];
        QCOMPARE(itemNamed(p, QStringLiteral("txtGrupa"), 0)->text, QStringLiteral("Biuro"));
        QCOMPARE(itemNamed(p, QStringLiteral("txtGrupa"), 1)->text, QStringLiteral("Magazyn"));
        // Group sums restart per group (1+2+3 = 6, 4+5+6 = 15), while the report footer still sums
        // all six rows to 21.
        QCOMPARE(itemNamed(p, QStringLiteral("sumGrIlosc"), 0)->text, QStringLiteral("6"));
        QCOMPARE(itemNamed(p, QStringLiteral("sumGrIlosc"), 1)->text, QStringLiteral("15"));
        QCOMPARE(itemNamed(p, QStringLiteral("sumGrLiczba"), 1)->text, QStringLiteral("3"));
        QCOMPARE(itemNamed(p, QStringLiteral("sumIlosc"))->text, QStringLiteral("21"));
        // The group footer follows the third row and precedes the second group's header.
        QVERIFY(itemNamed(p, QStringLiteral("sumGrIlosc"), 0)->rect.top() >
                itemNamed(p, QStringLiteral("numLp"), 2)->rect.top());
        QVERIFY(itemNamed(p, QStringLiteral("sumGrIlosc"), 0)->rect.top() <
                itemNamed(p, QStringLiteral("txtGrupa"), 1)->rect.top());
    }

    void canGrowWrapsAndRowsAreNotSplit()
    {
        const QString longName =
            QStringLiteral("Bardzo długa nazwa przedmiotu, która nie mieści się w jednym wierszu "
                           "kolumny i musi zostać zawinięta na kilka wierszy tekstu");
        Report r = smallReport(3);
        // Only row 2 carries the long name, so only the second txtNazwa item grows.
        r.SetDataSource(itemRows(3, longName));
        r.object(QStringLiteral("txtNazwa")).canGrow = true;
        // Both lines go into the detail section (index 2), so every row, including the grown one,
        // also emits line items.
        r.Sections()[2].objects.append(ReportObject::makeLine(QStringLiteral("linWiersz"), 0, 290, 7000, 0));
        r.Sections()[2].objects.append(ReportObject::makeLine(QStringLiteral("linPion"), 450, 0, 0, 300));
        const Page p = layoutReport(r).pages[0];
        const PageItem* grown = itemNamed(p, QStringLiteral("txtNazwa"), 1);
        QVERIFY(grown->wrap);
        // The grown item must be at least 3 × 180 = 540 twips tall; on failure the message shows
        // the actual height.
        QVERIFY2(grown->rect.height() >= 3 * 180, qPrintable(QString::number(grown->rect.height())));
        QCOMPARE(itemNamed(p, QStringLiteral("txtNazwa"), 0)->rect.height(),
                 300); // short text keeps its height
        // The next row starts below the grown one.
        QCOMPARE(itemNamed(p, QStringLiteral("numLp"), 2)->rect.top(),
                 grown->rect.top() + grown->rect.height());

        // A tall row that no longer fits moves whole to the next page.
        Report tall = smallReport(22);
        // There are 22 rows, which would just fill page 1 at 300 twips each, but row 21 (index 20)
        // carries the long name. After 20 rows, 8500 − 1900 − 6000 = 600 twips remain, which the
        // grown row exceeds, so it starts page 2.
        std::vector<std::vector<jet::Value>> rows;
        // Reusing the previous column names keeps Ilosc, Cenazak and the others bound as before.
        QStringList names = tall.rows().fieldNames();
        for (int i = 0; i < 22; ++i)
            rows.push_back({jet::Value(QString()), jet::Value(i == 20 ? longName : QStringLiteral("x")),
                            jet::Value(1.0), jet::Value(1.0), jet::Value("B")});
        tall.SetDataSource(ReportRows(names, std::move(rows)));
        tall.object(QStringLiteral("txtNazwa")).canGrow = true;
        const PageModel m = layoutReport(tall);
        QCOMPARE(m.pages.size(), 2);
        QCOMPARE(countNamed(m.pages[0], QStringLiteral("numLp")), 20);
        QCOMPARE(itemNamed(m.pages[1], QStringLiteral("numLp"))->text, QStringLiteral("21"));
    }

    // A value wraps where words break, and one without a place to break is broken between characters; every
    // line lies within the object and the lines give the whole value back.
    void wrapKeepsTheWholeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::newRow("words") << QStringLiteral("Do naprawy – pilne") << 700;
        QTest::newRow("unbroken number") << QStringLiteral("KV2026ŁÓDŹMAGAZYNWWWWWWWWWWWWW") << 700;
        // Here the width is below one letter's advance; one-character lines are exempt from the
        // width check below.
        QTest::newRow("narrower than a letter") << QStringLiteral("WŁWŁWŁWŁWŁ") << 60;
        // A newline forces a break and is dropped from the lines, so the join below compares
        // against the text with '\n' removed.
        QTest::newRow("line breaks") << QStringLiteral("Pierwszy\nDrugi wiersz") << 3000;
    }

    void wrapKeepsTheWholeText()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        Report r = smallReport(1);
        // The data source is replaced by two rows so that row 2 carries the text; item index 1
        // below is that row.
        r.SetDataSource(itemRows(2, text));
        ReportObject& o = r.object(QStringLiteral("txtNazwa"));
        o.canGrow = true;
        o.width = width;
        const PageModel m = layoutReport(r);
        const PageItem* item = itemNamed(m.pages[0], QStringLiteral("txtNazwa"), 1);
        QCOMPARE(item->text, text);
        // More than one line proves that every case wrapped, including the line-break case at a
        // 3000-twip width.
        QVERIFY(item->lines.size() > 1);
        QCOMPARE(item->lines.join(QString()), QString(text).remove(u'\n'));
        const QFontMetricsF fm(toQFont(item->font));
        // A line can keep the space it broke at, so the width is measured on the trimmed line.
        // Single characters are skipped because at 60 twips one letter can exceed the width.
        for (const QString& line : item->lines)
            if (line.size() > 1)
                QVERIFY2(fm.horizontalAdvance(line.trimmed()) <= width, qPrintable(line));
        // The item must be tall enough for all its lines at the font's line spacing.
        QVERIFY(item->rect.height() >= int(item->lines.size() * fm.lineSpacing()));
    }

    // A format handler runs once per section instance before that instance's items are emitted,
    // and can change the report through the Report& it receives.
    void formatHandlerRunsForEachInstance()
    {
        Report r = smallReport(4);
        r.Sections()[2].objects.append(
            ReportObject::makeText(QStringLiteral("txtKopia"), 6000, 0, 900, 300, QString()));
        int calls = 0;
        // The handler copies the current row's numIlosc value into txtKopia; fieldValue is asked
        // by object name.
        r.setFormatHandler(QStringLiteral("Section3"), [&calls](Report& rep) {
            ++calls;
            rep.SetText(QStringLiteral("txtKopia"), formatValue(rep.fieldValue(QStringLiteral("numIlosc"))));
        });
        // The image is captured by reference, so it must live until layoutReport returns.
        QImage logo(2, 2, QImage::Format_RGB32);
        logo.fill(Qt::red);
        r.Sections()[0].objects.append(ReportObject::makePicture(QStringLiteral("picLogo"), 0, 0, 400, 400));
        r.setFormatHandler(QStringLiteral("Section1"),
                           [&logo](Report& rep) { rep.setPicture(QStringLiteral("picLogo"), logo); });
        const Page p = layoutReport(r).pages[0];
        // Four detail rows give four calls, and the fourth txtKopia reads "4".
        QCOMPARE(calls, 4);
        QCOMPARE(itemNamed(p, QStringLiteral("txtKopia"), 3)->text, QStringLiteral("4"));
        // setPicture in the report header's handler makes the picture object yield an Image item.
        QCOMPARE(itemNamed(p, QStringLiteral("picLogo"))->type, PageItem::Image);
    }

    void bordersShadowAndLandscape()
    {
        Report r = smallReport(1);
        ReportObject& box = r.Sections()[0].objects.emplaceBack(
            ReportObject::makeBox(QStringLiteral("boxNaglowek"), 0, 0, 7000, 400));
        box.hasDropShadow = true;
        box.setFillColor(0x00FFFF); // yellow
        box.lineStyle = DashLine;
        ReportObject& t = r.object(QStringLiteral("tytTytul"));
        // setBorders sets all four sides and the bottom is then cleared, so layout adds three
        // border items, named like the object, after its text item.
        t.setBorders(SingleLine);
        t.bottomLineStyle = NoLine;
        // 0x0000FF puts 255 in the red byte, so the border items are red.
        t.setBorderColor(0x0000FF);
        const Page p = layoutReport(r).pages[0];
        const PageItem* b = itemNamed(p, QStringLiteral("boxNaglowek"));
        QCOMPARE(b->fill, QColor(255, 255, 0));
        QVERIFY(b->shadow);
        QCOMPARE(b->lineStyle, int(DashLine));
        QCOMPARE(countNamed(p, QStringLiteral("tytTytul")), 1 + 3); // the text and three sides
        QCOMPARE(itemNamed(p, QStringLiteral("tytTytul"), 1)->color, QColor(255, 0, 0));

        Report a4;
        // The default page is A4 in twips (210 × 297 mm at 1440 per inch). Landscape swaps width
        // and height, and the page model carries the swapped size.
        QCOMPARE(a4.pageSize(), QSizeF(11906, 16838));
        a4.paperOrientation = PaperOrientation::Landscape;
        QCOMPARE(a4.pageSize(), QSizeF(16838, 11906));
        QCOMPARE(layoutReport(a4).pageSize, QSizeF(16838, 11906));
    }

    void pageSequence_data()
    {
        // pageSequence returns the 0-based page indexes to print. first and last are 1-based and 0
        // means no limit; last is clamped to the page count, and a range starting past the end
        // yields nothing. Zero copies count as one, and collate picks set repeats (0,1,2,0,1,2)
        // over page repeats (0,0,1,1,2,2).
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("all once") << 3 << 1 << true << 0 << 0 << QList<int>{0, 1, 2};
        QTest::newRow("collated") << 3 << 2 << true << 0 << 0 << QList<int>{0, 1, 2, 0, 1, 2};
        QTest::newRow("uncollated") << 3 << 2 << false << 0 << 0 << QList<int>{0, 0, 1, 1, 2, 2};
        QTest::newRow("range") << 5 << 1 << true << 2 << 4 << QList<int>{1, 2, 3};
        // Pages 3 to 9 of a 3-page report clamp to page 3 only (index 2), printed twice
        // uncollated.
        QTest::newRow("range past the end") << 3 << 2 << false << 3 << 9 << QList<int>{2, 2};
        QTest::newRow("range after the end") << 3 << 1 << true << 4 << 5 << QList<int>{};
        QTest::newRow("no copies means one") << 2 << 0 << true << 0 << 0 << QList<int>{0, 1};
    }
    void pageSequence()
    {
        QFETCH(int, pages);
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QList<int>, expected);
        QCOMPARE(report::pageSequence(pages, copies, collate, first, last), expected);
    }
};

// QTEST_MAIN provides main() and the application object that palette() and the font metrics above
// depend on.
QTEST_MAIN(tst_ReportEngine)
#include "tst_ReportEngine.moc"
