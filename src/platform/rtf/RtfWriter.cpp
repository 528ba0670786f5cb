/*
 * Turns a QTextDocument into RTF bytes. Write makes a fresh Writer, whose run walks the blocks in
 * order: paragraph writes each block's paragraph words and then its fragments, and change emits
 * only the character words that differ from the RunState carried across fragments and paragraphs.
 * While the body is written, fontIndex, symbolFont and colorIndex collect the fonts and colours it
 * uses. For that reason run builds the header with the font and colour tables only after the body
 * is done, and places the body after it.
 */
#include "RtfWriter.h"

#include "RtfCodePage.h"
#include "RtfReader.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <cmath>

namespace rtf {

namespace {

// The character properties last written to the output; change compares a fragment's state with it
// so that only differences are emitted. Its defaults match the \plain\f0 start of the body, except
// the size, which run sets from the document's font.
struct RunState
{
    int font = 0;
    // Font size in half-points, as \fs takes it: 24 is 12 pt.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    // Index into the colour table; 0 is the empty first entry, the reader's automatic colour.
    int color = 0;
};

class Writer
{
public:
    // Font 0 is the document's default family, matching \deff0 in the header and the \f0 the body
    // starts with.
    explicit Writer(const QTextDocument& doc) : m_doc(doc) { m_fonts << doc.defaultFont().family(); }

    QByteArray run()
    {
        QByteArray body;
        RunState state;
        // The state starts from the default font's size, so fragments of that size write no \fs.
        state.halfPoints = halfPointsOf(m_doc.defaultFont().pointSizeF());
        body += "\\pard\\plain\\f0\\fs" + QByteArray::number(state.halfPoints);
        for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next()) {
            // RTF readers ignore line breaks in the file, so this only makes each paragraph's
            // words start a new line.
            body += "\r\n";
            paragraph(block, state, body);
        }

        // The header is built after the body because writing the body fills m_fonts, m_colors and
        // m_symbolFont.
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1045{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i) {
            // The Symbol font added for bullets gets its own character set; every other font is
            // declared with the same one.
            const bool symbol = i == m_symbolFont;
            out += "{\\f" + QByteArray::number(i) +
                   (symbol ? "\\ftech\\fcharset2 " : "\\fnil\\fcharset238 ") + escaped(m_fonts.at(i)) + ";}";
        }
        out += "}\r\n";
        if (!m_colors.isEmpty()) {
            // The entry before the first semicolon is empty, which makes index 0 the default
            // colour and shifts each stored colour to index i + 1.
            out += "{\\colortbl ;";
            for (const QColor& c : std::as_const(m_colors))
                out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) +
                       "\\blue" + QByteArray::number(c.blue()) + ";";
            out += "}\r\n";
        }
        out += "\\viewkind4\\uc1";
        out += body;
        out += "\r\n}\r\n";
        return out;
    }

private:
    // Rounds to the nearest half-point, at least 1: 10.5 pt gives 21, 0.2 pt gives 1. A size of
    // zero or less, as pointSizeF reports for a pixel-sized font, falls back to 12 pt (24).
    static int halfPointsOf(double points)
    {
        return points > 0 ? std::max(1, int(std::lround(points * 2))) : 24;
    }
    // Pixels to twips: a tab at 96 px gives \tx1440.
    static QByteArray num(double px) { return QByteArray::number(PxToTwips(px)); }

    // An unseen family is added at the end, so indices already written stay valid; equal names
    // share one entry.
    int fontIndex(const QString& family)
    {
        qsizetype i = m_fonts.indexOf(family);
        if (i < 0) {
            m_fonts << family;
            i = m_fonts.size() - 1;
        }
        return int(i);
    }

    // The Symbol entry is added on the first bulleted paragraph only; later bullets reuse its
    // index.
    int symbolFont()
    {
        if (m_symbolFont < 0) {
            m_fonts << QStringLiteral("Symbol");
            m_symbolFont = int(m_fonts.size() - 1);
        }
        return m_symbolFont;
    }

    // Text without an explicit foreground, or with a brush of no style, keeps colour 0 rather than
    // adding a table entry; equal colours share one entry.
    int colorIndex(const QTextCharFormat& f)
    {
        if (!f.hasProperty(QTextFormat::ForegroundBrush))
            return 0;
        const QColor c = f.foreground().color();
        if (!c.isValid() || f.foreground().style() == Qt::NoBrush)
            return 0;
        qsizetype i = m_colors.indexOf(c);
        if (i < 0) {
            m_colors << c;
            i = m_colors.size() - 1;
        }
        return int(i) + 1;
    }

    // Only the first of a fragment's font families is kept, and a fragment with none uses font 0.
    // Any weight from DemiBold up counts as bold.
    RunState stateOf(const QTextCharFormat& f)
    {
        RunState s;
        const QStringList families = f.property(QTextFormat::FontFamilies).toStringList();
        s.font = families.isEmpty() ? 0 : fontIndex(families.first());
        s.halfPoints = halfPointsOf(
            f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : m_doc.defaultFont().pointSizeF());
        s.bold = f.fontWeight() >= QFont::DemiBold;
        s.italic = f.fontItalic();
        s.underline = f.fontUnderline();
        s.strike = f.fontStrikeOut();
        s.color = colorIndex(f);
        return s;
    }

    // Example: from plain 12 pt to bold 12 pt only \b is written. cur ends equal to next, so the
    // caller's state follows the output.
    static void change(QByteArray& out, RunState& cur, const RunState& next)
    {
        if (next.font != cur.font)
            out += "\\f" + QByteArray::number(next.font);
        if (next.halfPoints != cur.halfPoints)
            out += "\\fs" + QByteArray::number(next.halfPoints);
        if (next.bold != cur.bold)
            out += next.bold ? "\\b" : "\\b0";
        if (next.italic != cur.italic)
            out += next.italic ? "\\i" : "\\i0";
        if (next.underline != cur.underline)
            out += next.underline ? "\\ul" : "\\ulnone";
        if (next.strike != cur.strike)
            out += next.strike ? "\\strike" : "\\strike0";
        if (next.color != cur.color)
            out += "\\cf" + QByteArray::number(next.color);
        cur = next;
    }

    // \pard clears the previous paragraph's indents, tabs and alignment, so each paragraph writes
    // all of its own; character words are not reset and carry over through state.
    void paragraph(const QTextBlock& block, RunState& state, QByteArray& out)
    {
        const QTextBlockFormat bf = block.blockFormat();
        // The page break goes before \pard so that it falls between the paragraphs.
        if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            out += "\\page";
        out += "\\pard";
        for (const QTextOption::Tab& tab : bf.tabPositions())
            out += "\\tx" + num(tab.position);
        // Paragraph words last, so that the text after them needs one delimiting space.
        QTextList* list = block.textList();
        if (list) {
            const QTextListFormat::Style style = list->format().style();
            // Disc, circle and square all become the same bullet; every other list style is
            // written as a decimal number.
            const bool bullets = style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
                                 style == QTextListFormat::ListSquare;
            const QByteArray indent = QByteArray::number(BulletIndentTwips);
            if (bullets) {
                const QByteArray f = QByteArray::number(symbolFont());
                out += "{\\pntext\\f" + f + "\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + f + "\\pnindent" + indent +
                       "{\\pntxtb\\'B7}}";
            } else {
                // itemNumber counts from zero, so the first item shows 1.
                const QByteArray n = QByteArray::number(list->itemNumber(block) + 1);
                out += "{\\pntext " + n + ".\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent" + indent +
                       "{\\pntxta .}}";
            }
            // A hanging indent: the text starts BulletIndentTwips right of the block's margin and
            // the marker hangs to its left. A margin of 20 px gives \fi-200\li500.
            out += "\\fi-" + indent + "\\li" +
                   QByteArray::number(PxToTwips(bf.leftMargin()) + BulletIndentTwips);
        } else {
            // Without a list, indents are written only when set; a negative textIndent gives a
            // hanging first line.
            if (bf.leftMargin() != 0)
                out += "\\li" + num(bf.leftMargin());
            if (bf.textIndent() != 0)
                out += "\\fi" + num(bf.textIndent());
        }
        if (bf.rightMargin() > 0)
            out += "\\ri" + num(bf.rightMargin());
        // Centre is tested before right and justify. Left writes nothing, as \pard already makes a
        // paragraph left-aligned.
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter)
            out += "\\qc";
        else if (a & Qt::AlignRight)
            out += "\\qr";
        else if (a & Qt::AlignJustify)
            out += "\\qj";

        bool first = true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const qsizetype before = out.size();
            change(out, state, stateOf(fragment.charFormat()));
            // A control word needs a space before the text that follows it. The first fragment
            // always gets one, after the paragraph words; a later fragment needs one only when
            // change wrote something, since the previous text ends with a plain character or a
            // self-delimited escape.
            if (first || out.size() != before)
                out += ' ';
            text(fragment.text(), out);
            first = false;
        }
        // No fragment means no run words were written; the block's own character format is applied
        // so the \par mark takes its font and size.
        if (first) // an empty paragraph keeps its size
            change(out, state, stateOf(block.charFormat()));
        out += "\\par";
    }

    static void text(const QString& s, QByteArray& out)
    {
        for (const QChar ch : s) {
            const char16_t u = ch.unicode();
            switch (u) {
            case u'\\':
                out += "\\\\";
                continue;
            case u'{':
                out += "\\{";
                continue;
            case u'}':
                out += "\\}";
                continue;
            case u'\t':
                out += "\\tab ";
                continue;
            case QChar::LineSeparator:
                out += "\\line ";
                continue;
            case QChar::Nbsp:
                out += "\\~";
                continue;
            // The placeholder of an embedded object has no text and is dropped, as are control
            // characters below 0x20 further down.
            case QChar::ObjectReplacementCharacter:
                continue;
            default:
                break;
            }
            if (u >= 0x20 && u < 0x80) {
                out += char(u);
            } else if (u < 0x20) {
                continue;
            } else {
                out += "\\u" + QByteArray::number(static_cast<short>(u));
                const unsigned char b = EncodeCp1250(u);
                out += b ? "\\'" + QByteArray::number(b, 16).toUpper() : QByteArray("?");
            }
        }
    }

    // A font name: characters beyond ASCII as code page 1250 bytes, the font's character set.
    static QByteArray escaped(const QString& s)
    {
        QByteArray out;
        for (const QChar ch : s) {
            // A byte of 0, which text treats as a character the code page lacks, writes nothing
            // here; control bytes and the delimiters of the font table become ?.
            const unsigned char b = EncodeCp1250(ch.unicode());
            if (b >= 0x80)
                out += "\\'" + QByteArray::number(b, 16).toUpper();
            else if (b >= 0x20 && b != ';' && b != '\\' && b != '{' && b != '}')
                out += char(b);
            else if (b)
                out += '?';
        }
        return out;
    }

    // Held by reference: the document must outlive the Writer, which Write ensures by using the
    // Writer within one expression.
    const QTextDocument& m_doc;
    QStringList m_fonts;
    // Stays -1 until a bulleted paragraph asks for the Symbol font.
    int m_symbolFont = -1;
    QList<QColor> m_colors;
};

} // namespace

// A new Writer per call, so the font and colour tables of one document never reach another.
QByteArray Write(const QTextDocument& doc)
{
    return Writer(doc).run();
}

} // namespace rtf
