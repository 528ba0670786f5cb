#pragma once

#include <functional>

// Ending the program while work that lets events run is under way: the start-up, or a list window being
// made. Baza › Zakończ, the main window's close button, the session's end and a signal reach the program
// inside that work's event processing, and the work goes on using the main window and the working
// database once its wait returns. So while a hold lives an end is only recorded: the main window hides at
// once, every modal window open or opening later is refused as Esc refuses it, and the work winds up
// showing nothing more. Once the last hold is gone, the end is carried out: the main window closes as its
// close button closes it, and the working database with it.

// An end is recorded and not yet carried out.
bool KoniecZadany();

// Records an end; nothing while one is recorded.
void KoniecZadaj();

// An end asked for while one lives is recorded. The last one gone with an end recorded carries it out
// from the event loop, which then ends as it ends when the last window closes.
class KoniecWstrzymanie
{
public:
    KoniecWstrzymanie();
    ~KoniecWstrzymanie();
    KoniecWstrzymanie(const KoniecWstrzymanie&) = delete;
    KoniecWstrzymanie& operator=(const KoniecWstrzymanie&) = delete;
};

// A hold lives.
bool KoniecWstrzymany();

// How the main window closes (as its close button closes it): false when a window kept it open. The main
// window installs it while it lives. Gives the previous one.
std::function<bool()> KoniecZamknieciePrzez(std::function<bool()> zamknij);

// Carries out a recorded end: the refusing stops (the close may ask about unsaved changes, and the user
// answers), the main window closes and the end is no longer recorded. A main window kept open shows again
// and the program goes on. True when no main window stays.
bool KoniecWykonaj();

// SIGTERM, SIGHUP and SIGINT end the program as the session's end does (the application's Quit event).
// A second one that comes before the program took the first ends it at once. Called first thing, before
// the application object: a signal that comes before the application object is taken once it exists.
void KoniecSygnalyInstaluj();
