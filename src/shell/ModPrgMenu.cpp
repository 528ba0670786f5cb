/*
 * Switches the enabled and checked state of the main window's commands in named groups, always
 * through the single mdiMenu instance. Each routine returns quietly when no main window exists. It
 * runs every command change as its own step whose errors are ignored, so one missing command does
 * not stop the rest. ListCommandsEnable chains into PrintEnable, SumEnable and FilterEnable.
 * PrintEnable takes its state from PrintStan, which combines the caller's flag with the current
 * user's rights and level.
 */
#include "ModPrgMenu.h"

#include "DzError.h"
#include "ModSysBaza.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysUprawnienia.h"
#include "ModSysUzytkownik.h"
#include "VorCombo.h"
#include "mdiMenu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

// Runs one switching step; a failing step is skipped.
template <typename F> void krok(F&& f)
{
    // The callable is forwarded into IgnoreErrors, which swallows whatever the step throws, so the
    // routine goes on with its next step.
    IgnoreErrors("each switching step stands alone", std::forward<F>(f));
}

void commandCheck(mdiMenu& m, const char* name, bool on)
{
    // A command name the window does not know yields no action, and nothing is checked.
    if (QAction* a = m.Command(QLatin1String(name)))
        a->setChecked(on);
}

} // namespace

bool PrintStan(bool enabled)
{
    // The flag is the starting point. A failed rights check forces it off, the view-only answer
    // forces it off, and the level "P+W" finally forces it on, whatever came before.
    bool stan = enabled;
    bool tylkoPodglad = true;
    try {
        // UprCheck with right 1 answering true marks a user who may only view. Example: enabled
        // true for a view-only user gives false; the same user at level "P+W" gets true, and so
        // would a call with enabled false.
        tylkoPodglad = UprCheck(QString(), 1);
    } catch (...) {
        ErrIgnore("a failing rights check means may not");
        stan = false;
    }
    if (tylkoPodglad)
        stan = false;
    if (UzytPoziom == QLatin1String("P+W"))
        stan = true;
    return stan;
}

void ListCommandsEnable(bool enabled, bool sumyWidoczne)
{
    mdiMenu* m = mdiMenu::Instance();
    if (!m)
        return;
    // The four list commands share one flag. The print, sum and filter groups follow as separate
    // calls, so a failure in one group never keeps the others from switching.
    for (const char* name :
         {"mnuKarZnajdz", "mnuEdycjaZaznaczWiersze", "mnuEdycjaKopiujWiersze", "mnuEdycjaKopiujAdres"})
        krok([&] { m->CommandEnable(QLatin1String(name), enabled); });
    krok([&] { PrintEnable(enabled); });
    krok([&] { SumEnable(enabled, sumyWidoczne); });
    krok([&] { FilterEnable(enabled); });
}

void PrintEnable(bool enabled)
{
    mdiMenu* m = mdiMenu::Instance();
    if (!m)
        return;
    const bool stan = PrintStan(enabled);
    krok([&] { m->CommandEnable(QLatin1String("mnuBazaDrukuj"), stan); });
    krok([&] { m->CommandEnable(QLatin1String("mnuRSDrukuj"), stan); });
}

void FilterEnable(bool enabled)
{
    mdiMenu* m = mdiMenu::Instance();
    if (!m)
        return;
    krok([&] { m->CommandEnable(QLatin1String("mnuKarFiltr"), enabled); });
    krok([&] { m->CommandEnable(QLatin1String("mnuRSFiltr"), enabled); });
}

void SumEnable(bool enabled, bool sumyWidoczne)
{
    mdiMenu* m = mdiMenu::Instance();
    if (!m)
        return;
    krok([&] { m->CommandEnable(QLatin1String("mnuKarSumuj"), enabled); });
    krok([&] { m->CommandEnable(QLatin1String("mnuRSSumuj"), enabled); });
    krok([&] {
        // Toolbar "Sumuj" buttons are released only when disabling. Enabling leaves them pressed
        // or released as they were.
        if (!enabled)
            for (QAction* b : m->ToolButtons(QStringLiteral("Sumuj")))
                b->setChecked(false);
    });
    // Check marks show the sums only while the commands are enabled, so enabled false clears them
    // whatever sumyWidoczne says.
    const bool znak = enabled && sumyWidoczne;
    krok([&] { commandCheck(*m, "mnuKarSumuj", znak); });
    krok([&] { commandCheck(*m, "mnuRSSumuj", znak); });
}

void MenuBazaEnable(bool enabled)
{
    mdiMenu* m = mdiMenu::Instance();
    if (!m)
        return;
    // All of these need an open database; the toolbar buttons follow their menu entries through
    // mdiMenu.
    for (const char* name : {"mnuBazaNazwa", "mnuBazaUstaw", "mnuBazaUstawStyl", "mnuBazaDrukuj",
                             "mnuBazaUzyt", "mnuBazaZab", "mnuNarzArchiw", "mnuNarzDefrag", "mnuNarzNapraw",
                             "mnuNarzOdtworz", "mnuNarzZapisz", "mnuNarzZmienUzyt", "mnuNarzKreRejestr",
                             "mnuKartoteka", "mnuSlownik", "mnuParametry", "mnuRaport", "mnuParRejestr"})
        krok([&] { m->CommandEnable(QLatin1String(name), enabled); });
    krok([&] {
        if (m->cmbBaza())
            m->cmbBaza()->setEnabled(enabled);
    });
    krok([&] {
        if (m->cmbKviRejestr())
            m->cmbKviRejestr()->setEnabled(enabled);
    });
}

void ReplicaCommandsEnable()
{
    mdiMenu* m = mdiMenu::Instance();
    if (!m)
        return;
    bool stan = false;
    krok([&] {
        // stan stays false when this step throws. It becomes true only for a connected database
        // whose settings key holds Replika "1" and whose selector text does not itself contain
        // "Replika".
        const QString baza = m->cmbBaza() ? m->cmbBaza()->Text() : QString();
        stan = BazaPolaczona &&
               RegRead(RegBaseKeyPath(baza), QStringLiteral("Replika"), QString()) == QLatin1String("1") &&
               !baza.contains(QLatin1String("Replika"));
    });
    krok([&] { m->CommandEnable(QLatin1String("mnuNarzRepUtworz"), stan); });
    krok([&] { m->CommandEnable(QLatin1String("mnuNarzRepWczytaj"), stan); });
}
