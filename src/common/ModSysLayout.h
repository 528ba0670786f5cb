#pragma once

#include <QString>
#include <QtGlobal>

class BandBar;
class DataGrid;

// How a window was arranged: the band widths of its band bar and the widths and visibility of its grid's
// columns with the row height, kept under the program key per horizontal screen resolution, so that a
// layout made on a wide screen is never forced onto a narrower one. name is the window's caption.
//
//   ProgramKey                         "Kol " + name            "1" = use the remembered columns
//   ProgramKey\Kol <name>\<W>          "Kol <i> Width", "Row Height"   (columns from 0; "0" = hidden)
//   ProgramKey\Bar <name>\<W>          "Bar <i> Width"                 (bands from 1)

// The horizontal resolution of the primary screen in pixels. ScreenWidthSet puts another figure in place
// (0: the screen's own again), for tests of layouts at several resolutions.
int ScreenWidth();
void ScreenWidthSet(int pixels);

// A stored number as the layouts read it: the number at the start of the text (blanks, an optional
// minus sign, digits, an optional point with decimals), to the nearest whole number; 0 without one.
long LayoutNumber(const QString& text);

// Restores the band widths stored for this screen width. When the bar then takes more than rows rows,
// every band gets its minimum width; when no width was restored or set, the last band gets 5000 twips.
// Failures are skipped silently.
void BarsRead(BandBar* bar, const QString& name, qint16 rows);
// Stores the width of every band (hidden ones too); a band that fails is skipped.
void BarsSave(BandBar* bar, const QString& name);

// When the switch "Kol " + name is "1", restores the columns stored for this screen width: a width above
// 0 sets and shows a column, 0 hides it, a missing or negative one leaves it; a row height above 226 twips
// is applied. A failure is reported as "ColumnsSetWidth:" + name + ":" + column and turns the switch off.
// True when a stored width was applied (the user's widths are in force).
bool ColumnsSetWidth(DataGrid* grid, const QString& name);
// Writes the switch; when it is "1" also every column's width ("0" for a hidden one) and the row height.
// A failure is reported as "ColumnsSaveWidth:" + name + ":" + column and turns the switch off.
void ColumnsSaveWidth(DataGrid* grid, const QString& name, const QString& opcja);
