/*
 * Binds the users command to UzytkownicyPokaz, passing the main window.
 */
#include "UzytkownicyKomendy.h"

#include "dlgBazaUzyt.h"
#include "mdiMenu.h"

void UzytkownicyKomendyInstaluj()
{
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuBazaUzyt"), [](mdiMenu& m) { UzytkownicyPokaz(&m); });
}
