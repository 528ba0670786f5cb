#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The parts of a workbook (.xlsx, a zip archive) read with the unzip program.
QStringList XlsxParts(const QString& file);
QString XlsxPart(const QString& file, const QString& part);

// The cells of a workbook's first sheet as a spreadsheet program reads them: reference ("B2") to value,
// shared strings resolved, numbers as written; styled gets the references of the cells that have a format.
QMap<QString, QString> XlsxCells(const QString& file, QStringList* styled = nullptr);

// The number format of each cell of the first sheet that has a format: its format code, a built-in one given
// by its code ("General", "0", "0.00", "#,##0", "#,##0.00") or as "builtin:<id>" for the others.
QMap<QString, QString> XlsxNumberFormats(const QString& file);

// The names of the workbook's sheets in order.
QStringList XlsxSheetNames(const QString& file);
