#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace rtf {

// Twips of the gap between a bullet and its text; a bulleted paragraph's text starts this far right of
// its block's left margin (the document's indent width).
constexpr int BulletIndentTwips = 200;

// Twips and the document's pixels (1440 twips to the inch, 96 pixels to the inch).
constexpr double TwipsPerPixel = 15.0;
inline double TwipsToPx(double twips)
{
    return twips / TwipsPerPixel;
}
inline int PxToTwips(double px)
{
    return static_cast<int>(px * TwipsPerPixel + (px < 0 ? -0.5 : 0.5));
}

struct ReadLimits
{
    qsizetype maxBytes = 16 * 1024 * 1024; // a longer input is not read at all
    int maxDepth = 200;                    // groups nested deeper are skipped
};

enum class ReadStatus {
    Ok,      // read in full
    Partial, // read what could be read: groups too deep, unbalanced braces, a cut-off end
    NotRtf,  // does not begin with "{\rtf"; the document is unchanged
    TooLarge // longer than the limit; the document is unchanged
};

struct ReadResult
{
    ReadStatus status = ReadStatus::Ok;
    QString message; // what was wrong, for a log (empty when Ok)

    bool read() const { return status == ReadStatus::Ok || status == ReadStatus::Partial; }
};

// Replaces the content of doc with the document of an RTF text: fonts, sizes, bold, italic, underline,
// strike-out, colours, alignment, left and first-line indents, bullets and numbered paragraphs, line
// breaks and tabs, characters of the font's code page (\'xx, 1250 and others) and \uN. Unknown control
// words and destinations are skipped; tables become tab-separated paragraphs. Never throws on any input.
ReadResult Read(const QByteArray& rtf, QTextDocument& doc, const ReadLimits& limits = {});

// True when the text begins (after white space) with "{\rtf".
bool LooksLikeRtf(const QByteArray& text);

// The bytes of an RTF text held in a QString: characters up to U+00FF as bytes, any other character as
// a \uN escape, so that text pasted into an RTF string survives.
QByteArray BytesOfText(const QString& text);

} // namespace rtf
