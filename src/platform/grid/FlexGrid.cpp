/*
 * Keeps a table of text cells with per-column widths in twips, per-column alignments and per-row
 * heights, and draws it as fixed rows and columns followed by scrollable ones starting at TopRow
 * and LeftCol. Setters that change sizes or the number of rows or columns re-clamp the current
 * cell and the scroll positions, then call updateScrollBars, whose bars count whole rows and
 * columns rather than pixels. Pixel positions are derived on demand by colX, rowY and cellRect
 * from those scroll positions, and both painting and mouse hit tests go through cellRect.
 */
#include "FlexGrid.h"

#include "Twips.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <algorithm>

FlexGrid::FlexGrid(QWidget* parent) : QAbstractScrollArea(parent)
{
    m_backColor = palette().color(QPalette::Base);
    // Cols() is still 0 when setRows runs, so the two rows start empty and setCols then pads each
    // of them to two cells.
    setRows(2);
    setCols(2);
    // One step moves by one column or row, since the scroll bar values are column and row indices.
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    updateScrollBars();
}

void FlexGrid::setRows(int rows)
{
    rows = std::max(rows, 0);
    m_cells.resize(static_cast<size_t>(rows));
    // New rows arrive empty and are padded to the current column count, so every row keeps Cols()
    // cells.
    for (QStringList& row : m_cells)
        while (row.size() < Cols())
            row.append(QString());
    // -1 marks a row without a height of its own, which RowHeight turns into a font-based one.
    m_rowHeight.resize(static_cast<size_t>(rows), -1);
    m_fixedRows = std::min(m_fixedRows, rows);
    // The current row is kept between FixedRows and the last row, the lower bound dropping to the
    // last row when all rows are fixed; with 0 rows both bounds are 0.
    m_row = std::clamp(m_row, std::min(m_fixedRows, std::max(rows - 1, 0)), std::max(rows - 1, 0));
    // The row count changes how far the view may scroll (see maxTopRow), so TopRow is re-clamped.
    m_topRow = std::clamp(m_topRow, m_fixedRows, std::max(m_fixedRows, maxTopRow()));
    updateScrollBars();
}

void FlexGrid::setCols(int cols)
{
    cols = std::max(cols, 0);
    for (QStringList& row : m_cells) {
        while (row.size() < cols)
            row.append(QString());
        // Rows longer than the new count lose their trailing cells, so removing columns discards
        // their text.
        while (row.size() > cols)
            row.removeLast();
    }
    // Cols() is the size of m_colWidth, so new columns get the default width and the general
    // alignment here.
    m_colWidth.resize(static_cast<size_t>(cols), DefaultColWidth);
    m_colAlign.resize(static_cast<size_t>(cols), AlignGeneral);
    m_fixedCols = std::min(m_fixedCols, cols);
    // Same rule as for the current row in setRows.
    m_col = std::clamp(m_col, std::min(m_fixedCols, std::max(cols - 1, 0)), std::max(cols - 1, 0));
    m_leftCol = std::clamp(m_leftCol, m_fixedCols, std::max(m_fixedCols, maxLeftCol()));
    updateScrollBars();
}

void FlexGrid::setFixedRows(int rows)
{
    m_fixedRows = std::clamp(rows, 0, Rows());
    // The current cell is not moved here; only TopRow is pushed past the new fixed rows.
    m_topRow = std::max(m_topRow, m_fixedRows);
    updateScrollBars();
}

void FlexGrid::setFixedCols(int cols)
{
    m_fixedCols = std::clamp(cols, 0, Cols());
    m_leftCol = std::max(m_leftCol, m_fixedCols);
    updateScrollBars();
}

QString FlexGrid::TextMatrix(int row, int col) const
{
    // Out-of-range cells read as an empty string, and setTextMatrix ignores them.
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols())
        return {};
    return m_cells[static_cast<size_t>(row)][col];
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text)
{
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols())
        return;
    m_cells[static_cast<size_t>(row)][col] = text;
    viewport()->update();
}

void FlexGrid::AddItem(const QString& text)
{
    // Parts beyond Cols() are dropped and missing ones leave cells empty: a, b and c separated by
    // TAB on a two-column grid fill only a and b.
    const QStringList parts = text.split(QLatin1Char('\t'));
    // setRows pads the new last row to Cols() cells first, so row[c] below is in range.
    setRows(Rows() + 1);
    QStringList& row = m_cells.back();
    for (int c = 0; c < Cols() && c < parts.size(); ++c)
        row[c] = parts[c];
    viewport()->update();
}

void FlexGrid::Clear()
{
    for (QStringList& row : m_cells)
        for (QString& cell : row)
            cell.clear();
    viewport()->update();
}

int FlexGrid::ColWidth(int col) const
{
    if (col < 0 || col >= Cols())
        return 0;
    return m_colWidth[static_cast<size_t>(col)];
}

void FlexGrid::setColWidth(int col, int twips)
{
    if (col < 0 || col >= Cols())
        return;
    // A negative width restores DefaultColWidth; LeftCol is re-clamped because a width change
    // moves the last useful scroll position.
    m_colWidth[static_cast<size_t>(col)] = twips < 0 ? DefaultColWidth : twips;
    m_leftCol = std::clamp(m_leftCol, m_fixedCols, std::max(m_fixedCols, maxLeftCol()));
    updateScrollBars();
}

int FlexGrid::ColAlignment(int col) const
{
    if (col < 0 || col >= Cols())
        return AlignGeneral;
    return m_colAlign[static_cast<size_t>(col)];
}

void FlexGrid::setColAlignment(int col, int alignment)
{
    if (col < 0 || col >= Cols())
        return;
    m_colAlign[static_cast<size_t>(col)] = alignment;
    viewport()->update();
}

int FlexGrid::RowHeight(int row) const
{
    if (row < 0 || row >= Rows())
        return 0;
    const int h = m_rowHeight[static_cast<size_t>(row)];
    // A row without a height of its own takes the font height plus 4 pixels, converted each time
    // it is asked, so it follows font changes (changeEvent refreshes the scroll bars for them).
    return h < 0 ? PixelsToTwipsY(fontMetrics().height() + 4) : h;
}

void FlexGrid::setRowHeight(int row, int twips)
{
    if (row < 0 || row >= Rows())
        return;
    // Any negative height is stored as -1, the font-following marker.
    m_rowHeight[static_cast<size_t>(row)] = twips < 0 ? -1 : twips;
    updateScrollBars();
}

void FlexGrid::setRow(int row)
{
    // RowColChange fires only when the row really changes; unlike a click, a fixed row is accepted
    // here.
    if (row < 0 || row >= Rows() || row == m_row)
        return;
    m_row = row;
    viewport()->update();
    emit RowColChange();
}

void FlexGrid::setCol(int col)
{
    if (col < 0 || col >= Cols() || col == m_col)
        return;
    m_col = col;
    viewport()->update();
    emit RowColChange();
}

void FlexGrid::setLeftCol(int col)
{
    // Requests before the fixed columns or past maxLeftCol are pulled back to the nearest allowed
    // column.
    m_leftCol = std::clamp(col, m_fixedCols, std::max(m_fixedCols, maxLeftCol()));
    updateScrollBars();
}

void FlexGrid::setTopRow(int row)
{
    m_topRow = std::clamp(row, m_fixedRows, std::max(m_fixedRows, maxTopRow()));
    updateScrollBars();
}

void FlexGrid::setBackColor(const QColor& color)
{
    m_backColor = color;
    viewport()->update();
}

void FlexGrid::setScrollBars(int mode)
{
    m_scrollBars = mode;
    updateScrollBars();
}

int FlexGrid::fixedWidth() const
{
    int w = 0;
    for (int c = 0; c < std::min(m_fixedCols, Cols()); ++c)
        w += TwipsToPixelsX(m_colWidth[static_cast<size_t>(c)]);
    return w;
}

int FlexGrid::rowPixels(int row) const
{
    return TwipsToPixelsY(RowHeight(row));
}

void FlexGrid::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateScrollBars();
}

int FlexGrid::fixedHeight() const
{
    int h = 0;
    for (int r = 0; r < std::min(m_fixedRows, Rows()); ++r)
        h += rowPixels(r);
    return h;
}

// The last first-column position worth scrolling to: from it on, the remaining columns fill the view.
int FlexGrid::maxLeftCol() const
{
    // Example: a 300-pixel viewport with 50 fixed pixels leaves 250; with scrollable columns 1 to
    // 5 of 100 pixels each, the sums from the right are 100, 200, 300, exceeding 250 at column 3,
    // so the answer is 4 and columns 4 and 5 fill the view.
    const int room = viewport()->width() - fixedWidth();
    int used = 0;
    int c = Cols() - 1;
    for (; c >= m_fixedCols; --c) {
        used += TwipsToPixelsX(m_colWidth[static_cast<size_t>(c)]);
        if (used > room)
            return std::min(c + 1, Cols() - 1);
    }
    // Every scrollable column fits, so there is nothing to scroll.
    return m_fixedCols;
}

int FlexGrid::maxTopRow() const
{
    // Same walk as maxLeftCol, over row heights.
    const int room = viewport()->height() - fixedHeight();
    int used = 0;
    for (int r = Rows() - 1; r >= m_fixedRows; --r) {
        used += rowPixels(r);
        if (used > room)
            return std::min(r + 1, Rows() - 1);
    }
    return m_fixedRows;
}

void FlexGrid::updateScrollBars()
{
    // The flag keeps scrollContentsBy, which the setValue calls below may trigger, from taking
    // these changes for a user scroll and emitting Scroll.
    m_settingScroll = true;
    const int maxLeft = std::max(m_fixedCols, maxLeftCol());
    const int maxTop = std::max(m_fixedRows, maxTopRow());
    // Ranges run from the first scrollable index to the last useful one, so a bar value is
    // directly LeftCol or TopRow.
    horizontalScrollBar()->setRange(m_fixedCols, maxLeft);
    horizontalScrollBar()->setValue(m_leftCol);
    verticalScrollBar()->setRange(m_fixedRows, maxTop);
    verticalScrollBar()->setValue(m_topRow);
    // A bar is shown only when its mode bit is set and there is something to scroll; otherwise it
    // is forced off.
    const bool hor = (m_scrollBars & ScrollHorizontal) && maxLeft > m_fixedCols;
    const bool ver = (m_scrollBars & ScrollVertical) && maxTop > m_fixedRows;
    setHorizontalScrollBarPolicy(hor ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(ver ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_settingScroll = false;
    viewport()->update();
}

void FlexGrid::scrollContentsBy(int, int)
{
    if (m_settingScroll)
        return;
    // The bar values are read instead of dx and dy because they are column and row indices, not
    // pixels; Scroll is emitted only for a real change.
    const int left = horizontalScrollBar()->value();
    const int top = verticalScrollBar()->value();
    if (left == m_leftCol && top == m_topRow)
        return;
    m_leftCol = left;
    m_topRow = top;
    viewport()->update();
    emit Scroll();
}

int FlexGrid::colX(int col) const
{
    // Fixed columns sit at the left from x 0, whatever LeftCol is.
    if (col < m_fixedCols) {
        int x = 0;
        for (int c = 0; c < col; ++c)
            x += TwipsToPixelsX(m_colWidth[static_cast<size_t>(c)]);
        return x;
    }
    // Scrollable columns scrolled out to the left have no position; -1 makes cellRect return an
    // empty rectangle.
    if (col < m_leftCol)
        return -1;
    // Visible scrollable columns follow the fixed ones, counted from LeftCol; columns past the
    // right edge still get a position beyond the viewport width.
    int x = fixedWidth();
    for (int c = m_leftCol; c < col; ++c)
        x += TwipsToPixelsX(m_colWidth[static_cast<size_t>(c)]);
    return x;
}

int FlexGrid::rowY(int row) const
{
    // Same layout as colX, for rows and TopRow.
    if (row < m_fixedRows) {
        int y = 0;
        for (int r = 0; r < row; ++r)
            y += rowPixels(r);
        return y;
    }
    if (row < m_topRow)
        return -1;
    int y = fixedHeight();
    for (int r = m_topRow; r < row; ++r)
        y += rowPixels(r);
    return y;
}

QRect FlexGrid::cellRect(int row, int col) const
{
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols())
        return {};
    const int x = colX(col);
    const int y = rowY(row);
    if (x < 0 || y < 0)
        return {};
    return QRect(x, y, TwipsToPixelsX(m_colWidth[static_cast<size_t>(col)]), rowPixels(row));
}

void FlexGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new viewport size changes how many columns and rows fit, so both scroll positions are
    // re-clamped before the bars are rebuilt.
    m_leftCol = std::clamp(m_leftCol, m_fixedCols, std::max(m_fixedCols, maxLeftCol()));
    m_topRow = std::clamp(m_topRow, m_fixedRows, std::max(m_fixedRows, maxTopRow()));
    updateScrollBars();
}

static Qt::Alignment qtAlignment(int a, const QString& text)
{
    // Left and vertically centred are the defaults, so AlignLeftCenter and unknown numbers take
    // them unchanged.
    Qt::Alignment h = Qt::AlignLeft;
    Qt::Alignment v = Qt::AlignVCenter;
    switch (a) {
    case FlexGrid::AlignLeftTop:
        v = Qt::AlignTop;
        break;
    case FlexGrid::AlignLeftBottom:
        v = Qt::AlignBottom;
        break;
    case FlexGrid::AlignCenterTop:
        h = Qt::AlignHCenter;
        v = Qt::AlignTop;
        break;
    case FlexGrid::AlignCenterCenter:
        h = Qt::AlignHCenter;
        break;
    case FlexGrid::AlignCenterBottom:
        h = Qt::AlignHCenter;
        v = Qt::AlignBottom;
        break;
    case FlexGrid::AlignRightTop:
        h = Qt::AlignRight;
        v = Qt::AlignTop;
        break;
    case FlexGrid::AlignRightCenter:
        h = Qt::AlignRight;
        break;
    case FlexGrid::AlignRightBottom:
        h = Qt::AlignRight;
        v = Qt::AlignBottom;
        break;
    case FlexGrid::AlignGeneral: {
        bool number = false;
        QString t = text;
        // Text that reads as a number once spaces and non-breaking spaces are removed and a comma
        // is taken as the decimal point is right-aligned: "1 234,5" becomes "1234.5" and goes
        // right, "12a" stays left.
        t.remove(QChar(0xA0)).remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.'));
        t.toDouble(&number);
        h = number ? Qt::AlignRight : Qt::AlignLeft;
        break;
    }
    default:
        break;
    }
    return h | v;
}

void FlexGrid::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    // The window colour shows wherever no cell covers the viewport, such as past the last row or
    // column.
    p.fillRect(viewport()->rect(), palette().color(QPalette::Window));
    const QColor gridLine = palette().color(QPalette::Mid);
    auto drawRow = [&](int r) {
        for (int c = 0; c < Cols(); ++c) {
            const QRect rect = cellRect(r, c);
            if (rect.isEmpty())
                continue;
            const bool fixed = r < m_fixedRows || c < m_fixedCols;
            // Fixed cells use the button colours, scrollable ones BackColor; only the right and
            // bottom edges are drawn, so neighbouring cells supply the other lines.
            p.fillRect(rect, fixed ? palette().color(QPalette::Button) : m_backColor);
            p.setPen(gridLine);
            p.drawLine(rect.topRight(), rect.bottomRight());
            p.drawLine(rect.bottomLeft(), rect.bottomRight());
            const QString& text = m_cells[static_cast<size_t>(r)][c];
            if (!text.isEmpty()) {
                p.setPen(palette().color(fixed ? QPalette::ButtonText : QPalette::Text));
                // Text is inset 2 pixels on the left and 3 on the right and cut with an ellipsis
                // when it is wider than that space.
                const QRect inner = rect.adjusted(2, 0, -3, 0);
                const QString shown = fontMetrics().elidedText(text, Qt::ElideRight, inner.width());
                p.drawText(inner, static_cast<int>(qtAlignment(m_colAlign[static_cast<size_t>(c)], text)),
                           shown);
            }
        }
    };
    // Fixed rows are drawn first at the top, then scrollable rows from TopRow until the next one
    // would start below the viewport.
    for (int r = 0; r < m_fixedRows; ++r)
        drawRow(r);
    int y = fixedHeight();
    for (int r = m_topRow; r < Rows() && y < viewport()->height(); ++r) {
        drawRow(r);
        y += rowPixels(r);
    }
}

void FlexGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Every cell is hit-tested through cellRect; presses on fixed cells or outside all cells go to
    // the base class instead.
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Cols(); ++c)
            if (cellRect(r, c).contains(pos) && r >= m_fixedRows && c >= m_fixedCols) {
                // Row and column are set together, so a click emits at most one RowColChange.
                const bool changed = r != m_row || c != m_col;
                m_row = r;
                m_col = c;
                viewport()->update();
                if (changed)
                    emit RowColChange();
                return;
            }
    QAbstractScrollArea::mousePressEvent(event);
}
