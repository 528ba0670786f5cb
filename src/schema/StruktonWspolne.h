#pragma once

#include "Schema.h"

#include <QString>

#include <optional>

namespace jet {
class Database;
}

// What the program and the creator tool agree on at run time.

// This program's structure version from the dbprg row "KV"; nullopt when there is no such row.
std::optional<SchemaWersja> StruktonWersja(jet::Database& db);

// The settings key and value through which the upgrade reports "Ok" or "Error".
QString StruktonStatusKlucz();   // SuiteKey + "\Strukton bazy"
QString StruktonStatusWartosc(); // "Aktualizacja status"
