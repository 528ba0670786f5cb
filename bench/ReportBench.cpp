// The report engine: an item report of N rows (default 10 000, held in memory) laid out and written to PDF,
// with the time of each step and the peak memory. Usage: dz_bench_report [rows] [output.pdf] Release build,
// 8-core machine shared with other builds:
//   10 000 rows, 182 pages: layout 150 ms, PDF 610 ms, total 0.76 s, peak memory 40 MB
//   100 000 rows, 1 819 pages: layout 1.7 s, PDF 7.4 s, total 9.0 s, peak memory 194 MB
#include "Report.h"
#include "ReportLayouter.h"
#include "ReportPainter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>
#include <sys/resource.h>

using namespace report;

// Peak resident memory of the whole process so far; on Linux getrusage gives ru_maxrss in
// kilobytes, hence the division by 1024 for the MB figure.
static long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

int main(int argc, char** argv)
{
    // Uses the offscreen platform, so the layout and the PDF are made with no display, while a
    // QGuiApplication still exists for painting.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // toInt gives 0 for text that is not a number; the report then has no detail rows.
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const QString out = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                 : QDir::temp().filePath(QStringLiteral("dz_bench_report.pdf"));

    // Each row holds five values in the column order given to ReportRows below; the quantity runs
    // 1 to 7 (i % 7 + 1), the price is always 249.99.
    std::vector<std::vector<jet::Value>> rows;
    rows.reserve(size_t(n));
    for (int i = 1; i <= n; ++i)
        rows.push_back({jet::Value(QStringLiteral("KV/%1/2026").arg(i)),
                        jet::Value(QStringLiteral("Krzesło biurowe nr %1").arg(i)),
                        jet::Value(double(i % 7 + 1)), jet::Value(QStringLiteral("szt.")),
                        jet::Value(249.99)});
    Report r;
    r.SetDataSource(ReportRows({QStringLiteral("Numkvi"), QStringLiteral("kvkar.Nazwa"),
                                QStringLiteral("Ilosc"), QStringLiteral("Indjed"), QStringLiteral("Cenazak")},
                               std::move(rows)));
    ReportObject title =
        ReportObject::makeText(QStringLiteral("tytTytul"), 0, 0, 9600, 500, QStringLiteral("Przedmioty"));
    title.font.pointSize = 16;
    r.addSection(QStringLiteral("Section2"), SectionKind::ReportHeader, 600).objects << title;
    ReportSection& ph = r.addSection(QStringLiteral("Section1"), SectionKind::PageHeader, 350);
    const QStringList heads{QStringLiteral("Lp"),    QStringLiteral("Nr kvolancyjny"),
                            QStringLiteral("Nazwa"), QStringLiteral("Ilość"),
                            QStringLiteral("Jm."),   QStringLiteral("Wartość")};
    const QStringList fields{QString(),
                             QStringLiteral("Numkvi"),
                             QStringLiteral("kvkar.Nazwa"),
                             QStringLiteral("Ilosc"),
                             QStringLiteral("Indjed"),
                             QStringLiteral("Wartosc")};
    // Columns lie side by side with a small gap: column 1 spans 600 to 2350, before 2400, and the
    // last one ends at 8200 + 1400 = 9600, the width of the title and of the line.
    const int lefts[] = {0, 600, 2400, 6400, 7400, 8200};
    const int widths[] = {550, 1750, 3950, 950, 750, 1400};
    ReportSection& d = r.addSection(QStringLiteral("Section3"), SectionKind::Detail, 260);
    // Header and detail objects are made in pairs by index, so heads, fields, lefts and widths
    // must all have six entries; column 0 shows the record number, and its empty field is never
    // used.
    for (int i = 0; i < heads.size(); ++i) {
        ph.objects << ReportObject::makeText(QStringLiteral("kol%1").arg(i), lefts[i], 0, widths[i], 300,
                                             heads[i]);
        d.objects << (i == 0 ? ReportObject::makeSpecial(QStringLiteral("numLp"), lefts[i], 0, widths[i], 260,
                                                         Special::RecordNumber)
                             : ReportObject::makeField(QStringLiteral("txt%1").arg(i), lefts[i], 0, widths[i],
                                                       260, fields[i]));
    }
    // Index 2 is txt2, the name column, the only detail object marked canGrow.
    d.objects[2].canGrow = true;
    ph.objects << ReportObject::makeLine(QStringLiteral("linKol"), 0, 320, 9600, 0);
    ReportSection& f = r.addSection(QStringLiteral("Section4"), SectionKind::ReportFooter, 300);
    // The footer sums reuse lefts and widths of columns 3 and 5, so they stand under the quantity
    // and the value.
    f.objects << ReportObject::makeSpecial(QStringLiteral("sumLiczba"), 0, 0, 2000, 280, Special::Count)
              << ReportObject::makeSpecial(QStringLiteral("sumIlosc"), lefts[3], 0, widths[3], 280,
                                           Special::Sum, QStringLiteral("Ilosc"))
              << ReportObject::makeSpecial(QStringLiteral("sumWartosc"), lefts[5], 0, widths[5], 280,
                                           Special::Sum, QStringLiteral("Wartosc"));
    r.addSection(QStringLiteral("Section5"), SectionKind::PageFooter, 400).objects
        << ReportObject::makeSpecial(QStringLiteral("numStrona"), 6000, 100, 3600, 280, Special::PageNofM);

    QElapsedTimer t;
    t.start();
    const PageModel model = layoutReport(r);
    // restart returns the time elapsed and starts again, so pdfMs below counts writePdf alone.
    const qint64 layoutMs = t.restart();
    writePdf(model, out, QStringLiteral("Przedmioty"));
    const qint64 pdfMs = t.elapsed();
    // The peak is read after both steps, so it covers the rows held in memory, the page model and
    // the PDF writing.
    std::printf(
        "rows %d  pages %lld  layout %lld ms  pdf %lld ms  total %lld ms  peak memory %ld MB  file %s\n", n,
        qlonglong(model.pages.size()), layoutMs, pdfMs, layoutMs + pdfMs, peakKb() / 1024, qPrintable(out));
    return 0;
}
