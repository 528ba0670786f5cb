#include "KartotekaKomendy.h"

#include "DataGrid.h"
#include "DzError.h"
#include "IDesktop.h"
#include "KartotekaOkno.h"
#include "ModPrgMenu.h"
#include "ModSysGrid.h"
#include "MousePointer.h"
#include "WindowRegistry.h"
#include "mdiMenu.h"

#include <QCoreApplication>
#include <QMenu>

namespace {

void widoczne(mdiMenu& m, std::initializer_list<const char*> nazwy, bool on)
{
    for (const char* n : nazwy) {
        if (QAction* a = m.Command(QLatin1String(n)))
            a->setVisible(on);
    }
}

void aktywacja(KartotekaOkno& okno, bool aktywne)
{
    ListCommandsEnable(aktywne, false);
    SumEnable(false, false);
    PrintEnable(aktywne && okno.MozeEdytowac());
}

void popup(KartotekaOkno& okno, const QPoint& global)
{
    mdiMenu* m = mdiMenu::Instance();
    QMenu* menu = m ? m->findChild<QMenu*>(QStringLiteral("mnuRSlownik")) : nullptr;
    if (!menu)
        return;
    IgnoreErrors("the pop-up menu is a convenience; a step that fails is skipped", [&] {
        MousePointerBusy();
        widoczne(*m, {"mnuRSWszystkie", "mnuRSSep4", "mnuRSRozlicz", "mnuRSSumuj", "mnuRSSep3"}, false);
        QCoreApplication::processEvents();
        if (QAction* a = m->Command(QStringLiteral("mnuRSKopiuj")))
            a->setEnabled(okno.grid()->SelBookmarks().Count() > 0);
        MousePointerDefault();
    });
    menu->exec(global);
    widoczne(*m,
             {"mnuRSNowy", "mnuRSPopraw", "mnuRSUsun", "mnuRSDrukuj", "mnuRSZaznacz", "mnuRSKopiuj",
              "mnuRSSumuj", "mnuRSSep1", "mnuRSSep2", "mnuRSSep3", "mnuRSSep4", "mnuRSSep5"},
             true);
}

template <class Interface, class F> void naAktywnym(F&& f)
{
    if (auto* i = FormAs<Interface>(WindowRegistry::ActiveForm()))
        IgnoreErrors("a pop-up command on the list window reports its own errors", [&] { f(*i); });
}

} // namespace

void KartotekaWygladZapisz()
{
    auto* okno = FormAs<IKarSaveParam>(WindowRegistry::ActiveForm());
    if (!okno)
        return;
    const MsgAnswer odp = Desktop().MsgBox(
        QStringLiteral(
            "Ustawienia wyglądu okna, takie jak: szerokość pól wyboru, porządek sortowania oraz "
            "szerokość kolumn tablicy zostaną zapisane.\r\n[Tak] - zapisanie ustawień użytkownika\r\n"
            "[Nie] - przywrócenie ustawień standardowych\r\n[Anuluj] - rezygnacja z zapisu ustawień"),
        Msg::YesNoCancel | Msg::Question);
    if (odp == MsgAnswer::Yes)
        okno->KarSaveParam(QStringLiteral("1"));
    else if (odp == MsgAnswer::No)
        okno->KarSaveParam(QStringLiteral("0"));
}

void KartotekaKomendyInstaluj()
{
    KartotekaOkno::AktywacjaSet(aktywacja);
    KartotekaOkno::PopupSet(popup);
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuRSNowy"), [](mdiMenu&) {
        naAktywnym<IListCommands>([](auto& w) { w.cmdNowy_Click(); });
    });
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuRSPopraw"), [](mdiMenu&) {
        naAktywnym<IListCommands>([](auto& w) { w.cmdPopraw_Click(); });
    });
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuRSUsun"), [](mdiMenu&) {
        naAktywnym<IListCommands>([](auto& w) { w.cmdUsun_Click(); });
    });
    const auto zaznacz = [](mdiMenu&) {
        IgnoreErrors("selecting rows reports nothing", [] { KarMarkAll(); });
    };
    const auto kopiuj = [](mdiMenu&) {
        IgnoreErrors("copying rows reports nothing", [] { GridCopyRows(); });
    };
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuRSZaznacz"), zaznacz);
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuEdycjaZaznaczWiersze"), zaznacz);
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuRSKopiuj"), kopiuj);
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuEdycjaKopiujWiersze"), kopiuj);
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuRSZapisz"), [](mdiMenu&) { KartotekaWygladZapisz(); });
}
