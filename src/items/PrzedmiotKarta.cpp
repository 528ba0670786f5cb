/*
 * Shows the single item card window, reusing the card already loaded or creating it under the main
 * window, and points it at a new or an existing item. Unsaved edits of a different item are asked
 * about before the card is switched. When the user cancels, or chooses to save and that save
 * fails, the card is raised on its old item and the call gives nullptr.
 */
#include "PrzedmiotKarta.h"

#include "IKarZapisPrzed.h"
#include "IMainWindow.h"
#include "ModSysForm.h"
#include "WindowRegistry.h"
#include "MousePointer.h"
#include "desktop/IDesktop.h"
#include "dokKVKAR.h"

dokKVKAR* PrzedmiotKartaPokaz(QWidget* rodzic, const QString& tag, qint32 indkvi, QWidget* kontrolka,
                              const QVariant& wlasciciel, const QVariant& parent)
{
    QWidget* w = nullptr;
    auto* karta = FormFind(QStringLiteral("dokKVKAR"), w) ? qobject_cast<dokKVKAR*>(w) : nullptr;
    if (!karta) {
        MousePointerBusy();
        IMainWindow* m = MainWindow();
        karta = new dokKVKAR(m && m->MainForm() ? m->MainForm() : rodzic);
        FormLoad(karta);
    }
    // A new item gets an empty key, and the tag "Nowy" counts as another item even when the card
    // already shows a new one, so its pending edits are asked about too.
    const QString klucz = tag == u"Nowy" ? QString() : QString::number(indkvi);
    // Another item while the card holds unsaved edits: asked before they are replaced. The item the card
    // shows stays as it is, edits included.
    const bool inny = !karta->isVisible() || klucz != karta->Klucz() || tag == u"Nowy";
    if (karta->isVisible() && inny && FormDataChanged(karta)) {
        const MsgAnswer odp = Desktop().MsgBox(QStringLiteral("Dane zostały zmienione. Zapisać zmiany?"),
                                               Msg::Question | Msg::YesNoCancel | Msg::Default1);
        // Yes saves under the card's current tag; a failed save is treated like Cancel.
        if (odp == MsgAnswer::Cancel || (odp == MsgAnswer::Yes && !karta->KarZapisz(karta->Tag()))) {
            karta->raise();
            MousePointerDefault();
            return nullptr;
        }
    }
    karta->KarParent = rodzic;
    karta->KarControl = kontrolka;
    karta->SetTag(tag);
    karta->KluczUstaw(klucz);
    if (tag == u"Nowy") {
        if (wlasciciel.isValid())
            karta->WlascicielUstaw(wlasciciel);
        if (parent.isValid())
            karta->ParentUstaw(parent);
    }
    karta->setWindowState(karta->windowState() & ~Qt::WindowMinimized);
    // Change flags are cleared only when the card switches items; reopening the item already shown
    // keeps its edits flagged.
    if (inny)
        FormDataChangedSet(karta, false);
    karta->show();
    karta->raise();
    karta->activateWindow();
    if (tag == u"Nowy" && rodzic && rodzic->objectName() == u"karKVKAR")
        if (auto* l = FormAs<IKarZapisPrzed>(rodzic))
            l->KarNowyPrzed();
    MousePointerDefault();
    return karta;
}
