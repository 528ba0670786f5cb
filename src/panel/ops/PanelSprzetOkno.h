#pragma once

#include "PanelZaznaczenie.h"

#include <QString>
#include <optional>

class QWidget;

// What the item commands and the drops need of the panel window.
class IPanelSprzetOkno
{
public:
    virtual ~IPanelSprzetOkno() = default;
    // The panel itself: the opener of the item card and the owner of its dialogs.
    virtual QWidget* PanelOkno() = 0;
    // The panel's active control, and the tree it is (none when it is no tree).
    virtual QWidget* AktywnaKontrolka() const = 0;
    virtual std::optional<PanelDrzewo> AktywneDrzewo() const = 0;
    // The item of the tree's selected node (0 when none), its caption and whether it has child nodes.
    virtual qint32 WybranyPrzedmiot(PanelDrzewo drzewo) const = 0;
    virtual QString WybranyOpis(PanelDrzewo drzewo) const = 0;
    virtual bool WybranyMaSkladniki(PanelDrzewo drzewo) const = 0;
    // The employee list has entries; the key of the selected employee (0 when none).
    virtual bool PracownicyJest() const = 0;
    virtual qint32 PracownikWybrany() const = 0;
    // Rebuilds one tree for the owner, selecting the item (0 keeps the selection); the employee tree stays
    // empty for an owner below 1.
    virtual void RefreshTree(PanelDrzewo drzewo, qint32 wlasciciel, qint32 indkvi) = 0;
    // Clears the highlight and the drop highlight of a tree.
    virtual void OdznaczWezly(PanelDrzewo drzewo) = 0;
    virtual void Fokus(PanelDrzewo drzewo) = 0;
};

// The panel's caption, the first part of the names its errors are reported under.
inline const QString PanelTytul = QStringLiteral("Panel operacyjny");
