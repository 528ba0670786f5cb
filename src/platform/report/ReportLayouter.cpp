/*
 * Turns a report and its rows into pages in two passes. run walks the rows once, closing and
 * opening group sections whenever a group field's value changes and placing detail sections. It
 * breaks pages when a section would reach into the room kept for page footers, and at the end it
 * fills in every pending page total. Layouter keeps a running vertical position, the current page
 * and the last detail row placed. Each emitted section first lets its format handler change the
 * report, then measures any grown text and places its objects as page items offset by the left
 * margin.
 */
#include "ReportLayouter.h"

#include "Report.h"
#include "ReportFormat.h"
#include "ReportWrap.h"

#include <cmath>

namespace report {

namespace {

QString pageOf(int page, int total)
{
    return QStringLiteral("Strona %1 z %2").arg(page).arg(total);
}

class Layouter
{
public:
    // Section indices are sorted by kind once. Group fields are taken in the order of their group
    // headers, without duplicates ignoring case, and their order gives the group levels, with 0
    // the outermost. The room kept for page footers is the summed height of the page footers not
    // suppressed at this point.
    explicit Layouter(Report& r) : m_r(r), m_rows(r.rows())
    {
        m_model.pageSize = r.pageSize();
        m_bottom = int(m_model.pageSize.height()) - r.BottomMargin;
        for (int i = 0; i < int(r.Sections().size()); ++i) {
            const ReportSection& s = r.Sections()[size_t(i)];
            switch (s.kind) {
            case SectionKind::ReportHeader:
                m_reportHeaders << i;
                break;
            case SectionKind::PageHeader:
                m_pageHeaders << i;
                break;
            case SectionKind::GroupHeader:
                m_groupHeaders << i;
                if (!m_groupFields.contains(s.groupField, Qt::CaseInsensitive))
                    m_groupFields << s.groupField;
                break;
            case SectionKind::Detail:
                m_details << i;
                break;
            case SectionKind::GroupFooter:
                m_groupFooters << i;
                break;
            case SectionKind::ReportFooter:
                m_reportFooters << i;
                break;
            case SectionKind::PageFooter:
                m_pageFooters << i;
                if (!s.suppress)
                    m_footerHeight += s.height;
                break;
            }
        }
        m_groupStart.fill(0, m_groupFields.size());
    }

    PageModel run()
    {
        const qsizetype n = m_rows.count();
        startPage(true);
        for (qsizetype row = 0; row < n; ++row) {
            int level = 0;
            // A row's level is the first group field whose value differs from the previous row.
            // With fields Region and City, a row in the same region but another city gives level
            // 1, so only the City footer and header are emitted. No change gives the number of
            // fields, and both calls then do nothing. Row 0 opens every group.
            if (row > 0) {
                level = int(m_groupFields.size());
                for (int l = 0; l < m_groupFields.size(); ++l)
                    if (m_rows.value(row, m_groupFields[l]) != m_rows.value(row - 1, m_groupFields[l])) {
                        level = l;
                        break;
                    }
                closeGroups(level, row);
            }
            openGroups(level, row);
            for (int i : m_details)
                emitSection(i, row, 0, row + 1, false);
        }
        // With no rows no group was opened, so none is closed; report footers then get row -1 and
        // an empty range.
        if (n > 0)
            closeGroups(0, n);
        for (int i : m_reportFooters)
            emitSection(i, n - 1, 0, n, false);
        // The last page gets its footers here, and page totals can only be filled once every page
        // exists.
        finishPage();
        resolvePageTotals();
        return std::move(m_model);
    }

private:
    void openGroups(int level, qsizetype row)
    {
        if (level >= m_groupFields.size())
            return;
        // A group header stays with its first row.
        int need = 0;
        // The room needed is every unsuppressed header from this level inwards plus the details.
        // The page is broken only when its body already holds something, so a block taller than a
        // page stays on the current page instead of starting an endless run of new ones.
        for (int i : m_groupHeaders)
            if (levelOf(i) >= level && !m_r.Sections()[size_t(i)].suppress)
                need += m_r.Sections()[size_t(i)].height;
        for (int i : m_details)
            if (!m_r.Sections()[size_t(i)].suppress)
                need += m_r.Sections()[size_t(i)].height;
        if (m_y + need > bodyBottom() && m_y > m_bodyTop)
            newPage();
        for (int l = level; l < m_groupFields.size(); ++l) {
            // The group's first row is kept so that its footer can count and sum rows from here.
            m_groupStart[l] = row;
            for (int i : m_groupHeaders)
                if (levelOf(i) == l)
                    emitSection(i, row, row, row + 1, false);
        }
    }

    void closeGroups(int level, qsizetype rowAfter)
    {
        // Innermost groups close first. Each footer gets the group's last row and the range from
        // the group's first row up to rowAfter, exclusive.
        for (int l = int(m_groupFields.size()) - 1; l >= level; --l)
            for (int i : m_groupFooters)
                if (levelOf(i) == l)
                    emitSection(i, rowAfter - 1, m_groupStart[l], rowAfter, false);
    }

    int levelOf(int sectionIndex) const
    {
        const QString& f = m_r.Sections()[size_t(sectionIndex)].groupField;
        for (int l = 0; l < m_groupFields.size(); ++l)
            if (m_groupFields[l].compare(f, Qt::CaseInsensitive) == 0)
                return l;
        // A field that no group header uses counts as the innermost level.
        return int(m_groupFields.size()) - 1;
    }

    int bodyBottom() const { return m_bottom - m_footerHeight; }

    void startPage(bool first)
    {
        m_model.pages.append(Page());
        m_y = m_r.TopMargin;
        // The row that headers see: the last detail row placed, or 0 before any when rows exist,
        // otherwise -1.
        const qsizetype last = qMax<qsizetype>(m_lastRow, m_rows.count() > 0 ? 0 : -1);
        if (first)
            for (int i : m_reportHeaders)
                emitSection(i, last, 0, 0, true);
        // On later pages a page header sees the first row not yet placed, with the range of rows
        // placed before it.
        for (int i : m_pageHeaders)
            emitSection(i, first ? last : m_lastRow + 1, 0, m_lastRow + 1, true);
        // The body starts under the headers. While the position is still here the page counts as
        // empty and is not broken again.
        m_bodyTop = m_y;
    }

    void finishPage()
    {
        // Footers go at the reserved bottom whatever the current position, so a short page leaves
        // its gap above them.
        m_y = bodyBottom();
        for (int i : m_pageFooters)
            emitSection(i, m_lastRow, 0, m_lastRow + 1, true);
    }

    void newPage()
    {
        finishPage();
        startPage(false);
    }

    QString textOf(const ReportObject& o, qsizetype row, qsizetype from, qsizetype to, bool* pending) const
    {
        *pending = false;
        if (o.kind == ObjectKind::Text)
            return o.text;
        switch (o.special) {
        case Special::None:
            if (const std::optional<Currency> a = m_rows.amount(row, o.fieldName))
                return formatAmount(*a, o.decimals);
            return formatValue(m_rows.value(row, o.fieldName), o.decimals);
        case Special::RecordNumber:
            return QString::number(row + 1);
        case Special::PageNumber:
            // The current page is the last one in the model, so the page count is its number.
            return QString::number(m_model.pages.size());
        case Special::PageNofM:
            *pending = true;
            // The total is not known yet, so a placeholder with 0 is written and resolvePageTotals
            // replaces it later.
            return pageOf(int(m_model.pages.size()), 0);
        case Special::PrintDate:
            return formatDate(m_r.printDate);
        case Special::Count:
            return QString::number(qMax<qsizetype>(0, to - from));
        case Special::Sum: {
            // Amount fields are summed exactly as Currency, skipping rows that have no amount;
            // other fields are summed as doubles. With from 3 and to 7, rows 3 to 6 are added.
            if (m_rows.isAmount(o.fieldName)) {
                Currency sum;
                for (qsizetype i = from; i < to; ++i)
                    if (const std::optional<Currency> a = m_rows.amount(i, o.fieldName))
                        sum += *a;
                return formatAmount(sum, o.decimals);
            }
            double sum = 0;
            for (qsizetype i = from; i < to; ++i)
                sum += m_rows.value(i, o.fieldName).toDouble();
            return formatNumber(sum, o.decimals);
        }
        }
        return QString();
    }

    // A text that may grow is wrapped to its width; the object grows to hold every line.
    static int grownHeight(const ReportObject& o, const QString& text, QStringList* lines)
    {
        if (!o.canGrow || text.isEmpty())
            return o.height;
        *lines = wrapLines(o.font, o.width, text);
        // The height is the line count times the font's line height, rounded up and never below
        // the design height; for example, 3 lines of 230 give 690.
        return qMax(o.height, int(std::ceil(double(lines->size()) * lineHeight(o.font))));
    }

    void emitSection(int index, qsizetype row, qsizetype from, qsizetype to, bool fixed)
    {
        m_r.setCurrentRow(row);
        // The handler runs before the section is read, so texts, pictures and suppress flags it
        // sets take effect here. Setting the current row first lets it read field values.
        if (const FormatHandler h = m_r.formatHandler(m_r.Sections()[size_t(index)].name))
            h(m_r);
        const ReportSection& s = m_r.Sections()[size_t(index)];
        if (s.suppress)
            return;
        struct Placed
        {
            const ReportObject* o;
            QString text;
            int height;
            bool pending;
            QStringList lines;
        };
        QList<Placed> placed;
        // The section grows by the largest growth of any single object, not by their sum.
        int growth = 0;
        int grownBottom = 0; // the lowest design bottom of a grown object
        for (const ReportObject& o : s.objects) {
            if (o.suppress)
                continue;
            Placed p{&o, QString(), o.height, false, {}};
            if (o.kind == ObjectKind::Field || o.kind == ObjectKind::Text) {
                p.text = textOf(o, row, from, to, &p.pending);
                p.height = grownHeight(o, p.text, &p.lines);
                if (p.height > o.height) {
                    growth = qMax(growth, p.height - o.height);
                    grownBottom = qMax(grownBottom, o.top + o.height);
                }
            }
            placed << p;
        }
        const int height = s.height + growth;
        // Page headers and footers are placed as they come. Other sections move to a new page if
        // they would reach the footers, unless the page body is still empty.
        if (!fixed && m_y + height > bodyBottom() && m_y > m_bodyTop)
            newPage();
        Page& page = m_model.pages.last();
        const int x0 = m_r.LeftMargin;
        for (const Placed& p : placed) {
            const ReportObject& o = *p.o;
            // Boxes and lines that reach the section's bottom grow with it.
            const int stretch = (o.top + o.height >= s.height && o.kind != ObjectKind::Field &&
                                 o.kind != ObjectKind::Text && (o.kind != ObjectKind::Line || o.height > 0))
                                    ? growth
                                    : 0;
            // Rules under the grown text move down with it.
            const int shift =
                (growth > 0 && o.kind == ObjectKind::Line && o.height == 0 && o.top >= grownBottom) ? growth
                                                                                                    : 0;
            // In a section 300 high, a text at top 0 designed 200 high that grows to 400 gives
            // growth 200 and grownBottom 200. A box from 0 to 300 then becomes 500 high, and a
            // rule at top 250 with height 0 moves down to 450.
            const QRect rect(x0 + o.left, m_y + o.top + shift, o.width, p.height + stretch);
            PageItem item;
            item.rect = rect;
            item.objectName = o.name;
            item.lineStyle = o.lineStyle;
            item.lineThickness = o.lineThickness;
            item.shadow = o.hasDropShadow;
            // Lines and boxes end with continue and never reach addBorders; texts, fields and
            // pictures do.
            switch (o.kind) {
            case ObjectKind::Field:
            case ObjectKind::Text:
                item.type = PageItem::Text;
                item.text = p.text;
                item.font = o.font;
                item.color = o.textColor;
                item.alignment = o.alignment;
                item.wrap = o.canGrow;
                item.lines = p.lines;
                item.pageTotalPending = p.pending;
                page.items << item;
                break;
            case ObjectKind::Line:
                if (o.lineStyle == NoLine)
                    continue;
                item.type = PageItem::Line;
                item.color = o.lineColor;
                page.items << item;
                continue;
            case ObjectKind::Box:
                item.type = PageItem::Box;
                item.color = o.lineColor;
                item.fill = o.fillColor;
                page.items << item;
                continue;
            case ObjectKind::Picture:
                // A picture with no image adds no item, but its borders are still drawn.
                if (!o.picture.isNull()) {
                    item.type = PageItem::Image;
                    item.image = o.picture;
                    page.items << item;
                }
                break;
            }
            addBorders(page, o, rect);
        }
        // Only detail sections move the last row, which page headers and footers read.
        m_y += height;
        if (s.kind == SectionKind::Detail)
            m_lastRow = row;
    }

    static void addBorders(Page& page, const ReportObject& o, const QRect& r)
    {
        // Each side runs to left plus width and top plus height, the rectangle's far edges;
        // QRect's right() and bottom() are one less. Each resulting rect has zero width or zero
        // height and is drawn as a line from its top left corner.
        const struct
        {
            int style;
            QPoint a, b;
        } sides[] = {{o.topLineStyle, r.topLeft(), QPoint(r.left() + r.width(), r.top())},
                     {o.bottomLineStyle, QPoint(r.left(), r.top() + r.height()),
                      QPoint(r.left() + r.width(), r.top() + r.height())},
                     {o.leftLineStyle, r.topLeft(), QPoint(r.left(), r.top() + r.height())},
                     {o.rightLineStyle, QPoint(r.left() + r.width(), r.top()),
                      QPoint(r.left() + r.width(), r.top() + r.height())}};
        for (const auto& side : sides) {
            if (side.style == NoLine)
                continue;
            PageItem line;
            line.type = PageItem::Line;
            line.rect = QRect(side.a, QSize(side.b.x() - side.a.x(), side.b.y() - side.a.y()));
            line.color = o.borderColor;
            line.lineStyle = side.style;
            // Borders always get thickness 10, whatever the object's own line thickness.
            line.lineThickness = 10;
            line.objectName = o.name;
            page.items << line;
        }
    }

    void resolvePageTotals()
    {
        const int total = int(m_model.pages.size());
        // With 3 pages, a pending item on the second page becomes "Strona 2 z 3".
        for (int p = 0; p < total; ++p)
            for (PageItem& item : m_model.pages[p].items)
                if (item.pageTotalPending) {
                    item.text = pageOf(p + 1, total);
                    item.pageTotalPending = false;
                }
    }

    Report& m_r;
    // This refers to the report's own row store, so the report must outlive the layouter.
    const ReportRows& m_rows;
    PageModel m_model;
    QList<int> m_reportHeaders, m_pageHeaders, m_groupHeaders, m_details, m_groupFooters, m_reportFooters,
        m_pageFooters;
    QStringList m_groupFields;
    QList<qsizetype> m_groupStart;
    int m_footerHeight = 0;
    int m_bottom = 0;
    int m_bodyTop = 0;
    int m_y = 0;
    qsizetype m_lastRow = -1;
};

} // namespace

PageModel layoutReport(Report& report)
{
    // A new layouter is made for each call, so no layout state carries over between reports.
    return Layouter(report).run();
}

} // namespace report
