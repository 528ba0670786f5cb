#pragma once

#include <QString>

struct sqlite3;

// Raising the engine's errors: Jet numbers, Polish descriptions, sources beginning "DAO".
// Descriptions name files, tables and fields at most; never SQL text, values or passwords.
namespace jet {

// The description for a number; "|1" and "|2" are replaced by the arguments.
QString ErrorDescription(long number, const QString& arg1 = QString(), const QString& arg2 = QString());

// Errors that say a database file is damaged or no database (SQLite's CORRUPT and NOTADB): 3049, 3343.
bool DamageError(long number);

// Raises the error; one that says a file is damaged names that file (arg1) as the error's file.
[[noreturn]] void raise(long number, const QString& source, const QString& arg1 = QString(),
                        const QString& arg2 = QString());

// Raises the Jet error that matches SQLite's last error on db (rc: the failing result code); a failure of
// the file names db's file as the error's file.
[[noreturn]] void raiseSqlite(sqlite3* db, int rc, const QString& source);

// The Jet number for an SQLite failure (0 when rc is not an error).
long JetNumberForSqlite(sqlite3* db, int rc, QString* arg1 = nullptr, QString* arg2 = nullptr);

// Why a file another login left beside a register keeps this user from writing the register.
enum class LeftoverCause {
    Folder,  // the folder lets only a file's owner remove or replace it (the sticky bit)
    Session, // his lock file, while a session of his holds the register
};

// The description of 3994 for the file (leftover) that another login (login: his name) left beside the
// register (file), which this user can neither write nor take over.
QString LeftoverDescription(LeftoverCause cause, const QString& file, const QString& leftover,
                            const QString& login);

} // namespace jet
