#include "RaportyKomendy.h"

#include "RaportyOkna.h"
#include "mdiMenu.h"

void RaportyKomendyInstaluj()
{
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuBazaUstawStyl"), [](mdiMenu& m) { StylRaportowPokaz(&m); });
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuBazaUstawMarg"), [](mdiMenu& m) { MarginesyPokaz(&m); });
}
