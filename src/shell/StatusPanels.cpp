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
    return valid(panel) ? m_panels[panel - 1].text : QString();
}

void StatusPanels::setText(int panel, const QString& text)
{
    if (!valid(panel) || m_panels[panel - 1].text == text)
        return;
    m_panels[panel - 1].text = text;
    update();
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
    m_panels[panel - 1].widthTwips = qMax(0, twips);
    update();
}

void StatusPanels::autoSizePanel(int panel)
{
    if (!valid(panel))
        return;
    const int px = fontMetrics().horizontalAdvance(m_panels[panel - 1].text) + 2 * TextMargin + 2;
    setPanelWidth(panel, PixelsToTwipsX(px));
}

void StatusPanels::widenToText(int panel)
{
    if (!valid(panel))
        return;
    const int px = fontMetrics().horizontalAdvance(m_panels[panel - 1].text) + 2 * TextMargin + 2;
    if (PixelsToTwipsX(px) > m_panels[panel - 1].widthTwips)
        setPanelWidth(panel, PixelsToTwipsX(px));
}

QRect StatusPanels::panelRect(int panel) const
{
    if (!valid(panel))
        return {};
    int x = 0;
    for (int i = 1; i < panel; ++i)
        x += TwipsToPixelsX(m_panels[i - 1].widthTwips) + PanelGap;
    return QRect(x, 1, TwipsToPixelsX(m_panels[panel - 1].widthTwips), height() - 2);
}

int StatusPanels::panelAt(const QPoint& pos) const
{
    for (int i = 1; i <= count(); ++i) {
        if (panelRect(i).contains(pos))
            return i;
    }
    return 0;
}

QSize StatusPanels::sizeHint() const
{
    return QSize(200, fontMetrics().height() + 2 * TextMargin);
}

QSize StatusPanels::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void StatusPanels::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (int i = 1; i <= count(); ++i) {
        const QRect r = panelRect(i);
        if (r.left() >= width())
            break;
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.rect = r;
        frame.lineWidth = 1;
        frame.midLineWidth = 0;
        frame.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &frame, &p, this);
        const Panel& panel = m_panels[i - 1];
        const QRect textRect = r.adjusted(TextMargin, 0, -TextMargin, 0);
        const QString shown = fontMetrics().elidedText(panel.text, Qt::ElideRight, textRect.width());
        p.setPen(palette().color(panel.enabled && isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 QPalette::WindowText));
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
    }
}

void StatusPanels::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int panel = panelAt(event->position().toPoint());
    if (panel > 0)
        emit panelDoubleClicked(panel);
}
