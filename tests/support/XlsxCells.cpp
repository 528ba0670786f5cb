#include "XlsxCells.h"

#include <QProcess>
#include <QXmlStreamReader>

QString XlsxPart(const QString& file, const QString& part)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, part});
    unzip.waitForFinished(60000);
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

QStringList XlsxParts(const QString& file)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), file});
    unzip.waitForFinished(60000);
    return QString::fromUtf8(unzip.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

QMap<QString, QString> XlsxCells(const QString& file, QStringList* styled)
{
    QStringList strings;
    QXmlStreamReader shared(XlsxPart(file, QStringLiteral("xl/sharedStrings.xml")));
    while (!shared.atEnd()) {
        shared.readNext();
        if (shared.isStartElement() && shared.name() == QLatin1String("si"))
            strings << QString();
        else if (shared.isStartElement() && shared.name() == QLatin1String("t") && !strings.isEmpty())
            strings.last() += shared.readElementText();
    }
    QMap<QString, QString> cells;
    QXmlStreamReader sheet(XlsxPart(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref;
    QString type;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement())
            continue;
        if (sheet.name() == QLatin1String("c")) {
            ref = sheet.attributes().value(QLatin1String("r")).toString();
            type = sheet.attributes().value(QLatin1String("t")).toString();
            if (styled && sheet.attributes().hasAttribute(QLatin1String("s")))
                *styled << ref;
        } else if (sheet.name() == QLatin1String("v")) {
            const QString v = sheet.readElementText();
            cells.insert(ref, type == QLatin1String("s") ? strings.value(v.toInt()) : v);
        }
    }
    return cells;
}
