/*
 * Registers a handler for each of the two menu commands; each handler opens its window with the
 * menu window as owner.
 */
#include "RejestryKomendy.h"

#include "RejestryOkna.h"
#include "mdiMenu.h"

void RejestryKomendyInstaluj()
{
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuParRejestr"), [](mdiMenu& m) { ParRejestrPokaz(&m); });
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuNarzKreRejestr"),
                               [](mdiMenu& m) { KreatorRejestrowPokaz(&m); });
}
