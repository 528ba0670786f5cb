// The Jet functions, LIKE and the Polish collation as SQLite functions.
#include "JetSql.h"
#include "JetSqlInternal.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <sqlite3.h>
#include <unicode/ucnv.h>

#include <cmath>
#include <limits>

namespace jet::detail {

namespace {

using Ctx = sqlite3_context;
using Val = sqlite3_value;

// The date that time-only results (Time, TimeValue) are placed on.
const QDate kZeroDate(1899, 12, 30);

bool isNull(Val* v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

QString rawText(Val* v)
{
    // text16 is read before bytes16 so that the byte count is of the UTF-16 form; halving it gives
    // the QChar count. A NULL value yields a null QString.
    const void* p = sqlite3_value_text16(v);
    const int bytes = sqlite3_value_bytes16(v);
    return p ? QString(reinterpret_cast<const QChar*>(p), bytes / 2) : QString();
}

// Polish decimal comma, no grouping; whole numbers without decimals.
QString numberToText(double d, QChar point = QLatin1Char(','))
{
    // Whole values below 1e15 print without decimals: 3.0 gives "3" and 2.5 gives "2,5". Other
    // values use 15 significant digits with point as the decimal mark.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    QString s = QString::number(d, 'g', 15);
    s.replace(QLatin1Char('.'), point);
    return s;
}

// The text form of a value as '&' and CStr give it.
QString textOf(Val* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return numberToText(sqlite3_value_double(v));
    case SQLITE_BLOB:
        // Blob bytes are decoded as UTF-8.
        return QString::fromUtf8(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default:
        return rawText(v);
    }
}

bool parseNumber(const QString& text, double* out)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    bool ok = false;
    // The plain C form is tried first. Only when it fails is ',' taken as the decimal mark and
    // plain and no-break spaces removed, so "1 234,5" reads as 1234.5. Blank text is not a number,
    // and out is left unchanged.
    double d = s.toDouble(&ok);
    if (!ok) {
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        s.remove(QChar(0x00A0));
        s.remove(QLatin1Char(' '));
        d = s.toDouble(&ok);
    }
    if (ok)
        *out = d;
    return ok;
}

bool numberOf(Val* v, double* out)
{
    // NULL and blobs are never numbers; text counts only when parseNumber accepts it.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        *out = double(sqlite3_value_int64(v));
        return true;
    case SQLITE_FLOAT:
        *out = sqlite3_value_double(v);
        return true;
    case SQLITE_TEXT:
        return parseNumber(rawText(v), out);
    default:
        return false;
    }
}

QDateTime dateOf(Val* v)
{
    // Numbers are serial dates read through fromSerial, and text goes through parseUserDate.
    // Anything else is an invalid QDateTime, which resultDate reports as 3464.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return fromSerial(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return parseUserDate(rawText(v));
    default:
        return QDateTime();
    }
}

void resultText(Ctx* c, const QString& s)
{
    // The length is in bytes, two per QChar, and SQLITE_TRANSIENT makes SQLite copy them before s
    // is destroyed.
    sqlite3_result_text16(c, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
}

void resultDate(Ctx* c, const QDateTime& dt)
{
    if (!dt.isValid()) {
        // JetNumberForSqlite turns the "jet:3464" message back into error 3464, the type mismatch.
        sqlite3_result_error(c, "jet:3464", -1);
        return;
    }
    resultText(c, DateToStorage(dt));
}

void resultNumber(Ctx* c, double d)
{
    // Whole results below 9e15 are returned as integers: 4.0 becomes 4, while 4.5 stays a double.
    // Such values are under 2^53, so the double holds them exactly.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15)
        sqlite3_result_int64(c, qint64(d));
    else
        sqlite3_result_double(c, d);
}

void mismatch(Ctx* c)
{
    sqlite3_result_error(c, "jet:3464", -1);
}

// ---------------------------------------------------------------------------------------------------

void fnCat(Ctx* c, int n, Val** a)
{
    // Works on UTF-8 directly: texts are joined as they are stored.
    thread_local QByteArray out;
    // The buffer is kept per thread and cleared on each call. The result is copied with
    // SQLITE_TRANSIENT, so the next call may reuse the buffer.
    out.clear();
    bool anyValue = false;
    for (int i = 0; i < n; ++i) {
        switch (sqlite3_value_type(a[i])) {
        // NULL arguments are skipped, so jet_cat('a', NULL, 2) gives 'a2'. The result is NULL only
        // when every argument is NULL.
        case SQLITE_NULL:
            continue;
        case SQLITE_TEXT:
            out.append(reinterpret_cast<const char*>(sqlite3_value_text(a[i])), sqlite3_value_bytes(a[i]));
            break;
        default:
            // Numbers are joined in textOf's form, so 2.5 is added as "2,5".
            out.append(textOf(a[i]).toUtf8());
            break;
        }
        anyValue = true;
    }
    if (!anyValue)
        sqlite3_result_null(c);
    else
        sqlite3_result_text(c, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

bool truth(Val* v)
{
    // NULL and non-numeric text count as false. Any nonzero number, including the text "-1",
    // counts as true.
    double d = 0;
    return !isNull(v) && numberOf(v, &d) && d != 0;
}

void fnIif(Ctx* c, int, Val** a)
{
    // SQLite has already evaluated both branches as arguments; only the chosen value is passed on.
    sqlite3_result_value(c, truth(a[0]) ? a[1] : a[2]);
}

void fnNz(Ctx* c, int n, Val** a)
{
    // With one argument a NULL becomes empty text; with two it becomes the second argument.
    if (!isNull(a[0]))
        sqlite3_result_value(c, a[0]);
    else if (n > 1)
        sqlite3_result_value(c, a[1]);
    else
        sqlite3_result_text(c, "", 0, SQLITE_STATIC);
}

void fnLen(Ctx* c, int, Val** a)
{
    // The length is of textOf's form in UTF-16 units, so the number 2.5 has length 3.
    if (isNull(a[0]))
        sqlite3_result_null(c);
    else
        sqlite3_result_int64(c, textOf(a[0]).size());
}

void fnLeft(Ctx* c, int, Val** a)
{
    if (isNull(a[0]) || isNull(a[1]))
        return sqlite3_result_null(c);
    // A negative count is a type mismatch, and a count beyond the text returns all of it.
    const qint64 k = sqlite3_value_int64(a[1]);
    if (k < 0)
        return mismatch(c);
    resultText(c, textOf(a[0]).left(k));
}

void fnRight(Ctx* c, int, Val** a)
{
    if (isNull(a[0]) || isNull(a[1]))
        return sqlite3_result_null(c);
    const qint64 k = sqlite3_value_int64(a[1]);
    if (k < 0)
        return mismatch(c);
    resultText(c, textOf(a[0]).right(k));
}

void fnMid(Ctx* c, int n, Val** a)
{
    if (isNull(a[0]) || isNull(a[1]))
        return sqlite3_result_null(c);
    const qint64 start = sqlite3_value_int64(a[1]);
    // start is 1-based and must be at least 1; a start past the end gives empty text. A NULL
    // length takes the rest of the text.
    if (start < 1)
        return mismatch(c);
    const QString s = textOf(a[0]);
    if (n > 2 && !isNull(a[2])) {
        const qint64 len = sqlite3_value_int64(a[2]);
        if (len < 0)
            return mismatch(c);
        return resultText(c, s.mid(start - 1, len));
    }
    resultText(c, s.mid(start - 1));
}

void fnInstr(Ctx* c, int n, Val** a)
{
    int first = 0;
    qint64 start = 1;
    // With three or four arguments the first is the start position, which moves the text and the
    // sought string one place right. With two arguments the search starts at 1.
    if (n >= 3) {
        if (isNull(a[0]))
            return sqlite3_result_null(c);
        start = sqlite3_value_int64(a[0]);
        first = 1;
    }
    if (isNull(a[first]) || isNull(a[first + 1]))
        return sqlite3_result_null(c);
    // The search ignores case unless a fourth argument equal to 0 asks for a binary comparison.
    const Qt::CaseSensitivity cs =
        (n == 4 && sqlite3_value_int(a[3]) == 0) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString s = textOf(a[first]);
    const QString f = textOf(a[first + 1]);
    if (start < 1)
        return mismatch(c);
    // A start one past the end is still searched, where it can match an empty string; any later
    // start gives 0.
    if (start > s.size() + 1) {
        sqlite3_result_int(c, 0);
        return;
    }
    // indexOf is 0-based and returns -1 when the string is absent, so +1 gives a 1-based position
    // or 0: searching "abcabc" for "b" from 3 gives 5.
    sqlite3_result_int64(c, s.indexOf(f, start - 1, cs) + 1);
}

template <int Mode> void fnTrim(Ctx* c, int, Val** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    QString s = textOf(a[0]);
    int b = 0;
    int e = int(s.size());
    // Mode 0 trims both ends, 1 only the start and 2 only the end. Only the ASCII space is
    // removed, not tabs.
    if (Mode != 2)
        while (b < e && s[b] == QLatin1Char(' '))
            ++b;
    if (Mode != 1)
        while (e > b && s[e - 1] == QLatin1Char(' '))
            --e;
    resultText(c, s.mid(b, e - b));
}

void fnUcase(Ctx* c, int, Val** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    resultText(c, textOf(a[0]).toUpper());
}

void fnLcase(Ctx* c, int, Val** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    resultText(c, textOf(a[0]).toLower());
}

// VB Val: the leading number of a text, blanks ignored; 0 when there is none.
double valOf(const QString& text)
{
    // All blanks are dropped first, so "1 2 3abc" reads as 123.
    QString s;
    for (QChar ch : text) {
        if (ch != QLatin1Char(' ') && ch != QLatin1Char('\t') && ch != QLatin1Char('\n') &&
            ch != QLatin1Char('\r'))
            s += ch;
    }
    // The &H and &O prefixes read hex or octal digits up to the first character that is invalid in
    // that base: "&H1FZ" gives 31, and no digits give 0.
    if (s.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) ||
        s.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        const int base = s[1].toUpper() == QLatin1Char('H') ? 16 : 8;
        int i = 2;
        while (i < s.size() && s[i].isLetterOrNumber()) {
            bool ok = false;
            QString(s[i]).toInt(&ok, base);
            if (!ok)
                break;
            ++i;
        }
        return double(s.mid(2, i - 2).toLongLong(nullptr, base));
    }
    int i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    // Only ASCII digits count here, with an optional sign and one decimal point followed by its
    // digits.
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128)
        ++i;
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128)
            ++i;
    }
    if (i < s.size() && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E') || s[i] == QLatin1Char('d') ||
                         s[i] == QLatin1Char('D'))) {
        int k = i + 1;
        if (k < s.size() && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-')))
            ++k;
        if (k < s.size() && s[k].isDigit()) {
            while (k < s.size() && s[k].isDigit())
                ++k;
            s[i] = QLatin1Char('e');
            i = k;
        }
    }
    bool ok = false;
    const double d = s.left(i).toDouble(&ok);
    return ok ? d : 0;
}

void fnVal(Ctx* c, int, Val** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    const int t = sqlite3_value_type(a[0]);
    // Numbers pass through unchanged; only other values are read with valOf.
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
        return sqlite3_result_value(c, a[0]);
    resultNumber(c, valOf(textOf(a[0])));
}

void fnStr(Ctx* c, int, Val** a)
{
    double d = 0;
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    if (!numberOf(a[0], &d))
        return mismatch(c);
    const QString s = numberToText(d, QLatin1Char('.'));
    // Non-negative numbers get a leading space in place of a sign and use a point as the decimal
    // mark: 2.5 gives " 2.5", and -3 gives "-3".
    resultText(c, d >= 0 ? QLatin1Char(' ') + s : s);
}

void fnCstr(Ctx* c, int, Val** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    // Unlike Str, this adds no sign space and uses a comma as the decimal mark.
    resultText(c, textOf(a[0]));
}

template <int Kind> void fnConvert(Ctx* c, int, Val** a)
{
    // Kind: 0 CLng, 1 CInt, 2 CDbl, 3 CSng, 4 CCur, 5 CBool
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    double d = 0;
    // Text that is not a number may still be True (-1) or False (0) in any letter case. Any other
    // text is a type mismatch.
    if (!numberOf(a[0], &d)) {
        const QString s = textOf(a[0]).trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            d = -1;
        else if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            d = 0;
        else
            return mismatch(c);
    }
    switch (Kind) {
    case 0:
    case 1: {
        // CLng and CInt round with bankersRound and then check the range. CInt allows -32768 to
        // 32767, so 40000 raises jet:3349 (overflow); CLng allows -2147483648 to 2147483647.
        const double r = bankersRound(d);
        const double lim = Kind == 0 ? 2147483648.0 : 32768.0;
        if (r < -lim || r > lim - 1) {
            sqlite3_result_error(c, "jet:3349", -1);
            return;
        }
        sqlite3_result_int64(c, qint64(r));
        return;
    }
    case 2:
    case 3:
        // CSng returns the same double as CDbl, without narrowing it to float.
        sqlite3_result_double(c, d);
        return;
    case 4:
        // CCur keeps four decimal places.
        sqlite3_result_double(c, bankersRound(d, 4));
        return;
    default:
        // CBool gives -1 for any nonzero value and 0 for zero.
        sqlite3_result_int(c, d != 0 ? -1 : 0);
        return;
    }
}

UConverter* cp1250()
{
    // Opened on the first call and kept for the rest of the process. It is null when ICU cannot
    // open the code page, and then Chr and Asc use plain UTF-16 codes.
    static UConverter* conv = [] {
        UErrorCode st = U_ZERO_ERROR;
        UConverter* cv = ucnv_open("windows-1250", &st);
        return U_SUCCESS(st) ? cv : nullptr;
    }();
    return conv;
}

void fnChr(Ctx* c, int, Val** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    const qint64 code = sqlite3_value_int64(a[0]);
    if (code < 0 || code > 65535)
        return mismatch(c);
    QChar ch = QChar(ushort(code));
    // Codes 128 to 255 are decoded as single windows-1250 bytes. Other codes, and any failed
    // decode, become the UTF-16 unit of that number.
    if (code >= 128 && code < 256 && cp1250()) {
        const char byte = char(code);
        UChar out[2];
        UErrorCode st = U_ZERO_ERROR;
        const int32_t n = ucnv_toUChars(cp1250(), out, 2, &byte, 1, &st);
        if (U_SUCCESS(st) && n == 1)
            ch = QChar(out[0]);
    }
    resultText(c, QString(ch));
}

void fnAsc(Ctx* c, int, Val** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    const QString s = textOf(a[0]);
    if (s.isEmpty())
        return mismatch(c);
    const ushort u = s[0].unicode();
    // A non-ASCII first character is encoded to windows-1250. The converter writes 0x1A for a
    // character the code page lacks, so such a character, like a failed conversion, reports its
    // UTF-16 code.
    if (u >= 128 && cp1250()) {
        char out[4];
        UErrorCode st = U_ZERO_ERROR;
        const UChar in = u;
        const int32_t n = ucnv_fromUChars(cp1250(), out, 4, &in, 1, &st);
        if (U_SUCCESS(st) && n == 1 && out[0] != '\x1a') {
            sqlite3_result_int(c, static_cast<unsigned char>(out[0]));
            return;
        }
    }
    sqlite3_result_int(c, u);
}

void fnDate(Ctx* c, int, Val**)
{
    // Today's local date at midnight, with the local fields put into a UTC QDateTime as in Now and
    // Time.
    resultDate(c, QDateTime(QDate::currentDate(), QTime(0, 0), Qt::UTC));
}

void fnNow(Ctx* c, int, Val**)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Milliseconds are dropped, so the value has whole seconds.
    resultDate(c, QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()),
                            Qt::UTC));
}

void fnTime(Ctx* c, int, Val**)
{
    const QTime t = QTime::currentTime();
    resultDate(c, QDateTime(kZeroDate, QTime(t.hour(), t.minute(), t.second()), Qt::UTC));
}

void fnCdate(Ctx* c, int, Val** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    resultDate(c, dateOf(a[0]));
}

void fnDateValue(Ctx* c, int, Val** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    const QDateTime dt = dateOf(a[0]);
    // Only the date part is kept, with the time set to midnight. An invalid date still reaches
    // resultDate, which raises 3464.
    resultDate(c, dt.isValid() ? QDateTime(dt.date(), QTime(0, 0), Qt::UTC) : dt);
}

void fnTimeValue(Ctx* c, int, Val** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    QDateTime dt = dateOf(a[0]);
    // When dateOf cannot read the value, a bare time in H:mm:ss or H:mm form is tried, for example
    // "7:05". A valid result is placed on kZeroDate.
    if (!dt.isValid()) {
        const QTime t = QTime::fromString(textOf(a[0]).trimmed(), QStringLiteral("H:mm:ss"));
        const QTime t2 = t.isValid() ? t : QTime::fromString(textOf(a[0]).trimmed(), QStringLiteral("H:mm"));
        dt = t2.isValid() ? QDateTime(kZeroDate, t2, Qt::UTC) : QDateTime();
    }
    resultDate(c, dt.isValid() ? QDateTime(kZeroDate, dt.time(), Qt::UTC) : dt);
}

void fnDateSerial(Ctx* c, int, Val** a)
{
    if (isNull(a[0]) || isNull(a[1]) || isNull(a[2]))
        return sqlite3_result_null(c);
    int y = sqlite3_value_int(a[0]);
    // Years 0-29 become 2000-2029 and 30-99 become 1930-1999; any other year is used as given.
    if (y >= 0 && y < 30)
        y += 2000;
    else if (y >= 30 && y < 100)
        y += 1900;
    // Months and days past their range roll over: (2024, 14, 1) is 1 February 2025. Day 0 is the
    // previous month's last day, so (24, 3, 0) is 29 February 2024.
    const QDate d =
        QDate(y, 1, 1).addMonths(sqlite3_value_int(a[1]) - 1).addDays(sqlite3_value_int(a[2]) - 1);
    resultDate(c, QDateTime(d, QTime(0, 0), Qt::UTC));
}

QDateTime addInterval(const QString& iv, qint64 n, const QDateTime& d)
{
    const QString i = iv.toLower();
    if (i == QLatin1String("yyyy"))
        return d.addYears(int(n));
    if (i == QLatin1String("q"))
        return d.addMonths(int(n * 3));
    if (i == QLatin1String("m"))
        return d.addMonths(int(n));
    if (i == QLatin1String("d") || i == QLatin1String("y") || i == QLatin1String("w"))
        return d.addDays(n);
    if (i == QLatin1String("ww"))
        return d.addDays(n * 7);
    if (i == QLatin1String("h"))
        return d.addSecs(n * 3600);
    if (i == QLatin1String("n"))
        return d.addSecs(n * 60);
    if (i == QLatin1String("s"))
        return d.addSecs(n);
    // An unknown interval gives an invalid date, which resultDate in fnDateAdd reports as 3464.
    return QDateTime();
}

void fnDateAdd(Ctx* c, int, Val** a)
{
    if (isNull(a[0]) || isNull(a[1]) || isNull(a[2]))
        return sqlite3_result_null(c);
    const QDateTime d = dateOf(a[2]);
    if (!d.isValid())
        return mismatch(c);
    // The count is read as an integer, so SQLite's conversion truncates a fractional count.
    resultDate(c, addInterval(textOf(a[0]), sqlite3_value_int64(a[1]), d));
}

void fnDateDiff(Ctx* c, int, Val** a)
{
    if (isNull(a[0]) || isNull(a[1]) || isNull(a[2]))
        return sqlite3_result_null(c);
    const QDateTime d1 = dateOf(a[1]);
    const QDateTime d2 = dateOf(a[2]);
    if (!d1.isValid() || !d2.isValid())
        return mismatch(c);
    const QString i = textOf(a[0]).toLower();
    // Hours count crossings of the hour because both times are cut to the hour, so 10:59 to 11:01
    // is 1. Weeks, minutes and seconds divide the elapsed time and truncate toward zero.
    qint64 r = 0;
    // Years, quarters and months count boundaries crossed rather than whole periods: 31 December
    // 2023 to 1 January 2024 is 1 year, 1 quarter and 1 month.
    if (i == QLatin1String("yyyy"))
        r = d2.date().year() - d1.date().year();
    else if (i == QLatin1String("q"))
        r = (d2.date().year() * 4 + (d2.date().month() - 1) / 3) -
            (d1.date().year() * 4 + (d1.date().month() - 1) / 3);
    else if (i == QLatin1String("m"))
        r = (d2.date().year() * 12 + d2.date().month()) - (d1.date().year() * 12 + d1.date().month());
    else if (i == QLatin1String("d") || i == QLatin1String("y"))
        r = d1.date().daysTo(d2.date());
    else if (i == QLatin1String("w") || i == QLatin1String("ww"))
        r = d1.date().daysTo(d2.date()) / 7;
    else if (i == QLatin1String("h"))
        r = (QDateTime(d1.date(), QTime(d1.time().hour(), 0), Qt::UTC)
                 .secsTo(QDateTime(d2.date(), QTime(d2.time().hour(), 0), Qt::UTC))) /
            3600;
    else if (i == QLatin1String("n"))
        r = d1.secsTo(d2) / 60;
    else if (i == QLatin1String("s"))
        r = d1.secsTo(d2);
    else
        return mismatch(c);
    sqlite3_result_int64(c, r);
}

template <int Part> void fnDatePart(Ctx* c, int n, Val** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    const QDateTime d = dateOf(a[0]);
    if (!d.isValid())
        return mismatch(c);
    int r = 0;
    switch (Part) {
    case 0:
        r = d.date().year();
        break;
    case 1:
        r = d.date().month();
        break;
    case 2:
        r = d.date().day();
        break;
    case 3:
        r = d.time().hour();
        break;
    case 4:
        r = d.time().minute();
        break;
    case 5:
        r = d.time().second();
        break;
    default: {
        // Weekday: 1 = Sunday unless a first day (1 Sunday .. 7 Saturday) is given.
        const int first = n > 1 && !isNull(a[1]) ? qBound(1, sqlite3_value_int(a[1]), 7) : 1;
        const int dow = d.date().dayOfWeek() % 7 + 1; // Sunday 1 .. Saturday 7
        // The first day is clamped to 1..7 and counting starts from it. A Monday gives 1 when the
        // first day is 2, and 2 under the default first day of 1.
        r = (dow - first + 7) % 7 + 1;
        break;
    }
    }
    sqlite3_result_int(c, r);
}

void fnIsNull(Ctx* c, int, Val** a)
{
    // VB truth values: -1 for true and 0 for false, as every Is function here returns.
    sqlite3_result_int(c, isNull(a[0]) ? -1 : 0);
}

void fnIsNumeric(Ctx* c, int, Val** a)
{
    double d = 0;
    sqlite3_result_int(c, !isNull(a[0]) && numberOf(a[0], &d) ? -1 : 0);
}

void fnIsDate(Ctx* c, int, Val** a)
{
    // Only text can be a date here; a number, even one that is a valid serial, gives 0.
    sqlite3_result_int(c, sqlite3_value_type(a[0]) == SQLITE_TEXT && dateOf(a[0]).isValid() ? -1 : 0);
}

template <int Kind> void fnNumeric(Ctx* c, int n, Val** a)
{
    // Kind: 0 Int, 1 Fix, 2 Sgn, 3 Round
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    double d = 0;
    if (!numberOf(a[0], &d))
        return mismatch(c);
    switch (Kind) {
    case 0:
        // Int floors and Fix truncates, so -2.5 gives -3 and -2 respectively.
        return resultNumber(c, std::floor(d));
    case 1:
        return resultNumber(c, std::trunc(d));
    case 2:
        return sqlite3_result_int(c, d > 0 ? 1 : (d < 0 ? -1 : 0));
    default: {
        // With no decimals, or NULL decimals, the result is a whole number returned as an integer;
        // with decimals it stays a double.
        const int decimals = n > 1 && !isNull(a[1]) ? sqlite3_value_int(a[1]) : 0;
        const double r = bankersRound(d, decimals);
        if (decimals == 0)
            return resultNumber(c, r);
        return sqlite3_result_double(c, r);
    }
    }
}

void fnSpace(Ctx* c, int, Val** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    // The count is clamped to 0..65535, so a negative count gives empty text.
    resultText(
        c, QString(qBound(qint64(0), qint64(sqlite3_value_int64(a[0])), qint64(65535)), QLatin1Char(' ')));
}

void fnString(Ctx* c, int, Val** a)
{
    if (isNull(a[0]) || isNull(a[1]))
        return sqlite3_result_null(c);
    QChar ch;
    // The character is the first one of a text argument, or a number read as a UTF-16 code. Empty
    // text is a type mismatch.
    if (sqlite3_value_type(a[1]) == SQLITE_TEXT) {
        const QString s = rawText(a[1]);
        if (s.isEmpty())
            return mismatch(c);
        ch = s[0];
    } else {
        ch = QChar(ushort(sqlite3_value_int(a[1])));
    }
    resultText(c, QString(qBound(qint64(0), qint64(sqlite3_value_int64(a[0])), qint64(65535)), ch));
}

void fnStrComp(Ctx* c, int n, Val** a)
{
    if (isNull(a[0]) || isNull(a[1]))
        return sqlite3_result_null(c);
    const QString x = textOf(a[0]);
    const QString y = textOf(a[1]);
    // A third argument of 0 compares UTF-16 code units. Without it, or with any other value,
    // ComparePolish decides; either way the sign is reduced to -1, 0 or 1.
    const bool binary = n > 2 && sqlite3_value_int(a[2]) == 0;
    const int r = binary ? x.compare(y) : ComparePolish(x, y);
    sqlite3_result_int(c, r < 0 ? -1 : (r > 0 ? 1 : 0));
}

// ---------------------------------------------------------------------------------------------------
// Format

// Number with a pattern such as "0", "0.00", "#,##0.00", "0%", "000".
QString formatNumber(double d, const QString& pattern)
{
    QString pat = pattern;
    // Up to three ';' sections apply to positive, negative and zero values. A negative value uses
    // the second section with its sign removed, so no minus is printed; with a single section the
    // minus is prepended instead.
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
    // A pattern without a 0 or # placeholder is returned as literal text, whatever the value.
    if (firstDigit < 0)
        return pat;
    // The core is the run of 0, #, ',' and '.' that starts at the first placeholder; the text
    // before and after it is copied literally.
    int lastDigit = firstDigit;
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
    // A % after the core scales the value by 100: 0.125 with "0.0%" gives "12,5%".
    if (percent)
        d *= 100;
    const int point = int(core.indexOf(QLatin1Char('.')));
    const QString intPart = point < 0 ? core : core.left(point);
    const QString fracPart = point < 0 ? QString() : core.mid(point + 1);
    const bool grouping = intPart.contains(QLatin1Char(','));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int minFrac = int(fracPart.count(QLatin1Char('0')));
    // 0 places are always shown, while # places are shown only when they are not trailing zeros:
    // "0.##" prints 3 as "3" and 2.5 as "2,5".
    const int maxFrac = int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    const bool negative = d < 0;
    // Rounds half away from zero at the last allowed place before printing.
    const double r = std::round(std::fabs(d) * std::pow(10.0, maxFrac)) / std::pow(10.0, maxFrac);
    QString digits = QString::number(r, 'f', maxFrac);
    QString ip = maxFrac > 0 ? digits.section(QLatin1Char('.'), 0, 0) : digits;
    QString fp = maxFrac > 0 ? digits.section(QLatin1Char('.'), 1, 1) : QString();
    while (fp.size() > minFrac && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    // When the pattern has no 0 before the point, a zero integer part disappears: "#.##" prints
    // 0.5 as ",5".
    if (ip == QLatin1String("0") && minInt == 0)
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend(QLatin1Char('0'));
    // Grouping inserts a no-break space every three digits from the right, so "#,##0.00" prints
    // 1234.5 as 1 234,50.
    if (grouping) {
        for (int i = int(ip.size()) - 3; i > 0; i -= 3)
            ip.insert(i, QChar(0x00A0));
    }
    QString out = ip;
    if (!fp.isEmpty())
        out += QLatin1Char(',') + fp;
    return (negative && sections.size() < 2 ? QStringLiteral("-") : QString()) + prefix + out + suffix;
}

// Date with a VB pattern: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss, "/" the date separator.
QString formatDate(const QDateTime& dt, const QString& pattern)
{
    const QLocale pl(QLocale::Polish, QLocale::Poland);
    QString out;
    const int n = int(pattern.size());
    bool afterHour = false;
    // Letters are read in runs of one letter in either case, so "DD" acts like "dd". A quoted part
    // is copied without its quotes, and a backslash copies the character after it.
    for (int i = 0; i < n;) {
        const QChar ch = pattern[i];
        const QChar lower = ch.toLower();
        int run = 1;
        while (i + run < n && pattern[i + run].toLower() == lower)
            ++run;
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
            if (run == 1)
                out += QString::number(dt.date().day());
            else if (run == 2)
                out += QStringLiteral("%1").arg(dt.date().day(), 2, 10, QLatin1Char('0'));
            else if (run == 3)
                out += pl.dayName(dt.date().dayOfWeek(), QLocale::ShortFormat);
            else
                out += pl.dayName(dt.date().dayOfWeek(), QLocale::LongFormat);
        } else if (lower == QLatin1Char('m')) {
            // One or two m right after an hour mean minutes, so "hh:mm" gives minutes while
            // "dd/mm" gives the month. mmm is the short month name, and mmmm the standalone long
            // name.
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
            // One or two y give the last two digits of the year; three or more give the full year.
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
            // Each '/' becomes '.', so "dd/mm/yyyy" on 5 March 2024 gives "05.03.2024".
            out += QString(QLatin1Char('.')).repeated(run);
        } else {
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
    static const QRegularExpression re(QStringLiteral("[dDmMyYhHnNsS]"));
    return pattern.contains(re);
}

QString formatValue(Val* v, const QString& fmt)
{
    const QString f = fmt.trimmed();
    const QString named = f.toLower();
    const int type = sqlite3_value_type(v);
    double d = 0;
    QDateTime dt;
    if (type == SQLITE_TEXT) {
        QDate sd;
        QTime st;
        if (parseStamp(rawText(v), &sd, &st))
            dt = QDateTime(sd, st, Qt::UTC);
    }
    // Text counts as numeric only when parseStamp does not read it as a timestamp, so a stored
    // date is never formatted as a number.
    const bool numeric = (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
                             ? numberOf(v, &d)
                             : (type == SQLITE_TEXT && !dt.isValid() && parseNumber(rawText(v), &d));
    if (f.isEmpty())
        return textOf(v);
    // Named formats match in any letter case. The yes/no style formats give Polish words for
    // numbers and return other values as text.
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
    // The single-character formats match exactly and apply to any value's text.
    if (f == QLatin1String(">"))
        return textOf(v).toUpper();
    if (f == QLatin1String("<"))
        return textOf(v).toLower();
    if (f == QLatin1String("@"))
        return textOf(v);
    // A number is read as a serial date only when the pattern has date letters and no 0 or #
    // placeholder, so "0.00" still formats it as a number.
    if (!dt.isValid() && type != SQLITE_TEXT && numeric && hasDateTokens(f) &&
        !f.contains(QLatin1Char('0')) && !f.contains(QLatin1Char('#')))
        dt = fromSerial(d);
    // Non-numeric text is tried as a user-entered date before falling back to plain text.
    if (!dt.isValid() && type == SQLITE_TEXT && !numeric && hasDateTokens(f))
        dt = parseUserDate(rawText(v));
    if (dt.isValid()) {
        // General date omits the time at midnight, and medium time is the same as short time.
        if (named == QLatin1String("general date"))
            return formatDate(dt, dt.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy")
                                                           : QStringLiteral("dd/mm/yyyy hh:nn:ss"));
        if (named == QLatin1String("short date"))
            return formatDate(dt, QStringLiteral("dd/mm/yyyy"));
        if (named == QLatin1String("medium date"))
            return formatDate(dt, QStringLiteral("dd-mmm-yy"));
        if (named == QLatin1String("long date"))
            return QLocale(QLocale::Polish, QLocale::Poland)
                .toString(dt.date(), QStringLiteral("d MMMM yyyy"));
        if (named == QLatin1String("long time"))
            return formatDate(dt, QStringLiteral("hh:nn:ss"));
        if (named == QLatin1String("short time"))
            return formatDate(dt, QStringLiteral("hh:nn"));
        if (named == QLatin1String("medium time"))
            return formatDate(dt, QStringLiteral("hh:nn"));
        return formatDate(dt, f);
    }
    if (numeric)
        return formatNumber(d, f);
    return textOf(v);
}

void fnFormat(Ctx* c, int n, Val** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    // A NULL or missing format gives the plain text form.
    const QString fmt = n > 1 && !isNull(a[1]) ? textOf(a[1]) : QString();
    resultText(c, formatValue(a[0], fmt));
}

// ---------------------------------------------------------------------------------------------------
// First / Last

struct Pick
{
    sqlite3_value* value;
};

template <bool First> void pickStep(Ctx* c, int, Val** a)
{
    // SQLite zero-fills the context when it first allocates it, so value starts null for each
    // group.
    auto* p = static_cast<Pick*>(sqlite3_aggregate_context(c, sizeof(Pick)));
    if (!p)
        return;
    // First keeps the first row's value even when it is NULL, because the dup of a NULL value is
    // still a non-null pointer. Last replaces the value on every row and frees the previous copy.
    if (First && p->value)
        return;
    if (p->value)
        sqlite3_value_free(p->value);
    // The value is duplicated because the argument is only valid during this call.
    p->value = sqlite3_value_dup(a[0]);
}

void pickFinal(Ctx* c)
{
    // A size of 0 returns null when no row reached the step, as in an empty group, and the result
    // is then NULL.
    auto* p = static_cast<Pick*>(sqlite3_aggregate_context(c, 0));
    if (p && p->value) {
        // sqlite3_result_value copies the value, so the kept copy can be freed at once.
        sqlite3_result_value(c, p->value);
        sqlite3_value_free(p->value);
        p->value = nullptr;
    } else {
        sqlite3_result_null(c);
    }
}

// ---------------------------------------------------------------------------------------------------
// LIKE: like(pattern, text)

void patternFree(void* p)
{
    delete static_cast<QString*>(p);
}

void fnLike(Ctx* c, int, Val** a)
{
    if (isNull(a[0]) || isNull(a[1]))
        return sqlite3_result_null(c);
    // The pattern text is cached as auxiliary data on argument 0 and reused for later rows while
    // that argument stays constant.
    auto* pattern = static_cast<QString*>(sqlite3_get_auxdata(c, 0));
    if (!pattern) {
        pattern = new QString(textOf(a[0]));
        sqlite3_set_auxdata(c, 0, pattern, patternFree);
        // sqlite3_set_auxdata may call patternFree at once instead of keeping the pointer, so the
        // pointer is fetched again. When it comes back null, the match runs on freshly read text.
        pattern = static_cast<QString*>(sqlite3_get_auxdata(c, 0));
        if (!pattern) {
            // Arguments come as like(pattern, text), the order SQLite uses for X LIKE Y, while
            // LikeMatch takes the text first. The result is 1 or 0, not -1.
            sqlite3_result_int(c, LikeMatch(textOf(a[1]), textOf(a[0])) ? 1 : 0);
            return;
        }
    }
    sqlite3_result_int(c, LikeMatch(textOf(a[1]), *pattern) ? 1 : 0);
}

int collate(void*, int na, const void* a, int nb, const void* b)
{
    // Both strings are UTF-8 with explicit lengths and no terminating zero.
    return compareUtf8(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

} // namespace

void registerFunctions(sqlite3* db)
{
    // The collation compares raw UTF-8, which matches the SQLITE_UTF8 encoding given here.
    sqlite3_create_collation(db, kCollation, SQLITE_UTF8, nullptr, collate);
    // SQLITE_DETERMINISTIC lets SQLite use a function in indexes and CHECK constraints.
    // SQLITE_INNOCUOUS lets schema code such as views and triggers call it.
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // Date, Now and Time read the clock, so they are not marked deterministic.
    const int vol = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    struct Def
    {
        const char* name;
        int args;
        void (*fn)(Ctx*, int, Val**);
        int flags;
    };
    // A name listed with several argument counts is a separate overload for each count; -1 lets
    // jet_cat take any number of arguments.
    const Def defs[] = {
        {"jet_cat", -1, fnCat, det},
        {"jet_iif", 3, fnIif, det},
        {"jet_nz", 1, fnNz, det},
        {"jet_nz", 2, fnNz, det},
        {"jet_len", 1, fnLen, det},
        {"jet_left", 2, fnLeft, det},
        {"jet_right", 2, fnRight, det},
        {"jet_mid", 2, fnMid, det},
        {"jet_mid", 3, fnMid, det},
        {"jet_instr", 2, fnInstr, det},
        {"jet_instr", 3, fnInstr, det},
        {"jet_instr", 4, fnInstr, det},
        {"jet_trim", 1, fnTrim<0>, det},
        {"jet_ltrim", 1, fnTrim<1>, det},
        {"jet_rtrim", 1, fnTrim<2>, det},
        {"jet_ucase", 1, fnUcase, det},
        {"jet_lcase", 1, fnLcase, det},
        {"jet_val", 1, fnVal, det},
        {"jet_str", 1, fnStr, det},
        {"jet_cstr", 1, fnCstr, det},
        {"jet_clng", 1, fnConvert<0>, det},
        {"jet_cint", 1, fnConvert<1>, det},
        {"jet_cdbl", 1, fnConvert<2>, det},
        {"jet_csng", 1, fnConvert<3>, det},
        {"jet_ccur", 1, fnConvert<4>, det},
        {"jet_cbool", 1, fnConvert<5>, det},
        {"jet_cdate", 1, fnCdate, det},
        {"jet_chr", 1, fnChr, det},
        {"jet_asc", 1, fnAsc, det},
        {"jet_date", 0, fnDate, vol},
        {"jet_now", 0, fnNow, vol},
        {"jet_time", 0, fnTime, vol},
        {"jet_datevalue", 1, fnDateValue, det},
        {"jet_timevalue", 1, fnTimeValue, det},
        {"jet_dateserial", 3, fnDateSerial, det},
        {"jet_dateadd", 3, fnDateAdd, det},
        {"jet_datediff", 3, fnDateDiff, det},
        {"jet_datediff", 4, fnDateDiff, det},
        {"jet_year", 1, fnDatePart<0>, det},
        {"jet_month", 1, fnDatePart<1>, det},
        {"jet_day", 1, fnDatePart<2>, det},
        {"jet_hour", 1, fnDatePart<3>, det},
        {"jet_minute", 1, fnDatePart<4>, det},
        {"jet_second", 1, fnDatePart<5>, det},
        {"jet_weekday", 1, fnDatePart<6>, det},
        {"jet_weekday", 2, fnDatePart<6>, det},
        {"jet_format", 1, fnFormat, det},
        {"jet_format", 2, fnFormat, det},
        {"jet_isnull", 1, fnIsNull, det},
        {"jet_isnumeric", 1, fnIsNumeric, det},
        {"jet_isdate", 1, fnIsDate, det},
        {"jet_int", 1, fnNumeric<0>, det},
        {"jet_fix", 1, fnNumeric<1>, det},
        {"jet_sgn", 1, fnNumeric<2>, det},
        {"jet_round", 1, fnNumeric<3>, det},
        {"jet_round", 2, fnNumeric<3>, det},
        {"jet_space", 1, fnSpace, det},
        {"jet_string", 2, fnString, det},
        {"jet_strcomp", 2, fnStrComp, det},
        {"jet_strcomp", 3, fnStrComp, det},
        {"like", 2, fnLike, det},
    };
    // The 2-argument like replaces SQLite's built-in LIKE operator, without ESCAPE, on this
    // connection.
    for (const Def& d : defs)
        sqlite3_create_function_v2(db, d.name, d.args, d.flags, nullptr, d.fn, nullptr, nullptr, nullptr);
    // jet_first and jet_last are aggregates: pickStep collects the value and pickFinal returns the
    // one kept.
    sqlite3_create_function_v2(db, "jet_first", 1, det, nullptr, nullptr, pickStep<true>, pickFinal, nullptr);
    sqlite3_create_function_v2(db, "jet_last", 1, det, nullptr, nullptr, pickStep<false>, pickFinal, nullptr);
}

} // namespace jet::detail
