#pragma once

#include "PageModel.h"
#include "RapStyl.h"

#include <QImage>

// The style editor's sample page: a small report with an object of every styled kind (header box, logo,
// header lines, title, subtitle, conditions, identifier, column headings, table rows of texts, dates and
// numbers with their lines, a sum, a note, a field label and another field), prepared with the style as
// every report is, and laid out on one page.
report::PageModel RapStylWzor(const RapStylRec& styl, const QImage& logo);
