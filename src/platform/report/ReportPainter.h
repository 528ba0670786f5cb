#pragma once
#include "PageModel.h"

class QPainter;
class QPagedPaintDevice;

namespace report {

// Paints one page; the painter's coordinates are twips from the paper's top left corner.
void paintPage(QPainter& painter, const Page& page);

// The pages to send for a print: pages first..last (1-based; 0 = from the first / to the last), repeated for
// each copy, collated (1 2 3 1 2 3) or not (1 1 2 2 3 3). Indexes are 0-based.
QList<int> pageSequence(int pageCount, int copies, bool collate, int first = 0, int last = 0);

// Paints the given pages (0-based indexes) on a paged device, one page each, scaled to twips.
void paintPages(QPagedPaintDevice& device, const PageModel& model, const QList<int>& pages);

// Writes the whole model to a PDF file; errors raise DzError.
void writePdf(const PageModel& model, const QString& path, const QString& title = QString());

// Prints on the named printer without a dialog; the engine makes the copies, collation and range itself.
void printModel(const PageModel& model, const QString& printerName, int copies = 1, bool collate = true,
                int first = 0, int last = 0, const QString& title = QString());

} // namespace report
