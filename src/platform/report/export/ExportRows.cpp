#include "ExportRows.h"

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

} // namespace

QByteArray DelimitedText(const ReportRows& rows, const QString& separator, const QString& delimiter)
{
    auto quoted = [&](const QString& text) {
        if (delimiter.isEmpty())
            return text;
        return delimiter + QString(text).replace(delimiter, delimiter + delimiter) + delimiter;
    };
    QString out;
    QStringList line;
    for (const QString& name : rows.fieldNames())
        line << quoted(name);
    out += line.join(separator) + QStringLiteral("\r\n");
    for (qsizetype r = 0; r < rows.count(); ++r) {
        line.clear();
        for (const QString& name : rows.fieldNames()) {
            const jet::Value v = rows.value(r, name);
            line << (v.isNothing() ? QString() : v.isNumber() ? cellText(v) : quoted(cellText(v)));
        }
        out += line.join(separator) + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

QByteArray DifText(const ReportRows& rows)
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
            if (v.isNothing())
                out += QStringLiteral("1,0\r\n\"\"\r\n");
            else if (v.isNumber())
                out += QStringLiteral("0,%1\r\nV\r\n").arg(v.toString());
            else
                out += str(cellText(v));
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
