/*
 * Reads and changes the character and paragraph formatting at a QTextCursor. Character queries go
 * through eachFormat, which visits every fragment overlapping the selection, or only the caret's
 * format when nothing is selected. Paragraph queries go through RichAkapity, the blocks from the
 * selection's start to its end inclusive. A query answers with RichStan (none, part, all), or with
 * an optional value that is empty when the visited formats differ. The changing functions build a
 * format to merge, set the alignment, toggle bullets, or step the left indent in twips.
 */
#include "RichFormat.h"

#include "RtfReader.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace {

// Calls f on every fragment of the selection (the part of each within it), or on the caret's format.
void eachFormat(const QTextCursor& cursor, const std::function<void(const QTextCharFormat&)>& f)
{
    if (!cursor.hasSelection()) {
        f(cursor.charFormat());
        return;
    }
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const QTextDocument* doc = cursor.document();
    // Blocks are visited until one starts at or after the selection's end.
    for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // A fragment counts when it overlaps the selection. For example, with selection 5–10,
            // a fragment at 8 of length 4 counts, while one starting at 10 does not.
            if (frag.position() + frag.length() > start && frag.position() < end)
                f(frag.charFormat());
        }
    }
}

} // namespace

RichStan RichZnaki(const QTextCursor& cursor, const std::function<bool(const QTextCharFormat&)>& test)
{
    bool yes = false;
    bool no = false;
    eachFormat(cursor, [&](const QTextCharFormat& f) { (test(f) ? yes : no) = true; });
    // Any mix of matches and misses gives Czesc, for example a selection that is partly bold.
    return yes && no ? RichStan::Czesc : yes ? RichStan::Calosc : RichStan::Brak;
}

std::optional<QString> RichCzcionka(const QTextCursor& cursor, const QString& domyslna)
{
    std::optional<QString> shared;
    bool mixed = false;
    eachFormat(cursor, [&](const QTextCharFormat& f) {
        const QStringList families = f.property(QTextFormat::FontFamilies).toStringList();
        // A format without a family counts as domyslna, so unset text matches text explicitly set
        // to the default font.
        const QString name = families.isEmpty() ? domyslna : families.first();
        if (!shared)
            shared = name;
        else if (*shared != name)
            mixed = true;
    });
    // The result is also empty when no format was visited.
    return mixed ? std::nullopt : shared;
}

std::optional<double> RichRozmiar(const QTextCursor& cursor, double domyslny)
{
    std::optional<double> shared;
    bool mixed = false;
    eachFormat(cursor, [&](const QTextCharFormat& f) {
        const double size = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : domyslny;
        if (!shared)
            shared = size;
        else if (!qFuzzyCompare(*shared, size))
            mixed = true;
    });
    return mixed ? std::nullopt : shared;
}

QList<QTextBlock> RichAkapity(const QTextCursor& cursor)
{
    QList<QTextBlock> blocks;
    const QTextDocument* doc = cursor.document();
    // Without a selection, start and end are the same position, so exactly one block is returned.
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    for (QTextBlock b = doc->findBlock(cursor.selectionStart()); b.isValid(); b = b.next()) {
        blocks << b;
        if (b == last)
            break;
    }
    return blocks;
}

std::optional<Qt::Alignment> RichWyrownanie(const QTextCursor& cursor)
{
    std::optional<Qt::Alignment> shared;
    for (const QTextBlock& b : RichAkapity(cursor)) {
        Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        // An alignment carrying the leading or absolute flag is reported as plain AlignLeft.
        if (a & (Qt::AlignLeading | Qt::AlignAbsolute))
            a = Qt::AlignLeft;
        if (!shared)
            shared = a;
        else if (*shared != a)
            return std::nullopt;
    }
    return shared;
}

RichStan RichPunkty(const QTextCursor& cursor)
{
    bool yes = false;
    bool no = false;
    for (const QTextBlock& b : RichAkapity(cursor))
        (b.textList() ? yes : no) = true;
    return yes && no ? RichStan::Czesc : yes ? RichStan::Calosc : RichStan::Brak;
}

QTextCharFormat RichPrzelacz(const QTextCursor& cursor,
                             const std::function<bool(const QTextCharFormat&)>& test,
                             const std::function<void(QTextCharFormat&, bool)>& set)
{
    QTextCharFormat f;
    set(f, RichZnaki(cursor, test) != RichStan::Calosc);
    return f;
}

void RichWyrownaj(QTextCursor& cursor, Qt::Alignment alignment)
{
    QTextBlockFormat f;
    f.setAlignment(alignment);
    // Merging sets only the alignment and keeps the blocks' other properties.
    cursor.mergeBlockFormat(f);
}

void RichWypunktuj(QTextCursor& cursor)
{
    const QList<QTextBlock> blocks = RichAkapity(cursor);
    // The state is taken before any list is removed. If every block was bulleted, the loop only
    // removes the bullets; otherwise all blocks go into one new disc list.
    const bool all = RichPunkty(cursor) == RichStan::Calosc;
    // The removals and the new list form one undo step.
    cursor.beginEditBlock();
    for (const QTextBlock& b : blocks) {
        if (QTextList* list = b.textList()) {
            // Each listed block leaves its list and its indent is reset to 0, so no list
            // indentation remains.
            list->remove(b);
            QTextCursor c(b);
            QTextBlockFormat f = b.blockFormat();
            f.setIndent(0);
            c.setBlockFormat(f);
        }
    }
    if (!all) {
        QTextListFormat lf;
        lf.setStyle(QTextListFormat::ListDisc);
        lf.setIndent(1);
        QTextCursor c(blocks.first());
        QTextList* list = c.createList(lf);
        for (qsizetype i = 1; i < blocks.size(); ++i)
            list->add(blocks.at(i));
    }
    cursor.endEditBlock();
}

bool RichWciecie(QTextCursor& cursor, int twips)
{
    const QList<QTextBlock> blocks = RichAkapity(cursor);
    // Margins are compared in twips, after conversion from the pixel values the blocks store.
    const int indent = rtf::PxToTwips(blocks.first().blockFormat().leftMargin());
    for (const QTextBlock& b : blocks)
        if (rtf::PxToTwips(b.blockFormat().leftMargin()) != indent)
            return false;
    // The indent cannot go below 0. For example, 200 with a step of -360 gives 0, and at 0 the
    // same step changes nothing and returns false.
    const int next = std::max(indent + twips, 0);
    if (next == indent)
        return false;
    QTextBlockFormat f;
    f.setLeftMargin(rtf::TwipsToPx(next));
    cursor.mergeBlockFormat(f);
    return true;
}
