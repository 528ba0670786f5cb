/*
 * Runs the panel's item commands through the IPanelSprzetOkno interface. Each command asks the
 * window for the active tree and its selected item, checks the edit right for the current
 * register, then opens the item card, calls the store or opens the split dialog. Afterwards it
 * asks the window to rebuild the trees involved, selecting the affected item. Owners come from
 * PanelDrzewoWlasciciel: the selected employee for the employee tree and fixed owners for the
 * warehouse and the bin. The copy buffer is two integers held by reference, so copy, split and
 * paste share whatever variables the constructor was given.
 */
#include "PanelSprzet.h"

#include "ErrorShow.h"
#include "IMainWindow.h"
#include "ModPrgFun.h"
#include "ModPrgRejestr.h"
#include "ModSysBaza.h"
#include "ModSysUprawnienia.h"
#include "MousePointer.h"
#include "PrzedmiotKarta.h"
#include "PrzedmiotKopia.h"
#include "PrzedmiotPrzenies.h"
#include "PrzedmiotUsun.h"
#include "PrzedmiotyWspolne.h"
#include "RejestrBiezacy.h"
#include "desktop/IDesktop.h"
#include "frmPodziel.h"

#include <QWidget>

namespace {

QWidget* glowneOkno(QWidget* zapas)
{
    IMainWindow* m = MainWindow();
    // Uses the main window's form when both exist, otherwise the given widget.
    return m && m->MainForm() ? m->MainForm() : zapas;
}

} // namespace

qint32 PanelSprzet::wybrany() const
{
    const std::optional<PanelDrzewo> d = m_okno.AktywneDrzewo();
    // Returns 0 when the active control is no tree.
    return d ? m_okno.WybranyPrzedmiot(*d) : 0;
}

qint32 PanelSprzet::wlasciciel(PanelDrzewo drzewo) const
{
    // The employee tree's owner is the selected employee only while the list has entries;
    // otherwise it is 0.
    return PanelDrzewoWlasciciel(drzewo, m_okno.PracownicyJest() ? m_okno.PracownikWybrany() : 0);
}

void PanelSprzet::SprzetNowy()
{
    // A failing guard returns before the cursor reset at the end.
    if (!RejestrWymagany() || !SprzetEdycjaSprawdz(RejestrBiezacy.Indrkv))
        return;
    IgnoreErrors("a new item card that cannot be opened is no loss of data", [this] {
        const std::optional<PanelDrzewo> d = m_okno.AktywneDrzewo();
        const qint32 id = wybrany();
        QVariant wl;
        // An owner is passed only when a tree is active and it is not the employee tree with an
        // empty list. Otherwise wl stays null; for the warehouse it becomes WlascicielMagazyn.
        if (d && (*d != PanelDrzewo::Sprzet || m_okno.PracownicyJest()))
            wl = wlasciciel(*d);
        QVariant parent;
        // In a register of kind "S" the selected item becomes the new item's parent, which is 0
        // when nothing is selected.
        if (RejestrBiezacy.Rodzaj == u"S")
            parent = id;
        PrzedmiotKartaPokaz(m_okno.PanelOkno(), QStringLiteral("Nowy"), 0, m_okno.AktywnaKontrolka(), wl,
                            parent);
    });
    // Runs even when the card could not be opened.
    MousePointerDefault();
}

void PanelSprzet::SprzetPopraw()
{
    QWidget* kontrolka = m_okno.AktywnaKontrolka();
    try {
        const qint32 id = wybrany();
        // With no selected item, the command ends silently.
        if (id <= 0)
            return;
        PrzedmiotKartaPokaz(m_okno.PanelOkno(), QStringLiteral("Popraw"), id, kontrolka);
    } catch (...) {
        MousePointerDefault();
        // The error name carries the active control's object name, for example
        // "treeMagazyn:SprzetPopraw".
        ErrorShow((kontrolka ? kontrolka->objectName() : QString()) + QStringLiteral(":SprzetPopraw"),
                  QString());
    }
}

void PanelSprzet::SprzetUsun()
{
    const std::optional<PanelDrzewo> d = m_okno.AktywneDrzewo();
    if (!d)
        return;
    const qint32 id = m_okno.WybranyPrzedmiot(*d);
    // Needs a selected item with key 1 or more and the edit right.
    if (id < 1 || !SprzetEdycjaSprawdz(RejestrBiezacy.Indrkv))
        return;
    const QString opis = m_okno.WybranyOpis(*d);
    // The question mentions components when the node has child nodes.
    const QString pytanie =
        m_okno.WybranyMaSkladniki(*d)
            ? QStringLiteral("Usuwany przedmiot: ") + opis +
                  QStringLiteral(" posiada elementy składowe. Usunąć przedmiot wraz z elementami?")
            : QStringLiteral("Usunąć przedmiot: ") + opis + u'?';
    if (Desktop().MsgBox(pytanie, Msg::YesNo | Msg::Question | Msg::Default2) != MsgAnswer::Yes)
        return;
    MousePointerBusy();
    try {
        // In the bin, KoszUsun deletes the item, and only a saved result rebuilds the bin.
        if (*d == PanelDrzewo::Kosz) {
            const SprzetWynik w = KoszUsun(id);
            if (w == SprzetWynik::MaSkladniki)
                Desktop().MsgBox(SprzetUsunStrukturaTekst, Msg::Exclamation | Msg::OK);
            else if (w == SprzetWynik::NieWlasny)
                Desktop().MsgBox(UprWlasneTekst, Msg::Exclamation | Msg::OK);
            else if (w == SprzetWynik::Zapisany)
                m_okno.RefreshTree(PanelDrzewo::Kosz, WlascicielKosz, id);
        } else {
            // From the other trees the item moves to the bin with DropKosz, passing -1 as the old
            // parent and 0 as the new one. If DropKosz throws, the error is shown, w stays
            // BezZmian and nothing is rebuilt.
            const qint32 z = wlasciciel(*d);
            SprzetWynik w = SprzetWynik::BezZmian;
            try {
                w = DropKosz(id, z, -1, 0);
            } catch (...) {
                ErrorShow(PanelTytul + QStringLiteral(":DropKosz"), QString());
            }
            if (w == SprzetWynik::NieWlasny)
                Desktop().MsgBox(UprWlasneTekst, Msg::Exclamation | Msg::OK);
            if (w == SprzetWynik::Zapisany) {
                // The source tree is rebuilt before the bin, except for the warehouse, which is
                // rebuilt after it.
                if (*d == PanelDrzewo::Sprzet) {
                    m_okno.RefreshTree(PanelDrzewo::Sprzet, z, id);
                    m_okno.RefreshTree(PanelDrzewo::Kosz, WlascicielKosz, id);
                } else {
                    m_okno.RefreshTree(PanelDrzewo::Kosz, WlascicielKosz, id);
                    m_okno.RefreshTree(PanelDrzewo::Magazyn, WlascicielMagazyn, id);
                }
            }
        }
        // Runs after every outcome that does not throw past the inner handlers.
        KarPrzedmiotyRefresh();
    } catch (...) {
        MousePointerDefault();
        ErrorShow(PanelTytul + QStringLiteral(":UsunClick"), QString());
    }
    MousePointerDefault();
}

void PanelSprzet::SprzetKopiuj()
{
    // Copying with nothing selected stores 0, which empties the buffer. The owner is updated only
    // when a tree is active, and that tree's highlights are cleared.
    copy_indkvi = wybrany();
    if (const std::optional<PanelDrzewo> d = m_okno.AktywneDrzewo()) {
        m_okno.OdznaczWezly(*d);
        copy_indpra = wlasciciel(*d);
    }
}

void PanelSprzet::SprzetWklej()
{
    const std::optional<PanelDrzewo> d = m_okno.AktywneDrzewo();
    // Pasting needs a copied item above 0, an active tree and the edit right.
    if (copy_indkvi <= 0 || !d || !SprzetEdycjaSprawdz(RejestrBiezacy.Indrkv))
        return;
    const qint32 cel = wlasciciel(*d);
    try {
        qint32 ostatni = 0;
        // The copy goes under the target tree's selected item, and ostatni receives the key to
        // select afterwards.
        const SprzetWynik w =
            ::SprzetWklej(copy_indkvi, copy_indpra, cel, m_okno.WybranyPrzedmiot(*d), &ostatni);
        if (w == SprzetWynik::NieWlasny)
            Desktop().MsgBox(UprWlasneTekst, Msg::Exclamation | Msg::OK);
        if (w != SprzetWynik::Zapisany)
            return;
        // The tree to rebuild follows the sign of the owner: positive means the employee tree, 0
        // the warehouse, and negative the bin.
        const PanelDrzewo drzewo = cel > 0    ? PanelDrzewo::Sprzet
                                   : cel == 0 ? PanelDrzewo::Magazyn
                                              : PanelDrzewo::Kosz;
        m_okno.RefreshTree(drzewo, cel, ostatni);
    } catch (...) {
        ErrorShow(QStringLiteral("WezelZtablicy"), QString());
    }
}

void PanelSprzet::SprzetPodziel()
{
    const std::optional<PanelDrzewo> d = m_okno.AktywneDrzewo();
    if (!d || !SprzetEdycjaSprawdz(RejestrBiezacy.Indrkv))
        return;
    // The item to split is stored in the copy buffer, replacing a pending copy.
    copy_indkvi = m_okno.WybranyPrzedmiot(*d);
    if (copy_indkvi <= 0)
        return;
    try {
        // Any row whose parent is this item means it has components, and the split is refused.
        jet::Recordset rs =
            BazaDatabase.OpenRecordset(QStringLiteral("SELECT indkvi FROM kvkar WHERE parent = ?"),
                                       {copy_indkvi}, jet::dbOpenForwardOnly);
        const bool skladniki = !rs.Eof();
        rs.Close();
        if (skladniki) {
            Desktop().MsgBox(SprzetPodzielSkladnikiTekst, Msg::Exclamation | Msg::OK);
            return;
        }
    } catch (...) {
        ErrorShow(PanelTytul + QStringLiteral(":SprzetPodziel"), QString());
        return;
    }
    frmPodziel dlg(glowneOkno(m_okno.PanelOkno()));
    dlg.Odczyt(copy_indkvi);
    // Only an accepted dialog rebuilds the active tree, selecting the item from dlg.Nowy().
    if (dlg.exec() == QDialog::Accepted)
        m_okno.RefreshTree(*d, wlasciciel(*d), dlg.Nowy());
}
