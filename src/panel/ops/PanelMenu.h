#pragma once

#include "PanelZaznaczenie.h"

#include <QList>
#include <QString>

// What the tree pop-up menu "mnuRsprzet" depends on at the moment it opens.
struct PanelMenuWejscie
{
    PanelDrzewo drzewo = PanelDrzewo::Sprzet;
    bool wybrany = false;    // the tree has a selected node
    bool schowek = false;    // an item was copied (copy_indkvi > 0)
    bool pracownicy = false; // the employee list has entries
    bool edycja = false;     // the user may edit the current register
    bool druk = false;       // the user may print
    bool magazyn = false;    // the warehouse pane is shown
    bool kosz = false;       // the bin pane is shown
};

// One entry of the menu: its name in the main window, enabled, and for the two pane entries the check.
struct PanelMenuPozycja
{
    QString nazwa;
    bool wlaczona = true;
    bool zaznaczalna = false;
    bool zaznaczona = false;
};

// Every entry is computed at each opening, so an entry disabled once comes back when it applies again.
QList<PanelMenuPozycja> PanelMenuSprzet(const PanelMenuWejscie& we);
