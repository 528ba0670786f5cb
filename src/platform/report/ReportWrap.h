#pragma once
#include "ReportObject.h"

#include <QStringList>

namespace report {

// The lines a text wraps into at a width in twips, measured in the font the report draws it with: lines break
// where words break, and inside a word that does not fit a line of its own. Each line keeps the blanks it
// ends with, so the lines of one paragraph joined give it back; a line break in the text starts a new line.
QStringList wrapLines(const ReportFont& font, double width, const QString& text);

// The distance in twips from one wrapped line to the next.
double lineHeight(const ReportFont& font);

} // namespace report
