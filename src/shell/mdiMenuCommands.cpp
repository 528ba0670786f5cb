// The main window's commands: finding entries and menus, the handlers, and the one dispatch that every
// route (menu entry, shortcut, toolbar, status bar, start window, pop-up menu) goes through.
#include "mdiMenu.h"
#include "mdiMenuKomendy.h"
#include "ui_mdiMenu.h"

#include "ErrorShow.h"
#include "IDesktop.h"
#include "IKomendyOkna.h"
#include "ModPrgMenu.h"
#include "ModPrgOkna.h"
#include "ModSysBaza.h"
#include "ModSysBazaSprawdz.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "StatusPanels.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QToolBar>

namespace {

QHash<QString, mdiMenu::CommandHandler>& handlers()
{
    // One static table, shared by every mdiMenu, keyed by the entry's object name. It outlives any
    // window.
    static QHash<QString, mdiMenu::CommandHandler> h;
    return h;
}

QString bezAkceleratora(QString caption)
{
    // Doubled ampersands are literal text, so they are parked as \x01 while the single accelerator
    // marks are removed. For example, "Za&pisz && zamknij" becomes "Zapisz \x01 zamknij", then
    // "Zapisz & zamknij".
    caption.replace(QLatin1String("&&"), QLatin1String("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption;
}

} // namespace

QAction* mdiMenu::Command(const QString& name) const
{
    // An action of that name wins. Otherwise a menu of that name answers with its menu action.
    if (auto* a = findChild<QAction*>(name))
        return a;
    if (QMenu* m = Menu(name))
        return m->menuAction();
    return nullptr;
}

QMenu* mdiMenu::Menu(const QString& name) const
{
    return findChild<QMenu*>(name);
}

namespace {

// Napraw acts on the damaged file that last failed to open, with or without a database open and whatever
// the user's rights in the open one.
bool naprawaUszkodzonej(const QString& name)
{
    return name == QLatin1String("mnuNarzNapraw") && !BazaUszkodzona().isEmpty();
}

} // namespace

void mdiMenu::CommandEnable(const QString& name, bool enabled)
{
    // Napraw is forced on while a damaged file awaits repair, whatever the caller asked for.
    if (naprawaUszkodzonej(name))
        enabled = true;
    if (QAction* a = Command(name))
        a->setEnabled(enabled);
}

void mdiMenu::PrintEnable(bool enabled)
{
    ::PrintEnable(enabled);
}

void mdiMenu::KomendyOkienPonow()
{
    for (QWidget* w : WindowRegistry::Forms())
        if (auto* k = WindowRegistry::IsLoaded(w) ? FormAs<IKomendyOkna>(w) : nullptr)
            k->KomendyPonow();
}

void mdiMenu::CommandHandlerSet(const QString& name, CommandHandler handler)
{
    // An empty handler removes the name, so RunCommand then reports the command as not available.
    if (handler)
        handlers().insert(name, std::move(handler));
    else
        handlers().remove(name);
}

void mdiMenu::connectCommands()
{
    for (QAction* a : findChildren<QAction*>()) {
        const QString name = a->objectName();
        // Only entries named mnu… are wired. Separators and entries that open a submenu run no
        // command.
        if (!name.startsWith(QLatin1String("mnu")) || a->isSeparator() || a->menu())
            continue;
        connect(a, &QAction::triggered, this, [this, a, name] {
            // Entries are checked by their commands, never by the click itself.
            if (a->isCheckable())
                a->setChecked(!a->isChecked());
            RunCommand(name);
        });
    }
    connect(ui->mnuOkno, &QMenu::aboutToShow, this, &mdiMenu::mnuOkno_AboutToShow);
    connect(m_StatusMenu, &StatusPanels::panelDoubleClicked, this, &mdiMenu::StatusMenu_PanelDblClick);

    // Commands of the window itself.
    const auto own = [](const char* name, std::function<void(mdiMenu&)> fn) {
        // A handler that a subsystem installed earlier through CommandHandlerSet stays. The
        // window's own handler is only a default.
        if (!handlers().contains(QLatin1String(name)))
            handlers().insert(QLatin1String(name), std::move(fn));
    };
    own("mnuZakoncz", [](mdiMenu& m) { m.close(); });
    own("mnuOknoKaskada", [](mdiMenu& m) { OknaKaskada(m.m_mdiArea); });
    own("mnuOknoPoziomo", [](mdiMenu& m) { OknaPoziomo(m.m_mdiArea); });
    own("mnuOknoPionowo", [](mdiMenu& m) { OknaPionowo(m.m_mdiArea); });
    own("mnuOknoUporzadkuj", [](mdiMenu& m) { IkonyUporzadkuj(m.m_mdiArea); });
    const KomendaWlasna wlasna = [&own](const char* name, CommandHandler fn) { own(name, std::move(fn)); };
    KomendyEdycja(*this, wlasna);
    KomendyDruk(*this, wlasna);
    KomendyPomoc(*this, wlasna);
    KomendyNarzedzia(*this, wlasna);
}

bool mdiMenu::commandReachable(const QAction* action) const
{
    if (!action || !action->isEnabled())
        return false;
    // Every menu the entry stands in must be enabled as well (a shortcut would reach it otherwise).
    for (QObject* o : action->associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(o);
        // The recursion climbs through each parent menu. It skips the menu whose own action this
        // is, which would otherwise recurse into itself.
        if (menu && menu->menuAction() != action && !commandReachable(menu->menuAction()))
            return false;
    }
    return true;
}

void mdiMenu::RunCommand(const QString& name)
{
    QAction* a = Command(name);
    // A name with no entry (a call from code) skips the reachability check, but it still goes
    // through the administrator check and the table.
    if (a && !commandReachable(a))
        return;
    // Administrator commands check the right whatever route they come by.
    if (KomendyAdministratora().contains(name) && !UzytAdministrator() && !naprawaUszkodzonej(name)) {
        Desktop().MsgBox(QStringLiteral("Polecenie jest dostępne tylko dla administratora bazy."),
                         Msg::OK | Msg::Information);
        return;
    }
    const auto it = handlers().constFind(name);
    if (it == handlers().constEnd()) {
        commandNotAvailable(name);
        return;
    }
    // A copy: the command may install another handler under its own name.
    const CommandHandler handler = *it;
    // Built before the call, so the place named for an error is, for example, the window title
    // followed by ":mnuZakoncz_Click".
    const QString proc = windowTitle() + QLatin1Char(':') + name + QStringLiteral("_Click");
    try {
        handler(*this);
    } catch (...) {
        ErrorShow(proc);
    }
}

void mdiMenu::commandNotAvailable(const QString& name)
{
    QAction* a = Command(name);
    const QString caption = a ? bezAkceleratora(a->text()) : name;
    Desktop().MsgBox(
        QStringLiteral("Polecenie „%1” nie jest jeszcze dostępne w tej wersji programu.").arg(caption),
        Msg::OK | Msg::Information);
}

void mdiMenu::StatusMenu_PanelDblClick(int panel)
{
    // Double-clicks on panel 2 and panel 4 go through RunCommand, so the entry's enabled state and
    // the administrator check apply as for a click. Other panels do nothing.
    if (panel == 2)
        RunCommand(QStringLiteral("mnuNarzZmienUzyt"));
    else if (panel == 4)
        RunCommand(QStringLiteral("mnuKarFiltr"));
}

void mdiMenu::StartOkno()
{
    if (!BazaPolaczona)
        return;
    QString okno;
    // A missing or unknown setting opens no window.
    IgnoreErrors("without the setting no start window opens",
                 [&] { okno = RegRead(ProgramKey, QStringLiteral("Okno start"), QString()); });
    if (okno == QLatin1String("Panel"))
        RunCommand(QStringLiteral("mnuKarDeruroraz"));
    else if (okno == QLatin1String("Przedmioty"))
        RunCommand(QStringLiteral("mnuKarPrzedmioty"));
    else if (okno == QLatin1String("Pracownicy"))
        RunCommand(QStringLiteral("mnuSloPracownicy"));
}

void mdiMenu::mnuOkno_AboutToShow()
{
    QMenu* menu = ui->mnuOkno;
    // The list is rebuilt on each opening. deleteLater leaves the old actions alive until the
    // event loop returns to them.
    for (QAction* a : m_oknoLista) {
        menu->removeAction(a);
        a->deleteLater();
    }
    m_oknoLista.clear();
    const QList<QMdiSubWindow*> okna = m_mdiArea->subWindowList();
    // Without child windows, not even the separator is added.
    if (okna.isEmpty())
        return;
    m_oknoLista.append(menu->addSeparator());
    int n = 0;
    for (QMdiSubWindow* w : okna) {
        ++n;
        // The numbers give accelerators &1, &2 and so on, in the area's list order.
        QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(n).arg(w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w == m_mdiArea->activeSubWindow());
        // A window closed while the menu is open makes its entry do nothing rather than activate a
        // dangling pointer.
        QPointer<QMdiSubWindow> okno(w);
        connect(a, &QAction::triggered, this, [this, okno] {
            if (okno)
                m_mdiArea->setActiveSubWindow(okno);
        });
        m_oknoLista.append(a);
    }
}
