#pragma once

#include <QList>
#include <QString>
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
