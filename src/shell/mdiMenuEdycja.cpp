// The Edycja and Kartoteka commands, and the entries of the pop-up menus that forward to the list window
// or the operational panel that is active.
#include "mdiMenuKomendy.h"

#include "DzError.h"
#include "GridPopupMenu.h"
#include "IKarRefresh.h"
#include "IKarSumuj.h"
#include "IPanelWindow.h"
#include "IZrodloCommands.h"
#include "KartotekaOkno.h"
#include "ModSysSuma.h"
#include "MousePointer.h"
#include "WindowRegistry.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The text control that has the focus: a line (also the edit line of a combo box or a spin box) or a
// text box; both null when the focus is elsewhere.
struct AktywnaKontrolka
{
    // Set for a line edit, or for the inner line of a focused combo box or spin box.
    QLineEdit* linia = nullptr;
    QTextEdit* tekst = nullptr;
    // At most one of the three pointers is set. QTextEdit and QPlainTextEdit are separate classes,
    // and both are left unset once a line is found.
    QPlainTextEdit* zwykly = nullptr;

    AktywnaKontrolka()
    {
        QWidget* w = QApplication::focusWidget();
        if (!w)
            return;
        linia = qobject_cast<QLineEdit*>(w);
        // For a combo box or spin box, the focus sits on the container, so its child line edit is
        // looked up.
        if (!linia && (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)))
            linia = w->findChild<QLineEdit*>();
        if (!linia) {
            tekst = qobject_cast<QTextEdit*>(w);
            zwykly = qobject_cast<QPlainTextEdit*>(w);
        }
    }
    // Runs f on the control that has the focus, whichever kind it is.
    template <class F> void naKontrolce(F f) const
    {
        if (linia)
            f(*linia);
        else if (tekst)
            f(*tekst);
        else if (zwykly)
            f(*zwykly);
    }
    bool zaznaczenie() const
    {
        bool jest = false;
        // if constexpr picks hasSelectedText for a line edit and the text cursor's selection for
        // the two text boxes. Without a control the answer stays false.
        naKontrolce([&](auto& c) {
            if constexpr (requires { c.hasSelectedText(); })
                jest = c.hasSelectedText();
            else
                jest = c.textCursor().hasSelection();
        });
        return jest;
    }
    bool tylkoOdczyt() const
    {
        // Without a control the answer is true, so Wklej does nothing.
        bool ro = true;
        naKontrolce([&](auto& c) { ro = c.isReadOnly(); });
        return ro;
    }
};

void wytnij()
{
    const AktywnaKontrolka k;
    // Without a selection, neither cut nor copy runs.
    if (!k.zaznaczenie())
        return;
    // A read-only control gives its selection, it does not lose it.
    const bool ro = k.tylkoOdczyt();
    k.naKontrolce([ro](auto& c) { ro ? c.copy() : c.cut(); });
}

void kopiuj()
{
    const AktywnaKontrolka k;
    if (k.zaznaczenie())
        k.naKontrolce([](auto& c) { c.copy(); });
}

void wklej()
{
    const AktywnaKontrolka k;
    // Pasting is offered to any writable control. An empty clipboard is left to the control's own
    // paste.
    if (!k.tylkoOdczyt())
        k.naKontrolce([](auto& c) { c.paste(); });
}

// The active child window gets the focus, as the list commands expect.
QWidget* aktywneOkno()
{
    QWidget* w = WindowRegistry::ActiveForm();
    // Focus is given only to an MDI child. A top-level form is returned unchanged.
    if (w && WindowRegistry::IsMdiChild(w))
        w->setFocus();
    return w;
}

void sumuj(mdiMenu& m)
{
    MousePointerBusy();
    QAction* rs = m.Command(QStringLiteral("mnuRSSumuj"));
    // The Kartoteka entry and the pop-up entry share this handler and the pop-up entry's mark.
    // Without that entry, pokaz is false, so the sums are hidden.
    const bool pokaz = rs && !rs->isChecked();
    if (rs)
        rs->setChecked(pokaz);
    if (QWidget* w = aktywneOkno()) {
        // Painting stays off while the sums row toggles. processEvents lets the layout settle
        // before painting resumes.
        w->setUpdatesEnabled(false);
        IgnoreErrors("the sums toggle ignores a window without a sums row", [&] {
            if (auto* s = FormAs<IKarSumuj>(w))
                s->KarSumuj(pokaz);
        });
        QApplication::processEvents();
        w->setUpdatesEnabled(true);
    }
    // The sums state is refreshed even when no window is active.
    IgnoreErrors("the sums state follows the window when it can", [] { SumaStan(); });
    MousePointerDefault();
}

void wszystkieRejestry(mdiMenu& m)
{
    if (QAction* a = m.Command(QStringLiteral("mnuRSWszystkie")))
        a->setChecked(!a->isChecked());
    // The mark is flipped first, so the refreshed list reads the new setting. A window without
    // IKarRefresh only gets its mark changed.
    if (auto* r = FormAs<IKarRefresh>(aktywneOkno()))
        r->KarRefresh(false);
}

template <class F> mdiMenu::CommandHandler naKarcie(F f)
{
    return [f](mdiMenu&) {
        // An active form that does not implement IZrodloCommands makes the entry do nothing.
        if (auto* k = FormAs<IZrodloCommands>(WindowRegistry::ActiveForm()))
            f(*k);
    };
}

template <class F> mdiMenu::CommandHandler naPanelu(F f)
{
    return [f](mdiMenu&) {
        // Likewise, a form that is not an operational panel ignores the panel entries.
        if (auto* p = FormAs<IPanelWindow>(WindowRegistry::ActiveForm()))
            f(*p);
    };
}

// The sums row of a list window is shown.
bool sumyPokazane(const QWidget& okno)
{
    const QWidget* sums = okno.findChild<QWidget*>(QStringLiteral("gridSuma"));
    if (!sums)
        return false;
    // The sums grid may sit in its own container. That container's visibility counts, judged
    // relative to the window, so a window not yet shown still answers.
    const QWidget* box = sums->parentWidget() && sums->parentWidget() != &okno ? sums->parentWidget() : sums;
    return box->isVisibleTo(&okno);
}

mdiMenu::CommandHandler przekaz(const char* komenda)
{
    // Forwarding goes through RunCommand, so the target's reachability and administrator checks
    // apply. A disabled Drukuj entry makes the pop-up entry do nothing.
    return [komenda](mdiMenu& m) { m.RunCommand(QLatin1String(komenda)); };
}

} // namespace

void EdycjaStan(mdiMenu& m)
{
    QAction* wklejWpis = m.Command(QStringLiteral("mnuEdycjaWklej"));
    if (wklejWpis)
        wklejWpis->setEnabled(!QApplication::clipboard()->text().isEmpty());
    const AktywnaKontrolka k;
    for (const char* n : {"mnuEdycjaKopiuj", "mnuEdycjaWytnij"})
        m.CommandEnable(QLatin1String(n), k.zaznaczenie());
}

void KomendyEdycja(mdiMenu& m, const KomendaWlasna& own)
{
    if (QMenu* menu = m.Menu(QStringLiteral("mnuEdycja")))
        QObject::connect(menu, &QMenu::aboutToShow, &m, [&m] { EdycjaStan(m); });
    if (QMenu* menu = m.Menu(QStringLiteral("mnuKartoteka")))
        QObject::connect(menu, &QMenu::aboutToShow, &m, [&m] {
            QAction* a = m.Command(QStringLiteral("mnuKarSumuj"));
            if (a && a->isEnabled())
                IgnoreErrors("the sums mark is only shown", [] { SumaStan(); });
        });

    KartotekaOkno::PopupSet([](KartotekaOkno& okno, int button, int y) {
        // The card window karKVKAR gets the kartoteka pop-up. Every other list window gets the
        // dictionary one.
        const QString kind = okno.objectName() == QLatin1String("karKVKAR") ? QStringLiteral("kartoteka")
                                                                            : QStringLiteral("slownik");
        GridPopupMenu(kind, button, y, okno.grid(), sumyPokazane(okno));
    });

    own("mnuEdycjaWytnij", [](mdiMenu&) { wytnij(); });
    own("mnuEdycjaKopiuj", [](mdiMenu&) { kopiuj(); });
    own("mnuEdycjaWklej", [](mdiMenu&) { wklej(); });
    own("mnuKarSumuj", sumuj);
    own("mnuRSSumuj", sumuj);
    own("mnuRSWszystkie", wszystkieRejestry);
    own("mnuRSZapisz", [](mdiMenu&) { WygladOknaZapisz(false); });
    own("mnuRSprzZapisz", [](mdiMenu&) { WygladOknaZapisz(true); });
    // The panel's layout is saved from its tree menu; the employee menu's entry of that caption does nothing.
    own("mnuRPraZapisz", [](mdiMenu&) {});
    own("mnuRSDrukuj", przekaz("mnuBazaDrukuj"));
    own("mnuRSZnajdz", przekaz("mnuKarZnajdz"));
    own("mnuRSFiltr", przekaz("mnuKarFiltr"));

    // The panel's pop-up menus.
    own("mnuRPraNowy", naPanelu([](IPanelWindow& p) { p.PracownikNowy(); }));
    own("mnuRPraWlas", naPanelu([](IPanelWindow& p) { p.lstPracownik_DblClick(); }));
    own("mnuRPraUsun", naPanelu([](IPanelWindow& p) { p.PracownikUsun(); }));
    own("mnuRPraDrukuj", przekaz("mnuBazaDrukuj"));
    own("mnuRSprzDrukuj", przekaz("mnuBazaDrukuj"));
    own("mnuRPraWidokDuze", naPanelu([](IPanelWindow& p) { p.UstawPraWidok(0); }));
    own("mnuRPraWidokMale", naPanelu([](IPanelWindow& p) { p.UstawPraWidok(1); }));
    own("mnuRPraWidokLista", naPanelu([](IPanelWindow& p) { p.UstawPraWidok(2); }));
    own("mnuRPraWidokSzczeg", naPanelu([](IPanelWindow& p) { p.UstawPraWidok(3); }));
    // The employee and equipment pop-ups share the same panel actions, one loop per choice of side
    // panel.
    for (const char* n : {"mnuRPraPanelMagazyn", "mnuRSprzPanelMagazyn"})
        own(n, naPanelu([](IPanelWindow& p) { p.UstawPanel(true, false); }));
    for (const char* n : {"mnuRPraPanelKosz", "mnuRSprzPanelKosz"})
        own(n, naPanelu([](IPanelWindow& p) { p.UstawPanel(false, true); }));
    own("mnuRSprzNowy", naPanelu([](IPanelWindow& p) { p.SprzetNowy(); }));
    own("mnuRSprzWlas", naPanelu([](IPanelWindow& p) { p.SprzetPopraw(); }));
    own("mnuRSprzUsun", naPanelu([](IPanelWindow& p) { p.SprzetUsun(); }));
    own("mnuRSprzPodziel", naPanelu([](IPanelWindow& p) { p.SprzetPodziel(); }));
    own("mnuRSprzKopiuj", naPanelu([](IPanelWindow& p) { p.SprzetKopiuj(); }));
    own("mnuRSprzWklej", naPanelu([](IPanelWindow& p) { p.SprzetWklej(); }));

    // The attachment list's pop-up menu, on the card that is active. Pasting from the clipboard has no
    // command: the entry is not shown.
    own("mnuZrodloNowy", naKarcie([](IZrodloCommands& k) { k.ZrodloNowy(); }));
    own("mnuZrodloUsun", naKarcie([](IZrodloCommands& k) { k.ZrodloUsun(); }));
    own("mnuZrodloNazwa", naKarcie([](IZrodloCommands& k) { k.ZrodloNazwa(); }));
    own("mnuZrodloPlik", naKarcie([](IZrodloCommands& k) { k.ZrodloPlik(); }));
    // With no handler installed for it, the entry would only answer "not available", so it is
    // hidden.
    if (QAction* a = m.Command(QStringLiteral("mnuZrodloWklej")))
        a->setVisible(false);
}
