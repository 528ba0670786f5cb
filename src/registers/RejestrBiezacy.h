#pragma once

#include <QList>
#include <QString>

// The current register: a copy of its row in swrkv, written only by RejestrUstaw. Key 0, empty
// texts and all switches off when no register is current.
struct RejestrBiezacyRekord
{
    qint32 Indrkv = 0;
    QString Nazwa;
    QString Rodzaj; // "L" list, "S" structure of sets
    bool WysNumkvi = false;
    bool WysNumkat = false;
    bool WysNumser = false;
    bool WysIlosc = false;
    bool WysCena = false;
    bool NumEdycja = false;
    bool NumAuto = false;
};

extern RejestrBiezacyRekord RejestrBiezacy;

// The current period; 0 after every opening of a database, stored by the main window at exit.
extern qint16 OkresMiesiac;
extern qint16 OkresRok;

// Sets the period to 0.
void OkresReset();

// Whether an item of the current register may get the new parent: true for no parent (0), or when the
// chain of parents above the new parent ends at an item without parent, every link being another item
// of the current register and of the same owner (employee key, 0 warehouse, -1 bin). False when the
// chain reaches the item itself, leaves the register or owner, breaks off, or turns in a circle, and
// after any failure. rejestr: the register of the item, 0 for the current one.
bool KarParentCheck(qint32 item, qint32 wlasciciel, qint32 nowyParent, qint32 rejestr = 0);

struct ZestawKandydat
{
    qint32 Indkvi = 0;
    QString Nazwa;
};

// The sets the item may join (those for which KarParentCheck holds), in name order: the owner's other
// items of the register, less the item's components at any depth and the items whose chain breaks off
// or turns in a circle. One read of the owner's items; a failure is thrown. item 0: a new item.
QList<ZestawKandydat> KarParentKandydaci(qint32 item, qint32 wlasciciel, qint32 rejestr = 0);
