#pragma once
#include <QColor>
#include <QPalette>

namespace report {

// Colours as layouts and styles store them: a number with red in the low byte, green in the next and blue in
// the third; 1 keeps the colour the layout already has; a number with the top bit set names a system colour
// (its low byte the index) and is taken from the palette.
constexpr qint64 KeepColor = 1;

bool isSystemColor(qint64 stored);
QColor colorFromStored(qint64 stored, const QColor& keep, const QPalette& palette = QPalette());
qint64 storedFromColor(const QColor& c);

} // namespace report
