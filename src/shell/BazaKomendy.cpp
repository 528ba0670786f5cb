#include "BazaKomendy.h"

#include "ErrorShow.h"
#include "IBaseChange.h"
#include "IRegisterServices.h"
#include "ModPrgBazy.h"
#include "ModSysBaza.h"
#include "ModSysBazaSprawdz.h"
#include "ModSysBazaStrony.h"
#include "ModSysBazy.h"
#include "ModSysKonserwacja.h"
#include "VorCombo.h"
#include "VorComboBazaSelektor.h"
#include "dlgBazaRejestr.h"
#include "dlgBazaWlas.h"
#include "jet/sql/JetErrors.h"
#include "mdiMenu.h"

#include <QDebug>

#include <functional>

namespace {

// Runs an operation that closes and reopens the database. When the reopen failed, the window is left
// without a database as after a failed compaction: database commands off, the selector usable. Once the
// database was connected again, every open window reads what the file holds now.
void zSelektorem(mdiMenu& m, const std::function<void(IBazaSelektor&)>& operacja)
{
    if (!m.cmbBaza())
        return;
    const quint64 polaczenie = BazaPolaczenieNumer();
    VorComboBazaSelektor selektor(m.cmbBaza());
    operacja(selektor);
    if (!BazaPolaczona) {
        m.BazaBrak();
        return;
    }
    // The file may hold other registers now (a restored copy, a repair): the current one is read again
    // and is dropped when the file no longer has it.
    RegisterServices().RejestrWczytaj();
    if (BazaPolaczenieNumer() != polaczenie)
        m.OknaBazaZmiana();
}

// Napraw: the damaged file that last failed to open, else the open database. A file repaired here opens as
// Baza > Otwórz opens one. pytaj: the repair is asked for first (not after the offer of the repair).
void naprawa(mdiMenu& m, bool pytaj = true)
{
    const QString uszkodzona = BazaUszkodzona();
    if (uszkodzona.isEmpty() || (BazaPolaczona && KonserwacjaTenSamPlik(uszkodzona, BazaOtwartaSciezka()))) {
        zSelektorem(m, [pytaj](IBazaSelektor& s) { BaseReapir(s, pytaj); });
        return;
    }
    if (!BaseReapirPlik(uszkodzona, pytaj) || !m.cmbBaza())
        return;
    VorComboBazaSelektor selektor(m.cmbBaza());
    if (BaseOpenPlik(selektor, uszkodzona))
        m.BazaZmien(true);
}

// The damaged database the user was last told about.
QString& zgloszona()
{
    static QString sciezka;
    return sciezka;
}

// Damage of the working database met anywhere (a list, a card, a dictionary, a report, its test) reaches
// the user once, as damage, with the offer of the repair, in place of the error dialog; the failing
// procedure gives up as it does on any error. Further damage of the same file, while it stays the damaged
// one Napraw acts on, is not told again. The repair runs once the failing procedure has returned, since it
// closes the windows. Without a working connection (the maintenance closes it) errors go to the reporter.
bool uszkodzenie(const QString& procedura, const ErrInfo& blad)
{
    mdiMenu* m = mdiMenu::Instance();
    if (!m || !jet::DamageError(blad.Number) || blad.File.isEmpty() || !BazaPolaczona ||
        !KonserwacjaTenSamPlik(blad.File, BazaOtwartaSciezka()))
        return false;
    const QString sciezka = BazaOtwartaSciezka();
    if (zgloszona() == sciezka && BazaUszkodzona() == sciezka) {
        qDebug().noquote() << QStringLiteral("Uszkodzenie bazy %1 zgłoszone już użytkownikowi: %2 [%3]")
                                  .arg(sciezka, blad.Description, procedura);
        return true;
    }
    zgloszona() = sciezka;
    // The repair offered keeps the file as found first: the mark goes into it only when it is declined
    // (a repair that does not run leaves the reason in the settings store).
    BazaUszkodzonaUstaw(sciezka, false);
    if (BaseReapirPytaj(sciezka, QStringLiteral("części jej danych nie można odczytać"),
                        QStringLiteral("Błąd odczytu bazy")))
        QMetaObject::invokeMethod(
            m, [m] { naprawa(*m, false); }, Qt::QueuedConnection);
    else
        BazaStronyPowodUstaw(sciezka, BazaStronyPowody::Uszkodzenie);
    return true;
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
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuNarzNapraw"), [](mdiMenu& m) { naprawa(m); });
    ErrorShowSetFilter(uszkodzenie);
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuBazaZab"), [](mdiMenu& m) {
        if (BazaPolaczona)
            zSelektorem(m, [&m](IBazaSelektor& s) { BazaWlasPokaz(s, &m); });
    });
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuBazaLista"), [](mdiMenu& m) { BazaRejestrPokaz(&m); });
}
