/*
 * Registers the handler of the menu command "mnuKarPrzedmioty", which opens the item list window
 * karKVKAR as an MDI form.
 */
#include "PrzedmiotyKomendy.h"

#include "ModSysForm.h"
#include "karKVKAR.h"
#include "mdiMenu.h"

void PrzedmiotyKomendyInstaluj()
{
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuKarPrzedmioty"), [](mdiMenu&) {
        FormShowMdi([](QWidget*) -> QWidget* { return new karKVKAR; }, QStringLiteral("karKVKAR"));
    });
}
