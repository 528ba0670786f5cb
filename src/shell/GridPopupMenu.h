#pragma once

#include <QString>

class DataGrid;

// The list windows' pop-up menu "mnuRSlownik" for a mouse button pressed in a list's grid: kind "slownik"
// (the employee list: no sums or register entries) or "kartoteka" (the item list), the button (2 = right;
// other buttons do nothing), the height of the press in twips from the grid's top, and whether the window's
// sums row is shown. A press over a row makes it current first; a press below the last row keeps the
// current row. Nothing shows on an empty grid. Every step ignores its errors.
void GridPopupMenu(const QString& kind, int button, int yTwips, DataGrid* grid, bool sumy);

// "Zapamiętaj wygląd okna" for the active window: the question with the list window's text or, for the
// panel (panel True), the panel's; Tak saves the user's layout (KarSaveParam "1"), Nie returns to the
// standard layout ("0"), Anuluj does nothing.
void WygladOknaZapisz(bool panel);
