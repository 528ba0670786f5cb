#include "PracownicyKomendy.h"

#include "KartotekaKomendy.h"
#include "ModSysForm.h"
#include "karSWPRA.h"
#include "mdiMenu.h"

// The employee card's opener (the card's own header declares it the same way).
void PracownikKartaPokaz(QWidget* rodzic, const QString& tag, qint32 indpra);

void PracownicyKomendyInstaluj()
{
    KartotekaKomendyInstaluj();
    karSWPRA::KartaSet(PracownikKartaPokaz);
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuSloPracownicy"), [](mdiMenu&) {
        FormShowMdi([](QWidget*) -> QWidget* { return new karSWPRA; }, QStringLiteral("karSWPRA"));
    });
}
