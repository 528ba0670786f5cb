#pragma once

#include "Currency.h"
#include "ReportColumn.h"
#include "jet/sql/Value.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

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

// The columns a data export writes: the report's group fields (headed with their names) that it does not
// print as columns, then the columns it prints; a report that names no columns gives every field under its
// name.
QList<ReportColumn> ExportColumns(const ReportRows& rows, const ExportOptions& options);

// The value of a column in a row (from 0): the field's, or the record number (from 1).
jet::Value ExportValue(const ReportRows& rows, qsizetype row, const ReportColumn& column);
// The exact amount of an amount column in a row; nothing for other columns and Null values.
std::optional<Currency> ExportAmount(const ReportRows& rows, qsizetype row, const ReportColumn& column);

// The data formats written from the rows, a line of the columns' captions first, then one line a record:
// fields separated by separator, texts (and dates) between delimiters with a delimiter inside doubled, plain
// numbers bare (amounts as their exact decimals) and numbers printed as the report prints them delimited like
// texts; UTF-8 with a byte-order mark, CRLF line ends.
QByteArray DelimitedText(const ReportRows& rows, const QList<ReportColumn>& columns, const QString& separator,
                         const QString& delimiter, const ValueStyle& style = {});

// Data Interchange Format: one vector per column, a first tuple of captions, one tuple per row, plain
// numbers as numeric cells.
QByteArray DifText(const ReportRows& rows, const QList<ReportColumn>& columns, const ValueStyle& style = {});

// <Raport><Wiersz><Pole nazwa="caption">value</Pole>...</Wiersz>...</Raport>, UTF-8; Null fields are left
// out, dates ISO 8601, numbers with a point.
QByteArray XmlText(const ReportRows& rows, const QList<ReportColumn>& columns, const QString& title);

} // namespace report
