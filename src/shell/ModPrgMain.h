#pragma once

#include <QString>

// The program's start-up and the two small routines it shares with the program parameters dialog.

// The contents page of the application's help set: FolderPomoc + "/Deruroraz.html", or the program's folder +
// "/Help/Deruroraz.html" when FolderPomoc is empty. Set by HelpFileUstaw.
extern QString AppHelpFile;

// Runs the start-up: splash window, settings keys and options, single instance, help file, the main
// window, the known databases with their logins, the remembered database and the start window.
// False when the start was abandoned (the user chose the copy already running) or the end of the program
// was asked for during it (Baza › Zakończ, the main window closed, the session's end, a signal; the steps
// left do not run): no main window exists and the working database is closed.
bool Main();

// KolorTla := the program key's "Kolor tla" (default the system colour of tool-tip backgrounds).
void KolorTlaOdczyt();

// Sets AppHelpFile from FolderPomoc.
void HelpFileUstaw();

// The system colour of tool-tip backgrounds as the decimal text of an OLE colour number.
inline const QString KolorTlaDomyslny = QStringLiteral("-2147483624");
