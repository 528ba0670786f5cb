/*
 * Turns a LayoutDef from the layout table into a Report with positioned objects. build() measures
 * the printable width for the chosen orientation and splits it into column slots with gridOf. It
 * then adds sections in a fixed order: letterhead, title, column headings, a group header for
 * statistics, one detail section (five for tree cards), totals for item layouts and the page
 * footer. Format handlers registered along the way fill values at print time: the employee
 * subtitle, the quantity text of item rows, the choice of tree-card depth and the logo. Handlers
 * find objects by names built as a kind prefix plus the column name plus the section suffix.
 */
#include "ReportLayouts.h"

#include "DzError.h"
#include "LayoutTable.h"
#include "ReportFormat.h"
#include "jet/sql/JetErrorNumbers.h"

#include <algorithm>

namespace report {

namespace {

// Height of one printed row in twips, shared by detail cells and the total lines.
constexpr int RowHeight = 270;
// At depth 4, the deepest, Nazwa is moved 1040 twips right and made 1040 narrower.
constexpr int TreeIndent = 260; // per level of a tree card
const QString Razem = QStringLiteral("Razem:");

// Record numbers share the num prefix with numbers, and Blank columns fall through to txt together
// with text.
QString prefixOf(ColumnKind k)
{
    switch (k) {
    case ColumnKind::Number:
    case ColumnKind::RecordNumber:
        return QStringLiteral("num");
    case ColumnKind::Date:
        return QStringLiteral("dat");
    case ColumnKind::Note:
        return QStringLiteral("uwa");
    case ColumnKind::Text:
    case ColumnKind::Blank:
        break;
    }
    return QStringLiteral("txt");
}

bool rightAligned(ColumnKind k)
{
    return k == ColumnKind::Number || k == ColumnKind::RecordNumber;
}

// Column positions across the printable width, in proportion to the weights. On paper narrower than the
// weights ask for, numbers and dates (which stay on one line) keep their width and the text columns (which
// wrap) share the rest, none narrower than MinTextColumn.
struct Grid
{
    QList<int> lefts;
    QList<int> widths;
};

constexpr int MinTextColumn = 600;

// Example with KVKAR3's weights on a width of 9000: the total of 10550 exceeds it, so Lp 450,
// Ilość 800 and Cena 1150 keep their weights (2400 fixed), and the text weights of 8150 share the
// remaining 6600. J.m. would get 445, below 600, so it is pinned at 600 and the pass repeats with
// 3000 fixed and 6000 shared. That gives Numkvi 1263, Użytkownik 1894 and Nazwa 2842.
Grid gridOf(const LayoutDef& def, int width)
{
    const qsizetype n = def.columns.size();
    int total = 0;
    for (const LayoutColumn& c : def.columns)
        total += c.weight;
    // These proportional widths stand when the weights fit the width, so every column then grows
    // by the same factor width/total.
    QList<double> wants(n);
    for (qsizetype i = 0; i < n; ++i)
        wants[i] = double(def.columns[i].weight) * width / total;
    if (total > width) {
        QList<bool> kept(n);
        for (qsizetype i = 0; i < n; ++i) {
            const ColumnKind k = def.columns[i].kind;
            kept[i] = k == ColumnKind::Number || k == ColumnKind::RecordNumber || k == ColumnKind::Date;
            if (kept[i])
                wants[i] = def.columns[i].weight;
        }
        // Repeats until no text column falls under MinTextColumn. Each repeat is caused by pinning
        // one more column, so the loop ends after at most n passes.
        for (bool again = true; again;) {
            double fixed = 0;
            int shared = 0;
            for (qsizetype i = 0; i < n; ++i) {
                if (kept[i])
                    fixed += wants[i];
                else
                    shared += def.columns[i].weight;
            }
            again = false;
            for (qsizetype i = 0; i < n; ++i)
                if (!kept[i]) {
                    // qMax keeps the divisor at least 1, which matters only when the remaining
                    // text columns all weigh zero.
                    wants[i] = def.columns[i].weight * (width - fixed) / qMax(1, shared);
                    if (wants[i] < MinTextColumn) {
                        wants[i] = MinTextColumn;
                        kept[i] = again = true;
                    }
                }
        }
    }
    Grid g;
    int x = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // The last column takes whatever the truncated widths before it left over, so the slots
        // end exactly at width.
        const int w = i + 1 == n ? width - x : int(wants[i]);
        g.lefts << x;
        g.widths << w;
        x += w;
    }
    return g;
}

// A column's text starts 40 twips into it, 160 after a right-aligned column so that the two do not meet.
int leftInset(const LayoutDef& def, int i)
{
    // Example: in Lp followed by Nazwisko, the name starts 160 twips in because Lp is
    // right-aligned; Nazwisko followed by Nr pokoju gives Nr pokoju 40.
    return i > 0 && rightAligned(def.columns[i - 1].kind) && !rightAligned(def.columns[i].kind) ? 160 : 40;
}

// Blank columns are skipped, so the employees' handwriting Ilosc never counts as a quantity
// column; returns -1 when the name is absent.
int columnIndex(const LayoutDef& def, const QString& name)
{
    for (int i = 0; i < def.columns.size(); ++i)
        if (def.columns[i].name == name && def.columns[i].kind != ColumnKind::Blank)
            return i;
    return -1;
}

ReportObject text(const QString& name, int left, int top, int width, int height, const QString& t,
                  double points = 9, bool bold = false)
{
    ReportObject o = ReportObject::makeText(name, left, top, width, height, t);
    o.font.pointSize = points;
    o.font.bold = bold;
    return o;
}

// Company header lines beside the logo, in a box; printed on the first page.
void addLetterhead(Report& r, int width)
{
    ReportSection& s = r.addSection(QStringLiteral("Section2"), SectionKind::ReportHeader, 1160);
    s.objects << ReportObject::makeBox(QStringLiteral("boxNaglowek"), 0, 0, width, 1040);
    // The picture starts as a one-pixel white image; the Section2 handler registered in build
    // replaces it when Logo is not empty.
    ReportObject logo = ReportObject::makePicture(QStringLiteral("picLogo"), 120, 90, 1400, 860);
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::white);
    logo.picture = pixel;
    s.objects << logo;
    // The three header lines are left empty here and share the area right of the logo, starting
    // 1700 twips from the left and ending 120 short of the right edge.
    s.objects << text(QStringLiteral("nagRap1"), 1700, 120, width - 1820, 340, QString(), 12, true)
              << text(QStringLiteral("nagRap2"), 1700, 470, width - 1820, 260, QString(), 9)
              << text(QStringLiteral("nagRap3"), 1700, 730, width - 1820, 260, QString(), 9);
}

// Title, the line under it, the conditions and the report identifier.
void addTitle(Report& r, const LayoutDef& def, int width)
{
    const bool document = def.variant == LayoutVariant::Document;
    ReportSection& s = r.addSection(QStringLiteral("Section1"), SectionKind::ReportHeader, 1240);
    ReportObject title = text(QStringLiteral("tytTytul"), 0, 200, width, 440, def.title, 15, true);
    title.alignment = Qt::AlignHCenter;
    ReportObject line = text(QStringLiteral("ptyRejestr"), 0, 640, width, 300, QString(), 10);
    line.alignment = Qt::AlignHCenter;
    ReportObject filter = text(QStringLiteral("rapFiltr"), 0, 940, width, 240, QString(), 8);
    filter.font.italic = true;
    filter.canGrow = true;
    filter.alignment = Qt::AlignHCenter;
    ReportObject ident = text(QStringLiteral("rapIdent"), width - 3000, 0, 3000, 200, QString(), 7);
    ident.alignment = Qt::AlignRight;
    s.objects << title << line << filter << ident;
    // Documents also get tytSymbol in the top-left corner, above the centred title.
    if (document)
        s.objects << text(QStringLiteral("tytSymbol"), 0, 0, 3000, 300, QString(), 11, true);
    // This runs at format time, so it sees ReportComments and the texts as they stand for that
    // run; a subtitle already placed in ptyRejestr is never overwritten.
    if (def.fieldSet == 'A')
        // The subtitle an employee report was given, when it is not the title itself and none was set.
        r.setFormatHandler(QStringLiteral("Section1"), [](Report& rep) {
            const QString sub = rep.ReportComments;
            if (!sub.isEmpty() && sub != rep.object(QStringLiteral("tytTytul")).text &&
                rep.object(QStringLiteral("ptyRejestr")).text.isEmpty())
                rep.SetText(QStringLiteral("ptyRejestr"), sub);
        });
}

void addHeadings(Report& r, const LayoutDef& def, const Grid& g, int width)
{
    ReportSection& s = r.addSection(QStringLiteral("Section4"), SectionKind::PageHeader, 420);
    s.objects << ReportObject::makeLine(QStringLiteral("linKolumny1"), 0, 20, width, 0);
    for (int i = 0; i < def.columns.size(); ++i) {
        const LayoutColumn& c = def.columns[i];
        // The heading spans its slot less the left inset and 40 twips on the right, the same box
        // the detail cells below use.
        const int inset = leftInset(def, i);
        ReportObject k = text(QStringLiteral("kol") + c.name, g.lefts[i] + inset, 70,
                              g.widths[i] - inset - 40, 280, c.heading, 8, true);
        if (rightAligned(c.kind))
            k.alignment = Qt::AlignRight;
        k.canGrow = true; // on narrower paper a heading takes two lines rather than losing its end
        s.objects << k;
        // The data exports head the same columns with the same captions; handwriting columns hold no data.
        if (c.kind != ColumnKind::Blank)
            r.columns << ReportColumn{c.heading, c.kind == ColumnKind::RecordNumber ? QString() : c.field};
    }
    s.objects << ReportObject::makeLine(QStringLiteral("linKolumny2"), 0, 390, width, 0);
}

// One detail section; a tree card has one per depth, named with the section's number and indented.
void addDetail(Report& r, const LayoutDef& def, const Grid& g, int number, int depth)
{
    const QString section = QStringLiteral("Section%1").arg(number);
    // Section3 objects keep bare names such as numIlosc; Section6 to Section9 append their number,
    // for example numIlosc7, so names stay unique across depth sections.
    const QString suffix = number == 3 ? QString() : QString::number(number);
    // Blank columns are for handwriting and get room for it.
    const bool blanks = std::any_of(def.columns.begin(), def.columns.end(),
                                    [](const LayoutColumn& c) { return c.kind == ColumnKind::Blank; });
    // With any Blank column in the layout, every row is 420 twips high, not only the blank cell.
    const int height = blanks ? 420 : RowHeight;
    ReportSection& s = r.addSection(section, SectionKind::Detail, height);
    // Only item field sets get the hidden quantity source and the format handler; employee (A) and
    // statistics (E) rows print their fields directly.
    const bool items = def.fieldSet == 'B' || def.fieldSet == 'C' || def.fieldSet == 'D';
    for (int i = 0; i < def.columns.size(); ++i) {
        const LayoutColumn& c = def.columns[i];
        const QString name = prefixOf(c.kind) + c.name + suffix;
        int left = g.lefts[i] + leftInset(def, i);
        int width = g.widths[i] - (left - g.lefts[i]) - 40;
        // Only Nazwa is indented: at depth 2 it moves 520 twips right and loses 520 of its width.
        if (c.name == QLatin1String("Nazwa") && depth > 0) {
            left += depth * TreeIndent;
            width -= depth * TreeIndent;
        }
        ReportObject o;
        if (c.kind == ColumnKind::RecordNumber)
            o = ReportObject::makeSpecial(name, left, 0, width, RowHeight, Special::RecordNumber);
        else if (c.kind == ColumnKind::Blank) {
            // The blank cell is 40 twips shorter than the row and gets a dotted bottom line to
            // write on.
            o = ReportObject::makeText(name, left, 0, width, height - 40, QString());
            o.bottomLineStyle = DotLine;
        } else if (items && c.field == QLatin1String("Ilosc"))
            // Filled from the hidden field object by the section's handler.
            o = ReportObject::makeText(name, left, 0, width, RowHeight, QString());
        else
            o = ReportObject::makeField(name, left, 0, width, RowHeight, c.field);
        o.font.pointSize = 8.5;
        o.decimals = c.decimals;
        if (rightAligned(c.kind))
            o.alignment = Qt::AlignRight;
        // A text wraps within its column and the row grows to show it whole; numbers and dates stay on one
        // line.
        o.canGrow = c.kind == ColumnKind::Text || c.kind == ColumnKind::Note;
        s.objects << o;
    }
    if (!items)
        return;
    // A suppressed 10 by 10 field bound to Ilosc that the handler reads; its name takes the
    // section suffix, so each depth section has its own.
    ReportObject hidden =
        ReportObject::makeField(QStringLiteral("polIlosc") + suffix, 0, 0, 10, 10, QStringLiteral("Ilosc"));
    hidden.suppress = true;
    s.objects << hidden;
    const QString target = QStringLiteral("numIlosc") + suffix;
    const QString source = hidden.name;
    const bool tree = def.variant == LayoutVariant::TreeCard;
    // Captures by value, so each detail section's handler keeps its own section name, depth,
    // suffixed object names and tree flag.
    r.setFormatHandler(section, [=](Report& rep) {
        if (tree) {
            // Strpoz of the current row picks the depth. A value of 7 clamps to 4 and shows only
            // Section9, a negative one gives 0 and shows Section3, and every other depth section
            // suppresses itself for that row.
            const int level =
                qBound(0, rep.rows().value(rep.currentRow(), QStringLiteral("Strpoz")).toInt(), 4);
            rep.Suppress(section, level != depth);
        }
        // The quantity text is set on every format, including in sections suppressed for this row.
        rep.SetText(target, formatValue(rep.fieldValue(source)));
    });
}

void addTotals(Report& r, const LayoutDef& def, const Grid& g, int width)
{
    // A list footer is 760 twips, a tree card 2000 to fit the employee's confirmation, and a
    // document 2300 for two signature blocks.
    int height = 760;
    if (def.variant == LayoutVariant::Document)
        height = 2300;
    else if (def.variant == LayoutVariant::TreeCard)
        height = 2000;
    ReportSection& s = r.addSection(QStringLiteral("Section5"), SectionKind::ReportFooter, height);
    s.objects << ReportObject::makeLine(QStringLiteral("linRazem"), 0, 40, width, 0);
    // Every item layout has Lp before Ilość.
    const int ilosc = columnIndex(def, QStringLiteral("Ilosc"));
    Q_ASSERT(ilosc > 0);
    // Razem: is right-aligned to end 40 twips before the Ilość slot, and the sum fills that slot
    // less 40 on each side.
    ReportObject razem =
        text(QStringLiteral("opiRazem"), 0, 100, g.lefts[ilosc] - 40, RowHeight, Razem, 8.5, true);
    razem.alignment = Qt::AlignRight;
    ReportObject sum =
        ReportObject::makeSpecial(QStringLiteral("sumIlosc"), g.lefts[ilosc] + 40, 100, g.widths[ilosc] - 80,
                                  RowHeight, Special::Sum, QStringLiteral("Ilosc"));
    sum.alignment = Qt::AlignRight;
    sum.font.bold = true;
    s.objects << razem << sum;
    // The Wartość sum appears only when the layout prints that column, and always with two
    // decimals.
    const int wartosc = columnIndex(def, QStringLiteral("Wartosc"));
    if (wartosc >= 0) {
        ReportObject v = ReportObject::makeSpecial(QStringLiteral("sumWartosc"), g.lefts[wartosc] + 40, 100,
                                                   g.widths[wartosc] - 80, RowHeight, Special::Sum,
                                                   QStringLiteral("Wartosc"));
        v.alignment = Qt::AlignRight;
        v.decimals = 2;
        v.font.bold = true;
        s.objects << v;
    }
    s.objects << text(QStringLiteral("opiLiczba"), 0, 420, 2200, RowHeight, QStringLiteral("Liczba pozycji:"),
                      8.5)
              << ReportObject::makeSpecial(QStringLiteral("sumLiczba"), 2200, 420, 1500, RowHeight,
                                           Special::Count);
    // Signature blocks take the rightmost 4200 twips; on a width of 9000 they start at 4800.
    const int sign = width - 4200;
    if (def.variant == LayoutVariant::Document) {
        s.objects << text(QStringLiteral("opiWystawil"), 0, 1000, 3800, RowHeight,
                          QStringLiteral("Wystawił:"))
                  << text(QStringLiteral("txtWystawil"), 0, 1300, 3800, RowHeight, QString(), 9, true)
                  << ReportObject::makeLine(QStringLiteral("linWystawil"), 0, 1950, 3800, 0)
                  << text(QStringLiteral("opiWystawilPodpis"), 0, 2000, 3800, 240,
                          QStringLiteral("(data i podpis)"), 7)
                  << text(QStringLiteral("opiOdbior"), sign, 1000, 4200, RowHeight, QString())
                  << ReportObject::makeLine(QStringLiteral("linOdbior"), sign, 1950, 4200, 0)
                  << text(QStringLiteral("opiOdbiorPodpis"), sign, 2000, 4200, 240,
                          QStringLiteral("(data i podpis odbierającego)"), 7);
    } else if (def.variant == LayoutVariant::TreeCard) {
        s.objects << text(QStringLiteral("opiPracownik"), sign, 900, 4200, RowHeight,
                          QStringLiteral("Potwierdzam stan wyposażenia"))
                  << ReportObject::makeLine(QStringLiteral("rapKoniec"), sign, 1650, 4200, 0)
                  << text(QStringLiteral("rapKoniec1"), sign, 1700, 4200, 240,
                          QStringLiteral("(data i podpis pracownika)"), 7);
    }
}

void addPageFooter(Report& r, int width)
{
    // Splits the width into a half for the package name and two quarters for the print date and
    // the page n of m; on 9000 twips these start at 0, 4500 and 6750.
    ReportSection& s = r.addSection(QStringLiteral("Section10"), SectionKind::PageFooter, 420);
    s.objects << ReportObject::makeLine(QStringLiteral("linStopka"), 0, 60, width, 0)
              << text(QStringLiteral("rapPakiet"), 0, 120, width / 2, 240, QStringLiteral("Deruroraz"), 7);
    ReportObject date = ReportObject::makeSpecial(QStringLiteral("datWydruku"), width / 2, 120, width / 4,
                                                  240, Special::PrintDate);
    ReportObject page = ReportObject::makeSpecial(QStringLiteral("numStrona"), width * 3 / 4, 120, width / 4,
                                                  240, Special::PageNofM);
    date.font.pointSize = page.font.pointSize = 7;
    date.alignment = Qt::AlignHCenter;
    page.alignment = Qt::AlignRight;
    s.objects << date << page;
}

LayoutReport build(const LayoutDef& def)
{
    LayoutReport r;
    r.title = def.title;
    if (def.landscape)
        r.paperOrientation = PaperOrientation::Landscape;
    // The orientation is set first, so this width is measured on the page as it will print.
    const int width = int(r.pageSize().width()) - r.LeftMargin - r.RightMargin;
    const Grid g = gridOf(def, width);
    addLetterhead(r, width);
    addTitle(r, def, width);
    addHeadings(r, def, g, width);
    // Statistics rows are grouped by Rodzaj, whose value prints bold across the full width above
    // each group.
    if (def.variant == LayoutVariant::Statistics) {
        ReportSection& grp = r.addSection(QStringLiteral("Section11"), SectionKind::GroupHeader, 440,
                                          QStringLiteral("Rodzaj"));
        grp.objects << ReportObject::makeField(QStringLiteral("txtRodzaj"), 40, 120, width - 80, 300,
                                               QStringLiteral("Rodzaj"));
        grp.objects.last().font.bold = true;
        grp.objects.last().canGrow = true;
    }
    addDetail(r, def, g, 3, 0);
    // Sections 6 to 9 serve depths 1 to 4; with Section3 at depth 0, they cover every value the
    // handler's clamp can give.
    if (def.variant == LayoutVariant::TreeCard)
        for (int n = 6; n <= 9; ++n)
            addDetail(r, def, g, n, n - 5);
    // Employee lists and statistics get no totals; every other field set needs an Ilość column for
    // addTotals.
    if (def.fieldSet != 'A' && def.fieldSet != 'E')
        addTotals(r, def, g, width);
    addPageFooter(r, width);
    // The handler holds the shared Logo rather than an image copy, so an image stored into Logo
    // after build, on this report or any copy, is the one printed.
    const std::shared_ptr<QImage> logo = r.Logo;
    r.setFormatHandler(QStringLiteral("Section2"), [logo](Report& rep) {
        try {
            if (!logo->isNull())
                rep.setPicture(QStringLiteral("picLogo"), *logo);
        } catch (const DzError&) {
            // A DzError from setPicture leaves the white pixel in place and printing goes on.
            ErrIgnore("the logo is only decoration of the letterhead");
        }
    });
    return r;
}

} // namespace

namespace {

// Searches the table linearly, ignoring case, and returns a reference into the static list.
const LayoutDef& defOf(const QString& layoutName)
{
    for (const LayoutDef& def : layoutDefs())
        if (def.name.compare(layoutName, Qt::CaseInsensitive) == 0)
            return def;
    throw DzError(jet::ErrItemNotFound, QStringLiteral("Nie ma układu raportu \"%1\".").arg(layoutName));
}

} // namespace

// Searches every section for tytTytul with non-empty text, so a title changed after build is the
// one returned; an emptied title falls back to the layout's title.
QString LayoutReport::printedTitle() const
{
    for (const ReportSection& s : Sections())
        for (const ReportObject& o : s.objects)
            if (o.name == QLatin1String("tytTytul") && !o.text.isEmpty())
                return o.text;
    return title;
}

LayoutReport reportLayout(const QString& layoutName)
{
    return build(defOf(layoutName));
}

LayoutReport reportLayout(const QString& layoutName, const QStringList& columns, bool landscape)
{
    LayoutDef def = defOf(layoutName);
    // With no columns given, a landscape layout stays landscape whatever is asked. With columns,
    // the flag alone decides, so a landscape layout given columns and false prints portrait.
    if (columns.isEmpty())
        def.landscape = def.landscape || landscape;
    else {
        // Unknown names, or any name for a statistics layout, raise here before anything is built.
        def.columns = layoutColumns(def.fieldSet, columns);
        def.landscape = landscape;
    }
    return build(def);
}

// All twenty names, in table order.
QStringList reportLayoutNames()
{
    QStringList names;
    for (const LayoutDef& def : layoutDefs())
        names << def.name;
    return names;
}

} // namespace report
