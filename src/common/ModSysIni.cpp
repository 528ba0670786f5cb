/*
 * Reads and writes INI files as lists of lines. readLines decodes a whole file with IniTextDecode,
 * splits it into lines and remembers its line end; sectionRange finds the body of the first
 * section with a matching name, and keyValue parses the lines inside it. IniRead and
 * IniSectionExists read the file afresh on each call. IniWriteSection edits the line list in
 * memory and writes it back whole through QSaveFile, so every write rewrites the entire file.
 */
#include "ModSysIni.h"

#include "Cp1250.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

namespace {

// A file as lines without their line ends, and the line end it uses.
struct IniLines
{
    QStringList lines;
    // Kept when the file has no text, so a new or empty file is written with CR LF.
    QString eol = QStringLiteral("\r\n");
};

// False only when the file cannot be opened; an empty file gives no lines and the default line
// end.
bool readLines(const QString& fileName, IniLines& out)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = IniTextDecode(file.readAll());
    if (text.isEmpty())
        return true;
    // CR LF is chosen when it appears anywhere or when there is no LF at all; only a file with LF
    // and no CR LF keeps LF.
    out.eol = text.contains(QLatin1String("\r\n")) || !text.contains(QLatin1Char('\n'))
                  ? QStringLiteral("\r\n")
                  : QStringLiteral("\n");
    // Splitting "a\r\nb\r\n" gives "a\r", "b\r" and "": the CRs are chopped below and the empty
    // entry after the last line end is dropped.
    out.lines = text.split(QLatin1Char('\n'));
    for (QString& line : out.lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (out.lines.last().isEmpty())
        out.lines.removeLast();
    return true;
}

// The name of a "[section]" line, or a null string for any other line.
QString sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    // A missing ']' keeps the rest of the line, so "[Main" names Main.
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Key and value of a "key=value" line; false for any other line.
bool keyValue(const QString& line, QString& key, QString& value)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    key = line.left(eq).trimmed();
    // A key beginning with ';' marks a comment line, so "; x=1" is no pair.
    if (key.isEmpty() || key.startsWith(QLatin1Char(';')))
        return false;
    value = line.mid(eq + 1).trimmed();
    // The size check keeps a lone quote as the value; "'abc'" becomes abc, while a value opened
    // and closed by different quotes stays as it is.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return true;
}

// First and one-past-last line of a section's body; first = -1 when the section is missing.
QPair<qsizetype, qsizetype> sectionRange(const QStringList& lines, const QString& section)
{
    // Only the first section with the name counts; a later duplicate is never read or written.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = sectionName(lines.at(i));
        if (name.isNull() || !sameName(name, section))
            continue;
        qsizetype end = i + 1;
        // The body runs up to the next section line or the end of the file, comment and blank
        // lines included.
        while (end < lines.size() && sectionName(lines.at(end)).isNull())
            ++end;
        return {i + 1, end};
    }
    return {-1, -1};
}

QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

QString IniTextDecode(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // A single pass over all the bytes: any invalid UTF-8 sequence switches the whole file to
    // Windows-1250.
    if (utf8.hasError())
        return cp1250::Dekoduj(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QString IniRead(const QString& fileName, const QString& section, const QString& key,
                const QString& defaultText)
{
    IniLines ini;
    if (!readLines(fileName, ini))
        return defaultText;
    const auto [first, end] = sectionRange(ini.lines, section);
    for (qsizetype i = first; first >= 0 && i < end; ++i) {
        QString k, v;
        if (keyValue(ini.lines.at(i), k, v) && sameName(k, key))
            return v;
    }
    return defaultText;
}

bool IniSectionExists(const QString& fileName, const QString& section)
{
    IniLines ini;
    return readLines(fileName, ini) && sectionRange(ini.lines, section).first >= 0;
}

bool IniWriteSection(const QString& fileName, const QString& section,
                     const QList<QPair<QString, QString>>& values)
{
    IniLines ini;
    // A missing file starts from no lines; an existing file that cannot be read aborts before
    // anything is written.
    if (QFile::exists(fileName) && !readLines(fileName, ini))
        return false;
    auto [first, end] = sectionRange(ini.lines, section);
    if (first < 0) {
        ini.lines << QLatin1Char('[') + oneLine(section) + QLatin1Char(']');
        // The new section's body starts empty, just after its header.
        first = end = ini.lines.size();
    }
    // Values are applied in order, so a key given twice ends with its later value, which replaces
    // the line the first one wrote.
    for (const auto& [rawKey, rawValue] : values) {
        const QString key = oneLine(rawKey).trimmed();
        const QString line = key + QLatin1Char('=') + oneLine(rawValue);
        bool replaced = false;
        for (qsizetype i = first; i < end; ++i) {
            QString k, v;
            if (keyValue(ini.lines.at(i), k, v) && sameName(k, key)) {
                ini.lines[i] = line;
                replaced = true;
                break;
            }
        }
        if (replaced)
            continue;
        // After the section's last non-blank line.
        qsizetype at = end;
        // Trailing blank lines stay after the new key, keeping the gap before the next section.
        while (at > first && ini.lines.at(at - 1).trimmed().isEmpty())
            --at;
        ini.lines.insert(at, line);
        // end grows with each insert so that later keys in values still find the lines added here.
        ++end;
    }

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Always UTF-8, with a line end after the last line, whatever encoding the file was read in.
    const QByteArray bytes = (ini.lines.join(ini.eol) + ini.eol).toUtf8();
    // A short write or a failed commit returns false; QSaveFile replaces the file only on commit,
    // so otherwise the old file stays.
    return file.write(bytes) == bytes.size() && file.commit();
}
