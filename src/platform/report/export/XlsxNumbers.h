#pragma once

#include <QByteArray>

namespace report {

// The workbook library writes a number with 16 significant digits, so an amount such as 96885.615 reads
// "96885.61500000001" in the sheet. Rewrites the numbers of a finished .xlsx file's worksheets as the
// shortest decimal text that reads back as the same number ("96885.615"); every other part of the file is
// kept as it is. Returns the new file, or the bytes unchanged when they are not a zip archive as the library
// writes one.
QByteArray XlsxShortestNumbers(const QByteArray& xlsx);

} // namespace report
