#pragma once

#include "JetSalvageTrees.h"

#include <QString>
#include <QStringList>

struct sqlite3;

namespace jet::detail {

// Names in the catalogue compare as SQLite compares them: ignoring case.
bool same(const QString& a, const QString& b);

// What runs on the connection that builds the repaired file: no ATTACH, no schema-defined function that
// is not innocuous, no writable schema.
void guardConnection(sqlite3* db);

// Runs a catalogue entry's text only as what the entry says it is: one CREATE statement of its type
// ("table", "index", "trigger", "view") making an object of its name (an index or trigger on its
// table) in the main database, nothing else made, attached, written or run on the way. False, with
// nothing created, when the text is anything else or fails.
bool createCatalogueObject(sqlite3* db, const CatalogueEntry& e);

// The columns a table's CREATE text makes (under whatever name it gives), tried in scratch and undone;
// empty when it makes no table.
QStringList textColumns(sqlite3* scratch, const QString& sql);

// True when the index entry e lists every row of its table by its columns: its text has no WHERE clause
// and no expression.
bool indexListsEveryRow(const CatalogueEntry& e);

// Creates a table of the repaired file: from own (the program's structure) when given, else from the
// file's entry e. Describes it in t (affinity, NOT NULL, key column) in the order the file's records
// hold the columns, which scratch (an empty database of its own) learns from e's text; a column whose
// name is a character or two off one of own's that the text lacks is that column; other columns the
// text has and own lacks are added. Gives the quoted column names in that order; empty when the table
// could not be created.
QStringList createSalvageTable(sqlite3* to, sqlite3* scratch, const CatalogueEntry& e,
                               const CatalogueEntry* own, SalvageTable& t);

// Describes a table of the file db has open in t (affinity, NOT NULL, key column), as createSalvageTable
// does.
void describeTable(sqlite3* db, const QString& table, SalvageTable& t);

} // namespace jet::detail
