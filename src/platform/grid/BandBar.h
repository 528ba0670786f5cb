#pragma once

#include "BandBarBand.h"

#include <QWidget>
#include <memory>
#include <vector>

// A band bar: controls standing side by side in bands, in a fixed order. A band that does not fit beside
// the bands before it at their widths starts a new row; the last band of a row stretches to the bar's right
// edge. The user widens or narrows a band by dragging the grip of the band that follows it.
class BandBar : public QWidget
{
    Q_OBJECT
public:
    explicit BandBar(QWidget* parent = nullptr);
    ~BandBar() override;

    // Adds a band at the end; sizes in twips. The child control is reparented to the bar.
    BandBarBand* addBand(QWidget* child, int widthTwips, int minWidthTwips = 0, int minHeightTwips = 0);

    int count() const { return static_cast<int>(m_bands.size()); }
    // The band with the given number, counted from 1; nullptr outside the range.
    BandBarBand* Bands(int index) const;

    // Number of rows the visible bands occupy at the bar's present width.
    int RowCount() const;

    // Keeps every band in one row: when the bands do not fit, they give way from the last one leftwards down
    // to their minimum widths, for the layout only (the widths asked for stay as they were set).
    void setSingleRow(bool on);
    bool SingleRow() const { return m_singleRow; }

    // Lays the bands out again at once (also done on every change and resize).
    void Refresh();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int GripWidth = 7;

signals:
    // The bands were laid out anew (a width, a visibility or the bar's size changed).
    void layoutChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class BandBarBand;
    struct Placement
    {
        int rows = 0;
        int height = 0;
    };
    Placement place(int barWidth, bool apply);
    void relayout();
    BandBarBand* gripAt(const QPoint& pos) const;
    BandBarBand* previousInRow(const BandBarBand* band) const;

    std::vector<std::unique_ptr<BandBarBand>> m_bands;
    bool m_inLayout = false;
    bool m_singleRow = false;
    BandBarBand* m_drag = nullptr;
    int m_dragStartX = 0;
    int m_dragStartWidth = 0;
};
