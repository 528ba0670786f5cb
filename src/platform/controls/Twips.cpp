/*
 * Converts between twips and pixels using the primary screen's logical resolution, which is looked
 * up again on every call. Where there is no screen or no usable resolution, 15 twips per pixel is
 * used.
 */
#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace {

int twipsPerPixel(bool horizontal)
{
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    if (!screen)
        return 15;
    const double dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    if (dpi <= 0)
        return 15;
    // Example: 96 dpi gives 1440/96 = 15, 120 dpi gives 12 and 144 dpi gives 10.
    const int tpp = static_cast<int>(std::lround(1440.0 / dpi));
    return tpp > 0 ? tpp : 15;
}

int divRound(int value, int divisor)
{
    // Rounds to the nearest pixel, with halves away from zero: 22 twips at 15 per pixel is 1.47
    // and gives 1 pixel, while 23 twips gives 2.
    return static_cast<int>(std::lround(static_cast<double>(value) / divisor));
}

} // namespace

int ScreenTwipsPerPixelX()
{
    return twipsPerPixel(true);
}

int ScreenTwipsPerPixelY()
{
    return twipsPerPixel(false);
}

int TwipsToPixelsX(int twips)
{
    return divRound(twips, ScreenTwipsPerPixelX());
}

int TwipsToPixelsY(int twips)
{
    return divRound(twips, ScreenTwipsPerPixelY());
}

int PixelsToTwipsX(int pixels)
{
    // Pixels to twips is an exact multiplication, so a value taken to pixels and back can drift by
    // up to half a pixel.
    return pixels * ScreenTwipsPerPixelX();
}

int PixelsToTwipsY(int pixels)
{
    return pixels * ScreenTwipsPerPixelY();
}

QSize TwipsToSize(int widthTwips, int heightTwips)
{
    return QSize(TwipsToPixelsX(widthTwips), TwipsToPixelsY(heightTwips));
}
