#pragma once

#include "PanelZaznaczenie.h"

#include <QList>
#include <optional>
#include <utility>

class IPanelSprzetOkno;

// Where a panel drag is dropped: the employee list or one of the three trees.
enum class PanelCel { Pracownicy, Sprzet, Magazyn, Kosz };

// A drop as the drop handler sees it.
struct PanelUpuscWejscie
{
    PanelDrzewo zrodlo = PanelDrzewo::Sprzet;
    PanelCel cel = PanelCel::Pracownicy;
    qint32 x = 0;            // the dragged item
    qint32 e = 0;            // the employee selected when the drag started (0: none)
    qint32 o = 0;            // the dragged node's parent item (0: a root)
    qint32 p = 0;            // the item under the target tree's drop highlight (0: none)
    qint32 t = 0;            // the employee under the list's drop highlight (0: none)
    bool pracownicy = false; // the employee list has entries
    bool lista = false;      // the register is of kind "L": a drop never makes a component
};

// The store's move procedure to call.
enum class PanelRuch { Brak, DropSprzet, DropMagazyn, DropKosz };

// What a drop does: the move with its arguments (DropMagazyn and DropKosz take no target owner), the
// structure refusal, the trees to rebuild with their owners (selecting the item), and the tree to focus.
struct PanelUpuscDecyzja
{
    PanelRuch ruch = PanelRuch::Brak;
    qint32 x = 0, z = 0, na = 0, staryParent = 0, nowyParent = 0;
    bool blednaStruktura = false;
    QList<std::pair<PanelDrzewo, qint32>> przebuduj;
    std::optional<PanelDrzewo> fokus;
};

PanelUpuscDecyzja PanelUpusc(const PanelUpuscWejscie& we);

// Carries out a decision after the drag has ended: the edit right and the dragged row are checked again,
// the store moves the item, and the trees are rebuilt only when it moved. A refused structure shows its
// message; a database error goes to ErrorShow under the panel's caption and the procedure's name.
// True when the item moved.
bool PanelUpuscWykonaj(const PanelUpuscDecyzja& d, IPanelSprzetOkno& okno);
