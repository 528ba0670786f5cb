#pragma once

#include "DataControl.h"
#include "DataGridColumn.h"
#include "GridSelBookmarks.h"
#include "RecordsetModel.h"

#include <QPointer>
#include <QTableView>
#include <memory>
#include <vector>

// A read-only grid bound to a data control: one row per row of the control's result, columns with
// captions, bound fields, formats, widths (twips) and visibility. The current row is the control's current
// row; the selected rows form a list of bookmarks kept in the order of selection. Horizontal scrolling goes
// by whole columns (LeftCol is the first column shown).
//
// Mouse: a click on a cell makes its row current; Ctrl+click adds or removes the row from the selected
// rows, Shift+click selects the rows from the last one clicked; a click on a record selector selects that
// row alone. A header click selects that column (Shift extends the column selection) and raises HeadClick.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    // Scroll bar modes.
    enum ScrollBarsMode {
        ScrollNone = 0,
        ScrollHorizontal = 1,
        ScrollVertical = 2,
        ScrollBoth = 3,
        ScrollAutomatic = 4
    };

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setDataSource(DataControl* control);
    DataControl* DataSource() const { return m_control; }
    RecordsetModel* recordsetModel() const { return m_model; }

    // Adds a column bound to a field (empty: the field with the column's number).
    DataGridColumn* addColumn(const QString& caption, const QString& dataField, int widthTwips,
                              const QString& numberFormat = QString(), bool visible = true);
    int ColumnsCount() const { return static_cast<int>(m_columns.size()); }
    DataGridColumn* Columns(int index) const;
    // Widens a shown column so that its caption and its texts in the rows a screen shows from the first row
    // shown on fit whole; only rows already read count (nothing further is read). Never narrows it; with
    // maxWidth above 0 it widens it to no more than that many pixels.
    void FitColumn(int col, int maxWidth = 0);
    // Widens a shown column so that the text, drawn in a cell of the grid, fits whole (the widest text the
    // column may hold, such as its largest number). Never narrows it.
    void FitColumnText(int col, const QString& text);

    // Current row (its bookmark; -1 when there is none). Setting it moves the data control too.
    int Bookmark() const;
    void setBookmark(int bookmark);
    // Bookmark of the first row shown; setting it scrolls the grid.
    int FirstRow() const;
    void setFirstRow(int bookmark);
    // The current row's position among the rows shown (negative when there is no current row).
    int Row() const;
    void setRow(int row);
    int VisibleRows() const;
    // Bookmark of the row at a position among the rows shown; -1 when there is none.
    int RowBookmark(int row) const;
    // Position among the rows shown of the row at a height (twips from the grid's top); -1 outside rows.
    int RowContaining(int yTwips) const;
    int Col() const;
    void setCol(int col);

    int LeftCol() const;
    void setLeftCol(int col);
    // Scrolls by columns and rows.
    void Scroll(int cols, int rows);

    // Selected column range; -1 when no column is selected.
    int SelStartCol() const { return m_selStartCol; }
    int SelEndCol() const { return m_selEndCol; }
    void ClearSelCols();

    GridSelBookmarks& SelBookmarks() { return m_sel; }
    const GridSelBookmarks& SelBookmarks() const { return m_sel; }

    int RowHeight() const;
    void setRowHeight(int twips);
    int ScrollBars() const { return m_scrollBars; }
    void setScrollBars(int mode);

    // Width of the record selectors in twips.
    int RecordSelectorsWidth() const;

    // The grid follows the data control's current row at once (otherwise it does when events run).
    void syncToRecordset();

signals:
    void HeadClick(int col);
    // The user resized a column.
    void ColResize(int col);
    // Raised before the grid handles a key: the key code of the keyboard (37 Left, 39 Right, 13 Enter, ...)
    // and the shift state (1 Shift, 2 Ctrl, 4 Alt).
    void KeyDown(int keyCode, int shift);
    void RowColChange();
    void SelChange();
    void DblClick();
    // Mouse buttons (1 left, 2 right, 4 middle), shift state, position in twips.
    void MouseDown(int button, int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void updateGeometries() override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class DataGridColumn;
    // Widens the column to `needed` pixels (and its grid line), to no more than maxWidth when above 0.
    void widenColumn(DataGridColumn* c, int col, int needed, int maxWidth);
    void onReposition();
    void onReset();
    void onSectionResized(int logical, int oldSize, int newSize);
    void onHeaderClicked(int logical);
    void onRecordSelectorClicked(int logical);
    void onHorizontalAction(int action);
    void syncSelection();
    void scheduleSelectionSync();
    int maxLeftCol() const;
    int sectionX(int col) const;
    int columnFromOffset(int offset) const;
    void ensureRows(int row);
    void rowClicked(int row, Qt::KeyboardModifiers mods, bool fromSelector);

    RecordsetModel* m_model;
    QPointer<DataControl> m_control;
    std::vector<std::unique_ptr<DataGridColumn>> m_columns;
    GridSelBookmarks m_sel;
    int m_selStartCol = -1;
    int m_selEndCol = -1;
    int m_scrollBars = ScrollAutomatic;
    int m_anchorRow = -1;
    Qt::KeyboardModifiers m_headerMods;
    bool m_syncing = false;
    bool m_settingWidth = false;
    bool m_syncPending = false;
    bool m_selSyncPending = false;
    bool m_rowHeightSet = false;
};
