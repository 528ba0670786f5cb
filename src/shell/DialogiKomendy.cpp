/*
 * Registers handlers for three main-window command names; each handler calls a Pokaz routine with
 * the main window as its argument.
 */
#include "DialogiKomendy.h"

#include "dlgBazaFirma.h"
#include "dlgParPakiet.h"
#include "frmAbout.h"
#include "mdiMenu.h"

void DialogiKomendyInstaluj()
{
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuBazaNazwa"), [](mdiMenu& m) { BazaFirmaPokaz(&m); });
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuPomocOprog"), [](mdiMenu& m) { AboutPokaz(&m); });
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuParPakiet"), [](mdiMenu& m) { ParPakietPokaz(&m); });
}
