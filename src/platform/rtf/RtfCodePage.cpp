/*
 * Maps RTF font character sets to Windows code pages and turns text bytes into characters. Code
 * page 1252 uses the local table for its upper half. Code page 1250 goes to the cp1250 helpers.
 * Any other page goes through Qt's decoder for "windows-N" and falls back to Latin-1.
 */
#include "RtfCodePage.h"

#include "Cp1250.h"

#include <QStringDecoder>

namespace rtf {

namespace {

// Characters of the bytes 0x80 to 0xFF; U+FFFD where the code page defines none.
constexpr char16_t Cp1252High[128] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0,
    0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD,
    0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA,
    0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4,
    0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

} // namespace

// The cases cover charset 0 and a fixed set of Windows, Mac and CJK character sets. Every other
// value, including 1 (default) and 2 (symbol), returns fallback, which readers pass as the
// document's own code page.
int CodePageOfCharset(int charset, int fallback)
{
    switch (charset) {
    case 0:
        return 1252;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    default:
        return fallback;
    }
}

QString DecodeBytes(const QByteArray& bytes, int codePage)
{
    if (codePage == 1250)
        return cp1250::Dekoduj(bytes, 0xFFFD);
    // The decoder is looked up by the name "windows-" plus the number, e.g. "windows-1251" for
    // 1251. If Qt has no such codec, or any byte fails to decode, the whole text falls back to
    // Latin-1 rather than keeping a partial result.
    if (codePage != 1252) {
        QStringDecoder decoder(QStringLiteral("windows-%1").arg(codePage).toLatin1().constData());
        if (decoder.isValid()) {
            QString text = decoder.decode(bytes);
            if (!decoder.hasError())
                return text;
        }
        return QString::fromLatin1(bytes);
    }
    // Bytes below 0x80 are ASCII. Byte b from 0x80 up maps through entry b − 0x80 of the table, so
    // the result has one character per byte.
    QString text;
    text.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        text.append(b < 0x80 ? QChar(b) : QChar(Cp1252High[b - 0x80]));
    }
    return text;
}

unsigned char EncodeCp1250(char16_t c)
{
    return cp1250::Bajt(c);
}

} // namespace rtf
