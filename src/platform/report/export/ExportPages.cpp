#include "ExportPages.h"

#include "PageModel.h"
#include "RtfReader.h"
#include "RtfWriter.h"

#include <QMap>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace report {

namespace {

constexpr int CharWidth = 120; // twips
constexpr int LineHeight = 240;

// The text items of a page by line (top edge rounded to lines), each line's items from the left.
QMap<int, QList<const PageItem*>> pageLines(const Page& page, int lineHeight)
{
    QMap<int, QList<const PageItem*>> lines;
    for (const PageItem& item : page.items)
        if (item.type == PageItem::Text && !item.text.trimmed().isEmpty())
            lines[(item.rect.top() + lineHeight / 2) / lineHeight] << &item;
    for (auto& line : lines)
        std::stable_sort(line.begin(), line.end(), [](const PageItem* a, const PageItem* b) {
            return a->rect.left() < b->rect.left();
        });
    return lines;
}

// The column where an item's text starts: its box's left, right or centre by its alignment.
int textLeft(const PageItem& item)
{
    const int length = int(item.text.size()) * CharWidth;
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
        int row = 0;
        const auto lines = pageLines(pages.pages.at(p), LineHeight);
        for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
            for (; row < it.key(); ++row)
                out += QStringLiteral("\r\n");
            QString line;
            for (const PageItem* item : it.value()) {
                const int column = std::max(0, textLeft(*item) / CharWidth);
                if (line.size() < column)
                    line += QString(column - line.size(), u' ');
                else if (!line.isEmpty())
                    line += u' ';
                line += QString(item->text).replace(u'\n', u' ');
            }
            out += line;
        }
        out += QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

QByteArray PagesHtml(const PageModel& pages, const QList<int>& which, const QString& title, bool navigator,
                     const QStringList& pageNames, int current)
{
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
                if (!item.wrap)
                    style += QStringLiteral("white-space:nowrap;");
                out += QStringLiteral("<div style=\"%1\">%2</div>\n").arg(style, htmlEscaped(item.text));
            } else if (item.type == PageItem::Line) {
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
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    QTextCursor c(&doc);
    bool firstBlock = true;
    for (const int p : which) {
        bool firstOnPage = true;
        const auto lines = pageLines(pages.pages.at(p), LineHeight);
        for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
            QTextBlockFormat block;
            if (firstOnPage && p != which.first())
                block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QList<QTextOption::Tab> tabs;
            for (const PageItem* item : it.value())
                if (item != it.value().first())
                    tabs << QTextOption::Tab(rtf::TwipsToPx(textLeft(*item)), QTextOption::LeftTab);
            block.setTabPositions(tabs);
            block.setLeftMargin(rtf::TwipsToPx(std::max(0, textLeft(*it.value().first()))));
            if (firstBlock)
                c.setBlockFormat(block);
            else
                c.insertBlock(block);
            firstBlock = false;
            firstOnPage = false;
            for (const PageItem* item : it.value()) {
                if (item != it.value().first())
                    c.insertText(QStringLiteral("\t"));
                QTextCharFormat f;
                f.setFontFamilies({item->font.family});
                f.setFontPointSize(item->font.pointSize);
                f.setFontWeight(item->font.bold ? QFont::Bold : QFont::Normal);
                f.setFontItalic(item->font.italic);
                f.setFontUnderline(item->font.underline);
                if (item->color != Qt::black)
                    f.setForeground(item->color);
                c.insertText(QString(item->text).replace(u'\n', QChar(QChar::LineSeparator)), f);
            }
        }
    }
    return rtf::Write(doc);
}

} // namespace report
