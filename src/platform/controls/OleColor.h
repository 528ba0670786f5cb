#pragma once

#include <QColor>
#include <QString>

// Colour numbers as the program stores them: 0x00BBGGRR for a plain colour; a number with the top bit
// set (0x800000nn) names system colour nn. The setting "Kolor tla" holds such a number as signed
// decimal text.

// System colours used by the program.
constexpr qint64 OleSysWindowText = 0x80000008LL;     // window text
constexpr qint64 OleSysWindow = 0x80000005LL;         // window background
constexpr qint64 OleSysInfoBackground = 0x80000018LL; // tool-tip background
constexpr qint64 OleSysButtonFace = 0x8000000FLL;     // button face

// The colour of a colour number; system colours come from the application palette. An unknown system
// colour gives the window background.
QColor OleColorToColor(qint64 ole);

// The colour number of a plain colour (0x00BBGGRR).
qint64 ColorToOle(const QColor& color);

// Reads a colour number written as decimal text, signed ("-2147483624") or unsigned. False when the
// text is no number.
bool OleColorParse(const QString& text, qint64& ole);
