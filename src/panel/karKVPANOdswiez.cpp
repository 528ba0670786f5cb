// The panel's refreshing: the employee list and the three trees.
#include "karKVPAN.h"

#include "DzError.h"
#include "ErrorShow.h"
#include "MousePointer.h"
#include "PanelDrzewa.h"
#include "PanelDrzewoWidok.h"
#include "PanelPracownicy.h"
#include "PanelPracownicyModel.h"
#include "RejestrBiezacy.h"

#include <QCoreApplication>

// Registers of kind "S" pass true to all three trees' UstawStyl, and any other kind passes false,
// so the trees always share one style.
void karKVPAN::UstawKolumny()
{
    const bool zestawy = RejestrBiezacy.Rodzaj == QLatin1String("S");
    for (PanelDrzewoWidok* t : {m_treeSprzet, m_treeMagazyn, m_treeKosz})
        t->UstawStyl(zestawy);
}

// The employee tree is read for the selected employee's key, the bin for -1, and the warehouse or
// any other tree for 0.
qint32 karKVPAN::Wlasciciel(const PanelDrzewoWidok* tree) const
{
    if (tree == m_treeSprzet)
        return m_lstPracownik->WybranyKlucz();
    return tree == m_treeKosz ? -1 : 0;
}

// Returns nullptr when no tree has that object name.
PanelDrzewoWidok* karKVPAN::Drzewo(const QString& name) const
{
    for (PanelDrzewoWidok* t : {m_treeSprzet, m_treeMagazyn, m_treeKosz})
        if (t->objectName() == name)
            return t;
    return nullptr;
}

void karKVPAN::RefreshTree(PanelDrzewoWidok* tree, qint32 wlasciciel, qint32 wybierz)
{
    if (!tree)
        return;
    MousePointerBusy();
    // An explicit item to select wins. Otherwise the tree's current selection survives the
    // rebuild: wybierz 0 with key 57 selected reselects 57.
    const qint32 klucz = wybierz > 0 ? wybierz : tree->WybranyKlucz();
    tree->Wyczysc();
    // The owner is remembered even when empty, as 0, so KarRefresh can tell whether the selected
    // employee changed since the last rebuild.
    if (tree == m_treeSprzet)
        m_sprzetWlasciciel = wlasciciel < 1 ? 0 : wlasciciel;
    // With no employee, the employee tree is left cleared and the store is not read.
    if (tree == m_treeSprzet && wlasciciel < 1) {
        MousePointerDefault();
        return;
    }
    try {
        tree->Pokaz(PanelDrzewoCzytaj(RejestrBiezacy, wlasciciel), klucz);
    } catch (...) {
        // On failure the cursor is restored before the message, and the tree stays cleared.
        MousePointerDefault();
        ErrorShow(QStringLiteral("RefreshTree"));
        return;
    }
    // Lets pending events, such as painting the rebuilt tree, run before the cursor is restored.
    QCoreApplication::processEvents();
    MousePointerDefault();
}

void karKVPAN::KarRefresh(bool UseFilter, const QString&, const QString&, const QString&, const QString&)
{
    try {
        MousePointerBusy();
        m_lstPracownik->Wczytaj();
        MousePointerDefault();
        // The employee tree always shows the employee now selected, so that no command takes another
        // owner than the one on the screen.
        const qint32 wybrany = m_lstPracownik->WybranyKlucz();
        // With the filter, the employee tree is rebuilt only when the selection moved. For
        // example, if employee 12 is still selected after the reload and m_sprzetWlasciciel is 12,
        // it is skipped. The warehouse and the bin are rebuilt only without the filter.
        if (!UseFilter || wybrany != m_sprzetWlasciciel)
            RefreshTree(m_treeSprzet, wybrany, 0);
        if (UseFilter)
            return;
        RefreshTree(m_treeMagazyn, 0, 0);
        RefreshTree(m_treeKosz, -1, 0);
    } catch (...) {
        MousePointerDefault();
        ErrorShow(Tytul() + QStringLiteral(":KarRefresh"));
    }
}

void karKVPAN::KarRefreshTree(QWidget* tree, qint32 selKvi)
{
    // A widget that is none of the three trees does nothing. selKvi is the item to select after
    // the rebuild.
    if (tree == m_treeSprzet)
        RefreshTree(m_treeSprzet, m_lstPracownik->WybranyKlucz(), selKvi);
    else if (tree == m_treeMagazyn)
        RefreshTree(m_treeMagazyn, 0, selKvi);
    else if (tree == m_treeKosz)
        RefreshTree(m_treeKosz, -1, selKvi);
}

void karKVPAN::KarRefreshRow(const QString& opcja, const QVariant& key, qint32 kvi)
{
    MousePointerBusy();
    const QString pracownik = key.isNull() ? QString() : key.toString();
    qint32 wybierz = 0;
    // The key text is trimmed and parsed. A non-number, or a key missing from the list, leaves the
    // list selection alone and keeps wybierz at 0, so kvi is selected only when its employee was
    // found.
    if (!pracownik.isEmpty()) {
        bool liczba = false;
        const qint32 indpra = pracownik.trimmed().toInt(&liczba);
        const int row = liczba ? m_lstPracownik->Model()->WierszKlucza(indpra) : -1;
        if (row >= 0) {
            m_lstPracownik->UstawWybrany(row);
            wybierz = kvi;
        }
    }
    RefreshTree(m_treeSprzet, m_lstPracownik->WybranyKlucz(), wybierz);
    // The option "pracownik" rebuilds only the employee tree.
    if (opcja != QLatin1String("pracownik")) {
        RefreshTree(m_treeMagazyn, 0, 0);
        RefreshTree(m_treeKosz, -1, 0);
    }
    MousePointerDefault();
}
