#pragma once

#include <QByteArray>
#include <QString>

namespace rtf {

// The code page of a font character set (\fcharsetN), or fallback for the default set (1) and for sets
// that name no code page.
int CodePageOfCharset(int charset, int fallback);

// Bytes of text in a code page. Code pages 1250 and 1252 are decoded here; others through Qt's codecs
// where it has them, else as Latin-1. A byte that the code page leaves undefined becomes U+FFFD.
QString DecodeBytes(const QByteArray& bytes, int codePage);

// The code page 1250 byte of a character, or 0 when the code page has none for it.
unsigned char EncodeCp1250(char16_t c);

} // namespace rtf
