#pragma once

#include <QString>

#include <functional>

// A test's hand on a program started as a child process (environment variable DZ_TEST_KONIEC; without it
// nothing here does anything). Every modal window that opens is refused as a user refuses it (Esc) and
// named on standard error ("okno: <caption>: <text>"); once the start-up ended, "uruchomiony" is written
// to standard output and the program is ended through koniec as soon as its standard input closes.
// DZ_TEST_KONIEC_KROK ends it during the start-up instead: "przed:<step>" just before that step of the
// start-up, "w:<step>" at the first event the step lets run.

// The variable's value ("" when the hand is off): which way out the test chose. "menu": Baza › Zakończ;
// "okno": the main window closed; "sesja": the session's end (the application's Quit event); "sygnal":
// SIGTERM.
QString KoniecTestowy();

// Before the start-up: modal windows are answered from now on.
void KoniecTestowyOdpowiedzi();

// After the start-up: koniec runs (once) when standard input closes.
void KoniecTestowyPoStarcie(std::function<void()> koniec);

// Ends the program the way KoniecTestowy names, as a user or the system ends it.
void KoniecTestowyZakoncz();

// The start-up names each of its steps before it runs ("aplikacja": before the application object).
void KoniecTestowyKrok(const char* krok);
