#include "ModSysIni.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

namespace {

// Windows-1250 for the bytes 0x80 to 0xFF; the five unassigned bytes keep their own value.
constexpr char16_t Cp1250High[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

QString decodeCp1250(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text += b < 0x80 ? QChar(b) : QChar(Cp1250High[b - 0x80]);
    }
    return text;
}

// A file as lines without their line ends, and the line end it uses.
struct IniLines
{
    QStringList lines;
    QString eol = QStringLiteral("\r\n");
};

bool readLines(const QString& fileName, IniLines& out)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = IniTextDecode(file.readAll());
    if (text.isEmpty())
        return true;
    out.eol = text.contains(QLatin1String("\r\n")) || !text.contains(QLatin1Char('\n'))
                  ? QStringLiteral("\r\n")
                  : QStringLiteral("\n");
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
    if (key.isEmpty() || key.startsWith(QLatin1Char(';')))
        return false;
    value = line.mid(eq + 1).trimmed();
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return true;
}

// First and one-past-last line of a section's body; first = -1 when the section is missing.
QPair<qsizetype, qsizetype> sectionRange(const QStringList& lines, const QString& section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = sectionName(lines.at(i));
        if (name.isNull() || !sameName(name, section))
            continue;
        qsizetype end = i + 1;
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
    if (utf8.hasError())
        return decodeCp1250(bytes);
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
    if (QFile::exists(fileName) && !readLines(fileName, ini))
        return false;
    auto [first, end] = sectionRange(ini.lines, section);
    if (first < 0) {
        ini.lines << QLatin1Char('[') + oneLine(section) + QLatin1Char(']');
        first = end = ini.lines.size();
    }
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
        while (at > first && ini.lines.at(at - 1).trimmed().isEmpty())
            --at;
        ini.lines.insert(at, line);
        ++end;
    }

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = (ini.lines.join(ini.eol) + ini.eol).toUtf8();
    return file.write(bytes) == bytes.size() && file.commit();
}
