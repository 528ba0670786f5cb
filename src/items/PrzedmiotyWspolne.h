#pragma once

#include "jet/sql/Value.h"

#include <QList>
#include <QString>

// What the item store's writes answer. Every write runs in one transaction of the connection's
// workspace: any answer but Zapisany means nothing was changed, and a database error rolls the
// transaction back and passes to the caller as an exception.
enum class SprzetWynik {
    Zapisany,        // written
    BezZmian,        // nothing to do (the same owner and parent, the item gone)
    Odmowa,          // the user may only view the register of a row to be written
    BlednaStruktura, // the new parent fails the structure test
    MaSkladniki,     // the item has components that the operation would leave behind
    BlednaIlosc,     // a split quantity not strictly between 0 and the item's quantity
    NieWlasny,       // a row was saved by another user and this one may change only his own
};

// Owner codes of kvkar.Indpra: an employee's key above 0, the warehouse, the bin.
inline constexpr qint32 WlascicielMagazyn = 0;
inline constexpr qint32 WlascicielKosz = -1;

// The message of a refused move, as the panel shows it.
inline const QString SprzetBlednaStrukturaTekst =
    QStringLiteral("Próba utworzenia błędnej struktury. Element nie zostanie przesunięty.");

// True when the user may change rows of the register (UprCheck for "swrkv" lets him edit).
bool SprzetEdycjaDozwolona(qint32 indrkv);

// What a user who may only view the register is told when an editing command reaches him.
inline const QString SprzetOdmowaTekst =
    QStringLiteral("Nie masz uprawnień do zmiany danych w tym rejestrze.");

// SprzetEdycjaDozwolona that tells the user why (SprzetOdmowaTekst) when he may not.
bool SprzetEdycjaSprawdz(qint32 indrkv);

// The components below an item at any depth: rows of the register and owner whose parent chain leads to
// the item, level by level. Each row is taken once, so a parent loop in stored data ends the search.
QList<qint32> SprzetSkladniki(qint32 indkvi, qint32 rejestr, qint32 wlasciciel);

// Bound values per statement of a list of keys, well below the engine's limit.
inline constexpr qsizetype SprzetPorcja = 500;

// Gives every component below item x of owner z in the register the owner na (the item itself is left to
// the caller), in the caller's transaction.
void SprzetSkladnikiPrzenies(qint32 x, qint32 rejestr, qint32 z, qint32 na);

// True when the own-documents rule lets the user change every one of the items (UprWlasne of each
// row's Indoso); items that do not exist are passed over. Errors pass to the caller.
bool SprzetWlasne(const QList<qint32>& indkvi);

// "?, ?, ?" for n bound values.
QString SprzetZnakiZapytania(qsizetype n);

// Deletes the attached-file rows of the register's items.
void SprzetZalacznikiUsun(qint32 rejestr, const QList<qint32>& przedmioty);
