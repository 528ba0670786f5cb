/*
 * Opens and registers the dictionary windows. A single creator made by tworca builds a sloSlownik
 * from the configuration of one window name, and that same creator serves the modeless path, the
 * modal path through SlownikShow and the form factory.
 */
#include "SlownikiOkna.h"

#include "FormFactory.h"
#include "ModSysForm.h"
#include "MousePointer.h"
#include "WindowRegistry.h"
#include "mdiMenu.h"
#include "sloSlownik.h"

namespace {

FormFactory::Creator tworca(const QString& okno)
{
    return [okno](QWidget* rodzic) -> QWidget* {
        const SlownikKonfig* k = SlownikKonfigDla(okno);
        // A name with no configuration yields null, and SlownikPokaz then returns without loading
        // or showing anything.
        return k ? new sloSlownik(*k, rodzic) : nullptr;
    };
}

} // namespace

void SlownikPokaz(const QString& okno, QWidget* wlasciciel)
{
    QWidget* w = nullptr;
    if (!FormFind(okno, w)) {
        MousePointerBusy();
        w = tworca(okno)(wlasciciel);
        MousePointerDefault();
        if (!w)
            return;
        FormLoad(w);
    }
    // Only the minimized bit is cleared, so a window that was maximized comes back maximized.
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

void SlownikModalnie(const QString& okno, QWidget* karta)
{
    SlownikShow(tworca(okno), okno, karta, QString());
}

void SlownikiRejestruj()
{
    for (const SlownikKonfig& k : SlownikKonfigi())
        FormFactory::Register(k.okno, tworca(k.okno));
}

void SlownikiKomendyInstaluj()
{
    SlownikiRejestruj();
    for (const SlownikKonfig& k : SlownikKonfigi()) {
        const QString okno = k.okno;
        // The name is copied into the handler, so each menu command keeps its own window after the
        // loop moves on.
        mdiMenu::CommandHandlerSet(k.komenda, [okno](mdiMenu& m) { SlownikPokaz(okno, &m); });
    }
}
