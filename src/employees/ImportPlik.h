#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reading a contractor import file: one contractor a line, fields in a fixed order of 17 columns.
// The file's bytes are UTF-8 when valid (with or without a byte order mark), else Windows-1250;
// a line ends at CR, CRLF or LF.

// Number of data columns of an import line; fields after the last are ignored.
inline constexpr int ImportKolumn = 17;

// Lines of the file's text; a final line end does not make an empty last line.
QStringList ImportWiersze(const QByteArray& bytes);

// Fields of one line split at the separator (one or more characters, matched exactly). A field that
// begins with a double quote runs to its closing quote and may hold the separator; a doubled quote
// inside it stands for one quote. The enclosing quotes are removed. A quote that never closes is only
// dropped: its field ends at the next separator like any other.
QStringList ImportPola(const QString& line, const QString& separator);

// The field without control characters (NUL, tab, the other C0 and C1 codes, DEL).
QString ImportBezSterujacych(const QString& field);

// Text of a cell: the field without control characters, cut to the column's maximum length.
QString ImportKomorka(const QString& field, int maxLength);

// Maximum length of a data column (1 to 17), read from its caption "...[N]".
int ImportDlugosc(int column);

// Caption of a data column (1 to 17).
QString ImportNaglowek(int column);

// Numeric value of a text: its leading number with a point as the only decimal separator, blanks and
// tabs ignored; 0 when the text has no number.
double ImportLiczba(const QString& text);
