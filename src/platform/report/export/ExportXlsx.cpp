#include "ExportXlsx.h"

#include "DzError.h"
#include "ExportFormat.h"
#include "ReportRows.h"

#include <QFile>
#include <QFileInfo>
#include <xlsxwriter.h>

namespace report {

namespace {

[[noreturn]] void fail(const QString& path, lxw_error error)
{
    throw DzError(ErrExportFile,
                  QStringLiteral("Nie można zapisać arkusza \"%1\": %2")
                      .arg(path, QString::fromUtf8(lxw_strerror(error))),
                  QStringLiteral("Raport"));
}

lxw_datetime dateTimeOf(const QDateTime& dt)
{
    lxw_datetime d{};
    d.year = dt.date().year();
    d.month = dt.date().month();
    d.day = dt.date().day();
    d.hour = dt.time().hour();
    d.min = dt.time().minute();
    d.sec = dt.time().second() + dt.time().msec() / 1000.0;
    return d;
}

} // namespace

void WriteXlsx(const ReportRows& rows, const ExportOptions& options, const QString& path)
{
    lxw_workbook_options wo{};
    wo.constant_memory = LXW_FALSE;
    const QByteArray tmpdir = QFile::encodeName(QFileInfo(path).absolutePath());
    wo.tmpdir = const_cast<char*>(tmpdir.constData());
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* book = workbook_new_opt(file.constData(), &wo);
    if (!book)
        fail(path, LXW_ERROR_CREATING_TMPFILE);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* heading = workbook_add_format(book);
    format_set_bold(heading);
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format* stamp = workbook_add_format(book);
    format_set_num_format(stamp, "yyyy-mm-dd hh:mm:ss");

    const QStringList& names = rows.fieldNames();
    QList<int> widths(names.size(), 0);
    lxw_row_t row = 0;
    if (options.ExcelTabHasColumnHeadings) {
        for (int c = 0; c < names.size(); ++c) {
            worksheet_write_string(sheet, row, lxw_col_t(c), names.at(c).toUtf8().constData(), heading);
            widths[c] = int(names.at(c).size());
        }
        ++row;
    }
    for (qsizetype r = 0; r < rows.count(); ++r, ++row) {
        for (int c = 0; c < names.size(); ++c) {
            const jet::Value v = rows.value(r, names.at(c));
            const auto col = lxw_col_t(c);
            switch (v.kind()) {
            case jet::Value::Kind::Empty:
            case jet::Value::Kind::Null:
                break;
            case jet::Value::Kind::Bool:
                worksheet_write_boolean(sheet, row, col, v.toBool(), nullptr);
                break;
            case jet::Value::Kind::Int:
            case jet::Value::Kind::Double:
                worksheet_write_number(sheet, row, col, v.toDouble(), nullptr);
                break;
            case jet::Value::Kind::Date: {
                const QDateTime dt = v.toDateTime();
                lxw_datetime d = dateTimeOf(dt);
                worksheet_write_datetime(sheet, row, col, &d, dt.time() == QTime(0, 0) ? date : stamp);
                widths[c] = std::max(widths[c], dt.time() == QTime(0, 0) ? 10 : 19);
                break;
            }
            default: {
                const QString text = v.toString();
                worksheet_write_string(sheet, row, col, text.toUtf8().constData(), nullptr);
                widths[c] = std::max(widths[c], int(text.size()));
                break;
            }
            }
            if (v.isNumber())
                widths[c] = std::max(widths[c], int(v.toString().size()));
        }
    }
    for (int c = 0; c < names.size(); ++c) {
        const double width = options.ExcelUseConstantColumnWidth
                                 ? std::max(options.ExcelConstantColumnWidth, 1)
                                 : std::clamp(widths[c] + 2, 8, 60);
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr);
    }
    if (!options.title.isEmpty()) {
        lxw_doc_properties properties{};
        const QByteArray title = options.title.toUtf8();
        properties.title = const_cast<char*>(title.constData());
        workbook_set_properties(book, &properties);
    }
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        fail(path, error);
}

} // namespace report
