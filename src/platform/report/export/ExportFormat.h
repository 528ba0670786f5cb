#pragma once

#include "ReportColumn.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace report {

class ReportRows;
struct PageModel;

// The export format codes (the report engine's own numbers).
namespace fmt {
constexpr int Dif = 2;
constexpr int Csv = 5;
constexpr int Tsv = 6;
constexpr int CharSeparated = 7;
constexpr int DosText = 8;
constexpr int TabText = 9;
constexpr int PagedText = 10;
constexpr int Word = 14;
constexpr int Excel50 = 22;
constexpr int Html32 = 24;
constexpr int Html32Ext = 25;
constexpr int Excel70 = 28;
constexpr int Excel80 = 30;
constexpr int Pdf = 31;
constexpr int Dhtml = 32;
constexpr int Rtf = 35;
constexpr int Xml = 36;
} // namespace fmt

// What an export writes: the format and its parameters, named after the engine's export options.
struct ExportOptions
{
    int FormatType = fmt::Pdf;
    QString CharFieldDelimiter = QStringLiteral(",");
    QString CharStringDelimiter = QStringLiteral("\"");
    int DestinationType = 1; // a disk file
    QString DiskFileName;
    int ExcelConstantColumnWidth = 10;      // characters
    bool ExcelTabHasColumnHeadings = false; // the captions row kept in view (the tabular form has it always)
    bool ExcelUseConstantColumnWidth = false;
    bool ExcelUseTabularFormat = true;       // one row a record; else the pages' lines as rows
    bool ExcelUseWorksheetFunctions = false; // sums and group sub-totals as formulas instead of values
    bool HTMLEnableSeparatedPages = false;
    QString HTMLFileName;
    bool HTMLHasPageNavigator = false;
    bool PDFExportAllPages = true;
    int PDFFirstPageNumber = 1;
    int PDFLastPageNumber = 1;
    bool RTFExportAllPages = true;
    int RTFFirstPageNumber = 1;
    int RTFLastPageNumber = 1;
    // CSV, TSV and DIF: numbers and dates as the report prints them instead of plain values.
    bool UseReportDateFormat = false;
    bool UseReportNumberFormat = false;

    // Taken from the report itself.
    QString title;                     // of the document, where the format keeps one
    QHash<QString, int> fieldDecimals; // decimals the report prints a field with (by field name)
    QStringList sumFields;             // fields the report sums over all records
    QList<ReportColumn> columns;       // the columns it prints; empty: every field under its name
    QStringList groupFields;           // the fields it groups by, outermost first
};

// The error of a file that cannot be written.
constexpr long ErrExportFile = 75;

// Writes the report to path in the chosen format: the data formats (delimited text, DIF, XML, the
// spreadsheet) from the rows, the others from the laid-out pages. Every file is written under a temporary
// name in the target folder and renamed over path only when it is complete, so a failed export leaves an
// old file as it was. Split HTML pages go to path and, for page n > 1, to "<name>_n.<suffix>" beside it.
// Throws DzError (ErrExportFile, or 5 for an unknown format).
void ExportReport(const ReportRows& rows, const PageModel& pages, const ExportOptions& options,
                  const QString& path);

} // namespace report
