#pragma once

#include <QtGlobal>

// A list told by a card, just before it writes an existing row, which row that is: the list can then take
// the reload that follows the save (KarRefreshRow with "Popraw" and that key) as the change of that one row.
// KarNowyPrzed: the card opened for a new row, which the list will look for after the save.
class IKarZapisPrzed
{
public:
    virtual ~IKarZapisPrzed() = default;
    virtual void KarZapisPrzed(qint32 klucz) = 0;
    virtual void KarNowyPrzed() = 0;
};
