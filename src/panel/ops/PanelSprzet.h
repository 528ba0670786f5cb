#pragma once

#include "PanelSprzetOkno.h"

// The panel's item commands on the item selected in the active tree: new and edit open the item card,
// delete moves to the bin (and deletes from the bin for good), copy and paste duplicate an item with its
// components, split opens "Podziel przedmiot". Delete, paste and split act only for a user who may edit
// the current register. The paste buffer is the panel's own.
class PanelSprzet
{
public:
    // copyIndkvi: the item to paste (0 or less: none); copyIndpra: its owner when it was copied.
    PanelSprzet(IPanelSprzetOkno& okno, qint32& copyIndkvi, qint32& copyIndpra)
        : copy_indkvi(copyIndkvi), copy_indpra(copyIndpra), m_okno(okno)
    {
    }

    void SprzetNowy();
    void SprzetPopraw();
    void SprzetUsun();
    void SprzetKopiuj();
    void SprzetWklej();
    void SprzetPodziel();

    qint32& copy_indkvi;
    qint32& copy_indpra;

private:
    // The active tree's selected item, 0 when none (or the active control is no tree).
    qint32 wybrany() const;
    qint32 wlasciciel(PanelDrzewo drzewo) const;

    IPanelSprzetOkno& m_okno;
};

// The messages of the item commands.
inline const QString SprzetUsunStrukturaTekst =
    QStringLiteral("Próba utworzenia błędnej struktury. Element nie zostanie usunięty.");
inline const QString SprzetPodzielSkladnikiTekst =
    QStringLiteral("Nie można podzielić przedmiotu, który ma przypisane elementy. Usuń lub przesuń elementy "
                   "przypisane do przedmiotu i spróbuj ponownie.");
