/*
 * Lays controls out in bands that wrap into rows, and lets the user resize a band by dragging a
 * grip. place() packs the visible bands in order. With apply set, it writes each band's row and
 * rectangle and moves its child; without it, it only measures, for sizeHint and RowCount. Band
 * setters and resizes go through relayout, which fixes the bar's height to the rows and emits
 * layoutChanged. Mouse handlers find a grip and resize the band before it.
 */
#include "BandBar.h"

#include "Twips.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

BandBar::BandBar(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

BandBar::~BandBar() = default;

BandBarBand* BandBar::addBand(QWidget* child, int widthTwips, int minWidthTwips, int minHeightTwips)
{
    // Bands are numbered from 1, matching Bands().
    auto band = std::unique_ptr<BandBarBand>(new BandBarBand(this, count() + 1));
    band->m_width = std::max(0, widthTwips);
    band->m_minWidth = std::max(0, minWidthTwips);
    band->m_minHeight = std::max(0, minHeightTwips);
    BandBarBand* added = band.get();
    m_bands.push_back(std::move(band));
    // setChild reparents the control and lays out again, so the band must already be in m_bands.
    added->setChild(child);
    return added;
}

BandBarBand* BandBar::Bands(int index) const
{
    if (index < 1 || index > count())
        return nullptr;
    return m_bands[static_cast<size_t>(index - 1)].get();
}

int BandBar::RowCount() const
{
    // With apply false, place() changes no band, so the const_cast only gets around the signature.
    return const_cast<BandBar*>(this)->place(width(), false).rows;
}

void BandBar::setSingleRow(bool on)
{
    m_singleRow = on;
    relayout();
}

void BandBar::Refresh()
{
    relayout();
}

QSize BandBar::sizeHint() const
{
    int w = 0;
    for (const auto& band : m_bands)
        if (band->m_visible)
            w += TwipsToPixelsX(band->Width());
    // Height is measured at the present width, or at the summed widths of the visible bands before
    // the bar has a width.
    const int h = const_cast<BandBar*>(this)->place(width() > 0 ? width() : w, false).height;
    return {w, h};
}

QSize BandBar::minimumSizeHint() const
{
    // A zero minimum width lets the bar shrink freely; the bands then wrap into more rows.
    return {0, sizeHint().height()};
}

// Packs the visible bands into rows: a band goes to a new row when it does not fit beside the bands before
// it; the last band of a row takes the rest of the row. With apply set, places the bands and their controls.
BandBar::Placement BandBar::place(int barWidth, bool apply)
{
    struct Item
    {
        BandBarBand* band;
        int x;
        int w;
    };
    std::vector<std::vector<Item>> rows;
    int x = 0;
    for (const auto& ptr : m_bands) {
        BandBarBand* band = ptr.get();
        if (!band->m_visible) {
            if (apply) {
                band->m_row = -1;
                band->m_rect = QRect();
            }
            continue;
        }
        const int w = TwipsToPixelsX(band->Width());
        // A new row starts for the first band, and in wrapping mode when the band would pass the
        // right edge. For example, at a bar width of 300 with bands of 120, the third band
        // (240+120 > 300) wraps. x > 0 keeps an over-wide band alone in its row rather than after
        // an empty one, and a zero bar width keeps everything in one row.
        if (rows.empty() || (!m_singleRow && x > 0 && barWidth > 0 && x + w > barWidth)) {
            rows.emplace_back();
            x = 0;
        }
        rows.back().push_back({band, x, w});
        x += w;
    }
    // Single-row overflow is taken back from the last band leftwards, each band down to its
    // minimum. For example, widths 200 and 150 with minimums of 100 in a 250 bar: the last band
    // gives 50, the first gives 50, leaving 150 and 100. If the minimums are too large, the row
    // still overflows.
    if (m_singleRow && !rows.empty() && barWidth > 0 && x > barWidth) {
        std::vector<Item>& row = rows.front();
        int over = x - barWidth;
        for (int k = static_cast<int>(row.size()) - 1; k >= 0 && over > 0; --k) {
            Item& item = row[static_cast<size_t>(k)];
            const int give = std::min(over, std::max(0, item.w - TwipsToPixelsX(item.band->MinWidth())));
            item.w -= give;
            over -= give;
        }
        int left = 0;
        // Left edges are recomputed from the reduced widths.
        for (Item& item : row) {
            item.x = left;
            left += item.w;
        }
    }

    Placement result;
    result.rows = static_cast<int>(rows.size());
    int y = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        auto& row = rows[r];
        // Starting at 1 keeps a row from having zero height; the row is as tall as its tallest
        // minimum or child hint.
        int h = 1;
        for (const Item& item : row) {
            h = std::max(h, TwipsToPixelsY(item.band->m_minHeight));
            if (item.band->m_child)
                h = std::max(h, item.band->m_child->sizeHint().height());
        }
        Item& last = row.back();
        // The last band is only widened to the edge, never narrowed.
        if (barWidth > last.x + last.w)
            last.w = barWidth - last.x;
        if (apply) {
            for (const Item& item : row) {
                item.band->m_row = static_cast<int>(r);
                item.band->m_rect = QRect(item.x, y, item.w, h);
                if (QWidget* child = item.band->m_child) {
                    // The child sits to the right of the grip; its width stops at 0.
                    const int cw = std::max(0, item.w - GripWidth);
                    child->setGeometry(item.x + GripWidth, y, cw, h);
                }
            }
        }
        y += h;
    }
    result.height = y;
    return result;
}

void BandBar::relayout()
{
    // setFixedHeight and child moves can cause a resize that calls relayout again; m_inLayout
    // stops that nesting.
    if (m_inLayout)
        return;
    m_inLayout = true;
    const Placement p = place(width(), true);
    if (height() != p.height)
        setFixedHeight(p.height);
    m_inLayout = false;
    update();
    // Emitted after every layout, even when nothing moved.
    emit layoutChanged();
}

void BandBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void BandBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (const auto& band : m_bands) {
        if (!band->m_visible || band->m_rect.isEmpty())
            continue;
        QStyleOption opt;
        opt.initFrom(this);
        opt.rect =
            QRect(band->m_rect.left() + 1, band->m_rect.top() + 2, GripWidth - 2, band->m_rect.height() - 4);
        opt.state |= QStyle::State_Horizontal;
        style()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &opt, &painter, this);
    }
}

BandBarBand* BandBar::previousInRow(const BandBarBand* band) const
{
    BandBarBand* prev = nullptr;
    for (const auto& ptr : m_bands) {
        if (ptr.get() == band)
            return prev && prev->m_row == band->m_row ? prev : nullptr;
        if (ptr->m_visible)
            prev = ptr.get();
    }
    return nullptr;
}

// The band whose left edge (its grip) is under the point and that has a band before it in its row.
BandBarBand* BandBar::gripAt(const QPoint& pos) const
{
    for (const auto& ptr : m_bands) {
        const QRect& r = ptr->m_rect;
        if (!ptr->m_visible || r.isEmpty())
            continue;
        if (pos.y() >= r.top() && pos.y() <= r.bottom() && pos.x() >= r.left() &&
            pos.x() < r.left() + GripWidth)
            return previousInRow(ptr.get()) ? ptr.get() : nullptr;
    }
    return nullptr;
}

void BandBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (BandBarBand* grip = gripAt(event->position().toPoint())) {
            // Dragging a grip resizes the band before it, not the band the grip belongs to.
            m_drag = previousInRow(grip);
            m_dragStartX = event->position().toPoint().x();
            m_dragStartWidth = TwipsToPixelsX(m_drag->Width());
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void BandBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_drag) {
        // The new width is the start width plus the pointer's travel, stopping at 0. For example,
        // a start of 100 px pressed at x 150 and moved to x 180 gives 130 px. setWidth lays the
        // bar out again at once.
        const int w = std::max(0, m_dragStartWidth + pos.x() - m_dragStartX);
        m_drag->setWidth(PixelsToTwipsX(w));
        return;
    }
    // The split cursor shows only over grips that can be dragged.
    setCursor(gripAt(pos) ? Qt::SplitHCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void BandBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_drag && event->button() == Qt::LeftButton) {
        m_drag = nullptr;
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
