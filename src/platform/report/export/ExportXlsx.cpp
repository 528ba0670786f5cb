/*
 * Writes a report as an .xlsx workbook of one worksheet through libxlsxwriter. WriteXlsx creates
 * the workbook with its temporary files beside the target, names the sheet with XlsxSheetName and
 * sets up the shared cell formats. It then fills the sheet either from the records (writeTable,
 * with writeRecord and writeSums) or from the page texts (writeLayout). Sheet carries the library
 * handles and records each column's widest text, which sets the column widths once the cells are
 * written. After workbook_close the file is read back, passed through XlsxShortestNumbers and
 * rewritten in place. Every failure throws DzError through fail.
 */
#include "ExportXlsx.h"

#include "DzError.h"
#include "ExportFormat.h"
#include "ExportRows.h"
#include "PageModel.h"
#include "ReportRows.h"
#include "XlsxNumbers.h"

#include <QFile>
#include <QFileInfo>
#include <map>
#include <set>
#include <xlsxwriter.h>

namespace report {

namespace {

// The message names the path and the library's text for the error code, and it never returns.
[[noreturn]] void fail(const QString& path, lxw_error error)
{
    throw DzError(ErrExportFile,
                  QStringLiteral("Nie można zapisać arkusza \"%1\": %2")
                      .arg(path, QString::fromUtf8(lxw_strerror(error))),
                  QStringLiteral("Raport"));
}

lxw_datetime dateTimeOf(const QDateTime& dt)
{
    // Zero-initialised so that unset fields stay 0. Milliseconds become a fraction of a second, so
    // 12:30:15.250 gives sec 15.25.
    lxw_datetime d{};
    d.year = dt.date().year();
    d.month = dt.date().month();
    d.day = dt.date().day();
    d.hour = dt.time().hour();
    d.min = dt.time().minute();
    d.sec = dt.time().second() + dt.time().msec() / 1000.0;
    return d;
}

// "A", ..., "Z", "AA", ... of a 0-based column.
QByteArray columnName(int c)
{
    QByteArray name;
    // Bijective base 26: 0 gives A, 25 gives Z, 26 gives AA (27 → remainder 0 "A", then 1 → "A"),
    // and 701 gives ZZ.
    for (++c; c > 0; c = (c - 1) / 26)
        name.prepend(char('A' + (c - 1) % 26));
    return name;
}

// Holds the workbook, its one worksheet and the formats added to that workbook; the handles belong
// to the workbook and live until workbook_close.
struct Sheet
{
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* bold = nullptr;
    lxw_format* date = nullptr;
    lxw_format* stamp = nullptr;
    lxw_format* money = nullptr;     // amounts with two decimals, as the lists show them
    lxw_format* boldMoney = nullptr; // sums of amounts
    // Indexed by 0-based column and grown on demand as cells are written.
    QList<int> widths; // longest text of each column, in characters

    void widen(int c, int width)
    {
        // New entries start at 0, so a column seen for the first time takes the width just given.
        if (c >= widths.size())
            widths.resize(c + 1, 0);
        widths[c] = std::max(widths[c], width);
    }
    void text(lxw_row_t row, int c, const QString& t, lxw_format* format = nullptr)
    {
        // The width counts the QString's UTF-16 units, not bytes of the UTF-8 sent to the sheet.
        worksheet_write_string(sheet, row, lxw_col_t(c), t.toUtf8().constData(), format);
        widen(c, int(t.size()));
    }
};

void writeRecord(Sheet& s, lxw_row_t row, const ReportRows& rows, qsizetype r,
                 const QList<ReportColumn>& columns)
{
    for (int c = 0; c < columns.size(); ++c) {
        const jet::Value v = ExportValue(rows, r, columns.at(c));
        const auto col = lxw_col_t(c);
        switch (v.kind()) {
        // Empty and Null values leave the cell blank and do not widen the column.
        case jet::Value::Kind::Empty:
        case jet::Value::Kind::Null:
            break;
        case jet::Value::Kind::Bool:
            worksheet_write_boolean(s.sheet, row, col, v.toBool(), nullptr);
            break;
        case jet::Value::Kind::Int:
        case jet::Value::Kind::Double:
            // An amount column writes the exact amount as a number in the money format, and its
            // width comes from the exact decimal text.
            if (const std::optional<Currency> a = ExportAmount(rows, r, columns.at(c))) {
                worksheet_write_number(s.sheet, row, col, a->toDouble(), s.money);
                s.widen(c, int(a->toString().size()));
                break;
            }
            worksheet_write_number(s.sheet, row, col, v.toDouble(), nullptr);
            s.widen(c, int(v.toString().size()));
            break;
        case jet::Value::Kind::Date: {
            const QDateTime dt = v.toDateTime();
            lxw_datetime d = dateTimeOf(dt);
            // A time of exactly midnight is written as a plain date 10 wide; any other time is
            // written as a full stamp 19 wide.
            const bool day = dt.time() == QTime(0, 0);
            worksheet_write_datetime(s.sheet, row, col, &d, day ? s.date : s.stamp);
            s.widen(c, day ? 10 : 19);
            break;
        }
        default:
            // Every other kind goes in as text.
            s.text(row, c, v.toString());
            break;
        }
    }
}

// A row of sums of the given columns over the records from..to (from 0) written in the sheet's rows
// top..bottom: values, or SUBTOTAL formulas, which leave the sub-totals inside their range out.
struct SumRow
{
    // Label of the row; written only when the row's first column is not summed.
    QString label;
    // from and to are record indexes, top and bottom the 0-based sheet rows they occupy; the
    // formulas add 1 to each.
    qsizetype from = 0;
    qsizetype to = 0;
    lxw_row_t top = 0;
    lxw_row_t bottom = 0;
};

void writeSums(Sheet& s, lxw_row_t row, const SumRow& sums, const ReportRows& rows,
               const QList<ReportColumn>& columns, const QList<int>& summed, bool formulas)
{
    // The label goes in column 0 only when that column is not summed, so a sum is never
    // overwritten by it.
    if (!summed.contains(0))
        s.text(row, 0, sums.label, s.bold);
    for (const int c : summed) {
        double sum = 0;
        // Amount columns are added exactly as Currency and converted once at the end; other
        // columns add the double of each numeric value and skip the rest.
        const bool amount = rows.isAmount(columns.at(c).field);
        lxw_format* format = amount ? s.boldMoney : s.bold;
        if (amount) {
            Currency amounts;
            for (qsizetype r = sums.from; r <= sums.to; ++r)
                if (const std::optional<Currency> a = ExportAmount(rows, r, columns.at(c)))
                    amounts += *a;
            sum = amounts.toDouble();
        } else {
            for (qsizetype r = sums.from; r <= sums.to; ++r) {
                const jet::Value v = ExportValue(rows, r, columns.at(c));
                if (v.isNumber())
                    sum += v.toDouble();
            }
        }
        // The formula also stores the computed sum as its cached result. Column 2 over rows 1..4
        // gives "=SUBTOTAL(9,C2:C5)".
        if (formulas) {
            const QByteArray column = columnName(c);
            const QByteArray formula = "=SUBTOTAL(9," + column + QByteArray::number(sums.top + 1) + ':' +
                                       column + QByteArray::number(sums.bottom + 1) + ')';
            worksheet_write_formula_num(s.sheet, row, lxw_col_t(c), formula.constData(), format, sum);
        } else {
            worksheet_write_number(s.sheet, row, lxw_col_t(c), sum, format);
        }
    }
}

// Columns whose values are all numbers (at least one), the record number left out.
QList<int> numberColumns(const ReportRows& rows, const QList<ReportColumn>& columns)
{
    // The record-number column is skipped, empty values are ignored, and a column stops being
    // scanned at its first value that is not a number. Bools do not count as numbers, and a column
    // with no values at all is left out.
    QList<int> numbers;
    for (int c = 0; c < columns.size(); ++c) {
        if (columns.at(c).field.isEmpty())
            continue;
        bool any = false;
        bool all = true;
        for (qsizetype r = 0; r < rows.count() && all; ++r) {
            const jet::Value v = ExportValue(rows, r, columns.at(c));
            if (v.isNothing())
                continue;
            any = true;
            all = v.isNumber() && v.kind() != jet::Value::Kind::Bool;
        }
        if (any && all)
            numbers << c;
    }
    return numbers;
}

// A row of the columns' captions; one row a record; where the report has groups a sub-totals row after each
// group; then the sums row. With column headings asked for, the captions stay in view when the sheet scrolls.
void writeTable(Sheet& s, const ReportRows& rows, const ExportOptions& options)
{
    const QList<ReportColumn> columns = ExportColumns(rows, options);
    lxw_row_t row = 0;
    for (int c = 0; c < columns.size(); ++c)
        s.text(row, c, columns.at(c).caption, s.bold);
    ++row;
    // Freezing below row 0 keeps the caption row in view.
    if (options.ExcelTabHasColumnHeadings)
        worksheet_freeze_panes(s.sheet, row, 0);
    QList<int> summed;
    // Only real fields named in sumFields, compared case-insensitively, are summed.
    for (int c = 0; c < columns.size(); ++c)
        if (!columns.at(c).field.isEmpty() &&
            options.sumFields.contains(columns.at(c).field, Qt::CaseInsensitive))
            summed << c;
    // A report that sums nothing gets the sub-totals of its columns of numbers.
    const QList<int> subtotalled = summed.isEmpty() ? numberColumns(rows, columns) : summed;
    // A record's group key: the text of each group field in order.
    const auto groupOf = [&](qsizetype r) {
        QStringList values;
        for (const QString& field : options.groupFields)
            values << rows.value(r, field).toString();
        return values;
    };
    // Sub-totals are written only when the report has group fields and some column to total.
    const bool grouped = !options.groupFields.isEmpty() && !subtotalled.isEmpty();
    const lxw_row_t first = row;
    // The first group starts at record 0 on sheet row 1, just below the captions.
    SumRow group{QString(), 0, 0, row, row};
    for (qsizetype r = 0; r < rows.count(); ++r, ++row) {
        writeRecord(s, row, rows, r, columns);
        // A group ends at the last record or where the next record's key differs, so only
        // consecutive records with equal keys share a group.
        if (!grouped || (r + 1 < rows.count() && groupOf(r + 1) == groupOf(r)))
            continue;
        group.label = QStringLiteral("Razem: ") + groupOf(r).join(QStringLiteral(", "));
        group.to = r;
        group.bottom = row;
        // The sub-totals go on the row after the group's last record. The next group starts one
        // row below that, because the loop's ++row then steps past the sub-totals. For example,
        // records 0–1 sit on rows 1–2, their sums on row 3, and record 2 on row 4.
        writeSums(s, ++row, group, rows, columns, subtotalled, options.ExcelUseWorksheetFunctions);
        group = SumRow{QString(), r + 1, r + 1, row + 1, row + 1};
    }
    if (!columns.isEmpty())
        s.widen(int(columns.size()) - 1, 0);
    // The grand total appears only for fields actually summed and only when there are records; the
    // number-column fallback applies to sub-totals alone.
    if (summed.isEmpty() || rows.count() == 0)
        return;
    // The range runs from the first record row to the last row written, sub-totals included. The
    // values, though, are summed over the records alone.
    writeSums(s, row, SumRow{QStringLiteral("Razem"), 0, rows.count() - 1, first, row - 1}, rows, columns,
              summed, options.ExcelUseWorksheetFunctions);
}

// The pages' texts: a row for each distinct top of a page, a column for each distinct left edge.
void writeLayout(Sheet& s, const PageModel& pages)
{
    // Left edges are gathered from every page, sorted and numbered in order, so edges 100, 2400
    // and 5000 become columns 0, 1 and 2 across the whole sheet.
    std::set<int> lefts;
    for (const Page& page : pages.pages)
        for (const PageItem& item : page.items)
            if (item.type == PageItem::Text && !item.text.isEmpty())
                lefts.insert(item.rect.left());
    std::map<int, int> column;
    for (const int left : lefts)
        column.emplace(left, int(column.size()));
    lxw_row_t row = 0;
    for (const Page& page : pages.pages) {
        // Texts on a page are grouped by their exact top, and lines go in ascending order of top;
        // texts on one line keep their order on the page.
        std::map<int, QList<const PageItem*>> lines;
        for (const PageItem& item : page.items)
            if (item.type == PageItem::Text && !item.text.isEmpty())
                lines[item.rect.top()] << &item;
        for (const auto& [top, items] : lines) {
            for (const PageItem* item : items)
                s.text(row, column.at(item->rect.left()), item->text, item->font.bold ? s.bold : nullptr);
            // Lines of successive pages follow each other with no blank row in between.
            ++row;
        }
    }
}

} // namespace

QString XlsxSheetName(const QString& title)
{
    QString name = title;
    // Characters a sheet name may not hold, and control characters, become blanks; simplified then
    // trims the ends and turns each run of whitespace into one space.
    for (QChar& ch : name)
        if (QStringLiteral("[]:*?/\\").contains(ch) || ch.category() == QChar::Other_Control)
            ch = u' ';
    name = name.simplified();
    // Whole characters: a pair of surrogates is never cut in two.
    if (name.size() > 31)
        name.truncate(name.at(30).isHighSurrogate() ? 30 : 31);
    // Trimmed again because the cut can leave a blank at the end.
    name = name.trimmed();
    // A spreadsheet program refuses a name that begins or ends with an apostrophe.
    while (name.startsWith(u'\'') || name.endsWith(u'\''))
        name = (name.startsWith(u'\'') ? name.mid(1) : name.left(name.size() - 1)).trimmed();
    // A title that is empty, or holds only blanks and apostrophes, falls back to "Raport".
    return name.isEmpty() ? QStringLiteral("Raport") : name;
}

void WriteXlsx(const ReportRows& rows, const PageModel& pages, const ExportOptions& options,
               const QString& path)
{
    lxw_workbook_options wo{};
    // constant_memory off: the library keeps the whole sheet in memory until workbook_close writes
    // it.
    wo.constant_memory = LXW_FALSE;
    // Temporary files go in the target's own directory. The byte arrays the options and file name
    // point into are locals that live until the function returns.
    const QByteArray tmpdir = QFile::encodeName(QFileInfo(path).absolutePath());
    wo.tmpdir = const_cast<char*>(tmpdir.constData());
    const QByteArray file = QFile::encodeName(path);
    Sheet s;
    s.book = workbook_new_opt(file.constData(), &wo);
    // A workbook that cannot be created is reported as a temporary-file error.
    if (!s.book)
        fail(path, LXW_ERROR_CREATING_TMPFILE);
    const QByteArray sheetName = XlsxSheetName(options.title).toUtf8();
    // The name is checked first so that an invalid name reports its own error. The workbook is
    // closed before the throw so its handle is freed.
    const lxw_error named = workbook_validate_sheet_name(s.book, sheetName.constData());
    s.sheet = named == LXW_NO_ERROR ? workbook_add_worksheet(s.book, sheetName.constData()) : nullptr;
    if (!s.sheet) {
        workbook_close(s.book);
        fail(path, named != LXW_NO_ERROR ? named : LXW_ERROR_MEMORY_MALLOC_FAILED);
    }
    s.bold = workbook_add_format(s.book);
    format_set_bold(s.bold);
    s.date = workbook_add_format(s.book);
    format_set_num_format(s.date, "yyyy-mm-dd");
    s.stamp = workbook_add_format(s.book);
    format_set_num_format(s.stamp, "yyyy-mm-dd hh:mm:ss");
    s.money = workbook_add_format(s.book);
    // Amounts show two decimals with grouping, but the stored value stays the full number.
    format_set_num_format(s.money, "#,##0.00");
    s.boldMoney = workbook_add_format(s.book);
    format_set_bold(s.boldMoney);
    format_set_num_format(s.boldMoney, "#,##0.00");

    if (options.ExcelUseTabularFormat)
        writeTable(s, rows, options);
    else
        writeLayout(s, pages);
    for (int c = 0; c < s.widths.size(); ++c) {
        // A fixed width is at least 1. A fitted width is the longest text plus 2, held to 8..60: 3
        // characters give 8, 70 give 60.
        const double width = options.ExcelUseConstantColumnWidth
                                 ? std::max(options.ExcelConstantColumnWidth, 1)
                                 : std::clamp(s.widths[c] + 2, 8, 60);
        worksheet_set_column(s.sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr);
    }
    // Document properties are set only when there is a title.
    if (!options.title.isEmpty()) {
        lxw_doc_properties properties{};
        const QByteArray title = options.title.toUtf8();
        properties.title = const_cast<char*>(title.constData());
        workbook_set_properties(s.book, &properties);
    }
    // workbook_close writes the whole file; any error it returns is thrown.
    const lxw_error error = workbook_close(s.book);
    if (error != LXW_NO_ERROR)
        fail(path, error);
    // The written file is read back, its numbers rewritten by XlsxShortestNumbers, then written
    // over from the start. The resize to the new length removes any tail the old content leaves,
    // and any failed step throws.
    QFile written(path);
    if (!written.open(QIODevice::ReadWrite))
        fail(path, LXW_ERROR_CREATING_XLSX_FILE);
    const QByteArray bytes = XlsxShortestNumbers(written.readAll());
    if (!written.seek(0) || written.write(bytes) != bytes.size() || !written.resize(bytes.size()) ||
        !written.flush())
        fail(path, LXW_ERROR_CREATING_XLSX_FILE);
}

} // namespace report
