#pragma once

#include "RecordsetImpl.h"
#include "Value.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct sqlite3_stmt;

// The packed rows of a recordset: per row (cols + 1) offsets (quint32), then the cells; a cell is its
// tag (RecordsetImpl::Tag) and its stored bytes.
namespace jet::detail {

inline const QString kRs = QStringLiteral("DAO.Recordset");
inline const QString kField = QStringLiteral("DAO.Field");

// yyyy-MM-dd or yyyy-MM-dd HH:mm:ss
bool looksLikeDate(const char* p, int n);
// Appends the cell of column c of the statement's current row.
void packCell(QByteArray& data, sqlite3_stmt* st, int c);
CellView cellAt(const char* data, int col);
qint64 cellInt(const CellView& v);
double cellDouble(const CellView& v);
// Packs cells given as (tag, bytes) in column order.
QByteArray packRow(const std::vector<QByteArray>& cells);
QByteArray cellBytes(const char* row, int col);
// The cell of a value in its stored form.
QByteArray valueCell(const Value& v);
void bindCell(sqlite3_stmt* st, int index, const CellView& v);
bool isIdentifier(const QString& s);

} // namespace jet::detail
