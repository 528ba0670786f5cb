/*
 * Spin box over the 16-bit signed range; text that is no whole number is ignored.
 */
#include "VorUpDown.h"

VorUpDown::VorUpDown(QWidget* parent) : QSpinBox(parent)
{
    setRange(-32768, 32767);
    connect(this, &QSpinBox::valueChanged, this, &VorUpDown::Changed);
}

void VorUpDown::SetText(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        setValue(v);
}
