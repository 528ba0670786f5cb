/*
 * Reads a contractor import file. The bytes are decoded and split into lines, each line is split
 * into fields that honour double quotes, and each field is cleaned of control characters and cut
 * to its column's length. The bracketed number in each column caption is the maximum length
 * ImportDlugosc parses, so the caption table serves both purposes. ImportLiczba reads the leading
 * number of a cell for the numeric column.
 */
#include "ImportPlik.h"

#include "ModSysIni.h"

#include <array>

namespace {

// Captions in column order; the number in brackets is the column's maximum length.
const std::array<const char16_t*, ImportKolumn> naglowki = {
    u"A.Nazwa kontrahenta* [255]",
    u"B.Skrót nazwy [60]",
    u"C.Symbol [10]",
    u"D.Kod pocztowy [10]",
    u"E.Miejscowość [40]",
    u"F.Ulica [40]",
    u"G.Nr domu/lokalu [15]",
    u"H.NIP/Regon/Pesel [20]",
    u"I.Telefon [150]",
    u"J.Faks [50]",
    u"K.Nazwa banku [60]",
    u"L.Nr rachunku [60]",
    u"M.Odroczenie terminu płatności, w dniach [3]",
    u"N.Email kontrahenta [255]",
    u"O.Adres www kontrahenta [255]",
    u"P.Uwagi [255]",
    u"Q.Oznaczenie zewnętrzne kontrahenta [20]",
};

} // namespace

QStringList ImportWiersze(const QByteArray& bytes)
{
    const QString text = IniTextDecode(bytes);
    QStringList lines;
    qsizetype start = 0;
    // CR, LF and CRLF each end a line, and a CRLF counts as one end: "a\r\nb" gives two lines,
    // while "a\n\nb" keeps an empty middle line.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // A last line without a line end is still taken.
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

QStringList ImportPola(const QString& line, const QString& separator)
{
    QStringList fields;
    // An empty separator would never match, so the whole line is one field.
    if (separator.isEmpty())
        return {line};
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (true) {
        QString field;
        if (i < n && line.at(i) == u'"') {
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (line.at(j) == u'"') {
                    // A doubled quote inside a quoted field adds one quote and scanning goes on.
                    if (j + 1 < n && line.at(j + 1) == u'"') {
                        field += u'"';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                field += line.at(j++);
            }
            if (closed) {
                // Text after the closing quote up to the separator belongs to the field.
                const qsizetype next = line.indexOf(separator, j);
                const qsizetype end = next < 0 ? n : next;
                // For example, with ";" the line "\"a;b\"x;c" gives "a;bx" and "c".
                fields.append(field + line.mid(j, end - j));
                if (next < 0)
                    break;
                i = next + separator.size();
                continue;
            }
            // A quote that never closes is dropped and the field ends at the next separator.
            ++i;
        }
        // A trailing separator leaves an empty last field: "a;" gives "a" and "".
        const qsizetype next = line.indexOf(separator, i);
        if (next < 0) {
            fields.append(line.mid(i));
            break;
        }
        fields.append(line.mid(i, next - i));
        i = next + separator.size();
    }
    return fields;
}

QString ImportBezSterujacych(const QString& field)
{
    QString text;
    text.reserve(field.size());
    // Other_Control covers the C0 codes, DEL and the C1 codes.
    for (const QChar c : field)
        if (c.category() != QChar::Other_Control)
            text += c;
    return text;
}

QString ImportKomorka(const QString& field, int maxLength)
{
    return ImportBezSterujacych(field).left(maxLength);
}

QString ImportNaglowek(int column)
{
    // Out-of-range columns get an empty caption, and ImportDlugosc then gives 0.
    if (column < 1 || column > ImportKolumn)
        return {};
    return QString::fromUtf16(naglowki.at(static_cast<size_t>(column - 1)));
}

int ImportDlugosc(int column)
{
    const QString caption = ImportNaglowek(column);
    // The last brackets are read, so "[255]" at the end yields 255.
    const qsizetype open = caption.lastIndexOf(u'[');
    const qsizetype close = caption.lastIndexOf(u']');
    if (open < 0 || close < open)
        return 0;
    return caption.mid(open + 1, close - open - 1).toInt();
}

double ImportLiczba(const QString& text)
{
    QString digits;
    bool point = false;
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t')
            continue;
        // A sign is taken only before anything else, so "-5" reads as -5 and "5-" reads as 5.
        if (digits.isEmpty() && (c == u'-' || c == u'+')) {
            digits += c;
            continue;
        }
        if (c.isDigit() && c.unicode() < 128) {
            digits += c;
            continue;
        }
        if (c == u'.' && !point) {
            point = true;
            digits += c;
            continue;
        }
        break;
    }
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok ? value : 0.0;
}
