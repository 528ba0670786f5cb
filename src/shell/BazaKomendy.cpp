#include "BazaKomendy.h"

#include "IRegisterServices.h"
#include "ModPrgBazy.h"
#include "ModSysBaza.h"
#include "ModSysBazaSprawdz.h"
#include "ModSysBazy.h"
#include "ModSysKonserwacja.h"
#include "VorCombo.h"
#include "VorComboBazaSelektor.h"
#include "dlgBazaRejestr.h"
#include "dlgBazaWlas.h"
#include "mdiMenu.h"

#include <functional>

namespace {

// Runs an operation that closes and reopens the database. When the reopen failed, the window is left
// without a database as after a failed compaction: database commands off, the selector usable.
void zSelektorem(mdiMenu& m, const std::function<void(IBazaSelektor&)>& operacja)
{
    if (!m.cmbBaza())
        return;
    VorComboBazaSelektor selektor(m.cmbBaza());
    operacja(selektor);
    if (!BazaPolaczona)
        m.BazaBrak();
    else
        // The file may hold other registers now (a restored copy, a repair): the current one is read again
        // and is dropped when the file no longer has it.
        RegisterServices().RejestrWczytaj();
}

// Napraw: the damaged file that last failed to open, else the open database. A file repaired here opens as
// Baza > Otwórz opens one.
void naprawa(mdiMenu& m)
{
    const QString uszkodzona = BazaUszkodzona();
    if (uszkodzona.isEmpty() || (BazaPolaczona && KonserwacjaTenSamPlik(uszkodzona, BazaOtwartaSciezka()))) {
        zSelektorem(m, [](IBazaSelektor& s) { BaseReapir(s); });
        return;
    }
    if (!BaseReapirPlik(uszkodzona, true) || !m.cmbBaza())
        return;
    VorComboBazaSelektor selektor(m.cmbBaza());
    if (BaseOpenPlik(selektor, uszkodzona))
        m.BazaZmien(true);
}

} // namespace

void BazaKomendyInstaluj()
{
    KonserwacjaInstaluj();
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuNarzOdtworz"), [](mdiMenu& m) {
        zSelektorem(m, [](IBazaSelektor& s) { BaseFromArchiw(s); });
    });
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuNarzZapisz"),
                               [](mdiMenu& m) { zSelektorem(m, [](IBazaSelektor& s) { BaseSaveAs(s); }); });
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuNarzNapraw"), naprawa);
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuBazaZab"), [](mdiMenu& m) {
        if (BazaPolaczona)
            zSelektorem(m, [&m](IBazaSelektor& s) { BazaWlasPokaz(s, &m); });
    });
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuBazaLista"), [](mdiMenu& m) { BazaRejestrPokaz(&m); });
}
