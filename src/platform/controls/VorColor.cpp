/*
 * Shows a colour number as a swatch on a tool button and lets the user pick a new one through the
 * desktop's colour dialog; each change repaints the swatch and raises ValueChanged.
 */
#include "VorColor.h"

#include "IDesktop.h"
#include "OleColor.h"

#include <QPainter>
#include <QPixmap>

VorColor::VorColor(QWidget* parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(40, 14));
    connect(this, &QToolButton::clicked, this, &VorColor::choose);
    paintSwatch();
}

QColor VorColor::Color() const
{
    // Number 1 maps to the system window colour; any other number converts as it stands.
    return m_value == 1 ? OleColorToColor(OleSysWindow) : OleColorToColor(m_value);
}

void VorColor::SetValue(qint64 value)
{
    if (value == m_value)
        return;
    m_value = value;
    paintSwatch();
    emit ValueChanged();
}

void VorColor::choose()
{
    QColor c = Color();
    if (Desktop().ChooseColor(c))
        SetValue(ColorToOle(c));
}

void VorColor::paintSwatch()
{
    QPixmap pm(iconSize());
    pm.fill(Color());
    QPainter p(&pm);
    p.setPen(palette().color(QPalette::WindowText));
    // Shrinking by one pixel keeps the outline's right and bottom edges inside the pixmap.
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    p.end();
    setIcon(QIcon(pm));
}
