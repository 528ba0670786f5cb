#pragma once

#include <QString>

namespace jet {
class Database;
}

// Logs a user in to a database: makes sure it has an administrator, accepts the remembered user without
// asking where that is allowed (an administrator without a password, or a user whose stored password
// matches the one typed at the last login), and otherwise runs the login dialogs over the main window.
// indoso: on entry the remembered user (may be empty), on success the user who logged in; unchanged
// otherwise. zamknijOkna: after a login through the dialogs every window but the main window is closed,
// and the login fails when one of them stays. True when a user is logged in.
bool BaseLogin(jet::Database& db, QString& indoso, bool zamknijOkna);

// dboso holds an administrator's row. Errors pass to the caller.
bool BaseAdministratorJest(jet::Database& db);
// The built-in administrator's id ("AD").
QString BaseAdministratorId();
// The built-in administrator's row that BaseAdministrator would add would have no password.
bool BaseAdministratorBezHasla();
