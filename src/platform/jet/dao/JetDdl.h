#pragma once

#include "Database.h"

#include <QString>

namespace jet::detail {

// True for the first words of a data-definition statement (CREATE, ALTER, DROP).
bool isDataDefinition(const QString& firstWord);

// Runs a Jet data-definition statement through the database's structure calls; refuses with a Polish
// message what cannot keep Jet's rules.
void executeDataDefinition(Database db, const QString& sql);

} // namespace jet::detail
