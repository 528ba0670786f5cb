#pragma once

#include "Schema.h"
#include "StruktonWspolne.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>

namespace jet {
class Database;
}

// The creator and upgrade tool. Failures throw DzError (the database layer's numbers, or the ones below).

// Errors of the tool itself.
inline constexpr long StruktonBladNieBazaPakietu = jet::ErrTableNotFound; // the file holds no table dbprg

// Exit codes of the command line.
inline constexpr int StruktonKodOk = 0;
inline constexpr int StruktonKodBlad = 1;
inline constexpr int StruktonKodUzycie = 2;

// Creates a new database file (error 3204 when the file exists) with every table, field, key and index of
// the given structure version and this program's dbprg row holding that version, protected by haslo when
// it is not empty. A file that could not be made whole is removed again.
void StruktonUtworz(const QString& sciezka, SchemaWersja wersja = SchemaWersjaProgramu,
                    const QString& haslo = QString());

// Brings the database's structure up to SchemaWersjaProgramu: opens the file exclusively and, in one
// transaction, adds every missing table, field and index and writes this program's dbprg row. A failure
// rolls everything back and leaves the file as it was. A structure already at the program's version or
// newer is left untouched. Returns the version found (nullopt: the file had no row "KV").
std::optional<SchemaWersja> StruktonAktualizuj(const QString& sciezka, const QString& haslo = QString());

// The command line (the arguments after the program's name):
//   <path>      creates a new database (a name that begins with "-" is refused);
//   A|<path>    upgrades the database (one argument), a damaged one of this program repaired first, and
//               sets the status value to "Ok" or "Error";
//   -h, --help  prints the usage on out.
// A database protected by a password is opened with the text haslo() gives (nullopt: none).
// Returns StruktonKodOk, StruktonKodBlad or StruktonKodUzycie.
int StruktonUruchom(const QStringList& argumenty, QTextStream& out, QTextStream& err,
                    const std::function<std::optional<QString>()>& haslo);
