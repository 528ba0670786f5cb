/*
 * Renders laid-out pages as plain text, HTML and RTF. textRows groups a page's text items into
 * rows by their top edge and orders each row from the left. PagesText places those rows on a grid
 * of 120 × 240 twip characters, and PagesRtf makes each row a paragraph with tab stops. PagesHtml
 * instead places every text, line and box absolutely in CSS pixels. ExportPageRange turns an
 * all-pages flag or a 1-based range into the 0-based indexes PagesHtml and PagesRtf take.
 */
#include "ExportPages.h"

#include "PageModel.h"
#include "RtfReader.h"
#include "RtfWriter.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace report {

namespace {

constexpr int CharWidth = 120; // twips
constexpr int LineHeight = 240;

// The text items of a page in rows, from the top: a row holds the items that start level with its first one
// (within half a line), each row's items from the left.
struct TextRow
{
    int top = 0;
    int bottom = 0; // the lowest bottom edge of its items
    QList<const PageItem*> items;
};

QList<TextRow> textRows(const Page& page)
{
    QList<const PageItem*> texts;
    for (const PageItem& item : page.items)
        if (item.type == PageItem::Text && !item.text.trimmed().isEmpty())
            texts << &item;
    // A stable sort keeps items with the same top in their page order.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const PageItem* a, const PageItem* b) { return a->rect.top() < b->rect.top(); });
    QList<TextRow> rows;
    for (const PageItem* item : texts) {
        // Example: a first item at top 0 starts a row, one at 100 joins it (below 0 + 120), one at
        // 130 starts a new row. The row's top stays its first item's, so a run of slightly lower
        // items cannot drift it.
        if (rows.isEmpty() || item->rect.top() >= rows.last().top + LineHeight / 2)
            rows.append(TextRow{item->rect.top(), item->rect.bottom(), {}});
        rows.last().items << item;
        rows.last().bottom = std::max(rows.last().bottom, item->rect.bottom());
    }
    for (TextRow& row : rows)
        std::stable_sort(row.items.begin(), row.items.end(), [](const PageItem* a, const PageItem* b) {
            return a->rect.left() < b->rect.left();
        });
    return rows;
}

// A text's lines on the grid of characters: a wrapped text broken to its column's width in characters
// (between words, inside a word longer than the column), any other text on one line.
QStringList gridLines(const PageItem& item)
{
    // Line breaks in the text become spaces; a wrapped text is broken again to the grid's width
    // below.
    const QString text = QString(item.text).replace(u'\r', u' ').replace(u'\n', u' ').trimmed();
    if (!item.wrap)
        return {text};
    // At least one character, so a column narrower than a character still makes progress.
    const qsizetype width = std::max(1, item.rect.width() / CharWidth);
    QStringList lines;
    QString line;
    // Example with a width of 5: "ab cd efghijkl" gives "ab cd", "efghi" and "jkl".
    for (QString word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() <= width) {
            line += u' ' + word;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        while (word.size() > width) {
            lines << word.left(width);
            word.remove(0, width);
        }
        line = word;
    }
    // An empty text still yields one empty line.
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

// The column where an item's text (or one of its lines) starts: its box's left, right or centre by its
// alignment.
int textLeft(const PageItem& item, const QString& text)
{
    // Example: right-aligned, box right edge 2400, 4 characters: 2400 − 480 = 1920 twips, grid
    // column 16.
    const int length = int(text.size()) * CharWidth;
    if (item.alignment & Qt::AlignRight)
        return item.rect.right() - length;
    if (item.alignment & Qt::AlignHCenter)
        return item.rect.center().x() - length / 2;
    return item.rect.left();
}

QString htmlEscaped(const QString& s)
{
    return s.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
}

QString px(int twips)
{
    return QString::number(twips / 15.0, 'f', 1) + QStringLiteral("px");
}

} // namespace

QList<int> ExportPageRange(const PageModel& pages, bool all, int first, int last)
{
    const int count = int(pages.pages.size());
    // Example with 5 pages: first 0, last 9 gives 1..5; first 4, last 2 gives only page 4 (index
    // 3).
    const int from = all ? 1 : std::clamp(first, 1, std::max(count, 1));
    const int to = all ? count : std::clamp(last, from, count);
    QList<int> out;
    for (int p = from; p <= to; ++p)
        out << p - 1;
    return out;
}

QByteArray PagesText(const PageModel& pages, bool paged)
{
    QString out;
    for (qsizetype p = 0; p < pages.pages.size(); ++p) {
        if (p > 0 && paged)
            out += u'\f';
        // A printed row is one line, a wrapped text going on in the lines under it within its own column;
        // empty lines stand only for the room between rows that are apart on the page.
        int bottom = 0;
        bool first = true;
        for (const TextRow& row : textRows(pages.pages.at(p))) {
            // The first row is rounded to the nearest line from the page's top; later gaps are
            // rounded down. Example: top 500 gives (500 + 120) / 240 = 2 blank lines; a row at
            // 1000 after a bottom of 700 gives 300 / 240 = 1.
            const int gap = first ? (row.top + LineHeight / 2) / LineHeight : (row.top - bottom) / LineHeight;
            for (int i = 0; i < gap; ++i)
                out += QStringLiteral("\r\n");
            first = false;
            bottom = row.bottom;
            QStringList lines;
            for (const PageItem* item : row.items) {
                const QStringList parts = gridLines(*item);
                for (qsizetype i = 0; i < parts.size(); ++i) {
                    // Lines grow with the tallest item, so a wrapped text goes on under its own
                    // column while shorter items leave those lines short.
                    if (lines.size() <= i)
                        lines << QString();
                    QString& line = lines[i];
                    const int column = std::max(0, textLeft(*item, parts.at(i)) / CharWidth);
                    // Pad to the item's column; when the line already reaches or passes it, a
                    // single space still keeps the two texts apart.
                    if (line.size() < column)
                        line += QString(column - line.size(), u' ');
                    else if (!line.isEmpty())
                        line += u' ';
                    line += parts.at(i);
                }
            }
            out += lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        }
    }
    return out.toUtf8();
}

QByteArray PagesHtml(const PageModel& pages, const QList<int>& which, const QString& title, bool navigator,
                     const QStringList& pageNames, int current)
{
    // Pages are drawn as white boxes with absolutely placed children that clip what overflows
    // them.
    QString out =
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"pl\">\n<head>\n<meta charset=\"utf-8\">\n<title>") +
        htmlEscaped(title) +
        QStringLiteral("</title>\n<style>\n.strona { position: relative; margin: 8px auto; "
                       "background: white; border: 1px solid #ccc; }\n"
                       ".strona div { position: absolute; overflow: hidden; }\n</style>\n</head>\n<body>\n");
    for (const int p : which) {
        const Page& page = pages.pages.at(p);
        out += QStringLiteral("<div class=\"strona\" style=\"width:%1;height:%2\">\n")
                   .arg(px(int(pages.pageSize.width())), px(int(pages.pageSize.height())));
        for (const PageItem& item : page.items) {
            // Normalized so a line drawn up or to the left still gets a non-negative width and
            // height.
            const QRect r = item.rect.normalized();
            QString style =
                QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                    .arg(px(r.left()), px(r.top()), px(std::max(r.width(), 1)), px(std::max(r.height(), 1)));
            if (item.type == PageItem::Text) {
                style += QStringLiteral("font-family:'%1';font-size:%2pt;color:%3;")
                             .arg(item.font.family, QString::number(item.font.pointSize), item.color.name());
                if (item.font.bold)
                    style += QStringLiteral("font-weight:bold;");
                if (item.font.italic)
                    style += QStringLiteral("font-style:italic;");
                if (item.font.underline)
                    style += QStringLiteral("text-decoration:underline;");
                style += (item.alignment & Qt::AlignRight)     ? QStringLiteral("text-align:right;")
                         : (item.alignment & Qt::AlignHCenter) ? QStringLiteral("text-align:center;")
                                                               : QString();
                style += item.wrap ? QStringLiteral("overflow-wrap:anywhere;")
                                   : QStringLiteral("white-space:nowrap;");
                out += QStringLiteral("<div style=\"%1\">%2</div>\n").arg(style, htmlEscaped(item.text));
            } else if (item.type == PageItem::Line) {
                // A line is drawn as the top border of a flat box when it is no taller than wide,
                // else as the left border of a narrow one; thickness and style are not carried
                // over. Items of other types are left out.
                const bool across = r.height() <= r.width();
                style += across ? QStringLiteral("height:0;border-top:1px solid %1;").arg(item.color.name())
                                : QStringLiteral("width:0;border-left:1px solid %1;").arg(item.color.name());
                out += QStringLiteral("<div style=\"%1\"></div>\n").arg(style);
            } else if (item.type == PageItem::Box) {
                style += QStringLiteral("border:1px solid %1;").arg(item.color.name());
                if (item.fill.isValid())
                    style += QStringLiteral("background:%1;").arg(item.fill.name());
                out += QStringLiteral("<div style=\"%1\"></div>\n").arg(style);
            }
        }
        out += QStringLiteral("</div>\n");
    }
    // Example with 3 names and current 0: "Pierwsza" and "Poprzednia" stay plain text (the current
    // page and index −1), the other two link to names 1 and 2.
    if (navigator && !pageNames.isEmpty()) {
        const int last = int(pageNames.size()) - 1;
        auto link = [&](int target, const QString& text) {
            return target == current || target < 0 || target > last
                       ? text
                       : QStringLiteral("<a href=\"%1\">%2</a>").arg(htmlEscaped(pageNames.at(target)), text);
        };
        out += QStringLiteral("<p class=\"nawigator\">") + link(0, QStringLiteral("Pierwsza")) + u' ' +
               link(current - 1, QStringLiteral("Poprzednia")) + u' ' +
               link(current + 1, QStringLiteral("Następna")) + u' ' + link(last, QStringLiteral("Ostatnia")) +
               QStringLiteral("</p>\n");
    }
    out += QStringLiteral("</body>\n</html>\n");
    return out.toUtf8();
}

QByteArray PagesRtf(const PageModel& pages, const QList<int>& which)
{
    QTextDocument doc;
    // The same family and size as a ReportFont's defaults.
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    QTextCursor c(&doc);
    bool firstBlock = true;
    for (const int p : which) {
        bool firstOnPage = true;
        for (const TextRow& row : textRows(pages.pages.at(p))) {
            const QList<const PageItem*>& items = row.items;
            QTextBlockFormat block;
            // Every page after the first one exported starts its first row on a new page.
            if (firstOnPage && p != which.first())
                block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QList<QTextOption::Tab> tabs;
            // Each item after the first gets a left tab stop at its text's start; the first item's
            // start becomes the paragraph's left margin, clamped at 0.
            for (const PageItem* item : items)
                if (item != items.first())
                    tabs << QTextOption::Tab(rtf::TwipsToPx(textLeft(*item, item->text)),
                                             QTextOption::LeftTab);
            block.setTabPositions(tabs);
            block.setLeftMargin(rtf::TwipsToPx(std::max(0, textLeft(*items.first(), items.first()->text))));
            // The document starts with one empty block, which the first row takes over instead of
            // leaving an empty paragraph in front.
            if (firstBlock)
                c.setBlockFormat(block);
            else
                c.insertBlock(block);
            firstBlock = false;
            firstOnPage = false;
            for (const PageItem* item : items) {
                if (item != items.first())
                    c.insertText(QStringLiteral("\t"));
                QTextCharFormat f;
                f.setFontFamilies({item->font.family});
                f.setFontPointSize(item->font.pointSize);
                f.setFontWeight(item->font.bold ? QFont::Bold : QFont::Normal);
                f.setFontItalic(item->font.italic);
                f.setFontUnderline(item->font.underline);
                // Black is left unset so the text keeps the default colour.
                if (item->color != Qt::black)
                    f.setForeground(item->color);
                // A line separator keeps a multi-line text inside the row's paragraph, so the tab
                // stops still apply to it.
                c.insertText(QString(item->text).replace(u'\n', QChar(QChar::LineSeparator)), f);
            }
        }
    }
    return rtf::Write(doc);
}

} // namespace report
