#pragma once

#include <QSize>

// Window sizes and positions of the program are given in twips (1440 to the inch). The screen's own
// twips per pixel follow its logical resolution (15 at 96 dots per inch), as the program's screen
// object reports them.

// Twips per logical pixel of the primary screen, across and down; 15 when there is no screen.
int ScreenTwipsPerPixelX();
int ScreenTwipsPerPixelY();

// Conversions rounded to the nearest whole pixel or twip.
int TwipsToPixelsX(int twips);
int TwipsToPixelsY(int twips);
int PixelsToTwipsX(int pixels);
int PixelsToTwipsY(int pixels);

// A width and height in twips as a size in pixels.
QSize TwipsToSize(int widthTwips, int heightTwips);
