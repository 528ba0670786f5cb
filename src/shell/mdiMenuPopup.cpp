// The list windows' pop-up menu and the layout question of the pop-up menus.
#include "GridPopupMenu.h"

#include "DataGrid.h"
#include "DzError.h"
#include "IDesktop.h"
#include "IKarSaveParam.h"
#include "MousePointer.h"
#include "WindowRegistry.h"
#include "mdiMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>

namespace {

// Shows or hides each named command of the menu; a name with no command is skipped.
void widoczne(mdiMenu& m, std::initializer_list<const char*> nazwy, bool on)
{
    for (const char* n : nazwy) {
        if (QAction* a = m.Command(QLatin1String(n)))
            a->setVisible(on);
    }
}

} // namespace

void GridPopupMenu(const QString& kind, int button, int yTwips, DataGrid* grid, bool sumy)
{
    mdiMenu* m = mdiMenu::Instance();
    QMenu* menu = m ? m->Menu(QStringLiteral("mnuRSlownik")) : nullptr;
    // Only a right click (button 2) on a grid with at least one visible row opens the menu.
    if (!menu || !grid || grid->VisibleRows() < 1 || button != 2)
        return;
    const int row = grid->RowContaining(yTwips);
    // A row at or past the visible count means the click fell below the last row, so no menu is
    // shown; a negative row still opens it without moving the selection.
    if (row >= grid->VisibleRows())
        return;
    IgnoreErrors("the pop-up menu is a convenience; a step that fails is skipped", [&] {
        // The busy pointer is reset after this block, so it goes back even when a step fails.
        MousePointerBusy();
        widoczne(*m, {"mnuRSWszystkie"}, false);
        if (row >= 0) {
            grid->setRow(row);
            // Pending events are handled so the row change is done before the menu is set up.
            QCoreApplication::processEvents();
        }
        widoczne(*m, {"mnuRSSep4", "mnuRSRozlicz"}, false);
        if (kind == QLatin1String("slownik"))
            widoczne(*m, {"mnuRSSumuj", "mnuRSSep3"}, false);
        else if (kind == QLatin1String("kartoteka"))
            widoczne(*m, {"mnuRSWszystkie"}, true);
        // Copying is offered only while the grid has selected bookmarks.
        m->CommandEnable(QStringLiteral("mnuRSKopiuj"), grid->SelBookmarks().Count() > 0);
        if (QAction* a = m->Command(QStringLiteral("mnuRSSumuj")))
            a->setChecked(sumy);
    });
    MousePointerDefault();
    menu->exec(QCursor::pos());
    // Entries a list kind may have hidden are shown again, so the next pop-up starts with them
    // visible.
    widoczne(*m,
             {"mnuRSNowy", "mnuRSPopraw", "mnuRSUsun", "mnuRSDrukuj", "mnuRSZaznacz", "mnuRSKopiuj",
              "mnuRSSumuj", "mnuRSSep1", "mnuRSSep2", "mnuRSSep3", "mnuRSSep4", "mnuRSSep5"},
             true);
}

void WygladOknaZapisz(bool panel)
{
    // Only a window that can save its layout is asked; any other active window gets no question.
    auto* okno = FormAs<IKarSaveParam>(WindowRegistry::ActiveForm());
    if (!okno)
        return;
    const QString co = panel ? QStringLiteral("Ustawienia wyglądu okna, takie jak: szerokość paneli oraz porządek "
                                              "sortowania zostaną zapisane.")
                             : QStringLiteral("Ustawienia wyglądu okna, takie jak: szerokość pól wyboru, porządek "
                                              "sortowania oraz szerokość kolumn tablicy zostaną zapisane.");
    const MsgAnswer odp =
        Desktop().MsgBox(co + QStringLiteral("\r\n[Tak] - zapisanie ustawień użytkownika\r\n"
                                             "[Nie] - przywrócenie ustawień standardowych\r\n"
                                             "[Anuluj] - rezygnacja z zapisu ustawień"),
                         Msg::YesNoCancel | Msg::Question);
    // Yes saves the user's layout ("1"), No restores the standard one ("0"), and Cancel saves
    // nothing.
    if (odp == MsgAnswer::Yes)
        okno->KarSaveParam(QStringLiteral("1"));
    else if (odp == MsgAnswer::No)
        okno->KarSaveParam(QStringLiteral("0"));
}
