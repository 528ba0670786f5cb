#pragma once

#include "DzError.h"
#include "jet/dao/Database.h"
#include "jet/dao/Recordset.h"
#include "jet/dao/Workspace.h"

#include <QString>
#include <optional>

// The connection of the process: one workspace and one open working database that every window reads
// and writes through. Touched only from the user-interface thread.

extern jet::Workspace
    BazaWorkspace;                 // the workspace of the connection; card saves run their transactions in it
extern jet::Database BazaDatabase; // the working database (Nothing before the first connection)
extern jet::Recordset
    BazaRecordset;           // a scratch recordset any procedure opens on BazaDatabase and closes in place
extern QString BazaHaslo;    // the database password the working database was opened with ("" none)
extern bool BazaTylkoOdczyt; // the working database was opened read-only
extern bool BazaPolaczona;   // a working database is connected

// Closes the connection and opens the file in a new workspace. The password is handed to the database
// layer on its own; it never becomes part of a connection text or an error text. False after a failure,
// which is reported under "BaseConnect" (or, with blad, given there for the caller to report); the
// previous connection is closed then too.
bool BaseConnect(const QString& sciezka, const QString& haslo, bool tylkoOdczyt = false,
                 bool wylacznie = false, ErrInfo* blad = nullptr);

// The message naming the logs found beside the database sciezka that the routes run since the last call
// set aside (where they lie now, and why) or applied once the user accepted them: "Baza: <path>." and a
// sentence for each; empty when there are none (taken, so each is named once). BaseConnect shows it.
QString BazaDziennikiTekst(const QString& sciezka);

// Closes the scratch recordset, the working database and the connection's workspace. Does nothing while
// nothing is connected; a failure is reported under "BaseDisconnect".
void BaseDisconnect();

// Length limits of the parameters table dbpar.
inline constexpr int BaseParKluczDlugosc = 50;
inline constexpr int BaseParWartoscDlugosc = 255;

// A named text parameter of the database (table dbpar). The key, cut to its first 50 characters, is
// looked up as a bound value, so any character in it matches itself; letter case is not significant.
// A missing key is stored with the default (cut to 255 characters) and the default is returned.
// A failure (a Null value, a read-only database that cannot take a missing key) is reported under
// "BaseParRead" and gives "".
QString BaseParRead(jet::Database& db, const QString& klucz, const QString& domyslna);

// Stores a parameter: the key cut to 50 and the value to 255 characters; the row is added when missing.
// False after a failure, reported under "BaseParSave"; the table is then unchanged.
bool BaseParSave(jet::Database& db, const QString& klucz, const QString& wartosc);

// A parameter's stored value without adding a missing key: std::nullopt when the key is not stored, ""
// for a Null value. Failures pass to the caller.
std::optional<QString> BaseParFind(jet::Database& db, const QString& klucz);

// The first n characters of a text, never cutting a character written as two UTF-16 units in half.
QString BaseTekstObetnij(const QString& tekst, int n);
