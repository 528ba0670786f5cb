#pragma once

#include <QString>
#include <QStringList>

class BandBar;

// Stand-ins for services of other subsystems that the start-up and the main window call and that are not
// in the program yet. Each keeps the name and the arguments of the service it stands for, so that it can
// be dropped once the service exists.

// The single-instance check. Stand-in: several copies may always run (False).
bool SingleInstance();

// The main window's refresh timer: on with a tick a minute for minutes > 0, off otherwise.
void TimerSet(int minutes);

// The main window's size from the "Rozmiar MDI" text: "640x480", "800x600", "1024x768" in the normal state,
// anything else maximised.
void WindowSize(const QString& size);

// The band widths of a band bar under a window's name. Stand-in: nothing is stored or restored.
void BarsRead(BandBar* bar, const QString& name, int rows);
void BarsSave(BandBar* bar, const QString& name);

// Starts a program with an argument list (never through a shell) and waits for it to end. Its exit
// code, or -1 when it could not be started or did not end normally.
int ProgramUruchomICzekaj(const QString& program, const QStringList& arguments);
