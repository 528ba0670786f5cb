#pragma once

#include "DBEngine.h"

struct sqlite3;

namespace jet::detail {

// Copies every row that can still be read from the pages of a damaged database file into an empty
// database: the structure (from the file's catalogue where it can be read, else from structure), the
// rows of every table (from its b-tree and from pages cut off from it), the AutoNumber counters, the
// indexes and the rules. Gives the tables that lost rows, or may have.
QList<RepairLoss> salvage(const QString& path, sqlite3* to, const QList<TableDef>& structure);

} // namespace jet::detail
