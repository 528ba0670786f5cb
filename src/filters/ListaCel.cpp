/*
 * Picks the window the list tools act on: first a visible window of kind "daj", then the active
 * form, or the main window's active MDI list when the active form is no list.
 */
#include "ListaCel.h"

#include "IListWindow.h"
#include "IMainWindow.h"
#include "WindowRegistry.h"

QWidget* ListaCel()
{
    for (QWidget* w : WindowRegistry::FormsOfKind(QStringLiteral("daj"))) {
        if (w->isVisible())
            return w;
    }
    QWidget* aktywne = WindowRegistry::ActiveForm();
    if (!FormAs<IListWindow>(aktywne) && MainWindow()) {
        if (QWidget* dziecko = MainWindow()->MdiActiveForm(); FormAs<IListWindow>(dziecko))
            return dziecko;
    }
    return aktywne;
}
