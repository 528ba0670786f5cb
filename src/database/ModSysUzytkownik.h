#pragma once

#include <QString>
#include <QStringList>

namespace jet {
class Database;
}

// The current user of the program, set by BaseSetUser; empty until the first one.
extern QString UzytIndoso; // dboso.Indoso; "AD" is the built-in administrator
extern QString UzytNazwa;  // first name, a blank, surname
extern bool UzytAdmin;     // dboso.Admin
extern qint32 UzytIndkom;  // dboso.Indkom, 0 when none
extern QString UzytPoziom; // dbupr.Poziom of this program: "E+W", "EDW", "P+W" or "P"
// True when the level "P" was given because the user has no valid rights here (no user row, no rights row
// as a non-administrator, inactive, a level Null or none of the four): his stored register lists then
// give him no editing.
extern bool UzytBezUprawnien;

// The password typed at the last successful login through the login dialogs, kept in memory only until
// the program ends, so that a user is not asked again by another database that holds the same password
// for him. It is never shown, stored or written anywhere.
void HasloUzytkownikaUstaw(const QString& haslo);
// True when a password was typed and it matches the stored form (an empty stored form never matches).
bool HasloUzytkownikaZgodne(const QString& zapisane);

// Makes sure the database has an administrator: when dboso holds no row with Admin true, the row "AD"
// ("Administrator", "Programu") is added or switched back on, active and administrator. A new row gets
// the initial password of the program-key value "Haslo administratora" (default empty: no password).
// Errors pass to the caller.
void BaseAdministrator(jet::Database& db);

// A user as the login list offers him, read with his level and stored password.
struct UzytkownikLogowania
{
    QString Indoso;
    QString Imie;
    QString Nazwisko;
    bool Admin = false;
    QString Poziom; // "" when he has no rights row for this program
    QString Haslo;  // the stored form; "" when he has no password
};

// The user when the login list offers him (active, and an administrator or admitted to this program);
// false otherwise. Errors pass to the caller.
bool BaseUzytkownikOdczyt(jet::Database& db, const QString& indoso, UzytkownikLogowania& uzytkownik);

// Makes the user the current user: his name, administrator flag, department and rights level, the status
// bar and the main window's commands that follow them, then the register selector and the dictionary
// commands. An administrator without a rights row for this program gets "E+W". A user without a dboso row
// (or whose row cannot be read), a non-administrator without a rights row (removed from the program), an
// inactive user (an administrator too, who then loses the administrator commands) and a user whose level
// is Null or none of the four get "P" with UzytBezUprawnien: they may neither edit nor print.
void BaseSetUser(jet::Database& db, const QString& indoso);

// The active users who are administrators or have a rights row for this program, each once, by surname
// and first name: "SELECT " + kolumny (of dboso) + the source and order.
QString BaseUzytkownicyProgramuSql(const QString& kolumny);

// The rows the login list offers: id, a tab, surname, a blank, first name; every active user who is an
// administrator or has a rights row for this program, each once, by surname and first name.
QString BaseLoginSql();

// The commands that only an administrator may run, and whether the current user may run them now (an
// administrator outside a replica).
const QStringList& KomendyAdministratora();
bool UzytAdministrator();
