#pragma once

#include "PrzedmiotyWspolne.h"

#include <QList>

// Deleting items for good; item keys are never handed out again by the database.

// Deletes an item of the bin of the current register; its attached-file rows stay. MaSkladniki while it
// has components; BezZmian when it is not in the bin of the current register.
SprzetWynik KoszUsun(qint32 indkvi);

// Deletes the items (the item list, in any register). A selected item whose component is not selected
// too refuses the whole delete with MaSkladniki, so no component is left with a missing set; a set
// selected with all its components goes with them, and so do the attached-file rows, in the same
// transaction. Odmowa when the user may only view the register of any of the items.
SprzetWynik PrzedmiotyUsun(const QList<qint32>& indkvi);
