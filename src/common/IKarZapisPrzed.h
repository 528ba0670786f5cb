#pragma once

#include <QtGlobal>

// A list told by a card, just before it writes an existing row, which row that is: the list can then take
// the reload that follows the save (KarRefreshRow with "Popraw" and that key) as the change of that one row.
class IKarZapisPrzed
{
public:
    virtual ~IKarZapisPrzed() = default;
    virtual void KarZapisPrzed(qint32 klucz) = 0;
};
