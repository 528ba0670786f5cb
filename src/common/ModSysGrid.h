#pragma once

#include <QString>
#include <functional>

class DataControl;
class DataGrid;

// Commands on the data grid of the active list window (a window offering IListWindow): select every row,
// the ORDER BY list after a header click, copy rows to the clipboard.

// Selects every row of the active list window. A window without grid or data control is reported under
// "KarMarkAll".
void KarMarkAll();
void KarMarkAll(DataGrid* grid, DataControl* data);

// After a click on the header of column (from 0) rewrites the order text: column numbers from 1, each
// optionally followed by " ASC" or " DESC", joined by ", ". Acts only when the clicked column is the one
// selected column. A plain click sorts by that column alone (DESC when the order already names it and holds
// no "DESC", else ASC); Ctrl+click (the Ctrl key as it is held at the call) toggles the column's direction
// in place or appends it with ASC.
void GridSortOrder(QString& order, int column, long firstSelected, long lastSelected);
// The same with the state of Ctrl given.
QString GridSortOrderText(const QString& order, int column, long firstSelected, long lastSelected, bool ctrl);

// An order text from the settings, checked: every item a column number from 1 to columnCount with an
// optional ASC or DESC; rebuilt in the form above, or "1" when any item fails.
QString GridOrderCheck(const QString& order, int columnCount);
// The order text of a list window as it is read at its loading: the cached program parameter
// "Order " + caption (default "1"), checked against the grid's columns.
QString GridOrderRead(const QString& caption, int columnCount);

// Copies the selected rows of the active list window to the clipboard as text: a header line of the
// column captions, then one line per row, every cell followed by a TAB and every line by CR LF. With every
// row selected (or none of none) the rows are read in order, with the progress bar and the count on the
// status bar, and Escape offers to stop; otherwise the selected rows in the order of selection. Afterwards
// no row is selected. Nothing is reported.
void GridCopyRows();
void GridCopyRows(DataGrid* grid, DataControl* data);

// A cell as the copy writes it: CR LF and LF CR pairs, lone CR and LF and TAB each become a blank.
QString GridCopyCell(const QString& text);

// How the copy learns that Escape is held (nullptr: the keyboard); for tests.
void GridCopyEscapeProbeSet(std::function<bool()> probe);
