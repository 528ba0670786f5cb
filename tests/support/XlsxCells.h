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
