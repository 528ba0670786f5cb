#pragma once

#include <QString>
#include <QtGlobal>

class FlexGrid;

// The progress bar of the main window (`Probar`) driven by a step counter, and the preparation of flex
// grids used as fixed tables. Every routine skips a failing step and goes on; none reports anything.

// The position the next step shows. Written only by the three progress routines. Counter and limits are
// 32-bit, so that a loop over more than 32,767 rows still shows its progress.
extern int ProgressPozycja;

// ProgressPozycja = minimum; the bar runs from minimum to maximum and shows its minimum.
void ProgressStart(int minimum, int maximum);
// The bar shows ProgressPozycja, then the counter goes one on (a value beyond the bar's maximum leaves the
// bar as it was).
void ProgressStep();
// The counter and the bar back to the bar's minimum.
void ProgressEnd();

// Fills the first column whose header cell (row 0) is empty, or a new column at the right end, with the
// caption, the width (twips) and the alignment.
void FlexAddColumn(FlexGrid* grid, const QString& caption, long width, qint16 alignment);
// Leaves the header row and one empty data row.
void FlexClearRow(FlexGrid* grid);
