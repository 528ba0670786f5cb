#pragma once

#include "TableDef.h"

#include <QList>
#include <QString>

struct sqlite3;

// How table descriptions become SQLite tables, and how TableDefs are read back. SQLite keeps the
// columns, NOT NULL, defaults, keys and indexes; named CHECK constraints ("dz:<kind>:<table>:<field>",
// kinds sz size, zl zero length, ov numeric range, vr validation rule) enforce the rest for every
// statement, and "dzsys_fields" keeps the Jet properties for TableDefs.
namespace jet::detail {

inline constexpr const char* kFieldsTable = "dzsys_fields";
inline constexpr const char* kPropsTable = "dzsys_props";

// Creates the metadata tables when missing.
void ensureMetadata(sqlite3* db);

// The column type written to the schema for a field.
QString declaredType(const FieldDef& f);

// CREATE TABLE text for a description; sqlName is the name to create (the description's name when
// empty), constraint names always use the description's name.
QString createTableSql(const TableDef& t, const QString& sqlName = QString());
// A column definition (for ADD COLUMN).
QString columnSql(const QString& table, const FieldDef& f, bool inlinePrimaryKey);
// CREATE INDEX text; the SQLite name is "<table>:<index>" since index names are per file there.
QString createIndexSql(const QString& table, const IndexDef& index);
// Creates the indexes kept apart from the table: all but a primary key that the table itself carries.
void createTableIndexes(sqlite3* db, const TableDef& t);

// Yes/No fields hold only -1 and 0 whatever writes them: triggers ("dz:yn:<table>:ins" and ":upd") turn
// any other value into -1 (0 for Null) after each insert and update. Replaces the table's old ones.
void createYesNoTriggers(sqlite3* db, const TableDef& t);

// Checks a description (names, types, sizes): error 3191 for a repeated field, 3001 otherwise.
void validateTableDef(const TableDef& t);

// Rewrites the metadata rows of one table.
void writeFieldMetadata(sqlite3* db, const TableDef& t);
void deleteFieldMetadata(sqlite3* db, const QString& table);

// All user tables (system and metadata tables left out), name order.
QList<TableDef> readTableDefs(sqlite3* db);

// The Jet type of a column known only by its declared type.
FieldDef inferField(const QString& declaredType);

// True for names the layer keeps to itself (sqlite_*, dzsys_*).
bool isSystemTable(const QString& name);

} // namespace jet::detail
