#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// A user's access to the registers of a register table, stored as two dbpar texts: the access list
// ("UPR" + id + table; "3e,7p,": register 3 for edit, 7 for view) and the exclusion list ("WYK" + id +
// table; "4,9,": registers 4 and 9 left out). A register in neither list follows the user's level.

// The choices of a register: "e" edit, "p" view, "x" no access, "" by the user's level.
namespace Dostep {
inline const QString Edycja = QStringLiteral("e");
inline const QString Podglad = QStringLiteral("p");
inline const QString Brak = QStringLiteral("x");
} // namespace Dostep

// One entry of a stored list: a register key and, in an access list, its choice ("e" or "p").
struct DostepWpis
{
    qint32 numer = 0;
    QString wybor;
};

// Reads a stored list, the access list ("3e,7p,", litery true) or the exclusion list ("4,9,"). Every entry
// ends with a comma (the last one may lack it); blanks around an entry and before its letter are allowed
// ("4, 9 ,"). An entry that is not a whole number (followed by "e" or "p" in an access list) names no
// register: it is left out and, when bledne is given, added to it. Every reader of the lists goes through
// this one.
QList<DostepWpis> DostepWpisy(const QString& lista, bool litery, QStringList* bledne = nullptr);

// The choice the stored lists give a register: a whole number is matched ("12e," is not register 2);
// edit wins over view and both over exclusion.
QString DostepWybor(const QString& dostep, const QString& wykluczenia, qint32 numer);

// One register's row of the access grid.
struct DostepWiersz
{
    qint32 numer = 0;
    QString wybor;  // "e", "p", "x" or ""
    QVariant grupa; // the register table
};

// The lists of one register table.
struct DostepListy
{
    QString tabela;
    QString dostep;
    QString wykluczenia;
};

// The lists built from the rows in their order, one pair for each run of rows of one table.
QList<DostepListy> DostepZloz(const QList<DostepWiersz>& wiersze);

// The stored lists of a user, read without adding missing keys ("" for a missing one). Failures pass to
// the caller.
DostepListy DostepOdczytaj(const QString& indoso, const QString& tabela);
