/*
 * Opens the register windows from the menu: the parameters dialog for the current register, reused
 * when already loaded, and the register wizard, created anew for each call, run modally and then
 * disposed of.
 */
#include "RejestryOkna.h"

#include "ModPrgRejestr.h"
#include "ModSysForm.h"
#include "MousePointer.h"
#include "RejestrBiezacy.h"
#include "RejestrUprawnienia.h"
#include "WindowRegistry.h"
#include "dlgParRejKvi.h"
#include "kreRejkvi.h"

#include <QPointer>

void ParRejestrPokaz(QWidget* wlasciciel)
{
    // Anybody may look at the current register's parameters; the dialog lets only an editor save.
    if (!RejestrWymagany())
        return;
    QWidget* okno = nullptr;
    dlgParRejKvi* dlg = FormFind(QStringLiteral("dlgParRejKvi"), okno) ? FormAs<dlgParRejKvi>(okno) : nullptr;
    // A dialog found loaded is only pointed at the current register, reloaded and raised; only a
    // new one is shown.
    const bool nowy = !dlg;
    if (nowy) {
        MousePointerBusy();
        dlg = new dlgParRejKvi(wlasciciel);
        FormLoad(dlg);
    }
    dlg->SetNumRejestr(RejestrBiezacy.Indrkv);
    dlg->RejestrChange();
    if (nowy)
        dlg->show();
    dlg->raise();
    dlg->activateWindow();
    MousePointerDefault();
}

void KreatorRejestrowPokaz(QWidget* wlasciciel)
{
    // The wizard opens only when edit rights pass for key 0, the key used for a new register.
    if (!RejestrEdycjaDozwolona(0))
        return;
    MousePointerBusy();
    auto* kreator = new kreRejkvi(wlasciciel);
    FormLoad(kreator);
    // The wizard may be destroyed while modal, so only a live one is forgotten by the registry and
    // deleted later.
    QPointer<kreRejkvi> straz(kreator);
    FormShowModal(kreator, wlasciciel);
    if (straz) {
        WindowRegistry::Forget(straz);
        straz->deleteLater();
    }
    MousePointerDefault();
}
