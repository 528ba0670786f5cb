#include "VorColor.h"

#include "OleColor.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace {

bool dialogChooser(QWidget* owner, QColor& color)
{
    const QColor c = QColorDialog::getColor(color, owner);
    if (!c.isValid())
        return false;
    color = c;
    return true;
}

VorColor::Chooser& chooser()
{
    static VorColor::Chooser c = dialogChooser;
    return c;
}

} // namespace

VorColor::VorColor(QWidget* parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(40, 14));
    connect(this, &QToolButton::clicked, this, &VorColor::choose);
    paintSwatch();
}

QColor VorColor::Color() const
{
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

VorColor::Chooser VorColor::SetChooser(Chooser c)
{
    Chooser old = chooser();
    chooser() = c ? std::move(c) : Chooser(dialogChooser);
    return old;
}

void VorColor::choose()
{
    QColor c = Color();
    if (chooser()(this, c))
        SetValue(ColorToOle(c));
}

void VorColor::paintSwatch()
{
    QPixmap pm(iconSize());
    pm.fill(Color());
    QPainter p(&pm);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    p.end();
    setIcon(QIcon(pm));
}
