/*
 * Keeps a one-row sums grid lined up under a data grid's columns. GridSumActivate sizes the sums
 * grid's columns from the grid's column widths, with column 0 under the record selectors.
 * GridSumResize updates one column after a resize, and GridSumHight picks the box height by
 * whether all visible columns fit across. The sums grid's left column is always kept at the grid's
 * left column plus one. A failure is shown through ErrorShow; in activation and resizing it also
 * hides the row and gives the grid back its automatic scroll bars.
 */
#include "ModSysSuma.h"

#include "DataGrid.h"
#include "ErrorShow.h"
#include "FlexGrid.h"
#include "IMainWindow.h"
#include "ModSysForm.h"
#include "OleColor.h"
#include "Twips.h"
#include "WindowRegistry.h"

#include <QLayout>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

namespace {

// The KolorTla setting is read as an OLE colour; when it does not parse or equals 1, the sums
// grid's own Base palette colour is used instead.
QColor sumsBackground(const QWidget* sums)
{
    qint64 ole = 0;
    if (!OleColorParse(KolorTla.trimmed(), ole) || ole == 1)
        return sums->palette().color(QPalette::Base);
    return OleColorToColor(ole);
}

// A missing object raises the DzError shown, under source "GridSum", so it ends in the caller's
// catch like any other failure.
void check(bool ok)
{
    if (!ok)
        throw DzError(91, QStringLiteral("Object variable or With block variable not set"),
                      QStringLiteral("GridSum"));
}

// Lowest height of the box that still shows the sums row (and, with scroll, its horizontal scroll bar).
int boxPixels(FlexGrid* sums, bool scroll)
{
    // Row height plus both frame edges plus a 30-twip allowance, all in pixels; e.g. a 240-twip
    // row at 15 twips per pixel with a 2-pixel frame gives 16 + 4 + 2 = 22.
    int h = TwipsToPixelsY(sums->RowHeight(0)) + 2 * sums->frameWidth() + TwipsToPixelsY(30);
    if (scroll)
        h += sums->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sums);
    // The result is floored at the fixed box height for the case, so the box is never lower than
    // SumaBoxHeightFit or SumaBoxHeightScroll in pixels.
    return std::max(h, TwipsToPixelsY(scroll ? SumaBoxHeightScroll : SumaBoxHeightFit));
}

// Runs even after check failed, so either pointer may be null; its own failures are swallowed so
// the original error stays the one reported.
void hideRow(DataGrid* grid, QWidget* box)
{
    try {
        if (grid)
            grid->setScrollBars(DataGrid::ScrollAutomatic);
        if (box)
            box->hide();
    } catch (...) {
        ErrIgnore("the sums row is hidden after a reported failure; hiding it may fail too");
    }
}

} // namespace

void GridSumActivate(bool show, DataGrid* grid, QWidget* box, FlexGrid* sums, qint16 leftTwips)
{
    try {
        check(grid && box && sums);
        if (!show) {
            grid->setScrollBars(DataGrid::ScrollAutomatic);
            box->hide();
            return;
        }
        // The box is laid out first, so that the sums grid has its width for the fit test below; a failure
        // hides it again.
        box->show();
        // Activating the parent's layout now gives the box and sums grid real sizes before the
        // widths and the fit test are computed.
        if (QWidget* parent = box->parentWidget(); parent && parent->layout())
            parent->layout()->activate();
        sums->setBackColor(sumsBackground(sums));
        sums->move(TwipsToPixelsX(leftTwips), sums->y());
        // The grid keeps only a vertical scroll bar; horizontal scrolling goes through the sums
        // grid while the row is shown.
        grid->setScrollBars(DataGrid::ScrollVertical);
        // One more column than the grid, because column 0 stands under the record selectors.
        sums->setCols(grid->ColumnsCount() + 1);
        sums->setRow(0);

        // The left column is saved and set to 0 so the first column's Left measures the selectors
        // without scrolling; it is put back afterwards.
        const int leftCol = grid->LeftCol();
        grid->setLeftCol(0);
        // Measured only when the grid has a current row; otherwise column 0 keeps the width it
        // had.
        if (grid->Row() >= 0) {
            // Column 0 stands under the record selectors: up to the first column shown.
            const int first = grid->LeftCol();
            // E.g. the first column's left edge at 300 twips and a 2-pixel frame at 15 twips per
            // pixel give 300 - 30 = 270 twips; a negative result becomes 0.
            const int selectors = grid->Columns(first)->Left() - PixelsToTwipsX(sums->frameWidth());
            sums->setColWidth(0, std::max(0, selectors));
        }
        grid->setLeftCol(leftCol);

        for (int k = 0; k < grid->ColumnsCount(); ++k) {
            const DataGridColumn* col = grid->Columns(k);
            // Hidden columns get width 0 so that sums column k + 1 still stands under grid column
            // k.
            sums->setColWidth(k + 1, col->Visible() ? col->Width() : 0);
        }
        GridSumHight(grid, box, sums);
        // The sums grid is set one past the grid, then the grid is set back from the sums grid, so
        // both end on whatever left column the sums grid accepted.
        sums->setLeftCol(grid->LeftCol() + 1);
        grid->setLeftCol(sums->LeftCol() - 1);
    } catch (...) {
        ErrorShow(QStringLiteral("GridSumActivate"));
        hideRow(grid, box);
    }
}

void GridSumResize(int column, DataGrid* grid, QWidget* box, FlexGrid* sums)
{
    try {
        check(grid && box && sums);
        // Nothing is updated while the row is hidden.
        if (box->isHidden())
            return;
        const DataGridColumn* col = grid->Columns(column);
        check(col != nullptr);
        sums->setColWidth(column + 1, col->Visible() ? col->Width() : 0);
        grid->setLeftCol(sums->LeftCol() - 1);
        GridSumHight(grid, box, sums);
    } catch (...) {
        ErrorShow(QStringLiteral("GridSumResize"));
        hideRow(grid, box);
    }
}

void GridSumHight(DataGrid* grid, QWidget* box, FlexGrid* sums)
{
    try {
        check(grid && box && sums);
        int total = 0;
        for (int k = 0; k < grid->ColumnsCount(); ++k) {
            const DataGridColumn* col = grid->Columns(k);
            if (col->Visible())
                total += col->Width();
        }
        // Widths compared in twips: e.g. a 600-pixel sums grid at 15 twips per pixel is 9000,
        // minus the 270 margin is 8730. Visible columns totalling 8000 fit, so both grids scroll
        // back to the start and the box drops to its no-scroll height; otherwise the box leaves
        // room for the scroll bar.
        if (PixelsToTwipsX(sums->width()) - SumaFitMargin > total) {
            grid->setLeftCol(0);
            sums->setLeftCol(1);
            box->setFixedHeight(boxPixels(sums, false));
        } else {
            box->setFixedHeight(boxPixels(sums, true));
        }
    } catch (...) {
        ErrorShow(QStringLiteral("GridSumHight"));
    }
}

// Right sets the sums grid two past the grid's left column, the usual offset of one plus one step;
// Left, unless the grid is at column 0, sets it to the grid's left column, one step back. Other
// keys and null grids change nothing.
void GridSumKey(int keyCode, DataGrid* grid, FlexGrid* sums)
{
    if (!grid || !sums)
        return;
    if (keyCode == 39)
        sums->setLeftCol(grid->LeftCol() + 2);
    else if (keyCode == 37 && grid->LeftCol() > 0)
        sums->setLeftCol(grid->LeftCol());
}

void SumaStan()
{
    SumaStan(WindowRegistry::ActiveForm());
}

void SumaStan(QWidget* form)
{
    // Only windows whose form name starts with "kar" take part; any other window leaves the main
    // window's sums command as it was.
    if (!form || !WindowRegistry::FormName(form).startsWith(QLatin1String("kar")))
        return;
    IMainWindow* main = MainWindow();
    if (!main)
        return;
    if (auto* sums = form->findChild<FlexGrid*>(QStringLiteral("gridSuma"))) {
        // The box is the sums grid's parent unless that parent is the form itself, in which case
        // the sums grid stands for its own box; isVisibleTo(form) gives the same answer whether or
        // not the form is on screen yet.
        QWidget* box = sums->parentWidget() && sums->parentWidget() != form ? sums->parentWidget() : sums;
        const bool shown = box->isVisibleTo(form);
        main->SumujMenuSetChecked(shown);
        main->SumujButtonSet(true, shown);
        return;
    }
    main->SumujButtonSet(false, false);
}
