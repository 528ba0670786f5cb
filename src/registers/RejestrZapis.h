#pragma once

#include "jet/sql/Value.h"

#include <QString>

// Reading, storing, creating and deleting a register (a row of swrkv) on the working database. Errors pass
// to the caller as exceptions; every write runs in one transaction of the connection's workspace and a
// failure rolls it back whole.

// The fields of a register that the register dialogs edit.
struct RejestrDane
{
    QString nazwa;
    QString Rodzaj; // "L" list, "S" structure, "" no kind chosen (stored as Null)
    bool WysNumkvi = false;
    bool WysNumkat = false;
    bool WysNumser = false;
    bool WysIlosc = false;
    bool WysCena = false;
    bool NumAuto = false;
    bool NumEdycja = false;
    QString NumSzablon;
    bool NumMiesieczna = false;
    bool NumGrupa = false;
    jet::Value Startgkv; // Null for none
    jet::Value Startskv;
    jet::Value Startilosc;
    jet::Value Startjed;
};

enum class RejestrWynik {
    Zapisany,    // the row was stored
    Odmowa,      // RstCheck refused the row and has said why; nothing stored
    BrakWiersza, // the register does not exist (any more); nothing stored
    Istnieje,    // a register of that name exists; nothing stored
    NieWlasny,   // the user may change only his own records and items saved by another would change;
                 // nothing stored
};

// The refusals of NieWlasny: the kind change that takes sets apart, the deletion.
inline const QString RejestrRodzajWlasneTekst =
    QStringLiteral("Zmiana rodzaju rejestru zmieniłaby przedmioty zapisane przez innego użytkownika. "
                   "Możesz zmieniać i usuwać tylko własne dokumenty. Zmiany nie zostały zapisane.");
inline const QString RejestrUsunWlasneTekst =
    QStringLiteral("Rejestr zawiera przedmioty zapisane przez innego użytkownika. Możesz zmieniać i usuwać "
                   "tylko własne dokumenty. Rejestr nie został usunięty.");

// Reads the register; false when it has no row (dane untouched).
bool RejestrOdczytaj(qint32 indrkv, RejestrDane& dane);

// True when items of the register are components of sets.
bool RejestrMaStruktury(qint32 indrkv);

// Adds a register. A name that another register has, compared without regard to letter case (Polish
// letters included), gives Istnieje. klucz, when given, receives the new register's key.
RejestrWynik RejestrUtworz(const RejestrDane& dane, qint32* klucz = nullptr);

// Stores the register's fields. With strukturyUsun the set links of its items are cleared in the same
// transaction, so a refused or failed store leaves them as they were; NieWlasny when a link to be cleared
// belongs to an item saved by another user (the own-documents rule).
RejestrWynik RejestrZapisz(qint32 indrkv, const RejestrDane& dane, bool strukturyUsun);

// Deletes the register with its items, their attached-file rows and the register's entries in every
// user's access and exclusion lists: Zapisany. NieWlasny, and nothing deleted, when the own-documents rule
// keeps the user from deleting one of its items.
RejestrWynik RejestrUsun(qint32 indrkv);
