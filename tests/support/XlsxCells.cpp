/*
 * Reads parts of an .xlsx workbook by running unzip once for each part, and parses them with a
 * streaming XML reader. From these it gets the first sheet's cells with shared strings resolved,
 * the number format of each styled cell through the cellXfs list of styles.xml, and the sheet
 * names from workbook.xml. No exit status of unzip is checked, so a missing file or part reads as
 * empty text and gives empty results.
 */
#include "XlsxCells.h"

#include <QProcess>
#include <QXmlStreamReader>

QString XlsxPart(const QString& file, const QString& part)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, part});
    // -p writes the part's bytes to standard output; the call waits up to 60 s, and the output is
    // read whole as UTF-8.
    unzip.waitForFinished(60000);
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

QStringList XlsxParts(const QString& file)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), file});
    unzip.waitForFinished(60000);
    // -Z1 prints one entry name per line; the split drops the trailing empty line.
    return QString::fromUtf8(unzip.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

QMap<QString, QString> XlsxCells(const QString& file, QStringList* styled)
{
    QStringList strings;
    QXmlStreamReader shared(XlsxPart(file, QStringLiteral("xl/sharedStrings.xml")));
    while (!shared.atEnd()) {
        shared.readNext();
        // Each si element opens a new shared string, and every t inside it is appended to that
        // string, so rich text split into several runs comes out as one string. The position in
        // strings then matches the index a cell stores.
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
            // ref and type carry over from a c element to the v that follows it; a cell with no v
            // gets no entry in cells, though it is still listed in styled.
            ref = sheet.attributes().value(QLatin1String("r")).toString();
            type = sheet.attributes().value(QLatin1String("t")).toString();
            if (styled && sheet.attributes().hasAttribute(QLatin1String("s")))
                *styled << ref;
        } else if (sheet.name() == QLatin1String("v")) {
            const QString v = sheet.readElementText();
            // With t="s", v is an index into strings: v "2" gives strings[2], and an index out of
            // range gives an empty string. Any other cell keeps v's text as written.
            cells.insert(ref, type == QLatin1String("s") ? strings.value(v.toInt()) : v);
        }
    }
    return cells;
}

QMap<QString, QString> XlsxNumberFormats(const QString& file)
{
    // Built-in ids 0 to 4 with their codes; numFmt elements add custom ids or replace these.
    QMap<int, QString> codes{{0, QStringLiteral("General")},
                             {1, QStringLiteral("0")},
                             {2, QStringLiteral("0.00")},
                             {3, QStringLiteral("#,##0")},
                             {4, QStringLiteral("#,##0.00")}};
    QList<int> xfs; // cellXfs: the number format of each style
    QXmlStreamReader styles(XlsxPart(file, QStringLiteral("xl/styles.xml")));
    bool cellXfs = false;
    while (!styles.atEnd()) {
        styles.readNext();
        // The flag limits counting to xf elements inside cellXfs, so those of cellStyleXfs do not
        // shift the list. A cell's s attribute is a position in this list.
        if (styles.isEndElement() && styles.name() == QLatin1String("cellXfs"))
            cellXfs = false;
        if (!styles.isStartElement())
            continue;
        const QXmlStreamAttributes a = styles.attributes();
        if (styles.name() == QLatin1String("numFmt"))
            codes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
        else if (styles.name() == QLatin1String("cellXfs"))
            cellXfs = true;
        else if (cellXfs && styles.name() == QLatin1String("xf"))
            xfs << a.value(QLatin1String("numFmtId")).toInt();
    }
    QMap<QString, QString> formats;
    QXmlStreamReader sheet(XlsxPart(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement() || sheet.name() != QLatin1String("c") ||
            !sheet.attributes().hasAttribute(QLatin1String("s")))
            continue;
        // s="1" takes the numFmtId of the second xf; an s past the end of xfs gives id 0, which
        // reads "General". An id with no known code comes out as "builtin:<id>".
        const int id = xfs.value(sheet.attributes().value(QLatin1String("s")).toInt());
        formats.insert(sheet.attributes().value(QLatin1String("r")).toString(),
                       codes.value(id, QStringLiteral("builtin:%1").arg(id)));
    }
    return formats;
}

QStringList XlsxSheetNames(const QString& file)
{
    QStringList names;
    QXmlStreamReader book(XlsxPart(file, QStringLiteral("xl/workbook.xml")));
    while (!book.atEnd()) {
        book.readNext();
        // Sheet elements are met in document order, which is the workbook's order of sheets.
        if (book.isStartElement() && book.name() == QLatin1String("sheet"))
            names << book.attributes().value(QLatin1String("name")).toString();
    }
    return names;
}
