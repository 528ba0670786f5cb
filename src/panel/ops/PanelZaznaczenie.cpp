/*
 * Maps the three trees to their widget object names and owners, and keeps each tree's selection
 * state. That state is a flag per node for highlighting, the selected node, the last clicked node
 * serving as anchor, and the drop highlight, all node indices with -1 meaning none. Przebuduj must
 * run whenever a tree is rebuilt, so the flags match its node count, and indices that poprawny
 * rejects are treated as none. PanelZaznaczenie keeps one such state per tree, and a click in one
 * tree clears the highlights of the other two.
 */
#include "PanelZaznaczenie.h"

#include "PrzedmiotyWspolne.h"

namespace {

const QString Nazwy[] = {QStringLiteral("treeSprzet"), QStringLiteral("treeMagazyn"),
                         QStringLiteral("treeKosz")};

} // namespace

QString PanelDrzewoNazwa(PanelDrzewo drzewo)
{
    // The enum value indexes the names: 0 is treeSprzet, 1 treeMagazyn, 2 treeKosz.
    return Nazwy[int(drzewo)];
}

std::optional<PanelDrzewo> PanelDrzewoZNazwy(const QString& nazwa)
{
    // An unknown name gives nullopt.
    for (int i = 0; i < 3; ++i) {
        if (nazwa == Nazwy[i])
            return PanelDrzewo(i);
    }
    return std::nullopt;
}

qint32 PanelDrzewoWlasciciel(PanelDrzewo drzewo, qint32 pracownik)
{
    switch (drzewo) {
    // Only the employee tree uses the employee's key; the warehouse and the bin have fixed owners.
    case PanelDrzewo::Sprzet:
        return pracownik;
    case PanelDrzewo::Magazyn:
        return WlascicielMagazyn;
    case PanelDrzewo::Kosz:
        break;
    }
    return WlascicielKosz;
}

bool PanelZaznaczenieDrzewa::Podswietlony(int wezel) const
{
    return poprawny(wezel) && m_podswietlone[wezel];
}

void PanelZaznaczenieDrzewa::Przebuduj(int liczbaWezlow, int wybrany)
{
    // A negative count gives an empty list, and all highlights and the drop highlight are reset.
    m_podswietlone = QList<bool>(qMax(0, liczbaWezlow), false);
    m_wybrany = poprawny(wybrany) ? wybrany : -1;
    m_ostatni = m_wybrany;
    m_upuszczenie = -1;
}

void PanelZaznaczenieDrzewa::Wybierz(int wezel)
{
    m_wybrany = poprawny(wezel) ? wezel : -1;
}

void PanelZaznaczenieDrzewa::ZaznaczWezel(bool ctrl)
{
    // A plain click, or a Ctrl+click with no anchor and nothing highlighted, clears every
    // highlight and the drop highlight; the selected node stays.
    if (!ctrl || (!poprawny(m_ostatni) && !m_podswietlone.contains(true))) {
        OdznaczWezly();
    } else if (m_wybrany >= 0 && m_podswietlone[m_wybrany]) {
        // A Ctrl+click on a highlighted node takes it out of the selection.
        m_podswietlone[m_wybrany] = false;
        m_wybrany = -1;
    } else if (m_wybrany >= 0) {
        // The anchor is gone when a Ctrl+click took the last clicked node out; the others stay.
        if (poprawny(m_ostatni))
            m_podswietlone[m_ostatni] = true;
        // With anchor 2, a Ctrl+click on node 5 highlights both 2 and 5.
        m_podswietlone[m_wybrany] = true;
    }
    // The clicked node becomes the anchor, or -1 after it was taken out.
    m_ostatni = m_wybrany;
}

void PanelZaznaczenieDrzewa::OdznaczWezly()
{
    // The selected node is kept.
    m_podswietlone.fill(false);
    m_upuszczenie = -1;
}

void PanelZaznaczenieDrzewa::UpuszczenieUstaw(int wezel)
{
    m_upuszczenie = poprawny(wezel) ? wezel : -1;
}

void PanelZaznaczenieDrzewa::Podswietl(int wezel, bool on)
{
    if (poprawny(wezel))
        m_podswietlone[wezel] = on;
}

void PanelZaznaczenie::Klik(PanelDrzewo drzewo, bool ctrl)
{
    // Highlights in the other two trees are cleared before the click is applied.
    for (int i = 0; i < 3; ++i) {
        if (i != int(drzewo))
            m_drzewa[i].OdznaczWezly();
    }
    Drzewo(drzewo).ZaznaczWezel(ctrl);
}
