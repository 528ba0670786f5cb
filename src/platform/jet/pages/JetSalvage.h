#pragma once

#include "JetRepairResult.h"
#include "TableDef.h"

struct sqlite3;

namespace jet::detail {

// Copies every row that can still be read from the pages of a damaged database file into an empty
// database: the structure (from the file's catalogue where it can be read, else from structure), the
// rows of every table (from its b-tree and from pages cut off from it), the AutoNumber counters, the
// indexes and the rules. The file's catalogue text only makes the object it names; the program's
// tables, their indexes and rules are made from structure, those the catalogue lost too. Gives the
// tables that lost rows, or may have, and the catalogue itself where entries of it no page gave back
// (objects other than the program's may be gone unnamed); omitted gets the indexes, views and triggers
// that could not be made, corrected the file's words read otherwise than they said (its text encoding,
// catalogue types, names and columns).
QList<RepairLoss> salvage(const QString& path, sqlite3* to, const QList<TableDef>& structure,
                          QList<RepairOmission>& omitted, QList<RepairCorrection>& corrected);

// The tables a file's catalogue names, read from its pages without SQLite (for a file SQLite cannot
// read); false when the file is no database file.
bool salvageTableNames(const QString& path, QStringList& names);

} // namespace jet::detail
