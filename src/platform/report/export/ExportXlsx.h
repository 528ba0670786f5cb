#pragma once

#include <QString>

namespace report {

class ReportRows;
struct ExportOptions;

// A spreadsheet (.xlsx) of the rows, one row a record: headings in bold when asked, column widths fixed or
// fitted to the longest text (at most 60 characters), numbers as numbers, dates as dates, Yes/No as
// truth values. Writes to path directly (ExportReport renames it into place). Throws DzError.
void WriteXlsx(const ReportRows& rows, const ExportOptions& options, const QString& path);

} // namespace report
