#pragma once

#include <QtGlobal>

class DataGrid;
class FlexGrid;
class QWidget;

// The sums row under the data grid of a list window: a box (hidden at first) holding a one-row flex grid
// whose column k + 1 stands under grid column k (column 0 under the record selectors), scrolled together
// with the grid. While it is shown the grid has no horizontal scroll bar of its own.

// Box heights: everything fits across / room for the sums grid's horizontal scroll bar (twips; the box is
// never made lower than its row needs); the fit test keeps a margin.
constexpr int SumaBoxHeightFit = 260;
constexpr int SumaBoxHeightScroll = 490;
constexpr int SumaFitMargin = 270;

// Shows the sums row laid out as the grid's columns (show True) or hides it. leftTwips is the sums grid's
// left position in the box. A failure is reported under "GridSumActivate" and hides the row.
void GridSumActivate(bool show, DataGrid* grid, QWidget* box, FlexGrid* sums, qint16 leftTwips);
// After a column of the grid was resized (only while the row is shown). Failures: "GridSumResize".
void GridSumResize(int column, DataGrid* grid, QWidget* box, FlexGrid* sums);
// Box height by whether all visible columns fit across the sums grid. Failures: "GridSumHight".
void GridSumHight(DataGrid* grid, QWidget* box, FlexGrid* sums);
// Right (39) and Left (37) arrow keys of the grid move the sums row along; errors are ignored.
void GridSumKey(int keyCode, DataGrid* grid, FlexGrid* sums);
// The main window's sums command follows the active list window: the menu check and the toolbar button
// pressed while its "gridSuma" is shown; without one the button is released and disabled.
void SumaStan();
// The same for a list window that is becoming the active one.
void SumaStan(QWidget* form);
