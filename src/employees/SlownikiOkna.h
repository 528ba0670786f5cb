#pragma once

#include <QString>

class QWidget;

// Opens a dictionary window ("sloSWGPC", "sloSWKOM", "sloSWJED", "sloSWGKV", "sloSWSKV") modeless, owned by
// wlasciciel: a loaded one is brought forward and restored, not loaded twice.
void SlownikPokaz(const QString& okno, QWidget* wlasciciel);

// Opens a dictionary window modally over a card (the Insert key in a card's selector): an open window of
// that dictionary is closed first (its question applies; when it stays open nothing more happens).
void SlownikModalnie(const QString& okno, QWidget* karta);

// The five dictionaries in the form factory, so that SlownikShow finds them by name.
void SlownikiRejestruj();

// Installs the main window's dictionary commands of the menu "Słownik" and registers the windows.
void SlownikiKomendyInstaluj();
