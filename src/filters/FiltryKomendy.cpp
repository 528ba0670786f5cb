/*
 * Registers the find and filter dialogs as handlers of four menu commands, with the Kar and RS
 * variants sharing one handler each; each handler receives the menu it was invoked from.
 */
#include "FiltryKomendy.h"

#include "dlgFiltrUstaw.h"
#include "dlgZnajdz.h"
#include "mdiMenu.h"

void FiltryKomendyInstaluj()
{
    const auto znajdz = [](mdiMenu& m) { ZnajdzPokaz(&m); };
    const auto filtr = [](mdiMenu& m) { FiltrPokaz(&m); };
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuKarZnajdz"), znajdz);
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuRSZnajdz"), znajdz);
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuKarFiltr"), filtr);
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuRSFiltr"), filtr);
}
