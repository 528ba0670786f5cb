#pragma once

#include <QString>

namespace jet::detail {

// SQLite's locks on the file or on its log's shared memory are held: a connection has it open.
bool sqliteLocksHeld(const QString& path);

} // namespace jet::detail
