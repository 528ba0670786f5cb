#pragma once

#include <QString>

namespace report {

class ReportRows;
struct ExportOptions;
struct PageModel;

// A spreadsheet (.xlsx). In the tabular form a row of the captions of the columns (as the other data
// formats head them, in bold; kept in view when column headings are asked for), then one row a record:
// numbers as numbers, dates as dates, Yes/No as truth values; a grouped report's sub-totals after each
// group, and after the records a row "Razem" with the sums of the report's summed fields, as SUBTOTAL
// formulas when worksheet functions are asked for, else as values.
// Otherwise the pages as the report lays them out: each line of texts a row, each text in the column of
// its left edge. Column widths fixed or fitted to the longest text (at most 60 characters). Writes to path
// directly (ExportReport renames it into place). Throws DzError.
// The worksheet's name from the report's title: at most 31 characters, none of []:*?/\ (a blank in their
// place), no apostrophe at either end; "Raport" when nothing is left.
QString XlsxSheetName(const QString& title);

// Amounts are numbers in the format "#,##0.00" (the value stays exact); the worksheet is named after the
// report (XlsxSheetName).
void WriteXlsx(const ReportRows& rows, const PageModel& pages, const ExportOptions& options,
               const QString& path);

} // namespace report
