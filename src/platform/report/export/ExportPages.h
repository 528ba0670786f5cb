#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace report {

struct PageModel;

// Page indexes (0-based) of the range first..last (1-based, held within the pages), or of every page.
QList<int> ExportPageRange(const PageModel& pages, bool all, int first, int last);

// The pages' texts on a grid of characters (120 twips across, 240 down a line), UTF-8, CRLF line ends;
// paged text separates the pages with a form feed, plain text runs them on.
QByteArray PagesText(const PageModel& pages, bool paged);

// One HTML page for each page given, or one page for all of them: every text at its place, lines and
// boxes as borders. With a navigator each page ends with links to the first, previous, next and last
// page, named by pageNames.
QByteArray PagesHtml(const PageModel& pages, const QList<int>& which, const QString& title,
                     bool navigator = false, const QStringList& pageNames = {}, int current = 0);

// An RTF document of the pages given: each line of texts a paragraph, texts on a line separated by tabs
// at their places, each page after the first beginning on a new page.
QByteArray PagesRtf(const PageModel& pages, const QList<int>& which);

} // namespace report
