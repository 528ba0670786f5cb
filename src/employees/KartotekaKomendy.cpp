/*
 * Connects the list windows to the main window. The activation hook switches the list commands,
 * printing and the pop-up menu's editing entries with the active list window. The pop-up commands
 * act on whatever form is active when they are chosen, and errors inside them are swallowed.
 */
#include "KartotekaKomendy.h"

#include "DzError.h"
#include "KartotekaOkno.h"
#include "ModPrgMenu.h"
#include "ModSysGrid.h"
#include "ModSysSuma.h"
#include "WindowRegistry.h"
#include "mdiMenu.h"

namespace {

void aktywacja(KartotekaOkno& okno, bool aktywne)
{
    ListCommandsEnable(aktywne, false);
    // Sums are there while a list with a sums row is active, checked while the row is shown.
    if (aktywne)
        SumaStan(&okno);
    // Printing also needs a user who may edit.
    PrintEnable(aktywne && okno.MozeEdytowac());
    // The pop-up menu's editing entries agree with the window's buttons.
    if (mdiMenu* m = aktywne ? mdiMenu::Instance() : nullptr) {
        m->CommandEnable(QStringLiteral("mnuRSNowy"), okno.MozeDodawac());
        for (const char* nazwa : {"mnuRSPopraw", "mnuRSUsun"})
            m->CommandEnable(QLatin1String(nazwa), okno.MozeEdytowac());
    }
}

// Runs f only when the active form implements Interface; otherwise the command does nothing.
template <class Interface, class F> void naAktywnym(F&& f)
{
    if (auto* i = FormAs<Interface>(WindowRegistry::ActiveForm()))
        IgnoreErrors("a pop-up command on the list window reports its own errors", [&] { f(*i); });
}

} // namespace

void KartotekaKomendyInstaluj()
{
    KartotekaOkno::AktywacjaSet(aktywacja);
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuRSNowy"), [](mdiMenu&) {
        naAktywnym<IListCommands>([](auto& w) { w.cmdNowy_Click(); });
    });
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuRSPopraw"), [](mdiMenu&) {
        naAktywnym<IListCommands>([](auto& w) { w.cmdPopraw_Click(); });
    });
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuRSUsun"), [](mdiMenu&) {
        naAktywnym<IListCommands>([](auto& w) { w.cmdUsun_Click(); });
    });
    // Each of these handlers serves two command names, the pop-up entry and the Edycja menu entry.
    const auto zaznacz = [](mdiMenu&) {
        IgnoreErrors("selecting rows reports nothing", [] { KarMarkAll(); });
    };
    const auto kopiuj = [](mdiMenu&) {
        IgnoreErrors("copying rows reports nothing", [] { GridCopyRows(); });
    };
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuRSZaznacz"), zaznacz);
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuEdycjaZaznaczWiersze"), zaznacz);
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuRSKopiuj"), kopiuj);
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuEdycjaKopiujWiersze"), kopiuj);
}
