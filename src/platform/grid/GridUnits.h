#pragma once

// Sizes of the grids and bands are kept in twips, as the windows store them; the screen works in pixels.
// One logical pixel is 15 twips (96 pixels to the inch).
constexpr int TwipsPerPixel = 15;

inline int TwipsToPixels(double twips)
{
    return static_cast<int>(twips >= 0 ? twips / TwipsPerPixel + 0.5 : twips / TwipsPerPixel - 0.5);
}

inline int PixelsToTwips(int pixels)
{
    return pixels * TwipsPerPixel;
}
