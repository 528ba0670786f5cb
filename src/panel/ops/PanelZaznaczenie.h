#pragma once

#include <QList>
#include <QString>
#include <optional>

// The three item trees of the operational panel.
enum class PanelDrzewo { Sprzet, Magazyn, Kosz };

// The tree's control name: "treeSprzet", "treeMagazyn", "treeKosz".
QString PanelDrzewoNazwa(PanelDrzewo drzewo);
// The tree of a control name; none for any other name.
std::optional<PanelDrzewo> PanelDrzewoZNazwy(const QString& nazwa);
// The owner a tree shows: the selected employee, the warehouse 0 or the bin -1.
qint32 PanelDrzewoWlasciciel(PanelDrzewo drzewo, qint32 pracownik);

// The multi-selection of one tree, kept by node position: the highlighted nodes, the tree's selected node
// (separate from the highlight), the anchor of Ctrl+click and the drop highlight. Positions count the
// nodes in display order from 0; -1 is none.
class PanelZaznaczenieDrzewa
{
public:
    int LiczbaWezlow() const { return int(m_podswietlone.size()); }
    bool Podswietlony(int wezel) const;
    int Wybrany() const { return m_wybrany; }
    // The node that was selected after the last click (or rebuild); always a position, never an item key.
    int Ostatni() const { return m_ostatni; }
    int Upuszczenie() const { return m_upuszczenie; }

    // After the tree was rebuilt: no highlight, no drop highlight, the anchor on the node now selected.
    void Przebuduj(int liczbaWezlow, int wybrany);
    // The press makes the node under the pointer the selected one (-1 over empty space).
    void Wybierz(int wezel);
    // The anchor on a node (the one a rebuild selected), the highlight kept.
    void KotwicaUstaw(int wezel) { m_ostatni = poprawny(wezel) ? wezel : -1; }
    // The click rule: without Ctrl the highlight goes; with Ctrl the clicked node joins the highlight with
    // the node clicked before, or leaves it when it was highlighted.
    void ZaznaczWezel(bool ctrl);
    // Clears the highlight and the drop highlight.
    void OdznaczWezly();
    void UpuszczenieUstaw(int wezel);
    void Podswietl(int wezel, bool on);

private:
    bool poprawny(int wezel) const { return wezel >= 0 && wezel < m_podswietlone.size(); }

    QList<bool> m_podswietlone;
    int m_wybrany = -1;
    int m_ostatni = -1;
    int m_upuszczenie = -1;
};

// The three trees together: a click in one clears the highlight of the other two.
class PanelZaznaczenie
{
public:
    PanelZaznaczenieDrzewa& Drzewo(PanelDrzewo drzewo) { return m_drzewa[int(drzewo)]; }
    const PanelZaznaczenieDrzewa& Drzewo(PanelDrzewo drzewo) const { return m_drzewa[int(drzewo)]; }
    void Klik(PanelDrzewo drzewo, bool ctrl);

private:
    PanelZaznaczenieDrzewa m_drzewa[3];
};
