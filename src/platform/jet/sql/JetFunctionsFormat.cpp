// Format: numbers, dates and named formats as VB gives them.
#include "JetFunctionValues.h"
#include "JetSql.h"
#include "JetSqlInternal.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <iterator>

namespace jet::detail {

namespace {

// Number with a pattern such as "0", "0.00", "#,##0.00", "0%", "000".
QString formatNumber(double d, const QString& pattern)
{
    // Sections are split on ';'. A negative value uses the second section with its sign dropped,
    // since that section writes its own sign: -5 with "0;(0)" gives "(5)". Zero uses the third
    // section only when there are three or more; otherwise the first section applies.
    QString pat = pattern;
    QStringList sections = pat.split(QLatin1Char(';'));
    if (sections.size() > 1 && d < 0) {
        pat = sections[1];
        d = -d;
    } else if (sections.size() > 2 && d == 0) {
        pat = sections[2];
    } else {
        pat = sections[0];
    }
    const int firstDigit = int(pat.indexOf(QRegularExpression(QStringLiteral("[0#]"))));
    // A section with no 0 or # placeholder is returned as literal text.
    if (firstDigit < 0)
        return pat;
    int lastDigit = firstDigit;
    // The core is the unbroken run of 0, #, ',' and '.' starting at the first placeholder. Text
    // before it becomes the prefix and text after it the suffix.
    for (int i = firstDigit; i < pat.size(); ++i) {
        const QChar ch = pat[i];
        if (ch == QLatin1Char('0') || ch == QLatin1Char('#') || ch == QLatin1Char(',') ||
            ch == QLatin1Char('.'))
            lastDigit = i;
        else
            break;
    }
    const QString prefix = pat.left(firstDigit);
    QString suffix = pat.mid(lastDigit + 1);
    const QString core = pat.mid(firstDigit, lastDigit - firstDigit + 1);
    const bool percent = suffix.contains(QLatin1Char('%'));
    // A '%' in the suffix scales the value, so 0.125 with "0.00%" gives "12,50%".
    if (percent)
        d *= 100;
    const int point = int(core.indexOf(QLatin1Char('.')));
    const QString intPart = point < 0 ? core : core.left(point);
    const QString fracPart = point < 0 ? QString() : core.mid(point + 1);
    const bool grouping = intPart.contains(QLatin1Char(','));
    // Zeros before the point set the minimum integer digits. Zeros after it set the minimum
    // decimals, and zeros plus '#' set the maximum: "#,##0.0#" gives grouping, 1, 1 and 2.
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int minFrac = int(fracPart.count(QLatin1Char('0')));
    const int maxFrac = int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    const bool negative = d < 0;
    // Rounds at maxFrac places, halves away from zero, and prints exactly that many decimals.
    const double r = std::round(std::fabs(d) * std::pow(10.0, maxFrac)) / std::pow(10.0, maxFrac);
    QString digits = QString::number(r, 'f', maxFrac);
    QString ip = maxFrac > 0 ? digits.section(QLatin1Char('.'), 0, 0) : digits;
    QString fp = maxFrac > 0 ? digits.section(QLatin1Char('.'), 1, 1) : QString();
    // Trailing zeros are trimmed down to minFrac, so 2.5 with "0.0#" prints "2.50" and keeps
    // "2.5".
    while (fp.size() > minFrac && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    // With no '0' before the point, a lone zero integer part is dropped: 0.5 with "#.00" gives
    // ",50".
    if (ip == QLatin1String("0") && minInt == 0)
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend(QLatin1Char('0'));
    if (grouping) {
        // Groups of three are inserted from the right with non-breaking spaces, so 1234567 gives
        // "1 234 567".
        for (int i = int(ip.size()) - 3; i > 0; i -= 3)
            ip.insert(i, QChar(0x00A0));
    }
    QString out = ip;
    // The decimal separator is always the Polish comma, whatever the pattern uses.
    if (!fp.isEmpty())
        out += QLatin1Char(',') + fp;
    // A minus is added only for one-section patterns: -1234.5 with "#,##0.00" gives "-1 234,50".
    return (negative && sections.size() < 2 ? QStringLiteral("-") : QString()) + prefix + out + suffix;
}

// Date with a VB pattern: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss, "/" the date separator.
QString formatDate(const QDateTime& dt, const QString& pattern)
{
    // Day and month names come from the Polish locale.
    const QLocale pl(QLocale::Polish, QLocale::Poland);
    QString out;
    const int n = int(pattern.size());
    bool afterHour = false;
    for (int i = 0; i < n;) {
        const QChar ch = pattern[i];
        const QChar lower = ch.toLower();
        // run counts consecutive copies of the same letter, case-insensitively, so "DD" and "dd"
        // both give 2.
        int run = 1;
        while (i + run < n && pattern[i + run].toLower() == lower)
            ++run;
        // Quoted text is copied literally up to the closing quote, or to the end if there is none.
        // A backslash copies the next character literally.
        if (ch == QLatin1Char('"')) {
            const int end = int(pattern.indexOf(QLatin1Char('"'), i + 1));
            out += pattern.mid(i + 1, (end < 0 ? n : end) - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (ch == QLatin1Char('\\') && i + 1 < n) {
            out += pattern[i + 1];
            i += 2;
            continue;
        }
        if (lower == QLatin1Char('d')) {
            // One 'd' gives the day unpadded, two give it zero-padded, three the short weekday
            // name, and four or more the long name.
            if (run == 1)
                out += QString::number(dt.date().day());
            else if (run == 2)
                out += QStringLiteral("%1").arg(dt.date().day(), 2, 10, QLatin1Char('0'));
            else if (run == 3)
                out += pl.dayName(dt.date().dayOfWeek(), QLocale::ShortFormat);
            else
                out += pl.dayName(dt.date().dayOfWeek(), QLocale::LongFormat);
        } else if (lower == QLatin1Char('m')) {
            // After an 'h' run, with ':' allowed in between, 'm' or 'mm' means minutes, so "hh:mm"
            // gives hour and minute. Otherwise 'm' is the month: 1–2 letters numeric, 3 the short
            // name, 4 or more the standalone long name.
            if (afterHour && run <= 2) {
                out += run == 1 ? QString::number(dt.time().minute())
                                : QStringLiteral("%1").arg(dt.time().minute(), 2, 10, QLatin1Char('0'));
            } else if (run == 1) {
                out += QString::number(dt.date().month());
            } else if (run == 2) {
                out += QStringLiteral("%1").arg(dt.date().month(), 2, 10, QLatin1Char('0'));
            } else if (run == 3) {
                out += pl.monthName(dt.date().month(), QLocale::ShortFormat);
            } else {
                out += pl.standaloneMonthName(dt.date().month(), QLocale::LongFormat);
            }
        } else if (lower == QLatin1Char('y')) {
            // One or two 'y' give the two-digit year (2005 gives "05"); three or more give the
            // full year.
            out += run <= 2 ? QStringLiteral("%1").arg(dt.date().year() % 100, 2, 10, QLatin1Char('0'))
                            : QString::number(dt.date().year());
        } else if (lower == QLatin1Char('h')) {
            out += run == 1 ? QString::number(dt.time().hour())
                            : QStringLiteral("%1").arg(dt.time().hour(), 2, 10, QLatin1Char('0'));
        } else if (lower == QLatin1Char('n')) {
            out += run == 1 ? QString::number(dt.time().minute())
                            : QStringLiteral("%1").arg(dt.time().minute(), 2, 10, QLatin1Char('0'));
        } else if (lower == QLatin1Char('s')) {
            out += run == 1 ? QString::number(dt.time().second())
                            : QStringLiteral("%1").arg(dt.time().second(), 2, 10, QLatin1Char('0'));
        } else if (ch == QLatin1Char('/')) {
            // Each '/' becomes a '.', so "dd/mm/yyyy" gives e.g. "05.03.2024".
            out += QString(QLatin1Char('.')).repeated(run);
        } else {
            // Any other character, such as ':' or '-', is copied as it stands.
            out += pattern.mid(i, run);
        }
        // "m" right after an hour (":" between allowed) means minutes.
        if (lower == QLatin1Char('h'))
            afterHour = true;
        else if (ch != QLatin1Char(':'))
            afterHour = false;
        i += run;
    }
    return out;
}

bool hasDateTokens(const QString& pattern)
{
    // Matches any date or time letter, in either case.
    static const QRegularExpression re(QStringLiteral("[dDmMyYhHnNsS]"));
    return pattern.contains(re);
}

QString formatValue(Val* v, const QString& fmt)
{
    // Named formats are matched trimmed and lower-cased; a literal pattern keeps the trimmed text
    // with its case.
    const QString f = fmt.trimmed();
    const QString named = f.toLower();
    const int type = sqlite3_value_type(v);
    double d = 0;
    QDateTime dt;
    if (type == SQLITE_TEXT) {
        QDate sd;
        QTime st;
        // Text that parseStamp reads becomes a date and, through the test below, is not also taken
        // as a number.
        if (parseStamp(rawText(v), &sd, &st))
            dt = QDateTime(sd, st, Qt::UTC);
    }
    // Integers and floats are always numeric. Text is numeric only when it is not a stamp and
    // parseNumber accepts it.
    const bool numeric = (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
                             ? numberOf(v, &d)
                             : (type == SQLITE_TEXT && !dt.isValid() && parseNumber(rawText(v), &d));
    // An empty format gives the plain text form, as textOf does.
    if (f.isEmpty())
        return textOf(v);
    // The Boolean, numeric and currency names apply only to numbers; any other value falls back to
    // its text.
    if (named == QLatin1String("yes/no"))
        return numeric ? (d != 0 ? QStringLiteral("Tak") : QStringLiteral("Nie")) : textOf(v);
    if (named == QLatin1String("true/false"))
        return numeric ? (d != 0 ? QStringLiteral("Prawda") : QStringLiteral("Fałsz")) : textOf(v);
    if (named == QLatin1String("on/off"))
        return numeric ? (d != 0 ? QStringLiteral("Wł") : QStringLiteral("Wył")) : textOf(v);
    if (named == QLatin1String("general number"))
        return numeric ? numberToText(d) : textOf(v);
    if (named == QLatin1String("fixed"))
        return numeric ? formatNumber(d, QStringLiteral("0.00")) : textOf(v);
    if (named == QLatin1String("standard"))
        return numeric ? formatNumber(d, QStringLiteral("#,##0.00")) : textOf(v);
    if (named == QLatin1String("currency"))
        return numeric ? formatNumber(d, QStringLiteral("#,##0.00")) + QStringLiteral(" zł") : textOf(v);
    if (named == QLatin1String("percent"))
        return numeric ? formatNumber(d, QStringLiteral("0.00%")) : textOf(v);
    // '>', '<' and '@' act on the text form of a value of any type.
    if (f == QLatin1String(">"))
        return textOf(v).toUpper();
    if (f == QLatin1String("<"))
        return textOf(v).toLower();
    if (f == QLatin1String("@"))
        return textOf(v);
    // A number becomes a serial date only when the pattern has date letters and no 0 or #
    // placeholders. So 45000 with "dd/mm/yyyy" is a date, but with "0.00" it stays a number.
    if (!dt.isValid() && type != SQLITE_TEXT && numeric && hasDateTokens(f) &&
        !f.contains(QLatin1Char('0')) && !f.contains(QLatin1Char('#')))
        dt = fromSerial(d);
    // Text that is neither a stamp nor a number is tried as a typed date, but only under a pattern
    // with date letters.
    if (!dt.isValid() && type == SQLITE_TEXT && !numeric && hasDateTokens(f))
        dt = parseUserDate(rawText(v));
    if (dt.isValid()) {
        // General Date leaves out the time when it is exactly midnight.
        if (named == QLatin1String("general date"))
            return formatDate(dt, dt.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy")
                                                           : QStringLiteral("dd/mm/yyyy hh:nn:ss"));
        if (named == QLatin1String("short date"))
            return formatDate(dt, QStringLiteral("dd/mm/yyyy"));
        if (named == QLatin1String("medium date"))
            return formatDate(dt, QStringLiteral("dd-mmm-yy"));
        // Long Date uses Qt's own date pattern with the Polish locale instead of formatDate.
        if (named == QLatin1String("long date"))
            return QLocale(QLocale::Polish, QLocale::Poland)
                .toString(dt.date(), QStringLiteral("d MMMM yyyy"));
        if (named == QLatin1String("long time"))
            return formatDate(dt, QStringLiteral("hh:nn:ss"));
        if (named == QLatin1String("short time"))
            return formatDate(dt, QStringLiteral("hh:nn"));
        // Medium Time gives the same output as Short Time.
        if (named == QLatin1String("medium time"))
            return formatDate(dt, QStringLiteral("hh:nn"));
        // Any other format on a date is read as a VB date pattern by formatDate.
        return formatDate(dt, f);
    }
    // What is neither a date nor a number falls back to its text form.
    if (numeric)
        return formatNumber(d, f);
    return textOf(v);
}

void fnFormat(Ctx* c, int n, Val** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    // A missing or NULL format becomes empty, which gives the value's plain text.
    const QString fmt = n > 1 && !isNull(a[1]) ? textOf(a[1]) : QString();
    resultText(c, formatValue(a[0], fmt));
}

} // namespace

void registerFormatFunctions(sqlite3* db)
{
    // Registered with one and with two arguments, so the format may be left out.
    static const FunctionDef defs[] = {
        {"jet_format", 1, fnFormat, true},
        {"jet_format", 2, fnFormat, true},
    };
    registerDefs(db, defs, int(std::size(defs)));
}

} // namespace jet::detail
