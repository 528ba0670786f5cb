/*
 * Installs the list-window commands, makes PracownikKartaPokaz the employee list's card, and binds
 * the commands that show the employee list and the import dialog.
 */
#include "PracownicyKomendy.h"

#include "KartotekaKomendy.h"
#include "ModSysForm.h"
#include "PracownikKarta.h"
#include "dlgImport.h"
#include "karSWPRA.h"
#include "mdiMenu.h"

void PracownicyKomendyInstaluj()
{
    KartotekaKomendyInstaluj();
    karSWPRA::KartaSet(PracownikKartaPokaz);
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuSloPracownicy"), [](mdiMenu&) {
        FormShowMdi([](QWidget*) -> QWidget* { return new karSWPRA; }, QStringLiteral("karSWPRA"));
    });
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuNarzImport"), [](mdiMenu& m) { ImportPokaz(&m); });
}
