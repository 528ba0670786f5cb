#pragma once

#include "PrzedmiotyWspolne.h"

// Moves of an item between owners (an employee's key, the warehouse 0, the bin -1) and parents within the
// current register. The item takes all its components, at any depth, to the new owner. A new parent must
// pass the structure test for the new owner; in a register of kind "L" the new parent is always none. An
// old parent of -1 marks an item that comes from another tree. Each move is one transaction.

// Moves item x from owner z to owner na, from parent staryParent to nowyParent (0: none). BezZmian when
// the parent stays and the owner too; NieWlasny when the user may change only his own records and the
// item, a component it takes along or the new parent was saved by another user.
SprzetWynik DropSprzet(qint32 x, qint32 z, qint32 na, qint32 staryParent, qint32 nowyParent);

// The same into the warehouse and into the bin; BezZmian when the parent stays (the owner is not compared).
SprzetWynik DropMagazyn(qint32 x, qint32 z, qint32 staryParent, qint32 nowyParent);
SprzetWynik DropKosz(qint32 x, qint32 z, qint32 staryParent, qint32 nowyParent);

// Gives every component below item x of owner z the owner na; the item itself is left to the caller. Runs
// in the caller's transaction; ends on parent loops in stored data.
void ZmienIndpra(qint32 x, qint32 z, qint32 na);
