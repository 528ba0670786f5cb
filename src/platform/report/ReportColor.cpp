#include "ReportColor.h"

namespace report {

namespace {
constexpr qint64 SystemBit = 0x80000000LL;

QColor systemColor(int index, const QPalette& p)
{
    switch (index) {
    case 1:  // desktop
    case 12: // application workspace
        return p.color(QPalette::Window).darker(150);
    case 2:  // active caption
    case 13: // highlight
        return p.color(QPalette::Highlight);
    case 9:  // caption text
    case 14: // highlight text
        return p.color(QPalette::HighlightedText);
    case 3:  // inactive caption
    case 11: // inactive border
        return p.color(QPalette::Inactive, QPalette::Highlight);
    case 4:  // menu
    case 15: // button face
        return p.color(QPalette::Button);
    case 5: // window background
        return p.color(QPalette::Base);
    case 6:  // window frame
    case 21: // dark shadow
        return p.color(QPalette::Shadow);
    case 7: // menu text
    case 8: // window text
        return p.color(QPalette::WindowText);
    case 16: // button shadow
        return p.color(QPalette::Dark);
    case 17: // grey text
    case 19: // inactive caption text
        return p.color(QPalette::Disabled, QPalette::Text);
    case 18: // button text
        return p.color(QPalette::ButtonText);
    case 20: // button highlight
    case 22: // light
        return p.color(QPalette::Light);
    case 23: // tool tip text
        return p.color(QPalette::ToolTipText);
    case 24: // tool tip background
        return p.color(QPalette::ToolTipBase);
    default: // scroll bar, borders
        return p.color(QPalette::Mid);
    }
}
} // namespace

bool isSystemColor(qint64 stored)
{
    return stored != KeepColor && (stored & SystemBit) != 0 && stored <= 0xFFFFFFFFLL;
}

QColor colorFromStored(qint64 stored, const QColor& keep, const QPalette& palette)
{
    if (stored == KeepColor)
        return keep;
    if (stored < 0) // a negative 32-bit number read as signed
        stored &= 0xFFFFFFFFLL;
    if (isSystemColor(stored))
        return systemColor(int(stored & 0xFF), palette);
    return QColor(int(stored & 0xFF), int((stored >> 8) & 0xFF), int((stored >> 16) & 0xFF));
}

qint64 storedFromColor(const QColor& c)
{
    return qint64(c.red()) | (qint64(c.green()) << 8) | (qint64(c.blue()) << 16);
}

} // namespace report
