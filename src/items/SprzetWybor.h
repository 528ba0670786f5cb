#pragma once

#include <QList>
#include <QString>

// The items marked in a panel tree and the order of a tree, kept for the reports printed from the panel.
// Arrays of 32-bit keys with lower bound 0: element 0 holds 0 and is never used, elements 1 to the upper
// bound (size - 1) hold the data; no elements at all before the first filling.

// A tree's content as the arrays read it, so that any tree can hand it over.
class ISprzetDrzewo
{
public:
    virtual ~ISprzetDrzewo() = default;
    virtual QString Nazwa() const = 0;              // the tree's control name ("treeSprzet", ...)
    virtual int LiczbaWezlow() const = 0;           // nodes in display order (each item, then its components)
    virtual QString Klucz(int wezel) const = 0;     // node key: "W" + the item's key
    virtual int Poziom(int wezel) const = 0;        // levels above the node (0 for a root item)
    virtual bool Podswietlony(int wezel) const = 0; // shown in the highlight colour
    virtual int Wybrany() const = 0;                // the selected node, -1 for none
};

struct SprzetTablice
{
    QList<qint32> TabSprzetSel; // the selected item, then the other highlighted items in tree order
    QList<qint32> TabSprzetInd; // every node's item key in tree order
    QList<qint32> TabSprzetPoz; // every node's depth
    QString drzewo_wydruku;     // the tree whose order was stored last
};

// The arrays for the database and register now current: empty after a switch of either.
const SprzetTablice& SprzetTab();

// Fills TabSprzetSel from the tree: upper bound 0 when no node is selected.
void SprzetSelToTab(const ISprzetDrzewo& drzewo);

// Fills TabSprzetInd and TabSprzetPoz from every node of the tree and names the tree in drzewo_wydruku.
void SprzetStrToTab(const ISprzetDrzewo& drzewo);

// Empties all arrays.
void SprzetTabWyczysc();

// The item key of a node key ("W12" gives 12); 0 for anything else.
qint32 SprzetKluczWezla(const QString& klucz);
