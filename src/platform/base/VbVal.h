#pragma once

#include <QStringView>

// The number at the start of a text, as the program reads numbers out of keys and register numbers:
// blanks skipped, an optional sign, digits and one decimal point. A text that does not begin with a
// number gives 0.
double Val(QStringView text);

// Val taken to the nearest whole number (halves to even); ok is false when that does not fit 32 bits.
qint32 ValLong(QStringView text, bool* ok = nullptr);
