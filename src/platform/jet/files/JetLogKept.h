#pragma once

#include "JetLogCheck.h"

#include <QString>

namespace jet::detail {

// Raises 3994 for a log that stays beside path (refusing a route that would write the file or make
// something of it): the file, the log, where it comes from, its owner, what it is, why it stays and who can
// settle it. replacing: the route would put another file in path's place; through: the file is read
// through it (a hot journal's interrupted change the log rolls back).
[[noreturn]] void raiseLogKept(const QString& path, const QString& logPath, LogKept why,
                               const QString& source, bool replacing = false, bool through = false);

} // namespace jet::detail
