// Stored dates, date serials and rounding.
#include "JetSql.h"
#include "JetSqlInternal.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>

namespace jet {

// ---------------------------------------------------------------------------------------------------
// Dates

QString DateToStorage(const QDateTime& dt)
{
    // An invalid date-time is stored as an empty string, and DateFromStorage gives an invalid
    // QDateTime for any text parseStamp refuses.
    if (!dt.isValid())
        return QString();
    return detail::stampToStorage(dt.date(), dt.time());
}

QDateTime DateFromStorage(const QString& text)
{
    QDate d;
    QTime t;
    if (!detail::parseStamp(text, &d, &t))
        return QDateTime();
    return QDateTime(d, t);
}

namespace detail {

QString stampToStorage(const QDate& date, const QTime& t)
{
    if (!date.isValid())
        return QString();
    char buf[24];
    int n;
    // Midnight, or no valid time, is written as the date alone (10 characters); any other time
    // adds HH:mm:ss (19 characters). Milliseconds are never written.
    if (!t.isValid() || (t.hour() == 0 && t.minute() == 0 && t.second() == 0))
        n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    else
        n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(),
                          date.day(), t.hour(), t.minute(), t.second());
    return QString::fromLatin1(buf, n);
}

bool parseStamp(const QString& text, QDate* dateOut, QTime* timeOut)
{
    // yyyy-MM-dd[( |T)HH:mm[:ss[.zzz]]] ; HH:mm[:ss] alone is a time on the zero date.
    const QString s = text.trimmed();
    // Reads len digits from index from. A missing or non-digit character sets *ok false and gives
    // 0; ok is never set back to true, so one test after several calls covers them all.
    auto num = [&](int from, int len, bool* ok) {
        int v = 0;
        for (int i = from; i < from + len; ++i) {
            if (i >= s.size() || !s[i].isDigit()) {
                *ok = false;
                return 0;
            }
            v = v * 10 + s[i].digitValue();
        }
        return v;
    };
    bool ok = true;
    QDate date(1899, 12, 30);
    int pos = 0;
    // A date part is taken only when dashes stand at indices 4 and 7; otherwise parsing starts at
    // a time and the zero date stays.
    if (s.size() >= 10 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-')) {
        date = QDate(num(0, 4, &ok), num(5, 2, &ok), num(8, 2, &ok));
        if (!ok || !date.isValid())
            return false;
        pos = 10;
        if (pos == s.size()) {
            *dateOut = date;
            *timeOut = QTime(0, 0);
            return true;
        }
        if (s[pos] != QLatin1Char(' ') && s[pos] != QLatin1Char('T'))
            return false;
        ++pos;
    }
    // At least HH:mm must follow, its colon two characters in.
    if (s.size() - pos < 5 || s[pos + 2] != QLatin1Char(':'))
        return false;
    const int h = num(pos, 2, &ok);
    const int m = num(pos + 3, 2, &ok);
    int sec = 0;
    int next = pos + 5;
    if (next < s.size() && s[next] == QLatin1Char(':')) {
        sec = num(next + 1, 2, &ok);
        next += 3;
    }
    // A fraction of a second is skipped whatever its length, and its value is dropped.
    if (next < s.size() && s[next] == QLatin1Char('.')) {
        ++next;
        while (next < s.size() && s[next].isDigit())
            ++next;
    }
    // Any other trailing text refuses the whole stamp; QTime then refuses out-of-range parts such
    // as hour 24.
    if (!ok || next != s.size())
        return false;
    const QTime time(h, m, sec);
    if (!time.isValid())
        return false;
    *dateOut = date;
    *timeOut = time;
    return true;
}

QDateTime fromSerial(double serial)
{
    // The whole part counts days from the zero date and the fraction gives the time of day. 1.5 is
    // the next day at 12:00; -0.25 floors to -1 with fraction 0.75, so 18:00 of the day before.
    const double days = std::floor(serial);
    const qint64 ms = qint64(std::llround((serial - days) * 86400000.0));
    return QDateTime(QDate(1899, 12, 30).addDays(qint64(days)), QTime(0, 0).addMSecs(int(ms % 86400000)),
                     Qt::UTC);
}

QDateTime parseUserDate(const QString& text)
{
    QDate sd;
    QTime st;
    // The stored form is tried first. After it come day, month and year in that order, split by
    // '.', '-' or '/', with an optional HH:mm[:ss].
    if (parseStamp(text, &sd, &st))
        return QDateTime(sd, st, Qt::UTC);
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{1,2})[.\-/](\d{1,2})[.\-/](\d{2,4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return QDateTime();
    int y = m.captured(3).toInt();
    // A one- or two-digit year below 30 goes to the 2000s and any other to the 1900s: 29 gives
    // 2029, 30 gives 1930.
    if (m.captured(3).size() <= 2)
        y += y < 30 ? 2000 : 1900;
    const QDate d(y, m.captured(2).toInt(), m.captured(1).toInt());
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    return d.isValid() && t.isValid() ? QDateTime(d, t, Qt::UTC) : QDateTime();
}

double bankersRound(double d, int decimals)
{
    // For example 2.5 at 0 decimals gives 2 and 3.5 gives 4, while 0.125 at 2 decimals scales to
    // 12.5 and gives 0.12.
    const double scale = std::pow(10.0, decimals);
    // The default rounding mode rounds halves to even.
    return std::nearbyint(d * scale) / scale;
}

} // namespace detail

} // namespace jet
