#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <vector>

struct RejestrBiezacyRekord;

// The item trees of the operational panel without widgets: one owner's items of one register read in one
// query and laid out as nodes in display order.

// One item as the tree reads it; the texts as the recordset helpers turn values into text.
struct PanelWiersz
{
    qint32 indkvi = 0;
    qint32 parent = 0; // 0 for none
    bool maParent = false;
    qint32 ikona = 0;
    QString nazwa;
    QString numkvi, numkat, numser;
    QString ilosc, indjed, cenazak;
};

// One node of a tree.
struct PanelWezel
{
    qint32 indkvi = 0;
    qint32 ikona = 0;
    int rodzic = -1;    // the parent node, -1 for a root
    int poziom = 0;     // levels above the node
    int wiersz = 0;     // place among the parent's children, or among the roots
    bool petla = false; // not reached from a root: listed after the roots, bare name, no components
    QList<int> dzieci;  // the child nodes in order
    QString opis;
};

// A tree's nodes in pre-order: the roots sorted by name, each followed by its whole subtree (siblings by
// name), then the items no root reaches, sorted by name.
struct PanelDrzewoDane
{
    QList<PanelWezel> wezly;
    QList<int> korzenie;
    QHash<qint32, int> wezelKlucza;

    // The node of an item, -1 when it is not in the tree.
    int Wezel(qint32 indkvi) const { return wezelKlucza.value(indkvi, -1); }
    // "W" + the item's key.
    QString Klucz(int wezel) const;
};

// The caption of a node: the name, then in brackets what the register's display switches show (register,
// catalogue and serial numbers, quantity with unit, price in zł).
QString WezelOpis(const QString& nazwa, const PanelWiersz& w, const RejestrBiezacyRekord& rejestr);

// Lays the items out. Siblings go by Polish name order (equal names by key). An item whose parent chain
// does not reach a root of these rows (a parent loop of any length, a set of another owner or register, a
// set that is gone) is listed after the roots; nothing is left out and nothing is visited twice.
PanelDrzewoDane PanelDrzewoUloz(const std::vector<PanelWiersz>& wiersze, const RejestrBiezacyRekord& rejestr);

// Reads the items of the owner in the current register of the connection (one query) and lays them out.
// Failures pass to the caller.
PanelDrzewoDane PanelDrzewoCzytaj(const RejestrBiezacyRekord& rejestr, qint32 wlasciciel);
