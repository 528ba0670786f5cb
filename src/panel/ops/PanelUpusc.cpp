/*
 * Handles a panel drop in two steps. PanelUpusc reads only its input. It decides which store
 * procedure to call, with which item, owners and parents, and which trees to rebuild in which
 * order. PanelUpuscWykonaj then checks the edit right again, and checks that the item still
 * belongs to its source owner in the current register. It calls the procedure, shows the store's
 * refusals, and rebuilds the trees and moves focus only when the move was saved. A decision with
 * ruch Brak does nothing, and blednaStruktura only shows its message.
 */
#include "PanelUpusc.h"

#include "ErrorShow.h"
#include "ModSysBaza.h"
#include "ModSysUprawnienia.h"
#include "PanelSprzetOkno.h"
#include "PrzedmiotPrzenies.h"
#include "RejestrBiezacy.h"
#include "desktop/IDesktop.h"

namespace {

using enum PanelDrzewo;

qint32 wlasciciel(PanelDrzewo d, qint32 e)
{
    return PanelDrzewoWlasciciel(d, e);
}

PanelUpuscDecyzja naListe(const PanelUpuscWejscie& we)
{
    PanelUpuscDecyzja d;
    // Nothing happens when the list is empty or no employee is under the drop highlight.
    if (!we.pracownicy || we.t <= 0)
        return d;
    const qint32 z = wlasciciel(we.zrodlo, we.e);
    // Dropping an item from employee 12's tree onto employee 12 changes nothing.
    if (we.zrodlo == Sprzet && we.t == we.e)
        return d;
    // Only a root changes hands this way: a component's set stays with the old owner.
    if (we.o > 0) {
        d.blednaStruktura = true;
        return d;
    }
    // The item stays a root (both parents are o, which is 0 here). Only the source tree is
    // rebuilt: from the warehouse to employee 7, z is WlascicielMagazyn, na is 7, and the
    // warehouse is rebuilt.
    d.ruch = PanelRuch::DropSprzet;
    d.x = we.x;
    d.z = z;
    d.na = we.t;
    d.staryParent = we.o;
    d.nowyParent = we.o;
    d.przebuduj = {{we.zrodlo, z}};
    return d;
}

} // namespace

PanelUpuscDecyzja PanelUpusc(const PanelUpuscWejscie& we)
{
    if (we.cel == PanelCel::Pracownicy)
        return naListe(we);

    PanelUpuscDecyzja d;
    // Subtracting 1 maps the three tree targets onto PanelDrzewo, relying on PanelCel listing them
    // after Pracownicy in PanelDrzewo's order.
    const PanelDrzewo cel = PanelDrzewo(int(we.cel) - 1);
    // In a register of kind "L" the new parent is always 0, so the item becomes a root.
    const qint32 p = we.lista ? 0 : we.p;
    const bool tenSam = cel == we.zrodlo;
    // The employee tree takes items only while it shows an employee.
    if (cel == Sprzet && (!we.pracownicy || we.e <= 0))
        return d;
    // Dropping a node onto itself in its own tree does nothing.
    if (tenSam && p == we.x)
        return d;
    d.x = we.x;
    d.z = wlasciciel(we.zrodlo, we.e);
    d.na = wlasciciel(cel, we.e);
    // An item from another tree comes as a root of its own: its old parent cannot be the new one.
    d.staryParent = tenSam || cel == Sprzet ? we.o : -1;
    d.nowyParent = p;
    d.ruch = cel == Sprzet    ? PanelRuch::DropSprzet
             : cel == Magazyn ? PanelRuch::DropMagazyn
                              : PanelRuch::DropKosz;
    // Within one tree only that tree is rebuilt, and focus does not move.
    if (tenSam) {
        d.przebuduj = {{cel, d.na}};
        return d;
    }
    // The employee tree is rebuilt first, then the warehouse; the bin before the warehouse.
    const auto kolejnosc = [](PanelDrzewo a) { return a == Sprzet ? 0 : a == Kosz ? 1 : 2; };
    d.przebuduj = {{we.zrodlo, d.z}, {cel, d.na}};
    // Bin to employee tree gives {bin, employee}; since 0 < 1 it swaps, and the employee tree is
    // rebuilt first. Warehouse to bin swaps too (1 < 2).
    if (kolejnosc(cel) < kolejnosc(we.zrodlo))
        std::swap(d.przebuduj[0], d.przebuduj[1]);
    d.fokus = cel;
    return d;
}

namespace {

QString nazwaRuchu(PanelRuch r)
{
    // Used only in error names; Brak reports as "DropSprzet".
    switch (r) {
    case PanelRuch::DropMagazyn:
        return QStringLiteral("DropMagazyn");
    case PanelRuch::DropKosz:
        return QStringLiteral("DropKosz");
    default:
        break;
    }
    return QStringLiteral("DropSprzet");
}

// The dragged item is still an item of the source owner in the current register.
bool nadalTam(qint32 x, qint32 z)
{
    // Matches the item, the current register and the source owner.
    jet::Recordset rs = BazaDatabase.OpenRecordset(
        QStringLiteral("SELECT indkvi FROM kvkar WHERE indkvi = ? And indrkv = ? And indpra = ?"),
        {x, RejestrBiezacy.Indrkv, z}, jet::dbOpenForwardOnly);
    const bool jest = !rs.Eof();
    rs.Close();
    return jest;
}

void strukturaKomunikat()
{
    Desktop().MsgBox(SprzetBlednaStrukturaTekst, Msg::Exclamation | Msg::OK);
}

} // namespace

bool PanelUpuscWykonaj(const PanelUpuscDecyzja& d, IPanelSprzetOkno& okno)
{
    if (d.blednaStruktura) {
        strukturaKomunikat();
        return false;
    }
    if (d.ruch == PanelRuch::Brak)
        return false;
    SprzetWynik wynik = SprzetWynik::BezZmian;
    try {
        // Both checks run again because the drop is carried out after the drag ended. A failure
        // returns false without a message.
        if (!SprzetEdycjaDozwolona(RejestrBiezacy.Indrkv) || !nadalTam(d.x, d.z))
            return false;
        switch (d.ruch) {
        case PanelRuch::DropSprzet:
            wynik = DropSprzet(d.x, d.z, d.na, d.staryParent, d.nowyParent);
            break;
        case PanelRuch::DropMagazyn:
            wynik = DropMagazyn(d.x, d.z, d.staryParent, d.nowyParent);
            break;
        default:
            wynik = DropKosz(d.x, d.z, d.staryParent, d.nowyParent);
            break;
        }
    } catch (...) {
        // Gives error names such as "Panel operacyjny:DropKosz".
        ErrorShow(PanelTytul + u':' + nazwaRuchu(d.ruch));
        return false;
    }
    if (wynik == SprzetWynik::BlednaStruktura)
        strukturaKomunikat();
    else if (wynik == SprzetWynik::NieWlasny)
        Desktop().MsgBox(UprWlasneTekst, Msg::Exclamation | Msg::OK);
    if (wynik != SprzetWynik::Zapisany)
        return false;
    // Each tree is rebuilt for its owner, selecting the dragged item.
    for (const auto& [drzewo, wl] : d.przebuduj)
        okno.RefreshTree(drzewo, wl, d.x);
    if (d.fokus)
        okno.Fokus(*d.fokus);
    return true;
}
