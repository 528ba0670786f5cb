#pragma once

#include "PrzedmiotyWspolne.h"

#include <QList>
#include <QString>

// Copies of items: the paste of an item with its components and the split of an item in two.

// One entry of the paste's work list: the copied row's parent (0 for none), its key, and the key of its
// copy (0 until copied, and when the row was gone).
struct SprzetWpis
{
    qint32 StaryParent = 0;
    qint32 Stary = 0;
    qint32 Nowy = 0;
};

// The item and its components of the owner, in pre-order with siblings by name. Each row is taken once,
// so a parent loop in stored data ends the collection. Empty when the item has another owner or is gone.
QList<SprzetWpis> WezelDoTablicy(qint32 indkvi, qint32 wlasciciel);

// The paste: copies item copyIndkvi, which had owner copyIndpra when it was copied, with its components
// into the current register for owner wlasciciel, the top copy a component of item cel (0: a root). Every
// field but the key is copied. In a register of kind "L" every copy is a root. BezZmian when the item is
// gone or has changed hands; BlednaStruktura when cel is not an item of the owner in the current register;
// NieWlasny when the user may change only his own records and cel was saved by another user.
// ostatni (when given) takes the key of the last copy.
SprzetWynik SprzetWklej(qint32 copyIndkvi, qint32 copyIndpra, qint32 wlasciciel, qint32 cel,
                        qint32* ostatni = nullptr);

// A quantity rounded to what the stored number keeps of it (15 significant digits), so that parts
// computed from it add up to what the user sees.
double IloscZaokraglij(double ilosc);

// The split: a copy of the item with the quantity ilosc and the given register and serial numbers (empty:
// none), the item keeping the rest. BlednaIlosc unless 0 < ilosc < the item's quantity; MaSkladniki when
// the item has components; BezZmian when the item is gone. nowy (when given) takes the copy's key.
SprzetWynik PodzielZapisz(qint32 indkvi, double ilosc, const QString& numkvi, const QString& numser,
                          qint32* nowy = nullptr);
