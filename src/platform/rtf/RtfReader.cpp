#include "RtfReader.h"

#include "RtfCodePage.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <algorithm>

namespace rtf {

namespace {

// What the text of a group is.
enum class Dest {
    // Nested groups inherit the destination by copy, so everything inside a skipped or table group
    // stays there until that group closes.
    Text,       // the document's text
    Skip,       // ignored, with every group inside it
    FontTable,  // font entries: \fN, \fcharsetN, the name up to ";"
    ColorTable, // colour entries: \redN\greenN\blueN up to ";"
    Pn          // an old-style list definition: its words set the paragraph's list
};

enum ListKind { NoList = 0, Bullets = 1, Numbers = 2 };

// Equality decides whether new text extends the last run or starts a new one. Sizes are in half
// points, as \fs gives them, and color is an index into the colour table.
struct CharState
{
    int font = -1; // font number; -1: none given
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int color = 0;

    bool operator==(const CharState&) const = default;
};

// Indents li (left), fi (first line) and ri (right) are in twips, as RTF gives them. list holds a
// ListKind value.
struct ParaState
{
    Qt::Alignment align = Qt::AlignLeft;
    int li = 0;
    int fi = 0;
    int ri = 0;
    int list = NoList;
    QList<int> tabs; // twips
};

struct Group
{
    Dest dest = Dest::Text;
    CharState chr;
    ParaState para;
    int uc = 1;
};

struct Font
{
    QString name;
    // Charset 1 is the RTF default set, which CodePageOfCharset maps to the document's code page.
    int charset = 1;
};

struct Run
{
    QString text;
    CharState chr;
};

// Limits clamp twip and half-point values from the input before they reach the document.
// MaxHalfPoints is 1638 points.
constexpr int MaxTwips = 31680; // 22 inches
constexpr int MaxHalfPoints = 3276;

// Destinations whose text is not part of the document, whether or not they are marked with \*.
bool SkippedDestination(const QByteArray& w)
{
    static const char* const names[] = {"stylesheet", "info",
                                        "pict",       "header",
                                        "headerl",    "headerr",
                                        "headerf",    "footer",
                                        "footerl",    "footerr",
                                        "footerf",    "footnote",
                                        "annotation", "atnid",
                                        "atnauthor",  "fldinst",
                                        "themedata",  "colorschememapping",
                                        "datastore",  "latentstyles",
                                        "listtable",  "listoverridetable",
                                        "rsidtbl",    "generator",
                                        "xmlnstbl",   "mmathPr",
                                        "pgdsctbl",   "revtbl",
                                        "filetbl",    "objdata",
                                        "objclass",   "shp",
                                        "shppict",    "nonshppict",
                                        "bkmkstart",  "bkmkend",
                                        "xe",         "tc",
                                        "txe",        "rxe",
                                        "pntext",     "listtext",
                                        "template",   "userprops",
                                        "docvar",     "ftnsep",
                                        "ftnsepc",    "ftncn",
                                        "aftnsep",    "aftnsepc",
                                        "aftncn",     "do",
                                        "company",    "operator",
                                        "title",      "author",
                                        "subject",    "keywords",
                                        "comment",    "doccomm"};
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return w == n; });
}

class Parser
{
public:
    Parser(const QByteArray& in, QTextDocument& doc, const ReadLimits& limits)
        : m_in(in), m_doc(doc), m_limits(limits), m_cursor(&doc)
    {
    }

    // The base group holds the defaults. The document's own "{\rtf" group is the second entry, so
    // the stack size stays at least 2 while the body is read. Text left after the last \par
    // becomes one more paragraph.
    ReadResult run()
    {
        m_doc.clear();
        m_doc.setIndentWidth(TwipsToPx(BulletIndentTwips));
        m_cursor = QTextCursor(&m_doc);
        m_stack.append(Group());
        const qsizetype n = m_in.size();
        while (m_pos < n && !m_ended) {
            const char c = m_in.at(m_pos++);
            switch (c) {
            case '{':
                openGroup();
                break;
            case '}':
                closeGroup();
                break;
            case '\\':
                control();
                break;
            case '\r':
            case '\n':
                break;
            default:
                textByte(static_cast<unsigned char>(c));
                break;
            }
        }
        if (!m_ended)
            problem(QStringLiteral("tekst RTF urywa się przed końcem dokumentu"));
        flushBytes();
        if (!m_runs.isEmpty())
            endParagraph();
        ReadResult r;
        r.status = m_problem.isEmpty() ? ReadStatus::Ok : ReadStatus::Partial;
        r.message = m_problem;
        return r;
    }

private:
    Group& top() { return m_stack.last(); }

    // Keeps only the first problem, which becomes the result message.
    void problem(const QString& what)
    {
        if (m_problem.isEmpty())
            m_problem = what;
    }

    // Groups.

    void openGroup()
    {
        flushBytes();
        m_skipChars = 0;
        // A group beyond maxDepth is passed over whole without pushing a state, so the stack never
        // grows past maxDepth + 1 entries.
        if (m_stack.size() > m_limits.maxDepth) {
            problem(QStringLiteral("grupy zagnieżdżone zbyt głęboko pominięto"));
            skipGroup();
            return;
        }
        m_stack.append(m_stack.last());
        // A \* applies only to the control word that directly follows the '{'.
        m_ignorable = false;
    }

    void closeGroup()
    {
        flushBytes();
        m_skipChars = 0;
        if (top().dest == Dest::FontTable && m_fontOpen)
            commitFont();
        // Size 2 means the closing brace belongs to the document group. A stray '}' at the base
        // also ends reading instead of popping the base group.
        if (m_stack.size() <= 2) {
            m_ended = true; // the document's own group has ended: what follows is not read
            return;
        }
        m_stack.removeLast();
    }

    // Skips the rest of a group whose '{' has been read.
    void skipGroup()
    {
        int level = 1;
        while (m_pos < m_in.size() && level > 0) {
            const char c = m_in.at(m_pos++);
            // An escaped character is stepped over, so \{ and \} do not change the brace count.
            // Skipping ends at the input's end if braces are unbalanced.
            if (c == '\\' && m_pos < m_in.size())
                ++m_pos;
            else if (c == '{')
                ++level;
            else if (c == '}')
                --level;
        }
    }

    // Control words and symbols.

    void control()
    {
        if (m_pos >= m_in.size())
            return;
        const char c = m_in.at(m_pos);
        if (!isLetter(c)) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && isLetter(m_in.at(m_pos)))
            ++m_pos;
        // Only the first 32 letters are kept for comparison, which no known word reaches. The
        // whole word is still consumed.
        const QByteArray word = m_in.mid(start, std::min<qsizetype>(m_pos - start, 32));
        bool hasParam = false;
        bool negative = false;
        long long value = 0;
        // A '-' counts as a sign only when a digit follows it. In "\li-x" the '-' stays as text.
        if (m_pos < m_in.size() && m_in.at(m_pos) == '-' && m_pos + 1 < m_in.size() &&
            isDigit(m_in.at(m_pos + 1))) {
            negative = true;
            ++m_pos;
        }
        while (m_pos < m_in.size() && isDigit(m_in.at(m_pos))) {
            hasParam = true;
            // Digits are still consumed once the value is this large, but stop changing it, so a
            // long run cannot overflow. The result is then clamped to the int range, e.g.
            // "\fs99999999999999" becomes 2147483647.
            if (value < 100000000000LL)
                value = value * 10 + (m_in.at(m_pos) - '0');
            ++m_pos;
        }
        // One space after a word is its delimiter and not text.
        if (m_pos < m_in.size() && m_in.at(m_pos) == ' ')
            ++m_pos;
        value = std::clamp<long long>(negative ? -value : value, -2147483647LL, 2147483647LL);
        controlWord(word, hasParam, static_cast<int>(value));
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    void controlSymbol(char c)
    {
        switch (c) {
        case '\'': {
            // Two hex digits make the byte; an escape cut short (a non-digit or the end) is dropped with
            // the digit it has.
            const int high = m_pos < m_in.size() ? hexValue(m_in.at(m_pos)) : -1;
            const int low = m_pos + 1 < m_in.size() ? hexValue(m_in.at(m_pos + 1)) : -1;
            if (high < 0)
                return;
            ++m_pos;
            if (low < 0)
                return;
            ++m_pos;
            textByte(static_cast<unsigned char>(high * 16 + low), true);
            return;
        }
        case '*':
            m_ignorable = true;
            return;
        case '\\':
        case '{':
        case '}':
            textByte(static_cast<unsigned char>(c), true);
            return;
        case '\r':
        case '\n':
            if (!skipOne())
                paragraph();
            return;
        case '~':
            special(QChar(0x00A0));
            return;
        case '_':
            special(QChar(0x2011));
            return;
        default:
            skipOne();
            return; // \- \| \: and unknown symbols
        }
    }

    // Counts a character skipped after \uN; true when this one was skipped.
    bool skipOne()
    {
        if (m_skipChars <= 0)
            return false;
        --m_skipChars;
        return true;
    }

    void controlWord(const QByteArray& w, bool hasParam, int value)
    {
        // The \* flag is taken and cleared here, so it affects this word only.
        const bool ignorable = m_ignorable;
        m_ignorable = false;
        // \bin is handled before any destination check. N raw bytes are jumped over in every
        // destination, clamped to the input left, so binary data can never be read as braces or
        // words.
        if (w == "bin") {
            flushBytes();
            m_pos += std::clamp<qsizetype>(hasParam ? value : 0, 0, m_in.size() - m_pos);
            return;
        }
        Group& g = top();
        if (g.dest == Dest::Skip)
            return;
        if (skipOne())
            return;
        flushBytes();

        // Destinations.
        if (w == "fonttbl") {
            g.dest = Dest::FontTable;
            return;
        }
        if (w == "colortbl") {
            g.dest = Dest::ColorTable;
            m_colors.clear();
            m_red = m_green = m_blue = -1;
            return;
        }
        if (w == "pn") {
            g.dest = Dest::Pn;
            return;
        }
        // A \* destination that is not known is skipped, except inside \pn, whose words marked
        // this way still set the list.
        if (SkippedDestination(w) || (ignorable && g.dest != Dest::Pn)) {
            g.dest = Dest::Skip;
            return;
        }

        if (g.dest == Dest::FontTable) {
            fontTableWord(w, value);
            return;
        }
        if (g.dest == Dest::ColorTable) {
            // Components are clamped to 0..255. A component not given stays -1 until the entry's
            // ';'.
            const int v = std::clamp(value, 0, 255);
            if (w == "red")
                m_red = v;
            else if (w == "green")
                m_green = v;
            else if (w == "blue")
                m_blue = v;
            return;
        }
        if (g.dest == Dest::Pn) {
            ParaState& p = listOwner().para;
            if (w == "pnlvlblt")
                p.list = Bullets;
            else if (w == "pnlvlbody" || w == "pndec")
                p.list = Numbers;
            else if (w == "pntxtb" || w == "pntxta")
                g.dest = Dest::Skip;
            return;
        }
        documentWord(w, hasParam, value);
    }

    // The group whose paragraph a list definition group (and the groups inside it) describes.
    Group& listOwner()
    {
        // Walks down from the top and stops before index 0, so the base group is returned only
        // when no group above it is outside \pn.
        for (qsizetype i = m_stack.size() - 1; i > 0; --i)
            if (m_stack.at(i).dest != Dest::Pn)
                return m_stack[i];
        return m_stack.first();
    }

    void fontTableWord(const QByteArray& w, int value)
    {
        // A new \f closes the previous entry, even when that entry had no ';'.
        if (w == "f") {
            if (m_fontOpen)
                commitFont();
            m_fontOpen = true;
            m_fontNumber = value;
            m_fontCharset = 1;
            m_fontBytes.clear();
        } else if (w == "fcharset") {
            m_fontCharset = value;
        }
    }

    void commitFont()
    {
        // The name is decoded with the entry's own charset, falling back to the document code
        // page, and is trimmed of surrounding spaces.
        QString name = DecodeBytes(m_fontBytes, CodePageOfCharset(m_fontCharset, m_codePage)).trimmed();
        m_fonts.insert(m_fontNumber, Font{name, m_fontCharset});
        m_fontOpen = false;
        m_fontBytes.clear();
    }

    void documentWord(const QByteArray& w, bool hasParam, int value)
    {
        Group& g = top();
        CharState& c = g.chr;
        ParaState& p = g.para;
        // A toggle with no parameter or a nonzero one turns the property on. \b0 turns it off.
        const bool on = !hasParam || value != 0;
        const int twips = std::clamp(value, -MaxTwips, MaxTwips);

        if (w == "par") {
            paragraph();
        } else if (w == "line") {
            special(QChar(QChar::LineSeparator));
        } else if (w == "tab" || w == "cell" || w == "nestcell") {
            special(QChar(u'\t'));
        } else if (w == "row" || w == "nestrow") {
            // A row or page break ends the paragraph only when it holds text, so empty blocks are
            // not added.
            if (!m_runs.isEmpty())
                paragraph();
        } else if (w == "page") {
            if (!m_runs.isEmpty())
                paragraph();
            m_pageBreak = true;
        } else if (w == "tx") {
            if (p.tabs.size() < 64)
                p.tabs << std::clamp(value, 0, MaxTwips);
        } else if (w == "u") {
            const int code = value < 0 ? value + 65536 : value;
            if (code < 0 || code > 0xFFFF)
                special(QChar(u'?'));
            else if (code >= 0x20 || code == u'\t') // control characters never enter the text
                special(QChar(static_cast<char16_t>(code)));
            // The fallback count is set even when the character itself was dropped.
            m_skipChars = g.uc;
        } else if (w == "uc") {
            g.uc = std::clamp(value, 0, 8);
        } else if (w == "plain") {
            c = CharState();
            c.font = m_defaultFont;
        } else if (w == "b") {
            c.bold = on;
        } else if (w == "i") {
            c.italic = on;
        } else if (w == "ul" || w == "uld" || w == "uldash" || w == "uldb" || w == "ulw" || w == "ulth" ||
                   w == "ulwave") {
            c.underline = on;
        } else if (w == "ulnone") {
            c.underline = false;
        } else if (w == "strike" || w == "striked") {
            c.strike = on;
        } else if (w == "f") {
            c.font = value;
        } else if (w == "fs") {
            // Zero or a negative size returns to the default 24 half points (12 pt).
            c.halfPoints = value > 0 ? std::min(value, MaxHalfPoints) : 24;
        } else if (w == "cf") {
            c.color = std::max(value, 0);
        } else if (w == "pard") {
            p = ParaState();
        } else if (w == "ql") {
            p.align = Qt::AlignLeft;
        } else if (w == "qc") {
            p.align = Qt::AlignHCenter;
        } else if (w == "qr") {
            p.align = Qt::AlignRight;
        } else if (w == "qj") {
            p.align = Qt::AlignJustify;
        } else if (w == "li") {
            p.li = twips;
        } else if (w == "fi") {
            p.fi = twips;
        } else if (w == "ri") {
            p.ri = twips;
        } else if (w == "ls") {
            // Any list override number gives a bulleted list. Numbering is known only from \pn
            // groups.
            p.list = value > 0 ? Bullets : NoList;
        } else if (w == "deff") {
            m_defaultFont = value;
            // The current group's font is set only if no \f has come first.
            if (c.font < 0)
                c.font = value;
        } else if (w == "ansicpg") {
            if (value > 0 && value < 65536)
                m_codePage = value;
        } else if (w == "mac") {
            m_codePage = 10000;
        } else if (w == "pc") {
            m_codePage = 437;
        } else if (w == "pca") {
            m_codePage = 850;
        } else if (w == "emdash") {
            special(QChar(0x2014));
        } else if (w == "endash") {
            special(QChar(0x2013));
        } else if (w == "lquote") {
            special(QChar(0x2018));
        } else if (w == "rquote") {
            special(QChar(0x2019));
        } else if (w == "ldblquote") {
            special(QChar(0x201C));
        } else if (w == "rdblquote") {
            special(QChar(0x201D));
        } else if (w == "bullet") {
            special(QChar(0x2022));
        } else if (w == "emspace" || w == "enspace" || w == "qmspace") {
            special(QChar(u' '));
        }
    }

    // Text.

    void textByte(unsigned char b, bool escaped = false)
    {
        // \pn text is ignored here as well, since the list kind comes only from its control words.
        const Dest dest = top().dest;
        if (dest == Dest::Skip || dest == Dest::Pn)
            return;
        if (dest == Dest::FontTable) {
            // An unescaped ';' ends the font entry. An escaped one, from \'3b, stays part of the
            // name.
            if (b == ';' && !escaped)
                commitFont();
            else if (m_fontOpen)
                m_fontBytes.append(static_cast<char>(b));
            return;
        }
        if (dest == Dest::ColorTable) {
            if (b == ';') {
                // An entry with no components gives an invalid colour, which charFormat does not
                // apply. Otherwise a missing component counts as 0.
                m_colors.append(m_red < 0 && m_green < 0 && m_blue < 0
                                    ? QColor()
                                    : QColor(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0)));
                m_red = m_green = m_blue = -1;
            }
            return;
        }
        if (skipOne())
            return;
        if (b == '\t') {
            special(QChar(u'\t'));
            return;
        }
        if (b < 0x20) // control bytes, escaped or not, never enter the text
            return;
        m_bytes.append(static_cast<char>(b));
    }

    int currentCodePage() const
    {
        // The code page follows the charset of the current group's font, so \fN with a \fcharset
        // changes how later bytes decode.
        const auto it = m_fonts.constFind(m_stack.last().chr.font);
        return it == m_fonts.cend() ? m_codePage : CodePageOfCharset(it->charset, m_codePage);
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        // Bytes are decoded together, so multi-byte code pages see whole characters as long as no
        // state change falls between their bytes.
        const QString text = DecodeBytes(m_bytes, currentCodePage());
        m_bytes.clear();
        append(text);
    }

    // One character given by a control word.
    void special(QChar ch)
    {
        // Characters from control words are dropped in every destination but the document text.
        if (top().dest != Dest::Text)
            return;
        flushBytes();
        append(QString(ch));
    }

    void append(const QString& text)
    {
        const CharState& c = top().chr;
        // Text with the same formatting as the last run extends it, which keeps the run count low.
        if (!m_runs.isEmpty() && m_runs.last().chr == c)
            m_runs.last().text += text;
        else
            m_runs.append(Run{text, c});
    }

    // Paragraphs.

    void paragraph()
    {
        if (top().dest != Dest::Text)
            return;
        flushBytes();
        endParagraph();
    }

    void endParagraph()
    {
        // The paragraph formats come from the group open when the paragraph ends, not from where
        // it began.
        const ParaState& p = top().para;
        QTextBlockFormat block;
        block.setAlignment(p.align);
        block.setRightMargin(TwipsToPx(std::max(p.ri, 0)));
        if (m_pageBreak)
            block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        // A pending \page is used by this block only.
        m_pageBreak = false;
        if (!p.tabs.isEmpty()) {
            QList<QTextOption::Tab> tabs;
            for (const int t : p.tabs)
                tabs << QTextOption::Tab(TwipsToPx(t), QTextOption::LeftTab);
            block.setTabPositions(tabs);
        }
        if (p.list != NoList) {
            // For list items the list's own indent supplies BulletIndentTwips (the document's
            // indent width), so that amount is taken off the left margin and the first-line indent
            // is not used.
            block.setLeftMargin(TwipsToPx(std::max(p.li - BulletIndentTwips, 0)));
        } else {
            block.setLeftMargin(TwipsToPx(std::max(p.li, 0)));
            block.setTextIndent(TwipsToPx(p.fi));
        }
        // The block's character format follows its first run, or the current state when the
        // paragraph is empty.
        const QTextCharFormat blockChar = charFormat(m_runs.isEmpty() ? top().chr : m_runs.first().chr);
        // The cleared document already has one empty block, which the first paragraph uses instead
        // of adding a block before it.
        if (m_firstBlock) {
            m_cursor.setBlockFormat(block);
            m_cursor.setBlockCharFormat(blockChar);
            m_firstBlock = false;
        } else {
            m_cursor.insertBlock(block, blockChar);
        }
        for (const Run& r : std::as_const(m_runs))
            m_cursor.insertText(r.text, charFormat(r.chr));
        m_runs.clear();

        // Consecutive paragraphs of the same list kind join one QTextList. Any paragraph without a
        // list, or of the other kind, ends it, so the next list starts again.
        if (p.list == NoList) {
            m_list = nullptr;
        } else if (m_list && m_listKind == p.list) {
            m_list->add(m_cursor.block());
        } else {
            QTextListFormat lf;
            lf.setStyle(p.list == Bullets ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
            lf.setIndent(1);
            m_list = m_cursor.createList(lf);
            m_listKind = p.list;
        }
    }

    QTextCharFormat charFormat(const CharState& c) const
    {
        QTextCharFormat f;
        // A run with no font of its own uses \deff. A font without a name in the table leaves the
        // family unset.
        const int fontNumber = c.font >= 0 ? c.font : m_defaultFont;
        const auto it = m_fonts.constFind(fontNumber);
        if (it != m_fonts.cend() && !it->name.isEmpty())
            f.setFontFamilies(QStringList{it->name});
        // Half points to points, e.g. \fs24 gives 12 pt.
        f.setFontPointSize(c.halfPoints / 2.0);
        f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(c.italic);
        f.setFontUnderline(c.underline);
        f.setFontStrikeOut(c.strike);
        // Index 0 is the automatic colour and never sets a foreground. Indices past the table are
        // ignored too.
        if (c.color > 0 && c.color < m_colors.size() && m_colors.at(c.color).isValid())
            f.setForeground(m_colors.at(c.color));
        return f;
    }

    // The input is held by reference, so it must outlive the parser.
    const QByteArray& m_in;
    QTextDocument& m_doc;
    ReadLimits m_limits;
    QTextCursor m_cursor;
    qsizetype m_pos = 0;
    bool m_ended = false;
    QString m_problem;

    QList<Group> m_stack;
    bool m_ignorable = false;
    int m_skipChars = 0;
    int m_codePage = 1252;
    int m_defaultFont = -1;

    QHash<int, Font> m_fonts;
    bool m_fontOpen = false;
    int m_fontNumber = 0;
    int m_fontCharset = 1;
    QByteArray m_fontBytes;

    QList<QColor> m_colors;
    int m_red = -1, m_green = -1, m_blue = -1;

    // Raw text bytes not yet decoded. They are always flushed before anything that changes the
    // state they depend on.
    QByteArray m_bytes;
    QList<Run> m_runs;
    bool m_firstBlock = true;
    bool m_pageBreak = false;
    // The list that a following item of kind m_listKind joins, or null when the last paragraph had
    // no list.
    QTextList* m_list = nullptr;
    int m_listKind = NoList;
};

} // namespace

bool LooksLikeRtf(const QByteArray& text)
{
    qsizetype i = 0;
    // Leading spaces, tabs and line breaks are allowed before the "{\rtf" header.
    while (i < text.size() &&
           (text.at(i) == ' ' || text.at(i) == '\t' || text.at(i) == '\r' || text.at(i) == '\n'))
        ++i;
    return text.mid(i, 5) == "{\\rtf";
}

ReadResult Read(const QByteArray& rtf, QTextDocument& doc, const ReadLimits& limits)
{
    // The size is checked before the header, so too-large input reports TooLarge even when it is
    // not RTF.
    if (rtf.size() > limits.maxBytes)
        return {ReadStatus::TooLarge,
                QStringLiteral("tekst RTF jest dłuższy niż %1 bajtów").arg(limits.maxBytes)};
    if (!LooksLikeRtf(rtf))
        return {ReadStatus::NotRtf, QStringLiteral("tekst nie jest w formacie RTF")};
    Parser parser(rtf, doc, limits);
    return parser.run();
}

QByteArray BytesOfText(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        if (ch.unicode() <= 0xFF)
            out.append(static_cast<char>(ch.unicode()));
        else
            out.append("\\u" + QByteArray::number(static_cast<short>(ch.unicode())) + "?");
    }
    return out;
}

} // namespace rtf
