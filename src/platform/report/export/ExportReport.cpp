/*
 * Writes a report to a file in the chosen export format. The data formats (CSV,
 * character-separated, TSV, tab text, DIF, XML) are built from the rows and export columns. The
 * page formats (text, RTF, HTML, PDF) are built from the laid-out page model. The spreadsheet
 * formats use both. Each format either hands finished bytes to ExportBytes or passes a writer
 * lambda to ExportAtomically, which gives the lambda the path to write. An unknown format type
 * throws DzError.
 */
#include "AppInfo.h"
#include "DzError.h"
#include "ExportFile.h"
#include "ExportFormat.h"
#include "ExportPages.h"
#include "ExportRows.h"
#include "ExportXlsx.h"
#include "PageModel.h"
#include "ReportPainter.h"

#include <QDir>
#include <QFileInfo>

namespace report {

namespace {

// The file of split HTML page n (0-based): the path itself for the first, "<name>_<n+1>.<suffix>" beside it.
QString htmlPagePath(const QString& path, int n)
{
    // The first page keeps the given path. Later pages add a 1-based suffix: "/out/rep.html" with
    // n = 2 gives "/out/rep_3.html", and "/out/a.tar.gz" with n = 1 gives "/out/a.tar_2.gz".
    if (n == 0)
        return path;
    const QFileInfo info(path);
    // A path with no suffix gets none back, so "/out/rep" with n = 1 gives "/out/rep_2".
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("_%1").arg(n + 1) + suffix);
}

} // namespace

void ExportReport(const ReportRows& rows, const PageModel& pages, const ExportOptions& o, const QString& path)
{
    // Computed for every format, though only the data formats and the spreadsheet read the
    // columns.
    const QList<ReportColumn> columns = ExportColumns(rows, o);
    switch (o.FormatType) {
    case fmt::Csv:
        // Csv and CharSeparated both use the options' delimiters, but only Csv applies the
        // report's number and date style; CharSeparated writes plain values.
        ExportBytes(path, DelimitedText(rows, columns, o.CharFieldDelimiter, o.CharStringDelimiter,
                                        ValueStyle::of(o)));
        return;
    case fmt::CharSeparated:
        ExportBytes(path, DelimitedText(rows, columns, o.CharFieldDelimiter, o.CharStringDelimiter));
        return;
    case fmt::Tsv:
        ExportBytes(path, DelimitedText(rows, columns, QStringLiteral("\t"), o.CharStringDelimiter,
                                        ValueStyle::of(o)));
        return;
    case fmt::TabText:
        // An empty string delimiter leaves every text bare.
        ExportBytes(path, DelimitedText(rows, columns, QStringLiteral("\t"), QString()));
        return;
    case fmt::Dif:
        ExportBytes(path, DifText(rows, columns, ValueStyle::of(o)));
        return;
    case fmt::Xml:
        ExportBytes(path, XmlText(rows, columns, o.title));
        return;
    case fmt::DosText:
        ExportBytes(path, PagesText(pages, false));
        return;
    case fmt::PagedText:
        ExportBytes(path, PagesText(pages, true));
        return;
    case fmt::Word:
    case fmt::Rtf:
        ExportBytes(path, PagesRtf(pages, ExportPageRange(pages, o.RTFExportAllPages, o.RTFFirstPageNumber,
                                                          o.RTFLastPageNumber)));
        return;
    case fmt::Html32:
    case fmt::Html32Ext:
    case fmt::Dhtml: {
        // With all set, the first and last numbers play no part, so this lists every page.
        const QList<int> all = ExportPageRange(pages, true, 1, 1);
        // A single file when splitting is off or there is at most one page.
        if (!o.HTMLEnableSeparatedPages || all.size() <= 1) {
            ExportBytes(path, PagesHtml(pages, all, o.title));
            return;
        }
        // Every file name is known before any page is written, so each page's navigator can link
        // to later files. The names are bare file names, because the files sit side by side.
        QStringList names;
        for (int n = 0; n < all.size(); ++n)
            names << QFileInfo(htmlPagePath(path, n)).fileName();
        for (int n = 0; n < all.size(); ++n)
            ExportBytes(htmlPagePath(path, n),
                        PagesHtml(pages, {all.at(n)}, o.title, o.HTMLHasPageNavigator, names, n));
        return;
    }
    case fmt::Excel50:
    case fmt::Excel70:
    case fmt::Excel80:
        ExportAtomically(path, [&](const QString& t) { WriteXlsx(rows, pages, o, t); });
        return;
    case fmt::Pdf: {
        // A page model that holds only the selected pages, in range order, under the same page
        // size, so that writePdf prints just the range.
        PageModel range;
        range.pageSize = pages.pageSize;
        for (const int p :
             ExportPageRange(pages, o.PDFExportAllPages, o.PDFFirstPageNumber, o.PDFLastPageNumber))
            range.pages << pages.pages.at(p);
        ExportAtomically(path, [&](const QString& t) { writePdf(range, t, o.title); });
        return;
    }
    default:
        // Error code 5 carries the numeric format type.
        throw DzError(5, QStringLiteral("Nieznany format eksportu: %1").arg(o.FormatType), AppProductName());
    }
}

} // namespace report
