/*
 * Shows the style editor or the margins window modally and disposes of it afterwards.
 */
#include "RaportyOkna.h"

#include "ModSysForm.h"
#include "MousePointer.h"
#include "WindowRegistry.h"
#include "rapParMargin.h"
#include "rapParStyl.h"

#include <QPointer>

namespace {

template <class Okno> void pokaz(QWidget* wlasciciel)
{
    MousePointerBusy();
    auto* okno = new Okno(wlasciciel);
    FormLoad(okno);
    // The guard goes null if the window is deleted during the modal run, so it is then neither
    // forgotten nor deleted again.
    QPointer<Okno> straz(okno);
    MousePointerDefault();
    FormShowModal(okno, wlasciciel);
    if (straz) {
        WindowRegistry::Forget(straz);
        straz->deleteLater();
    }
}

} // namespace

void StylRaportowPokaz(QWidget* wlasciciel)
{
    pokaz<rapParStyl>(wlasciciel);
}

void MarginesyPokaz(QWidget* wlasciciel)
{
    pokaz<rapParMargin>(wlasciciel);
}
