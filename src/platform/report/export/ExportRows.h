#pragma once

#include <QByteArray>
#include <QString>

namespace report {

class ReportRows;

// The data formats written from the rows, with a first line of field names where the format has lines:
// fields separated by separator, texts (and dates) between delimiters with a delimiter inside doubled,
// numbers bare; UTF-8 with a byte-order mark, CRLF line ends.
QByteArray DelimitedText(const ReportRows& rows, const QString& separator, const QString& delimiter);

// Data Interchange Format: one vector per field, one tuple per row, numbers as numeric cells.
QByteArray DifText(const ReportRows& rows);

// <Raport><Wiersz><Pole nazwa="...">value</Pole>...</Wiersz>...</Raport>, UTF-8; Null fields are left
// out, dates ISO 8601, numbers with a point.
QByteArray XmlText(const ReportRows& rows, const QString& title);

} // namespace report
