#pragma once

#include <QByteArray>
#include <QString>

// Windows code page 1250 (Central European), used by older settings files, RTF and the engine's Chr/Asc.
namespace cp1250 {

// The character of a byte; 0 for the five bytes the code page leaves undefined (0x81, 0x83, 0x88, 0x90,
// 0x98).
char16_t Znak(unsigned char bajt);

// The byte of a character, or 0 when the code page has none for it.
unsigned char Bajt(char16_t znak);

// Bytes as text; an undefined byte becomes `niezdefiniowany`, or keeps its own value when that is 0.
QString Dekoduj(const QByteArray& bajty, char16_t niezdefiniowany = 0);

} // namespace cp1250
