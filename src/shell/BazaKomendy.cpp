#include "BazaKomendy.h"

#include "IDesktop.h"
#include "ModPrgBazy.h"
#include "ModSysBaza.h"
#include "ModSysForm.h"
#include "ModSysKonserwacja.h"
#include "ModSysUzytkownik.h"
#include "VorCombo.h"
#include "VorComboBazaSelektor.h"
#include "WindowRegistry.h"
#include "dlgBazaRejestr.h"
#include "dlgBazaWlas.h"
#include "mdiMenu.h"

#include <functional>

namespace {

// The maintenance commands belong to the administrator; the right is checked when they run.
bool administrator()
{
    if (UzytAdmin)
        return true;
    Desktop().MsgBox(QStringLiteral("Polecenie jest dostępne tylko dla administratora programu."),
                     Msg::OK | Msg::Information);
    return false;
}

void zSelektorem(mdiMenu& m, const std::function<void(IBazaSelektor&)>& operacja)
{
    if (!administrator() || !m.cmbBaza())
        return;
    VorComboBazaSelektor selektor(m.cmbBaza());
    operacja(selektor);
}

} // namespace

void BazaKonserwacjaKomenda(mdiMenu& m, bool defrag)
{
    if (!administrator() || !m.cmbBaza())
        return;
    bool inne = false;
    for (QWidget* w : WindowRegistry::Forms())
        inne = inne || WindowRegistry::FormKind(w) != QLatin1String("mdi");
    if (inne) {
        const QString pytanie =
            defrag
                ? QStringLiteral("Przed wykonaniem defragmentacji bazy wymagane jest zamknięcie wszystkich "
                                 "okien programu. Zamknąć okna i kontynuować?")
                : QStringLiteral("Przed wykonaniem archiwizacji bazy wymagane jest zamknięcie wszystkich "
                                 "okien programu. Zamknąć okna i kontynuować?");
        if (Desktop().MsgBox(pytanie, Msg::YesNo | Msg::Question | Msg::Default2,
                             QStringLiteral("Komunikat")) != MsgAnswer::Yes)
            return;
        FormCloseAll();
    }
    VorCombo* cmbBaza = m.cmbBaza();
    const QString sciezka = cmbBaza->Value().toString();
    const BazaInfo* info = BazaWybrana(cmbBaza);
    const QString haslo = info ? info->Haslo : QString();
    BaseDisconnect();
    if (defrag)
        BaseDefrag(sciezka, haslo, true);
    else
        BaseArchiw(sciezka, haslo, true);
    if (!BazaPolaczZWyboru(cmbBaza))
        Desktop().MsgBox(
            defrag ? QStringLiteral("Ponowne otwarcie bazy po defragmentacji nie powiodło się. Zamknij "
                                    "i uruchom program ponownie.")
                   : QStringLiteral("Ponowne otwarcie bazy nie powiodło się. Zamknij i uruchom "
                                    "program ponownie."),
            Msg::OK, QStringLiteral("Błąd otwarcia bazy"));
}

void BazaKomendyInstaluj()
{
    KonserwacjaInstaluj();
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuNarzDefrag"),
                               [](mdiMenu& m) { BazaKonserwacjaKomenda(m, true); });
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuNarzArchiw"),
                               [](mdiMenu& m) { BazaKonserwacjaKomenda(m, false); });
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuNarzOdtworz"), [](mdiMenu& m) {
        zSelektorem(m, [](IBazaSelektor& s) { BaseFromArchiw(s); });
    });
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuNarzZapisz"),
                               [](mdiMenu& m) { zSelektorem(m, [](IBazaSelektor& s) { BaseSaveAs(s); }); });
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuNarzNapraw"),
                               [](mdiMenu& m) { zSelektorem(m, [](IBazaSelektor& s) { BaseReapir(s); }); });
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuBazaZab"), [](mdiMenu& m) {
        if (BazaPolaczona)
            zSelektorem(m, [&m](IBazaSelektor& s) { BazaWlasPokaz(s, &m); });
    });
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuBazaLista"), [](mdiMenu& m) {
        if (administrator())
            BazaRejestrPokaz(&m);
    });
}
