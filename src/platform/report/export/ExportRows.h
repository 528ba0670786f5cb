#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace report {

class ReportRows;
struct ExportOptions;

// How the data formats write numbers and dates: plain (numbers with a point, dates ISO 8601) or as the
// report prints them (Polish grouping and decimal comma with the field's decimals, dates dd.MM.yyyy).
struct ValueStyle
{
    bool reportNumbers = false;
    bool reportDates = false;
    QHash<QString, int> decimals; // by field name

    static ValueStyle of(const ExportOptions& options);
};

// The data formats written from the rows, one line a record (no line of field names): fields separated by
// separator, texts (and dates) between delimiters with a delimiter inside doubled, plain numbers bare and
// numbers printed as the report prints them delimited like texts; UTF-8 with a byte-order mark, CRLF line
// ends.
QByteArray DelimitedText(const ReportRows& rows, const QString& separator, const QString& delimiter,
                         const ValueStyle& style = {});

// Data Interchange Format: one vector per field, a first tuple of field names, one tuple per row, plain
// numbers as numeric cells.
QByteArray DifText(const ReportRows& rows, const ValueStyle& style = {});

// <Raport><Wiersz><Pole nazwa="...">value</Pole>...</Wiersz>...</Raport>, UTF-8; Null fields are left
// out, dates ISO 8601, numbers with a point.
QByteArray XmlText(const ReportRows& rows, const QString& title);

} // namespace report
