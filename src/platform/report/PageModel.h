#pragma once
#include "ReportObject.h"

#include <QList>
#include <QRect>

namespace report {

// One thing placed on a page, in twips from the paper's top left corner.
struct PageItem
{
    enum Type { Text, Line, Box, Image };
    Type type = Text;
    QRect rect; // a line runs from rect.topLeft() to rect.bottomRight() as given (width/height may be 0)
    QString text;
    ReportFont font;
    QColor color = Qt::black; // text colour or line colour
    Qt::Alignment alignment = Qt::AlignLeft;
    bool wrap = false;
    QStringList lines; // a wrapped text: its lines, drawn one under the other
    int lineStyle = SingleLine;
    int lineThickness = 20;
    QColor fill; // boxes; invalid: none
    bool shadow = false;
    QImage image;
    QString objectName;
    bool pageTotalPending = false; // text still to receive the number of pages
};

struct Page
{
    QList<PageItem> items;
};

struct PageModel
{
    QSizeF pageSize; // twips
    QList<Page> pages;

    // Every text item on a page, in the order placed.
    QStringList texts(int page) const
    {
        QStringList out;
        for (const PageItem& i : pages.value(page).items)
            if (i.type == PageItem::Text)
                out << i.text;
        return out;
    }
};

} // namespace report
