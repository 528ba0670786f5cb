/*
 * Shows a DataControl's result in a table view through a RecordsetModel, and keeps the view's
 * current row and the control's DataRecordset in step in both directions. m_syncing stops the
 * echo, and moves of the recordset are followed through a queued call. DataGridColumn holds each
 * column's width in twips and its visibility, and passes caption, field and format to the model;
 * the header is restored from the columns after each model reset. Horizontal scrolling always
 * lands on a column's left edge. Selected rows are kept as bookmarks in m_sel and copied into the
 * selection model before the next paint.
 */
#include "DataGrid.h"

#include "DataGridDelegate.h"
#include "Twips.h"
#include "VbKeys.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>

// ---- DataGridColumn ----

QString DataGridColumn::Caption() const
{
    return m_grid->m_model->columnSpec(m_index).Caption;
}

void DataGridColumn::setCaption(const QString& caption)
{
    m_grid->m_model->setCaption(m_index, caption);
}

QString DataGridColumn::DataField() const
{
    return m_grid->m_model->columnSpec(m_index).DataField;
}

void DataGridColumn::setDataField(const QString& field)
{
    m_grid->m_model->setDataField(m_index, field);
}

QString DataGridColumn::NumberFormat() const
{
    return m_grid->m_model->columnSpec(m_index).NumberFormat;
}

void DataGridColumn::setNumberFormat(const QString& format)
{
    m_grid->m_model->setNumberFormat(m_index, format);
}

void DataGridColumn::setWidth(int twips)
{
    m_width = std::max(0, twips);
    if (m_visible) {
        // m_settingWidth keeps onSectionResized from writing the rounded pixel width back over the
        // twips.
        m_grid->m_settingWidth = true;
        m_grid->horizontalHeader()->resizeSection(m_index, TwipsToPixelsX(m_width));
        m_grid->m_settingWidth = false;
    }
}

void DataGridColumn::setVisible(bool visible)
{
    m_visible = visible;
    m_grid->m_settingWidth = true;
    m_grid->horizontalHeader()->setSectionHidden(m_index, !visible);
    // A hidden column keeps its width in twips, which is applied again when it is shown.
    if (visible)
        m_grid->horizontalHeader()->resizeSection(m_index, TwipsToPixelsX(m_width));
    m_grid->m_settingWidth = false;
}

int DataGridColumn::Left() const
{
    const QHeaderView* header = m_grid->horizontalHeader();
    const int selectors = m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0;
    // Measured from the grid's left edge: frame, then record selectors, then the section's
    // scrolled position, converted to twips.
    return PixelsToTwipsX(m_grid->frameWidth() + selectors + header->sectionViewportPosition(m_index));
}

QVariant DataGridColumn::CellValue(int bookmark) const
{
    if (bookmark < 0)
        return {};
    // Rows up to the bookmark are read first, so a bookmark past the rows read so far still gives
    // its value.
    m_grid->ensureRows(bookmark);
    return m_grid->m_model->rawValue(bookmark, m_index);
}

QString DataGridColumn::CellText(int bookmark) const
{
    return RecordsetModel::FormatValue(CellValue(bookmark), NumberFormat());
}

QVariant DataGridColumn::Value() const
{
    // Value and Text read the current row, as given by Bookmark().
    return CellValue(m_grid->Bookmark());
}

QString DataGridColumn::Text() const
{
    return CellText(m_grid->Bookmark());
}

// ---- DataGrid ----

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), m_model(new RecordsetModel(this))
{
    setModel(m_model);
    setItemDelegate(new DataGridDelegate(this));
    // Users cannot select cells; the rows shown as selected come from m_sel through syncSelection.
    setSelectionMode(QAbstractItemView::NoSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Scrolling by item makes the vertical scroll value a row number, which setFirstRow and Scroll
    // rely on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    setSortingEnabled(false);

    QHeaderView* h = horizontalHeader();
    h->setSectionsClickable(true);
    h->setHighlightSections(false);
    h->setSectionsMovable(false);
    h->setSectionResizeMode(QHeaderView::Interactive);
    // A zero minimum lets a small width in twips map to a narrow section.
    h->setMinimumSectionSize(0);
    h->setStretchLastSection(false);
    // Header signals carry no modifiers, so the filter records them from presses on both header
    // viewports.
    h->viewport()->installEventFilter(this);

    QHeaderView* v = verticalHeader();
    v->setSectionResizeMode(QHeaderView::Interactive);
    v->setMinimumSectionSize(4);
    // The default row height is the font height plus 6; changeEvent keeps it following the font.
    v->setDefaultSectionSize(fontMetrics().height() + 6);
    v->setFixedWidth(16);
    v->setHighlightSections(false);
    v->viewport()->installEventFilter(this);

    // A header click selects a column range of our own and leaves the current row where it is.
    disconnect(h, SIGNAL(sectionPressed(int)), this, SLOT(selectColumn(int)));
    disconnect(h, SIGNAL(sectionEntered(int)), this, SLOT(_q_selectColumn(int)));
    connect(h, &QHeaderView::sectionResized, this, &DataGrid::onSectionResized);
    connect(h, &QHeaderView::sectionClicked, this, &DataGrid::onHeaderClicked);
    connect(v, &QHeaderView::sectionPressed, this, &DataGrid::onRecordSelectorClicked);
    // A row resized by the user sets the height of every row, and m_rowHeightSet then stops font
    // changes from resetting it.
    connect(v, &QHeaderView::sectionResized, this, [this](int, int, int size) {
        if (size > 0 && size != verticalHeader()->defaultSectionSize()) {
            m_rowHeightSet = true;
            verticalHeader()->setDefaultSectionSize(size);
        }
    });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, &DataGrid::onHorizontalAction);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::onReset);
    // Each change to m_sel schedules a selection update and announces SelChange.
    m_sel.m_changed = [this] {
        scheduleSelectionSync();
        emit SelChange();
    };
}

DataGrid::~DataGrid()
{
    // Detached so no later change to m_sel calls back into a grid that is being destroyed.
    m_sel.m_changed = nullptr;
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Only presses and releases update m_headerMods; the event is always passed on.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
        m_headerMods = static_cast<QMouseEvent*>(event)->modifiers();
    return QTableView::eventFilter(watched, event);
}

void DataGrid::setDataSource(DataControl* control)
{
    // Every connection from the old control to the grid is dropped; the model is rebound
    // separately.
    if (m_control)
        disconnect(m_control, nullptr, this, nullptr);
    m_control = control;
    m_model->setDataControl(control);
    if (control)
        connect(control, &DataControl::Reposition, this, &DataGrid::onReposition);
    // The current row follows the new control's recordset at once.
    syncToRecordset();
}

DataGridColumn* DataGrid::addColumn(const QString& caption, const QString& dataField, int widthTwips,
                                    const QString& numberFormat, bool visible)
{
    GridColumnSpec def;
    def.Caption = caption;
    def.DataField = dataField;
    def.NumberFormat = numberFormat;
    // Model columns and m_columns are appended together, so the model index equals the position in
    // m_columns.
    const int index = m_model->addColumn(def);
    auto column = std::unique_ptr<DataGridColumn>(new DataGridColumn(this, index));
    DataGridColumn* added = column.get();
    m_columns.push_back(std::move(column));
    // The width is set before setVisible, which applies it to the header section.
    added->m_width = std::max(0, widthTwips);
    added->setVisible(visible);
    return added;
}

DataGridColumn* DataGrid::Columns(int index) const
{
    // Columns are counted from 0, unlike bands.
    if (index < 0 || index >= ColumnsCount())
        return nullptr;
    return m_columns[static_cast<size_t>(index)].get();
}

void DataGrid::onReset()
{
    // Bookmarks of the old result are void, so the shift-click anchor is forgotten.
    m_anchorRow = -1;
    // The callback is detached while clearing, so a reset neither emits SelChange nor schedules an
    // update, and is then restored.
    m_sel.m_changed = nullptr;
    m_sel.Clear();
    m_sel.m_changed = [this] {
        scheduleSelectionSync();
        emit SelChange();
    };
    // The header forgets its sections on a reset; the columns keep their widths and visibility.
    m_settingWidth = true;
    for (const auto& c : m_columns) {
        horizontalHeader()->setSectionHidden(c->m_index, !c->m_visible);
        if (c->m_visible)
            horizontalHeader()->resizeSection(c->m_index, TwipsToPixelsX(c->m_width));
    }
    m_settingWidth = false;
}

void DataGrid::ensureRows(int row)
{
    // Reads until the row exists or nothing more can be fetched, at least ReadChunk rows at a
    // time. For example, with 256 rows read and row 1000 asked for, it calls readMore(745).
    while (m_control && row >= m_model->rowCount() && m_model->canFetchMore(QModelIndex()))
        m_control->readMore(std::max(DataControl::ReadChunk, row + 1 - m_model->rowCount()));
}

int DataGrid::Bookmark() const
{
    DataRecordset* rs = m_control ? m_control->Recordset() : nullptr;
    // The recordset's position wins; the view's current row is used only when the recordset has
    // none.
    if (rs && rs->Bookmark() >= 0)
        return rs->Bookmark();
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void DataGrid::setBookmark(int bookmark)
{
    ensureRows(bookmark);
    // A bookmark still out of range after reading is ignored.
    if (bookmark < 0 || bookmark >= m_model->rowCount())
        return;
    if (DataRecordset* rs = m_control ? m_control->Recordset() : nullptr) {
        // m_syncing keeps onReposition from queuing a sync; the view then follows directly.
        m_syncing = true;
        rs->setBookmark(bookmark);
        m_syncing = false;
    }
    syncToRecordset();
}

void DataGrid::onReposition()
{
    // Moves during one pass of the event loop queue a single sync. A direct sync clears
    // m_syncPending, which turns the queued call into nothing.
    if (m_syncing || m_syncPending)
        return;
    m_syncPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_syncPending)
                syncToRecordset();
        },
        Qt::QueuedConnection);
}

void DataGrid::syncToRecordset()
{
    m_syncPending = false;
    DataRecordset* rs = m_control ? m_control->Recordset() : nullptr;
    if (!rs)
        return;
    // A recordset with no position sends the view to the last row at end of file, otherwise to row
    // 0.
    int pos = rs->AbsolutePosition();
    if (pos < 0 && m_model->rowCount() > 0)
        pos = rs->Eof() ? m_model->rowCount() - 1 : 0; // past the end: the grid stays on the last row
    if (pos < 0 || pos >= m_model->rowCount())
        return;
    // The column is kept, or taken from the leftmost shown column, and limited to the last model
    // column below.
    const int col = currentIndex().isValid() ? currentIndex().column() : std::max(0, LeftCol());
    // Already on that row: the column is left alone.
    if (currentIndex().isValid() && currentIndex().row() == pos)
        return;
    m_syncing = true;
    setCurrentIndex(m_model->index(pos, std::min(col, std::max(0, m_model->columnCount() - 1))));
    m_syncing = false;
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // A current row moved by the user moves the recordset; a move caused by syncing does not.
    if (!m_syncing && current.isValid() && m_control && m_control->Recordset()) {
        DataRecordset* rs = m_control->Recordset();
        if (rs->AbsolutePosition() != current.row()) {
            m_syncing = true;
            rs->setAbsolutePosition(current.row());
            m_syncing = false;
        }
    }
    if (current.row() != previous.row())
        viewport()->update();
    if (current.row() != previous.row() || current.column() != previous.column())
        emit RowColChange();
}

void DataGrid::FitColumn(int col, int maxWidth)
{
    DataGridColumn* c = Columns(col);
    if (!c || !c->Visible())
        return;
    // Measured in the font the grid is drawn with once its style has polished it.
    ensurePolished();
    const GridRowSource* source = m_control ? m_control->source() : nullptr;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // The number of rows that fit on a screen at the default height, with 1024 px assumed when
    // there is no screen. For example, 1000 / 20 gives 50.
    const int screenRows =
        (screen ? screen->availableGeometry().height() : 1024) / std::max(1, verticalHeader()->defaultSectionSize());
    const int first = std::max(0, FirstRow());
    // Covers the larger of the visible rows and a screenful plus one, so a grid not yet sized
    // still measures a window's worth. For example, with first row 10, no visible rows and 50
    // screen rows, it measures rows 10 to 60 (fewer if the model has fewer).
    const int last = std::min(m_model->rowCount(), first + std::max(VisibleRows(), screenRows + 1)) - 1;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Starting from the header's hint makes the caption fit too.
    int needed = horizontalHeader()->sectionSizeHint(col);
    for (int row = first; row <= last; ++row) {
        // Rows the source has not made ready are skipped rather than read.
        if (source && !source->Ready(row))
            continue;
        const QModelIndex index = m_model->index(row, col);
        needed = std::max(needed, itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    widenColumn(c, col, needed, maxWidth);
}

void DataGrid::FitColumnText(int col, const QString& text)
{
    DataGridColumn* c = Columns(col);
    if (!c || !c->Visible())
        return;
    ensurePolished();
    // The size a cell holding the text asks for, as the delegate measures its cells.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // HasDisplay makes the style count the text in the size.
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = text;
    widenColumn(c, col, style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width(), 0);
}

void DataGrid::widenColumn(DataGridColumn* c, int col, int needed, int maxWidth)
{
    // The grid line takes a pixel of the cell.
    if (showGrid())
        ++needed;
    if (maxWidth > 0)
        needed = std::min(needed, maxWidth);
    // Columns are only widened, never narrowed.
    if (needed <= columnWidth(col))
        return;
    // Twip-to-pixel conversion rounds, so the width steps one twip at a time until it gives at
    // least the pixels needed, and steps back while it exceeds maxWidth.
    int twips = PixelsToTwipsX(needed);
    while (TwipsToPixelsX(twips) < needed)
        ++twips;
    while (maxWidth > 0 && TwipsToPixelsX(twips) > maxWidth)
        --twips;
    c->setWidth(twips);
}

int DataGrid::FirstRow() const
{
    // -1 when no row is at the top, for example with no rows.
    const int row = rowAt(0);
    return row;
}

void DataGrid::setFirstRow(int bookmark)
{
    ensureRows(bookmark);
    if (bookmark < 0 || bookmark >= m_model->rowCount())
        return;
    // The scroll value is a row number here, because the view scrolls by item.
    verticalScrollBar()->setValue(bookmark);
}

int DataGrid::Row() const
{
    const int bm = Bookmark();
    if (bm < 0)
        return -1;
    // Relative to the top row; negative or past the visible rows when the current row is scrolled
    // out of view.
    return bm - std::max(0, FirstRow());
}

void DataGrid::setRow(int row)
{
    // setBookmark reads ahead and ignores rows out of range.
    setBookmark(std::max(0, FirstRow()) + row);
}

int DataGrid::VisibleRows() const
{
    const int first = FirstRow();
    if (first < 0)
        return 0;
    int last = rowAt(viewport()->height() - 1);
    // When the viewport reaches below the last row, the last row ends the count.
    if (last < 0)
        last = m_model->rowCount() - 1;
    return last - first + 1;
}

int DataGrid::RowBookmark(int row) const
{
    const int first = FirstRow();
    if (first < 0 || row < 0 || first + row >= m_model->rowCount())
        return -1;
    return first + row;
}

int DataGrid::RowContaining(int yTwips) const
{
    // y is in grid twips; it is moved into viewport pixels before the row lookup.
    const int y = TwipsToPixelsY(yTwips) - viewport()->y();
    const int row = rowAt(y);
    if (row < 0)
        return -1;
    return row - std::max(0, FirstRow());
}

int DataGrid::Col() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

void DataGrid::setCol(int col)
{
    if (col < 0 || col >= m_model->columnCount())
        return;
    // With no current cell, the recordset's row is used.
    const int row = currentIndex().isValid() ? currentIndex().row() : Bookmark();
    if (row >= 0)
        setCurrentIndex(m_model->index(row, col));
}

int DataGrid::sectionX(int col) const
{
    // The unscrolled position of the section from the left of all columns.
    return horizontalHeader()->sectionPosition(col);
}

int DataGrid::columnFromOffset(int offset) const
{
    int last = -1;
    for (int c = 0; c < ColumnsCount(); ++c) {
        if (horizontalHeader()->isSectionHidden(c))
            continue;
        const int x = sectionX(c);
        // A column counts when the offset falls inside it. Past the end, the last shown column
        // that starts at or before the offset is used. For example, sections 0–100 and 100–250
        // with offset 300 give column 1.
        if (offset < x + horizontalHeader()->sectionSize(c) && offset >= x)
            return c;
        if (x <= offset)
            last = c;
    }
    return last < 0 ? 0 : last;
}

// The last first column worth scrolling to: from it on, the remaining columns fill the view.
int DataGrid::maxLeftCol() const
{
    const int room = viewport()->width();
    int used = 0;
    int candidate = -1;
    // Walks from the right, adding widths. For example, a 300 px view with widths 100, 150 and
    // 120: 120 and 270 fit, 370 does not, so column 1.
    for (int c = ColumnsCount() - 1; c >= 0; --c) {
        if (horizontalHeader()->isSectionHidden(c))
            continue;
        used += horizontalHeader()->sectionSize(c);
        // When the last shown column alone is wider than the view, that column is returned.
        if (used > room)
            return candidate < 0 ? c : candidate;
        candidate = c;
    }
    return candidate < 0 ? 0 : candidate;
}

int DataGrid::LeftCol() const
{
    if (ColumnsCount() == 0)
        return 0;
    return columnFromOffset(horizontalHeader()->offset());
}

void DataGrid::setLeftCol(int col)
{
    if (ColumnsCount() == 0)
        return;
    col = std::clamp(col, 0, ColumnsCount() - 1);
    // A hidden column gives way to the next shown one, or the previous one at the right end.
    while (col < ColumnsCount() - 1 && horizontalHeader()->isSectionHidden(col))
        ++col;
    while (col > 0 && horizontalHeader()->isSectionHidden(col))
        --col;
    // Never scrolled past the point where the remaining columns fill the view.
    const int maxLeft = maxLeftCol();
    if (col > maxLeft)
        col = maxLeft;
    const int x = std::max(0, sectionX(col));
    horizontalScrollBar()->setValue(std::min(x, horizontalScrollBar()->maximum()));
}

void DataGrid::Scroll(int cols, int rows)
{
    if (rows != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + rows);
    if (cols != 0) {
        int col = LeftCol();
        int step = cols > 0 ? 1 : -1;
        // Only shown columns count as steps; stepping stops at either end.
        for (int n = std::abs(cols); n > 0;) {
            col += step;
            if (col < 0 || col >= ColumnsCount())
                break;
            if (!horizontalHeader()->isSectionHidden(col))
                --n;
        }
        setLeftCol(std::clamp(col, 0, std::max(0, ColumnsCount() - 1)));
    }
}

void DataGrid::updateGeometries()
{
    QScrollBar* sb = horizontalScrollBar();
    // Kept before the base class recomputes and clamps the range.
    const int before = sb->value();
    QTableView::updateGeometries();
    // The range ends where the last columns fill the view from a column's left edge; the base class ends
    // it where the last column touches the right edge, so its clamp is undone.
    const int maxLeft = maxLeftCol();
    const int max = std::max(0, sectionX(maxLeft));
    if (sb->maximum() != max)
        sb->setRange(0, max);
    sb->setSingleStep(20);
    // The earlier value is restored within the new range.
    if (sb->value() != before)
        sb->setValue(std::min(before, max));
    const int value = sb->value();
    // Any value between edges snaps to the left edge of the column under it.
    const int snapped = std::min(max, std::max(0, sectionX(columnFromOffset(value))));
    if (snapped != value)
        sb->setValue(snapped);
}

// Runs on actionTriggered, before the slider applies the step, so setting sliderPosition replaces
// the step's target with a column edge.
void DataGrid::onHorizontalAction(int action)
{
    QScrollBar* sb = horizontalScrollBar();
    const int left = LeftCol();
    int target = left;
    auto next = [this](int c, int step) {
        int n = c;
        do {
            n += step;
        } while (n >= 0 && n < ColumnsCount() && horizontalHeader()->isSectionHidden(n));
        return (n < 0 || n >= ColumnsCount()) ? c : n;
    };
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        target = next(left, 1);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        target = next(left, -1);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        // A page forward makes the column at the view's right edge the new left column.
        target = columnFromOffset(sectionX(left) + viewport()->width());
        break;
    case QAbstractSlider::SliderPageStepSub:
        target = columnFromOffset(std::max(0, sectionX(left) - viewport()->width()));
        break;
    case QAbstractSlider::SliderToMinimum:
        target = 0;
        break;
    default:
        // Dragging and the other actions snap to the column under the slider position.
        target = columnFromOffset(sb->sliderPosition());
        break;
    }
    target = std::min(target, maxLeftCol());
    sb->setSliderPosition(std::clamp(std::max(0, sectionX(target)), sb->minimum(), sb->maximum()));
}

void DataGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const int left = LeftCol();
    // The base class gets the present left column, so it scrolls only vertically; the horizontal
    // move is made below in whole columns.
    QTableView::scrollTo(m_model->index(index.row(), left), hint);
    const int col = index.column();
    if (horizontalHeader()->isSectionHidden(col)) {
        // A hidden column is not scrolled to; the left column is set again in case the base class
        // moved it.
        setLeftCol(left);
        return;
    }
    if (col < left) {
        setLeftCol(col);
        return;
    }
    const int right = sectionX(col) + horizontalHeader()->sectionSize(col);
    int l = left;
    // The left column moves over shown columns until the target's right edge fits. For example, in
    // a 300 px view with column 3 ending at 400 and column 1 starting at 100, column 1 becomes the
    // left column.
    while (l < col && right - sectionX(l) > viewport()->width()) {
        int n = l + 1;
        while (n < col && horizontalHeader()->isSectionHidden(n))
            ++n;
        l = n;
    }
    setLeftCol(l);
}

void DataGrid::ClearSelCols()
{
    // -1 means no column range is selected.
    m_selStartCol = -1;
    m_selEndCol = -1;
}

int DataGrid::RowHeight() const
{
    return PixelsToTwipsY(verticalHeader()->defaultSectionSize());
}

void DataGrid::setRowHeight(int twips)
{
    m_rowHeightSet = true;
    // Rows are never set lower than 4 px.
    verticalHeader()->setDefaultSectionSize(std::max(4, TwipsToPixelsY(twips)));
}

void DataGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // Rows follow a new font size unless a row height was set.
    if (event->type() == QEvent::FontChange && !m_rowHeightSet)
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void DataGrid::setScrollBars(int mode)
{
    m_scrollBars = mode;
    // Only the horizontal, vertical, both and automatic modes show bars, and then only as needed;
    // any other value hides both.
    const bool hor = mode == ScrollHorizontal || mode == ScrollBoth || mode == ScrollAutomatic;
    const bool ver = mode == ScrollVertical || mode == ScrollBoth || mode == ScrollAutomatic;
    setHorizontalScrollBarPolicy(hor ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(ver ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

int DataGrid::RecordSelectorsWidth() const
{
    return verticalHeader()->isVisible() ? PixelsToTwipsX(verticalHeader()->width()) : 0;
}

void DataGrid::onSectionResized(int logical, int, int newSize)
{
    // Only user resizes of shown columns are stored; m_settingWidth filters out the grid's own
    // resizes.
    if (m_settingWidth || newSize <= 0 || logical < 0 || logical >= ColumnsCount())
        return;
    DataGridColumn* c = m_columns[static_cast<size_t>(logical)].get();
    if (!c->m_visible)
        return;
    c->m_width = PixelsToTwipsX(newSize);
    emit ColResize(logical);
}

void DataGrid::onHeaderClicked(int logical)
{
    // Shift-click widens the range to take in the column. For example, range 2–3 with a
    // shift-click on 5 gives 2–5, and on 1 gives 1–3.
    if ((m_headerMods & Qt::ShiftModifier) && m_selStartCol >= 0) {
        m_selStartCol = std::min(m_selStartCol, logical);
        m_selEndCol = std::max(m_selEndCol, logical);
    } else {
        m_selStartCol = logical;
        m_selEndCol = logical;
    }
    emit HeadClick(logical);
}

void DataGrid::onRecordSelectorClicked(int logical)
{
    rowClicked(logical, m_headerMods, true);
}

void DataGrid::rowClicked(int row, Qt::KeyboardModifiers mods, bool fromSelector)
{
    // Ctrl toggles the row and moves the anchor to it.
    if (mods & Qt::ControlModifier) {
        if (m_sel.Contains(row))
            m_sel.removeBookmark(row);
        else
            m_sel.Add(row);
        m_anchorRow = row;
    } else if ((mods & Qt::ShiftModifier) && m_anchorRow >= 0) {
        m_sel.Clear();
        const int step = row >= m_anchorRow ? 1 : -1;
        for (int r = m_anchorRow;; r += step) {
            m_sel.Add(r);
            if (r == row)
                break;
        }
    } else {
        // A plain click on a cell clears the selection; a plain click on a record selector selects
        // only that row.
        m_sel.Clear();
        if (fromSelector)
            m_sel.Add(row);
        m_anchorRow = row;
    }
}

void DataGrid::scheduleSelectionSync()
{
    // Several changes share one queued call; paintEvent may run it earlier.
    if (m_selSyncPending)
        return;
    m_selSyncPending = true;
    viewport()->update();
    QMetaObject::invokeMethod(
        this, [this] { syncSelection(); }, Qt::QueuedConnection);
}

// Shows the selected rows: the bookmarks sorted and joined into runs, selected in one step.
void DataGrid::syncSelection()
{
    // Does nothing when the pending update has already been done.
    if (!m_selSyncPending)
        return;
    m_selSyncPending = false;
    std::vector<int> rows(m_sel.items().begin(), m_sel.items().end());
    std::sort(rows.begin(), rows.end());
    QItemSelection selection;
    const int rowCount = m_model->rowCount();
    const int lastCol = m_model->columnCount() - 1;
    if (lastCol >= 0) {
        size_t i = 0;
        // The list is sorted, so the loop stops at the first bookmark at or past the rows read.
        while (i < rows.size() && rows[i] < rowCount) {
            size_t j = i;
            // Consecutive rows join into one range; for example, 2, 3, 4 and 7 give 2–4 and 7–7.
            while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1 && rows[j + 1] < rowCount)
                ++j;
            selection.append(
                QItemSelectionRange(m_model->index(rows[i], 0), m_model->index(rows[j], lastCol)));
            i = j + 1;
        }
    }
    // ClearAndSelect replaces whatever selection was shown before.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void DataGrid::paintEvent(QPaintEvent* event)
{
    // Run before painting so the drawn selection matches m_sel.
    syncSelection();
    QTableView::paintEvent(event);
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    // Every key is announced before the view handles it.
    emit KeyDown(VbKeyCode(event), VbShift(event));
    // Ctrl+End goes to the last record, not to the last row read so far.
    if (event->key() == Qt::Key_End && (event->modifiers() & Qt::ControlModifier))
        m_model->fetchAll();
    QTableView::keyPressEvent(event);
}

void DataGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QPoint inGrid = viewport()->mapTo(this, pos);
    // The viewport position is taken to grid coordinates, then to twips.
    emit MouseDown(VbButton(event), VbShift(event), PixelsToTwipsX(inGrid.x()), PixelsToTwipsY(inGrid.y()));
    // Other buttons are announced but never reach the view, so they do not move the current cell.
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(pos);
    // A click on a cell drops the column range.
    ClearSelCols();
    QTableView::mousePressEvent(event);
    // Called after the base class, so the current row has already moved when the selection
    // changes.
    if (index.isValid())
        rowClicked(index.row(), event->modifiers(), false);
}

void DataGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint inGrid = viewport()->mapTo(this, event->position().toPoint());
    QTableView::mouseReleaseEvent(event);
    // Announced after the view has handled the release.
    emit MouseUp(VbButton(event), VbShift(event), PixelsToTwipsX(inGrid.x()), PixelsToTwipsY(inGrid.y()));
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    // Only a double click on a cell is announced.
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit DblClick();
}
