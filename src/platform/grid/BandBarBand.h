#pragma once

#include <QPointer>
#include <QWidget>

class BandBar;

// One band of a band bar: a child control with a width, a minimum width and a minimum height (twips).
// The width asked for is kept as it was set; the bar never lays a band out narrower than its minimum, and
// the last band of each row takes the rest of the row.
class BandBarBand
{
public:
    int Index() const { return m_index; }
    QWidget* Child() const { return m_child; }
    void setChild(QWidget* child);

    int Width() const;
    void setWidth(int twips);
    int MinWidth() const { return m_minWidth; }
    void setMinWidth(int twips);
    int MinHeight() const { return m_minHeight; }
    void setMinHeight(int twips);
    bool Visible() const { return m_visible; }
    void setVisible(bool visible);

    // Row of the bar the band stands in (from 0; -1 while hidden) and its place in pixels.
    int Row() const { return m_row; }
    QRect geometry() const { return m_rect; }

private:
    friend class BandBar;
    BandBarBand(BandBar* bar, int index) : m_bar(bar), m_index(index) {}

    BandBar* m_bar;
    int m_index;
    QPointer<QWidget> m_child;
    int m_width = 0;
    int m_minWidth = 0;
    int m_minHeight = 0;
    bool m_visible = true;
    int m_row = -1;
    QRect m_rect;
};
