#pragma once

// The main window's side of the list windows (KartotekaOkno): on activation the list commands are enabled
// (find, select rows, copy rows, filter; print for a user who may edit; sums off), on deactivation
// disabled; a right click in a list's grid shows the list pop-up menu "mnuRSlownik"; its entries Nowy,
// Popraw, Usuń, Zaznacz wiersze, Kopiuj wiersze and "Zapamiętaj wygląd okna" act on the active list window.
void KartotekaKomendyInstaluj();

// The layout question of "Zapamiętaj wygląd okna" for the active list window: Tak saves the user's layout,
// Nie returns to the standard one, Anuluj does nothing.
void KartotekaWygladZapisz();
