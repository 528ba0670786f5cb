#pragma once

class QMdiArea;

// Arrangement of the child windows in the main window's window area (the Okno menu).

// Kaskada: the windows that are not minimised overlap, each one step right and down from the one before,
// all of one size that leaves every window usable.
void OknaKaskada(QMdiArea* area);
// Podziel poziomo: the windows that are not minimised, one under another, each the full width.
void OknaPoziomo(QMdiArea* area);
// Podziel pionowo: the windows that are not minimised, side by side, each the full height.
void OknaPionowo(QMdiArea* area);
// Uporządkuj ikony: the minimised windows in rows along the bottom edge, from the left.
void IkonyUporzadkuj(QMdiArea* area);
