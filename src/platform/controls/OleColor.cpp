/*
 * Converts between stored colour numbers and QColor. A number with the top bit set is looked up by
 * its low byte in the application palette, and any other number unpacks into red, green and blue
 * bytes. Parsing accepts both the signed and the unsigned spelling of the same 32 bits.
 */
#include "OleColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

QPalette appPalette()
{
    // Without a GUI application there is no application palette, so a default-constructed palette
    // is used instead.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::palette();
    return QPalette();
}

} // namespace

QColor OleColorToColor(qint64 ole)
{
    // Only the low 32 bits count, so -2147483624 lands on the same bits as 0x80000018, the
    // tool-tip background.
    const quint32 v = static_cast<quint32>(ole);
    if (v & 0x80000000u) {
        const QPalette pal = appPalette();
        switch (v & 0xFFu) {
        case 0x05:
            return pal.color(QPalette::Active, QPalette::Base);
        case 0x08:
            return pal.color(QPalette::Active, QPalette::Text);
        case 0x0F:
            return pal.color(QPalette::Active, QPalette::Button);
        case 0x12:
            return pal.color(QPalette::Active, QPalette::ButtonText);
        case 0x0C:
            return pal.color(QPalette::Active, QPalette::Window); // application workspace
        case 0x0D:
            return pal.color(QPalette::Active, QPalette::Highlight);
        case 0x0E:
            return pal.color(QPalette::Active, QPalette::HighlightedText);
        case 0x11:
            return pal.color(QPalette::Disabled, QPalette::Text); // grey text
        case 0x17:
            return pal.color(QPalette::Active, QPalette::ToolTipText);
        case 0x18:
            return pal.color(QPalette::Active, QPalette::ToolTipBase);
        default:
            return pal.color(QPalette::Active, QPalette::Base);
        }
    }
    // Red is the low byte: 0x00FF8000 gives red 0, green 128 and blue 255.
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

qint64 ColorToOle(const QColor& color)
{
    // Alpha is dropped and the top bit stays clear, so the result never reads as a system colour.
    return static_cast<qint64>(color.red()) | (static_cast<qint64>(color.green()) << 8) |
           (static_cast<qint64>(color.blue()) << 16);
}

bool OleColorParse(const QString& text, qint64& ole)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    // The range admits both the signed and the unsigned 32-bit spelling, and the cast then folds
    // them onto the same bits.
    if (!ok || n < -2147483648LL || n > 4294967295LL)
        return false;
    ole = static_cast<qint64>(static_cast<quint32>(n));
    return true;
}
