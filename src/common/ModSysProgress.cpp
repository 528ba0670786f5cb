/*
 * Drives the main window's progress bar from the shared ProgressPozycja counter, and prepares flex
 * grids used as fixed tables. Call ProgressStart, then ProgressStep once per item, then
 * ProgressEnd; without a main window only the counter moves.
 */
#include "ModSysProgress.h"

#include "FlexGrid.h"
#include "IMainWindow.h"

int ProgressPozycja = 0;

void ProgressStart(int minimum, int maximum)
{
    ProgressPozycja = minimum;
    IMainWindow* main = MainWindow();
    if (!main)
        return;
    // A maximum below the minimum is raised to it; for example, 5 and 3 give the range 5 to 5.
    main->ProgressSetRange(minimum, std::max(minimum, maximum));
    main->ProgressSetValue(main->ProgressMinimum());
}

void ProgressStep()
{
    if (IMainWindow* main = MainWindow()) {
        // A counter outside the range leaves the bar as it is, but the counter still goes on.
        if (ProgressPozycja >= main->ProgressMinimum() && ProgressPozycja <= main->ProgressMaximum())
            main->ProgressSetValue(ProgressPozycja);
    }
    ++ProgressPozycja;
}

void ProgressEnd()
{
    IMainWindow* main = MainWindow();
    if (!main)
        return;
    ProgressPozycja = main->ProgressMinimum();
    main->ProgressSetValue(main->ProgressMinimum());
}

void FlexAddColumn(FlexGrid* grid, const QString& caption, long width, qint16 alignment)
{
    if (!grid)
        return;
    // The first empty header cell is reused, so a column whose caption was cleared is filled
    // before the grid grows.
    int col = -1;
    for (int c = 0; c < grid->Cols(); ++c) {
        if (grid->TextMatrix(0, c).isEmpty()) {
            col = c;
            break;
        }
    }
    if (col < 0) {
        grid->setCols(grid->Cols() + 1);
        col = grid->Cols() - 1;
    }
    if (grid->Rows() == 0)
        grid->setRows(1);
    grid->setTextMatrix(0, col, caption);
    grid->setColWidth(col, static_cast<int>(width));
    grid->setColAlignment(col, alignment);
}

void FlexClearRow(FlexGrid* grid)
{
    if (!grid)
        return;
    grid->setRows(2);
    for (int c = 0; c < grid->Cols(); ++c)
        grid->setTextMatrix(1, c, QString());
}
