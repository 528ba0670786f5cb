#pragma once

#include "DBEngine.h"

struct sqlite3;

namespace jet::detail {

// Copies every row that can still be read from a damaged database into an empty one: the structure,
// the rows table by table (by key ranges, and key by key past pages that cannot be read), the
// AutoNumber counters, the indexes and the rules. Gives the tables that lost rows.
QList<RepairLoss> salvage(sqlite3* from, sqlite3* to);

} // namespace jet::detail
