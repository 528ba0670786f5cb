#pragma once

#include "jet/dao/Database.h"

#include <QList>
#include <QString>

// The order of an owner's items as the panel's tree shows them, for the tree cards.

struct ElementDrzewa
{
    qint32 indkvi = 0;
    jet::Value parent; // Null for a root
    QString nazwa;
};

struct WezelDrzewa
{
    qint32 indkvi = 0;
    qint32 poziom = 0; // 0 for a root, 1 for its components, ...
    bool operator==(const WezelDrzewa& o) const { return indkvi == o.indkvi && poziom == o.poziom; }
};

// The items in tree order: the roots sorted by name (Polish order, then key), each followed by its components
// depth first, siblings sorted the same way; then the items that are their own parent or each other's parent,
// sorted by name, as roots without components; then, so that a card misses nothing the owner holds, every
// item left over (its set belongs to another owner or register, no longer exists, or is caught in a longer
// loop), sorted by name, at depth 0.
QList<WezelDrzewa> KartaDrzewoPorzadek(const QList<ElementDrzewa>& elementy);

// The same for the items of one owner in one register, read from the database without writing to it.
QList<WezelDrzewa> KartaDrzewo(jet::Database& db, qint32 rejestr, qint32 wlasciciel);
