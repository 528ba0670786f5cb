/*
 * Grid operations on the active list window: marking every row, copying rows to the clipboard as
 * tab-separated text, and building and checking sort orders such as "2 DESC, 1 ASC", where columns
 * count from 1. The parameterless entry points find the grid and its data control through the
 * active form's IListWindow and hand them to the overloads that do the work. Progress and state go
 * to status panel 1 of the main window, and the copy's cancel check can be replaced through
 * GridCopyEscapeProbeSet.
 */
#include "ModSysGrid.h"

#include "DataGrid.h"
#include "ErrorShow.h"
#include "EscapeWatch.h"
#include "IDesktop.h"
#include "IListWindow.h"
#include "IMainWindow.h"
#include "ModSysProgress.h"
#include "ModSysSettings.h"
#include "MousePointer.h"
#include "WindowRegistry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>

namespace {

// When set, this replaces EscapeWatch::pressed in GridCopyRows' cancel check.
std::function<bool()> g_escapeProbe;

void statusText(const QString& text)
{
    if (IMainWindow* main = MainWindow())
        main->StatusPanelSetText(1, text);
}

// Both are null unless the active form is an IListWindow.
void activeList(DataGrid*& grid, DataControl*& data)
{
    grid = nullptr;
    data = nullptr;
    if (auto* list = dynamic_cast<IListWindow*>(WindowRegistry::ActiveForm())) {
        grid = list->grid();
        data = list->DataSource();
    }
}

struct OrderItem
{
    QString column;    // the number as written
    QString direction; // "", "ASC" or "DESC"
    QString text() const { return direction.isEmpty() ? column : column + QLatin1Char(' ') + direction; }
};

// "2 desc,  3" gives {"2","desc"} and {"3",""}; neither the column nor the direction is checked or
// changed in case.
QList<OrderItem> orderItems(const QString& order)
{
    QList<OrderItem> items;
    for (const QString& part : order.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        items.append({words.value(0), words.mid(1).join(QLatin1Char(' '))});
    }
    return items;
}

QString joinItems(const QList<OrderItem>& items)
{
    QStringList parts;
    for (const OrderItem& item : items)
        parts.append(item.text());
    return parts.join(QStringLiteral(", "));
}

// Every cell, the last one included, is followed by a tab, and the line ends in CRLF; it matches
// the caption line of GridCopyRows.
QString rowLine(DataGrid* grid, int bookmark)
{
    QString line;
    for (int c = 0; c < grid->ColumnsCount(); ++c) {
        line += GridCopyCell(RecordsetModel::ValueToText(grid->Columns(c)->CellValue(bookmark)));
        line += QLatin1Char('\t');
    }
    line += QStringLiteral("\r\n");
    return line;
}

// Negative positions are left alone.
void restoreView(DataGrid* grid, int firstRow, int row)
{
    if (firstRow >= 0)
        grid->setFirstRow(firstRow);
    if (row >= 0)
        grid->setRow(row);
}

} // namespace

// The throw routes a missing grid into the same report and cleanup that a failing lookup gets.
void KarMarkAll()
{
    DataGrid* grid = nullptr;
    DataControl* data = nullptr;
    try {
        activeList(grid, data);
        if (!grid || !data)
            throw DzError(91, QStringLiteral("Object variable or With block variable not set"),
                          QStringLiteral("KarMarkAll"));
    } catch (...) {
        ErrorShow(QStringLiteral("KarMarkAll"));
        MousePointerDefault();
        statusText(QString());
        return;
    }
    KarMarkAll(grid, data);
}

// Bookmarks are treated as row positions from 0 to FullCount-1. The first visible row and the
// current row are read before the selection and put back after it.
void KarMarkAll(DataGrid* grid, DataControl* data)
{
    MousePointerBusy();
    statusText(QStringLiteral("Zaznaczanie wierszy..."));
    const int firstRow = grid->FirstRow();
    const int row = grid->Row();
    if (DataRecordset* rs = data->Recordset()) {
        grid->SelBookmarks().AddRange(0, rs->FullCount() - 1);
    }
    restoreView(grid, firstRow, row);
    MousePointerDefault();
    statusText(QString());
}

// Only a click that selects exactly the one column changes the order. Without ctrl, for column 2
// ("3"): "3 ASC" gives "3 DESC", and "3 DESC" gives "3 ASC", because any DESC in the whole order
// picks ASC. With ctrl, "1 ASC, 3 DESC" gives "1 ASC, 3 ASC", and a column not listed is appended
// with ASC.
QString GridSortOrderText(const QString& order, int column, long firstSelected, long lastSelected, bool ctrl)
{
    if (firstSelected != column || lastSelected != column)
        return order;
    const QString n = QString::number(column + 1);
    QList<OrderItem> items = orderItems(order);
    if (!ctrl) {
        bool named = false;
        for (const OrderItem& item : items)
            named = named || item.column == n;
        if (named && !order.contains(QLatin1String("DESC")))
            return n + QStringLiteral(" DESC");
        return n + QStringLiteral(" ASC");
    }
    for (OrderItem& item : items) {
        // The direction comparisons are case-sensitive, so an entry written "desc" is not toggled
        // and a second entry for the same column is appended.
        if (item.column == n && item.direction == QLatin1String("DESC")) {
            item.direction = QStringLiteral("ASC");
            return joinItems(items);
        }
    }
    for (OrderItem& item : items) {
        if (item.column == n && item.direction == QLatin1String("ASC")) {
            item.direction = QStringLiteral("DESC");
            return joinItems(items);
        }
    }
    items.append({n, QStringLiteral("ASC")});
    return joinItems(items);
}

void GridSortOrder(QString& order, int column, long firstSelected, long lastSelected)
{
    MousePointerBusy();
    const bool ctrl = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    order = GridSortOrderText(order, column, firstSelected, lastSelected, ctrl);
    MousePointerDefault();
}

// Any bad part gives "1". With 4 columns, "02 desc,3" gives "2 DESC, 3" and "2, 5" gives "1"; an
// empty order splits into one empty part, which fails the pattern.
QString GridOrderCheck(const QString& order, int columnCount)
{
    static const QRegularExpression item(QStringLiteral("^\\s*([0-9]{1,5})(?:\\s+(ASC|DESC))?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QStringList parts = order.split(QLatin1Char(','));
    QList<OrderItem> items;
    for (const QString& part : parts) {
        const QRegularExpressionMatch m = item.match(part);
        if (!m.hasMatch())
            return QStringLiteral("1");
        const int number = m.captured(1).toInt();
        if (number < 1 || number > columnCount)
            return QStringLiteral("1");
        items.append({QString::number(number), m.captured(2).toUpper()});
    }
    return items.isEmpty() ? QStringLiteral("1") : joinItems(items);
}

// The key is "Order " followed by caption, read with the default "1".
QString GridOrderRead(const QString& caption, int columnCount)
{
    return GridOrderCheck(RegParProgRead(QStringLiteral("Order ") + caption, QStringLiteral("1")),
                          columnCount);
}

// Line breaks and tabs become spaces so that a cell cannot break the row or column layout; "\r\n"
// and "\n\r" each become one space, not two.
QString GridCopyCell(const QString& text)
{
    QString cell = text;
    cell.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    cell.replace(QStringLiteral("\n\r"), QStringLiteral(" "));
    cell.replace(QLatin1Char('\r'), QLatin1Char(' '));
    cell.replace(QLatin1Char('\n'), QLatin1Char(' '));
    cell.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return cell;
}

void GridCopyEscapeProbeSet(std::function<bool()> probe)
{
    g_escapeProbe = std::move(probe);
}

// Without a list window, only the pointer and the status are reset, and nothing is reported.
void GridCopyRows()
{
    statusText(QStringLiteral("Kopiowanie wierszy do schowka...."));
    DataGrid* grid = nullptr;
    DataControl* data = nullptr;
    activeList(grid, data);
    if (!grid || !data) {
        MousePointerDefault();
        statusText(QString());
        return;
    }
    GridCopyRows(grid, data);
}

void GridCopyRows(DataGrid* grid, DataControl* data)
{
    MousePointerBusy();
    const int firstRow = grid->FirstRow();
    const int row = grid->Row();

    QString text;
    for (int c = 0; c < grid->ColumnsCount(); ++c)
        text += GridCopyCell(grid->Columns(c)->Caption()) + QLatin1Char('\t');
    text += QStringLiteral("\r\n");

    GridSelBookmarks& sel = grid->SelBookmarks();
    DataRecordset* rs = data->Recordset();
    const int count = rs ? rs->FullCount() : 0;
    // When the selection counts every row, rows are copied by position with a cancel check;
    // otherwise only the selected bookmarks are copied. With no rows, only the caption line is
    // copied.
    if (sel.Count() == count) {
        ProgressStart(0, count);
        EscapeWatch watch;
        for (int bookmark = 0; bookmark < count; ++bookmark) {
            text += rowLine(grid, bookmark);
            ProgressStep();
            const bool escape = g_escapeProbe ? g_escapeProbe() : watch.pressed();
            if (escape) {
                // The question takes keys and clicks: the watch lets them through while it is asked.
                watch.pause();
                if (Desktop().MsgBox(QStringLiteral("Przerwać kopiowanie wierszy?"),
                                     Msg::YesNo | Msg::Question | Msg::Default2,
                                     QStringLiteral("kopiowanie wierszy do schowka")) == MsgAnswer::Yes)
                    break;
                watch.resume();
            }
            const int copied = bookmark + 1;
            // The status is updated every 500 rows and at the last row.
            if (copied % 500 == 0 || copied == count)
                statusText(QStringLiteral("Kopiowanie wierszy do schowka %1/%2 - naciśnij ESC aby przerwać")
                               .arg(copied)
                               .arg(count));
        }
    } else {
        ProgressStart(0, sel.Count());
        for (int i = 0; i < sel.Count(); ++i) {
            text += rowLine(grid, sel.Item(i));
            ProgressStep();
        }
    }
    // The selection is cleared whether the copy finished or was stopped.
    sel.Clear();

    restoreView(grid, firstRow, row);
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        // The clipboard is cleared before the text is set.
        clipboard->clear();
        clipboard->setText(text);
    }
    ProgressEnd();
    MousePointerDefault();
    statusText(QString());
}
