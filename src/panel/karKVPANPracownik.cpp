// The panel's employee list: choosing an employee, its keys, its pop-up menu and the employee commands.
#include "karKVPAN.h"

#include "BandBar.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "ModPrgFun.h"
#include "ModSysForm.h"
#include "ModSysUprawnienia.h"
#include "MousePointer.h"
#include "PanelDrzewoWidok.h"
#include "PanelPracownicy.h"
#include "PracownicyUsun.h"
#include "PracownikKarta.h"
#include "RejestrBiezacy.h"
#include "SprzetWybor.h"
#include "mdiMenu.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>

namespace {

// The user may only view the current register.
bool tylkoPodglad()
{
    return UprCheck(QStringLiteral("swrkv"), RejestrBiezacy.Indrkv);
}

} // namespace

bool karKVPAN::PracownikWybrany(qint32& indpra, QString& tekst) const
{
    // With nothing selected it returns false and leaves both outputs untouched.
    if (m_lstPracownik->Wybrany() < 0)
        return false;
    indpra = m_lstPracownik->WybranyKlucz();
    tekst = m_lstPracownik->WybranyTekst();
    return true;
}

QWidget* karKVPAN::AktywnaKontrolka() const
{
    // Walks up from the focused widget to the panel and returns the first of the four controls on
    // the way, so focus on a child of a tree counts as that tree. It returns nullptr when focus
    // lies outside them.
    for (QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget())
        if (w == m_lstPracownik || w == m_treeSprzet || w == m_treeMagazyn || w == m_treeKosz)
            return w;
    return nullptr;
}

void karKVPAN::lstPracownik_ItemClick()
{
    MousePointerBusy();
    // The employee tree follows the clicked employee; a key below 1 leaves it empty.
    RefreshTree(m_treeSprzet, m_lstPracownik->WybranyKlucz(), 0);
    MousePointerDefault();
}

void karKVPAN::lstPracownik_KeyDown(int key)
{
    if (key == Qt::Key_Insert) {
        PracownikNowy();
    } else if (key == Qt::Key_Delete) {
        PracownikUsun();
        // Focus goes back to the list after the delete command, whatever its outcome.
        m_lstPracownik->setFocus();
    }
}

void karKVPAN::lstPracownik_MouseDown()
{
    mdiMenu* m = mdiMenu::Instance();
    QMenu* menu = m ? m->Menu(QStringLiteral("mnuRPracownik")) : nullptr;
    // Without the menu nothing is shown.
    if (!menu)
        return;
    // A failing step ends the remaining updates, but the menu is still shown below.
    IgnoreErrors("the pop-up menu is a convenience; a step that fails is skipped", [&] {
        const char* widoki[4] = {"mnuRPraWidokDuze", "mnuRPraWidokMale", "mnuRPraWidokLista",
                                 "mnuRPraWidokSzczeg"};
        // Of the four view entries, only the one whose index equals the list's Widok() is checked.
        for (int i = 0; i < 4; ++i)
            if (QAction* a = m->Command(QLatin1String(widoki[i])))
                a->setChecked(i == m_lstPracownik->Widok());
        // Enabled again when the user may edit (after a change of register or user).
        const bool edycja = !tylkoPodglad();
        for (const char* n : {"mnuRPraNowy", "mnuRPraWlas", "mnuRPraUsun"})
            m->CommandEnable(QLatin1String(n), edycja);
        // Printing is only ever disabled here, never enabled.
        if (!UprDrukuj())
            m->CommandEnable(QStringLiteral("mnuRPraDrukuj"), false);
        // The two pane entries are checked from the visibility of bands 3 and 4 of CoolOkno().
        if (QAction* a = m->Command(QStringLiteral("mnuRPraPanelMagazyn")))
            a->setChecked(CoolOkno()->Bands(3)->Visible());
        if (QAction* a = m->Command(QStringLiteral("mnuRPraPanelKosz")))
            a->setChecked(CoolOkno()->Bands(4)->Visible());
        SprzetSelToTab(*m_treeSprzet);
        SprzetStrToTab(*m_treeSprzet);
    });
    menu->exec(QCursor::pos());
}

void karKVPAN::lstPracownik_DblClick()
{
    try {
        const qint32 indpra = m_lstPracownik->WybranyKlucz();
        // Only a positive key opens the card; any exception is swallowed without a message.
        if (indpra > 0)
            PracownikPopraw(indpra);
    } catch (...) {
        ErrIgnore("editing from the list reports nothing of its own");
    }
}

void karKVPAN::PracownikPopraw(qint32 indpra)
{
    kartaPracownika(QStringLiteral("Popraw"), indpra, QStringLiteral("PracownikPopraw"));
}

void karKVPAN::PracownikNowy()
{
    kartaPracownika(QStringLiteral("Nowy"), 0, QStringLiteral("PracownikNowy"));
}

// Shows the employee card and keeps it as the panel's own, so it closes with the panel.
void karKVPAN::kartaPracownika(const QString& tryb, qint32 indpra, const QString& zrodlo)
{
    try {
        MousePointerBusy();
        PracownikKartaPokaz(this, tryb, indpra);
        QWidget* karta = nullptr;
        // The card is found by the form name dokSWPRA. When it is not found, FormPra keeps its
        // previous value.
        if (FormFind(QStringLiteral("dokSWPRA"), karta))
            FormPra = karta;
        MousePointerDefault();
    } catch (...) {
        MousePointerDefault();
        ErrorShow(zrodlo);
    }
}

// Deleting an employee needs the right to edit in general, as in the employee list, and in the register.
void karKVPAN::PracownikUsun()
{
    try {
        // Either check returning true ends the command without a message.
        if (UprCheck(QString(), 0) || tylkoPodglad())
            return;
        const qint32 indpra = m_lstPracownik->WybranyKlucz();
        if (indpra <= 0)
            return;
        // Anything other than Yes cancels.
        if (Desktop().MsgBox(QStringLiteral("Pracownik: ") + m_lstPracownik->WybranyTekst() +
                                 QStringLiteral(" zostanie usunięty ze słownika. Usunąć pracownika?"),
                             Msg::Question | Msg::YesNo | Msg::Default2,
                             QStringLiteral("Komunikat")) != MsgAnswer::Yes)
            return;
        // PracownicyUsun returns a text only when it refuses. That text is shown, and nothing is
        // refreshed.
        if (const std::optional<QString> odmowa = PracownicyUsun(indpra)) {
            Desktop().MsgBox(*odmowa, Msg::OK | Msg::Exclamation);
            return;
        }
        // An unfiltered refresh reloads the list and all three trees, and then the other item and
        // employee views are refreshed.
        KarRefresh(false);
        KarPrzedmiotyRefresh();
        KarPracownicyRefresh();
    } catch (...) {
        MousePointerDefault();
        ErrorShow(QStringLiteral("PracownikUsun"));
    }
}
