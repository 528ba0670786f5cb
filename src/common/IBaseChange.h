#pragma once

#include <QtGlobal>

// A window that reloads itself (a list or dictionary window, a dialog) or closes (a card) after the
// working database was switched or connected again (a repair, a compaction, a restored copy, ...). The
// main window calls it on every loaded window of the kinds "kar", "slo", "dok" and "daj", and on the
// register parameters dialog.
class IBaseChange
{
public:
    virtual ~IBaseChange() = default;
    virtual void BaseChange() = 0;
};

// The number of the working database's connection: every connection made takes the next one. Rows read
// under another number came through a connection closed since.
quint64 BazaPolaczenieNumer();
void BazaPolaczenieNastepne();
