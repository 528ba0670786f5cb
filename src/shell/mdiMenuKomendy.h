#pragma once

// The main window's own commands, grouped by menu; each group installs its handlers through `own`, which
// leaves a handler that a subsystem installed first in place.

#include "mdiMenu.h"

#include <QDateTime>
#include <QStringList>
#include <functional>

class QWidget;

using KomendaWlasna = std::function<void(const char* name, mdiMenu::CommandHandler handler)>;

// Edycja, Kartoteka (sums), the list pop-up's forwarding entries and the panel's pop-up entries.
void KomendyEdycja(mdiMenu& m, const KomendaWlasna& own);
// Baza > Drukuj..., the three Raport entries and the printer set-up.
void KomendyDruk(mdiMenu& m, const KomendaWlasna& own);
// Pomoc.
void KomendyPomoc(mdiMenu& m, const KomendaWlasna& own);
// Baza: opening, change of user, the maintenance sequence; Narzędzia: the menu's opening, the tools.
void KomendyNarzedzia(mdiMenu& m, const KomendaWlasna& own);

// Opening the Edycja menu: Wklej follows the clipboard, Kopiuj and Wytnij the selection of the control
// that has the focus.
void EdycjaStan(mdiMenu& m);

// The update tool's arguments: the main window's caption for a tool file newer than 25 September 2005,
// 00:00; nothing for an older one.
QStringList AktualizacjaArgumenty(const QDateTime& dataPliku, const QString& tytul);

// The help set: the contents page and the index page in the help folder (AppHelpFile's folder).
QString PomocIndeksPlik();
