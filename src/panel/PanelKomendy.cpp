/*
 * Registers the "mnuKarDeruroraz" command handler, which hands FormShowMdi a factory for karKVPAN
 * under the name "karKVPAN".
 */
#include "PanelKomendy.h"

#include "ModSysForm.h"
#include "karKVPAN.h"
#include "mdiMenu.h"

void PanelKomendyInstaluj()
{
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuKarDeruroraz"), [](mdiMenu&) {
        FormShowMdi([](QWidget*) -> QWidget* { return new karKVPAN; }, QStringLiteral("karKVPAN"));
    });
}
