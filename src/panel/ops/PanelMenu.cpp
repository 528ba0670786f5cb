#include "PanelMenu.h"

QList<PanelMenuPozycja> PanelMenuSprzet(const PanelMenuWejscie& we)
{
    const bool pracownika = we.drzewo == PanelDrzewo::Sprzet;
    const bool wklej = we.schowek && (!pracownika || we.pracownicy);
    return {
        {QStringLiteral("mnuRSprzNowy"), we.edycja},
        // The card refuses saving to a user who may only view; only the employee tree withholds it.
        {QStringLiteral("mnuRSprzWlas"), we.wybrany && (we.edycja || !pracownika)},
        {QStringLiteral("mnuRSprzUsun"), we.wybrany && we.edycja},
        {QStringLiteral("mnuRSprzPodziel"), we.edycja},
        {QStringLiteral("mnuRSprzDrukuj"), !pracownika || we.druk},
        {QStringLiteral("mnuRSprzKopiuj"), we.wybrany && we.edycja},
        {QStringLiteral("mnuRSprzWklej"), wklej && we.edycja},
        {QStringLiteral("mnuRSprzPanelMagazyn"), true, true, we.magazyn},
        {QStringLiteral("mnuRSprzPanelKosz"), true, true, we.kosz},
    };
}
