#pragma once

// The main window's side of the list windows (KartotekaOkno): on activation the list commands are enabled
// (find, select rows, copy rows, filter; print for a user who may edit; sums off), on deactivation
// disabled; the entries Nowy, Popraw, Usuń, Zaznacz wiersze and Kopiuj wiersze of the list pop-up menu act on
// the active list window.
void KartotekaKomendyInstaluj();

