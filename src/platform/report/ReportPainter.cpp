/*
 * Turns a laid-out page model into painted output. paintPage draws one page's items in twips.
 * paintPages scales a painter from device pixels to twips and feeds it a chosen list of pages.
 * writePdf and printModel set up a PDF writer or a named printer and both go through paintPages.
 * pageSequence expands a page range, a copy count and collation into the flat list of 0-based page
 * indexes that printModel prints, and a target that cannot be opened raises DzError.
 */
#include "ReportPainter.h"

#include "DzError.h"
#include "ReportWrap.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <optional>

namespace report {

namespace {

// Maps the stored line style numbers to Qt pens; 2 (double) and any unknown number fall through to
// a solid pen.
Qt::PenStyle penStyle(int lineStyle)
{
    switch (lineStyle) {
    case NoLine:
        return Qt::NoPen;
    case DashLine:
        return Qt::DashLine;
    case DotLine:
        return Qt::DotLine;
    default:
        return Qt::SolidLine;
    }
}

// Thickness is in twips like the rest of the page; zero is raised to 1 so the pen never becomes
// Qt's cosmetic zero-width pen. Flat caps end a line at its end points instead of half a width
// past them.
QPen penOf(const PageItem& item)
{
    QPen pen(item.color, qMax(1, item.lineThickness), penStyle(item.lineStyle));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// How far, in twips, a drop shadow is moved right and down behind its box or picture.
constexpr int ShadowOffset = 60;

// Example: 11906 × 16838 twips gives 595.3 × 841.9 points, taller than wide, so portrait. A wider
// page is handed to QPageSize turned upright and marked landscape, and the fuzzy match lets a size
// close to a standard one take that size.
QPageLayout layoutFor(const QSizeF& twips)
{
    const QSizeF points = twips / 20.0;
    const bool landscape = points.width() > points.height();
    const QPageSize size(landscape ? points.transposed() : points, QPageSize::Point, QString(),
                         QPageSize::FuzzyOrientationMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

} // namespace

void paintPage(QPainter& p, const Page& page)
{
    std::optional<ReportFont> current; // a font is set only when it changes
    for (const PageItem& item : page.items) {
        switch (item.type) {
        case PageItem::Text: {
            if (item.text.isEmpty())
                break;
            if (current != item.font) {
                p.setFont(toQFont(item.font));
                current = item.font;
            }
            p.setPen(item.color);
            // Unwrapped text is drawn in one call, always anchored at the top of its rectangle.
            if (!item.wrap) {
                p.drawText(QRectF(item.rect), int(item.alignment) | Qt::AlignTop, item.text);
                break;
            }
            // A wrapped text as it was laid out, line under line; the blanks a line ends with are not drawn.
            const QStringList lines =
                item.lines.isEmpty() ? wrapLines(item.font, item.rect.width(), item.text) : item.lines;
            // wrapLines keeps the blanks a line ends with, so they are chopped below; otherwise
            // right-aligned or centred lines would be shifted by invisible spaces.
            const double step = lineHeight(item.font);
            for (qsizetype i = 0; i < lines.size(); ++i) {
                QString line = lines.at(i);
                while (!line.isEmpty() && line.back().isSpace())
                    line.chop(1);
                // Each line gets its own rectangle one step high; TextDontClip lets parts of
                // glyphs that reach past that rectangle still show.
                const QRectF r(item.rect.left(), item.rect.top() + double(i) * step, item.rect.width(), step);
                p.drawText(r,
                           int(item.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop |
                               Qt::TextSingleLine | Qt::TextDontClip,
                           line);
            }
            break;
        }
        case PageItem::Line: {
            p.setPen(penOf(item));
            // Width and height may be negative, so the end point can lie left of or above the
            // start.
            const QPoint a = item.rect.topLeft();
            p.drawLine(a, a + QPoint(item.rect.width(), item.rect.height()));
            break;
        }
        case PageItem::Box:
            // The shadow is painted first so the box covers it; a box without fill is filled white
            // when it has a shadow, or the shadow would show through it.
            if (item.shadow)
                p.fillRect(item.rect.translated(ShadowOffset, ShadowOffset), Qt::darkGray);
            if (item.fill.isValid())
                p.fillRect(item.rect, item.fill);
            else if (item.shadow)
                p.fillRect(item.rect, Qt::white);
            if (item.lineStyle != NoLine) {
                p.setPen(penOf(item));
                // No brush, so drawRect only outlines and leaves the fill painted above as it is.
                p.setBrush(Qt::NoBrush);
                p.drawRect(item.rect);
            }
            break;
        case PageItem::Image:
            if (item.shadow)
                p.fillRect(item.rect.translated(ShadowOffset, ShadowOffset), Qt::darkGray);
            // The image is stretched to the item's rectangle.
            p.drawImage(QRectF(item.rect), item.image);
            break;
        }
    }
}

// Example: 3 pages, 2 copies, collated gives 0 1 2 0 1 2; not collated gives 0 0 1 1 2 2.
QList<int> pageSequence(int pageCount, int copies, bool collate, int first, int last)
{
    const int from = qMax(1, first);
    // A last of 0 or below means the last page; a last beyond the count is cut to it.
    const int to = last <= 0 ? pageCount : qMin(last, pageCount);
    QList<int> out;
    // Also reached when pageCount is 0, giving an empty list.
    if (from > to)
        return out;
    copies = qMax(1, copies);
    if (collate) {
        for (int c = 0; c < copies; ++c)
            for (int page = from; page <= to; ++page)
                out << page - 1;
    } else {
        for (int page = from; page <= to; ++page)
            for (int c = 0; c < copies; ++c)
                out << page - 1;
    }
    return out;
}

void paintPages(QPagedPaintDevice& device, const PageModel& model, const QList<int>& pages)
{
    device.setPageLayout(layoutFor(model.pageSize));
    QPainter p;
    if (!p.begin(&device))
        throw DzError(jet::ErrDiskOrNetwork, QStringLiteral("Nie można rozpocząć wydruku."),
                      QStringLiteral("Raport"));
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A twip is 1/1440 inch; at 600 dpi the scale is 600 / 1440 ≈ 0.417, so 1440 twips cover 600
    // device pixels.
    const double scale = device.logicalDpiX() / 1440.0;
    bool firstPage = true;
    for (int index : pages) {
        // A new page is started before every page but the first, so no blank page trails the job.
        if (!firstPage)
            device.newPage();
        firstPage = false;
        // save and restore make each page's scale start again from the unscaled painter instead of
        // compounding.
        p.save();
        p.scale(scale, device.logicalDpiY() / 1440.0);
        // value() gives an empty Page for an index out of range, which comes out as a blank page.
        paintPage(p, model.pages.value(index));
        p.restore();
    }
    p.end();
}

void writePdf(const PageModel& model, const QString& path, const QString& title)
{
    {
        // The path is opened once before QPdfWriter so that a path that cannot be written raises
        // DzError with the system's reason.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            throw DzError(jet::ErrDiskOrNetwork,
                          QStringLiteral("Nie można zapisać pliku \"%1\": %2").arg(path, probe.errorString()),
                          QStringLiteral("Raport"));
    }
    QPdfWriter pdf(path);
    // With 600 dpi, paintPages scales by 600 / 1440.
    pdf.setResolution(600);
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("Deruroraz"));
    QList<int> all;
    for (int i = 0; i < model.pages.size(); ++i)
        all << i;
    paintPages(pdf, model, all);
}

void printModel(const PageModel& model, const QString& printerName, int copies, bool collate, int first,
                int last, const QString& title)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(printerName);
    // An empty name keeps the system default; a named printer that Qt does not take leaves another
    // name set, which counts as unavailable.
    if (!printer.isValid() || (!printerName.isEmpty() && printer.printerName() != printerName))
        throw DzError(jet::ErrDiskOrNetwork,
                      QStringLiteral("Drukarka \"%1\" nie jest dostępna.").arg(printerName),
                      QStringLiteral("Raport"));
    printer.setDocName(title);
    // One copy, because pageSequence already repeats the pages for each copy; setting both would
    // multiply them.
    printer.setCopyCount(1);
    // Full page puts the painter's origin at the paper's corner, matching the coordinates
    // paintPage expects.
    printer.setFullPage(true);
    paintPages(printer, model, pageSequence(int(model.pages.size()), copies, collate, first, last));
}

} // namespace report
