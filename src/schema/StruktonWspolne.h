#pragma once

#include "Schema.h"

#include <QList>
#include <QString>

#include <optional>

namespace jet {
class Database;
struct RepairLoss;
}

// What the program and the creator tool agree on at run time.

// This program's structure version from the dbprg row "KV"; nullopt when there is no such row.
std::optional<SchemaWersja> StruktonWersja(jet::Database& db);

// The settings key and value through which the upgrade reports "Ok" or "Error".
QString StruktonStatusKlucz();   // SuiteKey + "\Strukton bazy"
QString StruktonStatusWartosc(); // "Aktualizacja status"

// The message after a repair that could not save every row: each table with the rows it lost and the
// untouched copy of the file.
QString NaprawaStratyTekst(const QString& plik, const QList<jet::RepairLoss>& straty,
                           const QString& oryginal);
