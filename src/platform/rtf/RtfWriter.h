#pragma once

#include <QByteArray>

class QTextDocument;

namespace rtf {

// The document as RTF in 7-bit ASCII: a font table (code page 1250), a colour table when text has a
// colour, and per paragraph its alignment, indents and bullet or number, per run its font, size, bold,
// italic, underline, strike-out and colour. Characters beyond ASCII are written as \uN followed by
// their code page 1250 byte (or "?"), so that readers without Unicode still show Polish letters.
// The document's default font is font 0, used by text without a font of its own.
QByteArray Write(const QTextDocument& doc);

} // namespace rtf
