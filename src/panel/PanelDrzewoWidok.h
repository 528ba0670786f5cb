#pragma once

#include "PanelDrzewa.h"
#include "SprzetWybor.h"

#include <QTreeView>

class PanelDrzewoModel;

// One item tree of the operational panel ("treeSprzet", "treeMagazyn", "treeKosz"): shows the nodes of
// PanelDrzewoDane with every set expanded and keeps one selected node. Nodes are numbered in display
// order (pre-order); a node's item key, an item's node and a node's index are found in constant time.
class PanelDrzewoWidok : public QTreeView, public ISprzetDrzewo
{
    Q_OBJECT
public:
    explicit PanelDrzewoWidok(const QString& name, QWidget* parent = nullptr);

    // Shows new nodes; selects the node of the item wybierz (0 or not in the tree: no node is selected).
    void Pokaz(PanelDrzewoDane dane, qint32 wybierz);
    // Removes every node.
    void Wyczysc();
    const PanelDrzewoDane& Dane() const;
    PanelDrzewoModel* Model() const { return m_model; }

    // The item key of a node (0 for none) and the node of an item (-1 when not shown).
    qint32 KluczWezla(int wezel) const;
    int WezelKlucza(qint32 indkvi) const;
    // The selected node's item key, 0 for none.
    qint32 WybranyKlucz() const;
    // Makes the node the selected one and scrolls it into view; -1 leaves no node selected.
    void UstawWybrany(int wezel);
    // The node under a point of the viewport, -1 over empty space.
    int WezelPod(const QPoint& pos) const;
    // Colours of one node (invalid colours: the tree's own).
    void UstawKolory(int wezel, const QColor& tekst, const QColor& tlo);
    // Lines and expand buttons for registers with sets ("S"), plain text otherwise.
    void UstawStyl(bool zestawy);

    // ISprzetDrzewo
    QString Nazwa() const override { return objectName(); }
    int LiczbaWezlow() const override;
    QString Klucz(int wezel) const override;
    int Poziom(int wezel) const override;
    bool Podswietlony(int wezel) const override;
    int Wybrany() const override;

private:
    PanelDrzewoModel* m_model;
};
