// The main window's database and register selectors: the switch of the working database.
#include "mdiMenu.h"

#include "ErrorShow.h"
#include "IBaseChange.h"
#include "INumRejestr.h"
#include "IRegisterServices.h"
#include "ModPrgBazy.h"
#include "ModPrgMenu.h"
#include "ModSysBaza.h"
#include "ModSysBazy.h"
#include "MousePointer.h"
#include "VorCombo.h"
#include "WindowRegistry.h"

#include <QAction>

// The all-registers entry loses its mark before the register services switch the register. An
// exception from that switch is shown with the window title and ":cmbKviRejestr_Click" as its
// place, and it does not propagate.
void mdiMenu::cmbKviRejestr_Click()
{
    if (QAction* a = Command(QStringLiteral("mnuRSWszystkie")))
        a->setChecked(false);
    try {
        RegisterServices().RejestrZmiana();
    } catch (...) {
        ErrorShow(windowTitle() + QStringLiteral(":cmbKviRejestr_Click"));
    }
}

void mdiMenu::BazaBrak()
{
    // The lost flag lets BazaZmien try again before any database is connected again. Without it,
    // the early return would block every new choice.
    m_bazaUtracona = true;
    MenuBazaEnable(false);
    // The selector stays usable only while it has entries, so the user can still pick another
    // database.
    if (m_cmbBaza)
        m_cmbBaza->setEnabled(m_cmbBaza->ListCount() > 0);
}

void mdiMenu::BazaZmien(bool force)
{
    const QString wybrana = m_cmbBaza->Value().toString();
    // Nothing happens before the first connection, unless the database was lost. Nothing happens
    // either when no entry is chosen.
    if ((!BazaPolaczona && !m_bazaUtracona) || wybrana.isEmpty())
        return;
    // Choosing the path that is already open is ignored, unless force is set. Baza > Otwórz sets
    // it, so the same file can be opened again.
    if (!force && BazaPolaczona && wybrana == BazaOtwartaSciezka())
        return;

    const QString poprzednia = BazaPolaczona ? BazaOtwartaSciezka() : QString();
    MousePointerBusy();
    BaseDisconnect();
    BazaPolaczZWyboru(m_cmbBaza);
    // When the new choice fails to connect, the selector goes back to the previous path with its
    // events off. Otherwise ValueChanged would re-enter this method. That previous database is
    // then connected again.
    if (!BazaPolaczona && !poprzednia.isEmpty()) {
        m_cmbBaza->SetNoEvents(true);
        m_cmbBaza->SetValue(poprzednia);
        m_cmbBaza->SetNoEvents(false);
        BazaPolaczZWyboru(m_cmbBaza);
    }

    // The steps below report or ignore their own errors; the switch itself shows no message.
    IgnoreErrors("BazaOdczyt reports its own errors", [] { RegisterServices().BazaOdczyt(); });
    // Open windows reload whether or not any connection came back.
    OknaBazaZmiana();

    if (BazaPolaczona) {
        if (m_bazaUtracona) {
            m_bazaUtracona = false;
            MenuBazaEnable(true);
        }
        IgnoreErrors("BaseSetUser reports its own errors", [this] { UzytkownikZWyboru(m_cmbBaza); });
    } else {
        // With no connection left, the menus go to their lost state.
        BazaBrak();
    }
    MousePointerDefault();
}

void mdiMenu::OknaBazaZmiana()
{
    // The register number is read once, before the loop. The register-parameters dialog gets that
    // number before its own reload.
    const qint32 rejestr = RegisterServices().RejestrBiezacyIndrkv();
    const QList<QWidget*> okna = WindowRegistry::Forms();
    for (QWidget* w : okna) {
        if (!WindowRegistry::IsLoaded(w))
            continue;
        const QString nazwa = WindowRegistry::FormName(w);
        const bool zmiana = nazwa.startsWith(QLatin1String("kar")) ||
                            nazwa.startsWith(QLatin1String("slo")) ||
                            nazwa.startsWith(QLatin1String("dok")) || nazwa.startsWith(QLatin1String("daj"));
        const bool parRej = nazwa == QLatin1String("dlgParRejKvi");
        // Only windows whose form name starts with kar, slo, dok or daj reload, and the
        // register-parameters dialog. Windows that do not implement IBaseChange are passed over
        // silently.
        if (!zmiana && !parRej)
            continue;
        try {
            if (parRej) {
                if (auto* num = dynamic_cast<INumRejestr*>(w))
                    num->SetNumRejestr(rejestr);
            }
            if (auto* bc = dynamic_cast<IBaseChange*>(w))
                bc->BaseChange();
        } catch (...) {
            ErrIgnore("a window that fails to reload does not stop the switch");
        }
    }
}

QString mdiMenu::BazaTekst() const
{
    return m_cmbBaza->Text();
}

std::optional<bool> mdiMenu::BazaTylkoOdczyt() const
{
    // The entry's flag, or the connection's when the file could only be opened to be read.
    if (const BazaInfo* info = BazaWybrana(m_cmbBaza))
        return info->TylkoOdczyt || (BazaPolaczona && ::BazaTylkoOdczyt);
    // No entry is chosen in the selector.
    return std::nullopt;
}
