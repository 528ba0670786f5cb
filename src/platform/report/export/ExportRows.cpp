#include "ExportRows.h"

#include "ExportFormat.h"
#include "ReportFormat.h"
#include "ReportRows.h"

#include <QXmlStreamWriter>

namespace report {

namespace {

QString cellText(const jet::Value& v)
{
    if (v.kind() == jet::Value::Kind::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

// A value as the style writes it, and whether it is written bare (a plain number).
QString styled(const jet::Value& v, const QString& field, const ValueStyle& style, bool& bare)
{
    bare = false;
    if (v.isNumber()) {
        if (style.reportNumbers && v.kind() != jet::Value::Kind::Bool)
            return formatValue(v, style.decimals.value(field, -1));
        bare = true;
        return cellText(v);
    }
    if (v.kind() == jet::Value::Kind::Date && style.reportDates)
        return formatValue(v);
    return cellText(v);
}

} // namespace

ValueStyle ValueStyle::of(const ExportOptions& options)
{
    return {options.UseReportNumberFormat, options.UseReportDateFormat, options.fieldDecimals};
}

QByteArray DelimitedText(const ReportRows& rows, const QString& separator, const QString& delimiter,
                         const ValueStyle& style)
{
    auto quoted = [&](const QString& text) {
        if (delimiter.isEmpty())
            return text;
        return delimiter + QString(text).replace(delimiter, delimiter + delimiter) + delimiter;
    };
    QString out;
    QStringList line;
    for (qsizetype r = 0; r < rows.count(); ++r) {
        line.clear();
        for (const QString& name : rows.fieldNames()) {
            const jet::Value v = rows.value(r, name);
            bool bare = false;
            const QString text = styled(v, name, style, bare);
            line << (v.isNothing() ? QString() : bare ? text : quoted(text));
        }
        out += line.join(separator) + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

QByteArray DifText(const ReportRows& rows, const ValueStyle& style)
{
    auto header = [](const char* name, qsizetype number, const QString& text) {
        return QString::fromLatin1(name) + QStringLiteral("\r\n0,%1\r\n\"%2\"\r\n").arg(number).arg(text);
    };
    auto str = [](QString text) {
        return QStringLiteral("1,0\r\n\"") + text.replace(u'"', QStringLiteral("\"\"")) +
               QStringLiteral("\"\r\n");
    };
    const QStringList& names = rows.fieldNames();
    QString out = header("TABLE", 1, QString()) + header("VECTORS", names.size(), QString()) +
                  header("TUPLES", rows.count() + 1, QString()) + header("DATA", 0, QString());
    out += QStringLiteral("-1,0\r\nBOT\r\n");
    for (const QString& name : names)
        out += str(name);
    for (qsizetype r = 0; r < rows.count(); ++r) {
        out += QStringLiteral("-1,0\r\nBOT\r\n");
        for (const QString& name : names) {
            const jet::Value v = rows.value(r, name);
            bool bare = false;
            const QString text = styled(v, name, style, bare);
            if (v.isNothing())
                out += QStringLiteral("1,0\r\n\"\"\r\n");
            else if (bare)
                out += QStringLiteral("0,%1\r\nV\r\n").arg(text);
            else
                out += str(text);
        }
    }
    out += QStringLiteral("-1,0\r\nEOD\r\n");
    return out.toUtf8();
}

QByteArray XmlText(const ReportRows& rows, const QString& title)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Raport"));
    if (!title.isEmpty())
        xml.writeAttribute(QStringLiteral("tytul"), title);
    for (qsizetype r = 0; r < rows.count(); ++r) {
        xml.writeStartElement(QStringLiteral("Wiersz"));
        for (const QString& name : rows.fieldNames()) {
            const jet::Value v = rows.value(r, name);
            if (v.isNothing())
                continue;
            xml.writeStartElement(QStringLiteral("Pole"));
            xml.writeAttribute(QStringLiteral("nazwa"), name);
            QString text = cellText(v);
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
    xml.writeEndDocument();
    return out;
}

} // namespace report
