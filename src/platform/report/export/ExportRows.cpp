/*
 * Turns report rows into the data-export formats: delimited text, DIF and XML. ExportColumns
 * decides which columns appear and in what order. ExportValue and ExportAmount supply each cell,
 * where an empty field name stands for the record number. For delimited text and DIF, styled turns
 * a cell into text and says whether it is written bare or delimited. XML ignores the style and
 * writes plain values.
 */
#include "ExportRows.h"

#include "ExportFormat.h"
#include "ReportFormat.h"
#include "ReportRows.h"

#include <QXmlStreamWriter>
#include <algorithm>

namespace report {

namespace {

// Booleans are written as "True"/"False"; every other kind goes through toString.
QString cellText(const jet::Value& v)
{
    if (v.kind() == jet::Value::Kind::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

// A value as the style writes it, and whether it is written bare (a plain number); an amount exact.
QString styled(const jet::Value& v, const std::optional<Currency>& amount, const QString& field,
               const ValueStyle& style, bool& bare)
{
    // Reset on entry, so a caller's stale flag never survives a call.
    bare = false;
    // An exact amount is written bare as its decimal string when report numbers are off. When they
    // are on, it is formatted with the field's decimals, or -1 when the field has none listed.
    if (amount) {
        bare = !style.reportNumbers;
        return bare ? amount->toString() : formatAmount(*amount, style.decimals.value(field, -1));
    }
    if (v.isNumber()) {
        // A Bool counts as a number here, so even with report numbers on it falls through and is
        // written bare as True/False.
        if (style.reportNumbers && v.kind() != jet::Value::Kind::Bool)
            return formatValue(v, style.decimals.value(field, -1));
        bare = true;
        return cellText(v);
    }
    // Dates take the report's format only when report dates are asked for; otherwise they are
    // written as plain cell text and delimited like texts.
    if (v.kind() == jet::Value::Kind::Date && style.reportDates)
        return formatValue(v);
    return cellText(v);
}

} // namespace

ValueStyle ValueStyle::of(const ExportOptions& options)
{
    // The order of the braced values follows the member order: numbers, dates, decimals.
    return {options.UseReportNumberFormat, options.UseReportDateFormat, options.fieldDecimals};
}

QList<ReportColumn> ExportColumns(const ReportRows& rows, const ExportOptions& options)
{
    QList<ReportColumn> columns;
    // With no configured columns, every field of the rows is a column, captioned with its own
    // name.
    if (options.columns.isEmpty()) {
        for (const QString& name : rows.fieldNames())
            columns << ReportColumn{name, name};
        return columns;
    }
    // Group fields already printed as columns (compared case-insensitively) are skipped. For
    // example, groups [Region, Year] with columns [year, Amount] give Region, year, Amount.
    for (const QString& group : options.groupFields) {
        const bool printed =
            std::any_of(options.columns.begin(), options.columns.end(), [&](const ReportColumn& c) {
                return c.field.compare(group, Qt::CaseInsensitive) == 0;
            });
        if (!printed)
            columns << ReportColumn{group, group};
    }
    return columns + options.columns;
}

jet::Value ExportValue(const ReportRows& rows, qsizetype row, const ReportColumn& column)
{
    // Row 0 gives record number 1.
    if (column.field.isEmpty())
        return jet::Value(int(row + 1));
    return rows.value(row, column.field);
}

std::optional<Currency> ExportAmount(const ReportRows& rows, qsizetype row, const ReportColumn& column)
{
    // The record-number column is never an amount.
    if (column.field.isEmpty())
        return std::nullopt;
    return rows.amount(row, column.field);
}

QByteArray DelimitedText(const ReportRows& rows, const QList<ReportColumn>& columns, const QString& separator,
                         const QString& delimiter, const ValueStyle& style)
{
    // An empty delimiter returns the text unchanged. Otherwise inner delimiters are doubled: with
    // a double quote as delimiter, a"b becomes "a""b".
    auto quoted = [&](const QString& text) {
        if (delimiter.isEmpty())
            return text;
        return delimiter + QString(text).replace(delimiter, delimiter + delimiter) + delimiter;
    };
    // The caption line is always delimited, whatever the captions hold.
    QStringList line;
    for (const ReportColumn& c : columns)
        line << quoted(c.caption);
    QString out = line.join(separator) + QStringLiteral("\r\n");
    for (qsizetype r = 0; r < rows.count(); ++r) {
        line.clear();
        for (const ReportColumn& c : columns) {
            const jet::Value v = ExportValue(rows, r, c);
            bool bare = false;
            const QString text = styled(v, ExportAmount(rows, r, c), c.field, style, bare);
            // Empty and Null values become an empty field with no delimiters, while bare numbers
            // are written without them.
            line << (v.isNothing() ? QString() : bare ? text : quoted(text));
        }
        out += line.join(separator) + QStringLiteral("\r\n");
    }
    // The UTF-8 byte-order mark goes in front of the encoded text.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

QByteArray DifText(const ReportRows& rows, const QList<ReportColumn>& columns, const ValueStyle& style)
{
    // Each DIF header item takes three lines: its name, "0,<number>", and a quoted string.
    auto header = [](const char* name, qsizetype number, const QString& text) {
        return QString::fromLatin1(name) + QStringLiteral("\r\n0,%1\r\n\"%2\"\r\n").arg(number).arg(text);
    };
    // A string cell is "1,0" followed by the text in quotes, with any inner quote doubled.
    auto str = [](QString text) {
        return QStringLiteral("1,0\r\n\"") + text.replace(u'"', QStringLiteral("\"\"")) +
               QStringLiteral("\"\r\n");
    };
    // TUPLES counts the caption tuple as well, so 3 rows give 4.
    QString out = header("TABLE", 1, QString()) + header("VECTORS", columns.size(), QString()) +
                  header("TUPLES", rows.count() + 1, QString()) + header("DATA", 0, QString());
    // Each tuple, the captions' included, opens with the "-1,0" / BOT pair.
    out += QStringLiteral("-1,0\r\nBOT\r\n");
    for (const ReportColumn& c : columns)
        out += str(c.caption);
    for (qsizetype r = 0; r < rows.count(); ++r) {
        out += QStringLiteral("-1,0\r\nBOT\r\n");
        for (const ReportColumn& c : columns) {
            const jet::Value v = ExportValue(rows, r, c);
            bool bare = false;
            const QString text = styled(v, ExportAmount(rows, r, c), c.field, style, bare);
            // Null becomes an empty string cell, a bare number becomes a numeric cell "0,<value>"
            // with the V indicator, and anything else becomes a string cell.
            if (v.isNothing())
                out += QStringLiteral("1,0\r\n\"\"\r\n");
            else if (bare)
                out += QStringLiteral("0,%1\r\nV\r\n").arg(text);
            else
                out += str(text);
        }
    }
    // EOD closes the data section after the last tuple.
    out += QStringLiteral("-1,0\r\nEOD\r\n");
    return out.toUtf8();
}

QByteArray XmlText(const ReportRows& rows, const QList<ReportColumn>& columns, const QString& title)
{
    QByteArray out;
    // The writer appends straight into out, and the document is encoded as UTF-8.
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Raport"));
    if (!title.isEmpty())
        xml.writeAttribute(QStringLiteral("tytul"), title);
    for (qsizetype r = 0; r < rows.count(); ++r) {
        xml.writeStartElement(QStringLiteral("Wiersz"));
        for (const ReportColumn& c : columns) {
            const jet::Value v = ExportValue(rows, r, c);
            // A field with no value gets no Pole element at all.
            if (v.isNothing())
                continue;
            xml.writeStartElement(QStringLiteral("Pole"));
            xml.writeAttribute(QStringLiteral("nazwa"), c.caption);
            const std::optional<Currency> amount = ExportAmount(rows, r, c);
            // Amounts keep their exact decimals; everything else uses plain cell text, so the
            // export style has no effect on XML.
            QString text = amount ? amount->toString() : cellText(v);
            // Each blank in a date's text becomes a T, as in an ISO 8601 date-time.
            if (v.kind() == jet::Value::Kind::Date)
                text.replace(u' ', u'T');
            // Characters that XML 1.0 cannot hold are left out.
            text.removeIf(
                [](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r'; });
            xml.writeCharacters(text);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    // Ends the document after Raport is closed, then returns the bytes collected in out.
    xml.writeEndDocument();
    return out;
}

} // namespace report
