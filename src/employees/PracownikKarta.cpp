/*
 * Shows the single employee card for a new or an existing employee, reusing a loaded card window
 * when there is one. Rights are refreshed on each call, and a read-only user is refused a new
 * employee. Unsaved edits of a different employee are offered for saving before they are replaced.
 */
#include "PracownikKarta.h"

#include "IMainWindow.h"
#include "ModSysForm.h"
#include "MousePointer.h"
#include "desktop/IDesktop.h"
#include "dokSWPRA.h"

void PracownikKartaPokaz(QWidget* rodzic, const QString& tag, qint32 indpra)
{
    QWidget* w = nullptr;
    auto* karta = FormFind(QStringLiteral("dokSWPRA"), w) ? qobject_cast<dokSWPRA*>(w) : nullptr;
    if (!karta) {
        MousePointerBusy();
        IMainWindow* m = MainWindow();
        karta = new dokSWPRA(m && m->MainForm() ? m->MainForm() : rodzic);
        FormLoad(karta);
    }
    // "Nowy" means a new employee, which has an empty key.
    const QString klucz = tag == u"Nowy" ? QString() : QString::number(indpra);
    karta->UprawnieniaUstaw();
    if (karta->TylkoPodglad() && tag == u"Nowy") {
        MousePointerDefault();
        Desktop().MsgBox(PracownikOdmowaTekst, Msg::OK | Msg::Exclamation);
        return;
    }
    // Another employee while the card holds unsaved edits: asked before they are replaced.
    if (karta->isVisible() && klucz != karta->Klucz() && !karta->TylkoPodglad() && FormDataChanged(karta)) {
        const MsgAnswer odp = Desktop().MsgBox(QStringLiteral("Dane zostały zmienione. Zapisać zmiany?"),
                                               Msg::Question | Msg::YesNoCancel | Msg::Default1);
        // Cancel or a failed save keeps the current card in front; No discards the edits.
        if (odp == MsgAnswer::Cancel || (odp == MsgAnswer::Yes && !karta->KarZapisz(karta->Tag()))) {
            karta->raise();
            return;
        }
    }
    karta->KarParent = rodzic;
    karta->SetTag(tag);
    karta->KluczUstaw(klucz);
    // Clears only the minimised state, so a maximised card stays maximised.
    karta->setWindowState(karta->windowState() & ~Qt::WindowMinimized);
    karta->show();
    karta->raise();
    karta->activateWindow();
    MousePointerDefault();
}
