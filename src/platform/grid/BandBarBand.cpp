/*
 * Band setters clamp sizes to zero or more and lay the owning bar out again at once. Width()
 * returns the requested width raised to the minimum, so a larger minimum wins. The child control
 * follows the band's visibility, and a replaced child is only hidden.
 */
#include "BandBarBand.h"

#include "BandBar.h"

#include <algorithm>

void BandBarBand::setChild(QWidget* child)
{
    if (m_child == child)
        return;
    if (m_child)
        m_child->hide();
    m_child = child;
    if (child) {
        child->setParent(m_bar);
        child->setVisible(m_visible);
    }
    m_bar->relayout();
}

int BandBarBand::Width() const
{
    return std::max(m_width, m_minWidth);
}

void BandBarBand::setWidth(int twips)
{
    m_width = std::max(0, twips);
    m_bar->relayout();
}

void BandBarBand::setMinWidth(int twips)
{
    m_minWidth = std::max(0, twips);
    m_bar->relayout();
}

void BandBarBand::setMinHeight(int twips)
{
    m_minHeight = std::max(0, twips);
    m_bar->relayout();
}

void BandBarBand::setVisible(bool visible)
{
    m_visible = visible;
    if (m_child)
        m_child->setVisible(visible);
    m_bar->relayout();
}
