#pragma once
#include "PageModel.h"

namespace report {

class Report;

// Lays a report out into pages. The first pass places every section, breaking pages before a section that
// does not fit (a row is never split); the second gives every "Strona n z N" its number of pages.
PageModel layoutReport(Report& report);

} // namespace report
