/*
 * Keeps a list of numbered status panels, each with text, a width in twips and an enabled flag,
 * and draws them itself instead of using child widgets. layoutPanels converts the widths to pixels
 * on every call. It is the single source of panel places for painting, hit testing, panelRect and
 * the elided text, so these always agree. Setters change the list and schedule a repaint. A
 * double-click maps the point to a panel and emits that panel's number.
 */
#include "StatusPanels.h"

#include "Twips.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFrame>

namespace {
constexpr int PanelGap = 2;
constexpr int TextMargin = 4;
} // namespace

StatusPanels::StatusPanels(QWidget* parent) : QStatusBar(parent)
{
    // No size grip is shown, so the last panel can reach the bar's right edge.
    setSizeGripEnabled(false);
}

void StatusPanels::addPanel(const QString& text, int widthTwips, bool enabled)
{
    m_panels.push_back({text, widthTwips, enabled});
    updateGeometry();
    update();
}

QString StatusPanels::text(int panel) const
{
    // Panel numbers are 1-based, so panel n is stored at index n-1; any number outside 1..count
    // gives empty text.
    return valid(panel) ? m_panels[panel - 1].text : QString();
}

void StatusPanels::setText(int panel, const QString& text)
{
    if (!valid(panel) || m_panels[panel - 1].text == text)
        return;
    m_panels[panel - 1].text = text;
    update();
}

QString StatusPanels::shownText(int panel) const
{
    return valid(panel) ? elided(panel, panelRect(panel)) : QString();
}

QString StatusPanels::elided(int panel, const QRect& rect) const
{
    // Room is the panel's shown width less both margins, and zero for an empty rect, so a hidden
    // panel's text is elided with no room at all.
    const int room = rect.isEmpty() ? 0 : rect.width() - 2 * TextMargin;
    return fontMetrics().elidedText(m_panels[panel - 1].text, Qt::ElideRight, qMax(0, room));
}

bool StatusPanels::isPanelEnabled(int panel) const
{
    return valid(panel) && m_panels[panel - 1].enabled;
}

void StatusPanels::setPanelEnabled(int panel, bool enabled)
{
    if (!valid(panel))
        return;
    m_panels[panel - 1].enabled = enabled;
    update();
}

int StatusPanels::panelWidth(int panel) const
{
    return valid(panel) ? m_panels[panel - 1].widthTwips : 0;
}

void StatusPanels::setPanelWidth(int panel, int twips)
{
    if (!valid(panel))
        return;
    // Negative widths are clamped to zero.
    m_panels[panel - 1].widthTwips = qMax(0, twips);
    update();
}

void StatusPanels::autoSizePanel(int panel)
{
    if (!valid(panel))
        return;
    // Measures the text in pixels, adds both margins and 2 more pixels, then converts the result
    // back to twips.
    const int px = fontMetrics().horizontalAdvance(m_panels[panel - 1].text) + 2 * TextMargin + 2;
    setPanelWidth(panel, PixelsToTwipsX(px));
}

void StatusPanels::widenToText(int panel)
{
    if (!valid(panel))
        return;
    const int px = fontMetrics().horizontalAdvance(m_panels[panel - 1].text) + 2 * TextMargin + 2;
    // The comparison is done in twips, so the panel can only grow here, never shrink.
    if (PixelsToTwipsX(px) > m_panels[panel - 1].widthTwips)
        setPanelWidth(panel, PixelsToTwipsX(px));
}

void StatusPanels::setYieldingPanel(int panel)
{
    // An unknown panel number turns yielding off (0).
    m_yielding = valid(panel) ? panel : 0;
    update();
}

std::vector<QRect> StatusPanels::layoutPanels() const
{
    std::vector<int> widths;
    widths.reserve(m_panels.size());
    // The total starts at minus one gap, so n panels count n-1 gaps. Widths of 100 and 50 pixels
    // give 100+2+50 = 152.
    int total = -PanelGap;
    for (const Panel& p : m_panels) {
        widths.push_back(TwipsToPixelsX(p.widthTwips));
        total += widths.back() + PanelGap;
    }
    // Only the yielding panel shrinks, and by at most its own width. In a 120-pixel bar the total
    // of 152 overflows by 32, so a yielding 50-pixel panel becomes 18. With an overflow of 80 it
    // would become 0, and the remaining excess is cut at the edge.
    const int overflow = total - width();
    if (overflow > 0 && valid(m_yielding)) {
        int& w = widths[m_yielding - 1];
        w -= qMin(overflow, w);
    }
    std::vector<QRect> rects;
    rects.reserve(widths.size());
    int x = 0;
    for (const int w : widths) {
        // Cut at the bar's right edge, so that the text is elided to what is seen.
        const int shown = qMin(w, width() - x);
        rects.push_back(shown > 0 ? QRect(x, 1, shown, height() - 2) : QRect());
        x += w + PanelGap;
    }
    return rects;
}

QRect StatusPanels::panelRect(int panel) const
{
    // Each call recomputes the whole layout, so it always reflects the bar's current width.
    return valid(panel) ? layoutPanels()[panel - 1] : QRect();
}

int StatusPanels::panelAt(const QPoint& pos) const
{
    // Returns the first panel whose shown rect contains the point. Gaps and empty rects give 0.
    for (int i = 1; i <= count(); ++i) {
        if (panelRect(i).contains(pos))
            return i;
    }
    return 0;
}

QSize StatusPanels::sizeHint() const
{
    // The height fits one line of text with margins. The width of 200 is nominal, and
    // minimumSizeHint drops it to 0, so the panels never force the window's width.
    return QSize(200, fontMetrics().height() + 2 * TextMargin);
}

QSize StatusPanels::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void StatusPanels::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const std::vector<QRect> rects = layoutPanels();
    for (int i = 1; i <= count(); ++i) {
        const QRect r = rects[i - 1];
        if (r.isEmpty())
            continue;
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.rect = r;
        frame.lineWidth = 1;
        frame.midLineWidth = 0;
        frame.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &frame, &p, this);
        // The text is greyed when either the panel or the whole bar is disabled.
        p.setPen(
            palette().color(m_panels[i - 1].enabled && isEnabled() ? QPalette::Active : QPalette::Disabled,
                            QPalette::WindowText));
        p.drawText(r.adjusted(TextMargin, 0, -TextMargin, 0), Qt::AlignVCenter | Qt::AlignLeft, elided(i, r));
    }
}

void StatusPanels::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double-click outside every panel emits nothing.
    const int panel = panelAt(event->position().toPoint());
    if (panel > 0)
        emit panelDoubleClicked(panel);
}
