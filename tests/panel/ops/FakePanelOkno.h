/*
 * Stands in for the panel window: one child widget per tree, named by PanelDrzewoNazwa, under a
 * single parent widget. Tests set the active tree, the selection per tree, the description, the
 * component flag and the chosen employee directly. Calls that would change the panel are recorded
 * as text instead: tree rebuilds in call order, trees whose selection was cleared, and the last
 * tree given focus.
 */
#pragma once

#include "PanelSprzetOkno.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

// The panel as the item commands and the drops see it, with what they asked of it recorded.
class FakePanelOkno : public IPanelSprzetOkno
{
public:
    FakePanelOkno()
    {
        for (PanelDrzewo d : {PanelDrzewo::Sprzet, PanelDrzewo::Magazyn, PanelDrzewo::Kosz}) {
            auto* w = new QWidget(&okno);
            w->setObjectName(PanelDrzewoNazwa(d));
            drzewa.insert(d, w);
        }
    }

    QWidget* PanelOkno() override { return &okno; }
    // With no active tree there is no active control; otherwise it is that tree's child widget.
    QWidget* AktywnaKontrolka() const override { return aktywne ? drzewa.value(*aktywne) : nullptr; }
    std::optional<PanelDrzewo> AktywneDrzewo() const override { return aktywne; }
    // A tree with no selection set gives 0, the default of QHash::value.
    qint32 WybranyPrzedmiot(PanelDrzewo d) const override { return wybrane.value(d); }
    QString WybranyOpis(PanelDrzewo) const override { return opis; }
    bool WybranyMaSkladniki(PanelDrzewo) const override { return skladniki; }
    // True with a positive employee, or with pracownicyBezWyboru set so that a test can have the
    // list present while nothing is chosen.
    bool PracownicyJest() const override { return pracownik > 0 || pracownicyBezWyboru; }
    qint32 PracownikWybrany() const override { return pracownik; }
    void RefreshTree(PanelDrzewo d, qint32 wl, qint32 id) override
    {
        przebudowy << QStringLiteral("%1(%2)#%3").arg(PanelDrzewoNazwa(d)).arg(wl).arg(id);
    }
    void OdznaczWezly(PanelDrzewo d) override { odznaczone << PanelDrzewoNazwa(d); }
    void Fokus(PanelDrzewo d) override { fokus = PanelDrzewoNazwa(d); }

    QWidget okno;
    QHash<PanelDrzewo, QWidget*> drzewa;
    std::optional<PanelDrzewo> aktywne;
    QHash<PanelDrzewo, qint32> wybrane;
    QString opis = QStringLiteral("Laptop");
    bool skladniki = false;
    qint32 pracownik = 0;
    bool pracownicyBezWyboru = false;

    QStringList przebudowy; // "treeSprzet(owner)#item to select", in order
    QStringList odznaczone;
    QString fokus;
};
