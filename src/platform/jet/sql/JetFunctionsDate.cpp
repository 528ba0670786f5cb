// The Jet date functions.
#include "JetFunctionValues.h"
#include "JetSql.h"
#include "JetSqlInternal.h"

#include <cmath>
#include <iterator>

namespace jet::detail {

namespace {

void fnDate(Ctx* c, int, Val**)
{
    // Today's local date at midnight, tagged UTC without any conversion, like every date these
    // functions build.
    resultDate(c, QDateTime(QDate::currentDate(), QTime(0, 0), Qt::UTC));
}

void fnNow(Ctx* c, int, Val**)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Rebuilding the time from hour, minute and second drops the milliseconds.
    resultDate(c, QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()),
                            Qt::UTC));
}

void fnTime(Ctx* c, int, Val**)
{
    const QTime t = QTime::currentTime();
    // The current clock time goes on kZeroDate, so only the time part carries meaning.
    resultDate(c, QDateTime(kZeroDate, QTime(t.hour(), t.minute(), t.second()), Qt::UTC));
}

void fnCdate(Ctx* c, int, Val** a)
{
    // NULL gives NULL; text that does not parse ends as a type mismatch through resultDate.
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    resultDate(c, dateOf(a[0]));
}

void fnDateValue(Ctx* c, int, Val** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    const QDateTime dt = dateOf(a[0]);
    resultDate(c, dt.isValid() ? QDateTime(dt.date(), QTime(0, 0), Qt::UTC) : dt);
}

void fnTimeValue(Ctx* c, int, Val** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    QDateTime dt = dateOf(a[0]);
    if (!dt.isValid()) {
        // When the value is not a date, it is tried as "H:mm:ss" and then "H:mm", so "7:05" gives
        // 07:05:00. Either way only the time is kept, moved onto kZeroDate.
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
    // Two-digit years are windowed: 0–29 become 2000s and 30–99 become 1900s, so 5 gives 2005 and
    // 75 gives 1975.
    if (y >= 0 && y < 30)
        y += 2000;
    else if (y >= 30 && y < 100)
        y += 1900;
    // Month and day are added as offsets from 1 January, so out-of-range parts roll over: (2024,
    // 14, 1) gives 2025-02-01, and (2024, 3, 0) gives 2024-02-29.
    const QDate d =
        QDate(y, 1, 1).addMonths(sqlite3_value_int(a[1]) - 1).addDays(sqlite3_value_int(a[2]) - 1);
    resultDate(c, QDateTime(d, QTime(0, 0), Qt::UTC));
}

QDateTime addInterval(const QString& iv, qint64 n, const QDateTime& d)
{
    // Interval names are case-insensitive. "y" (day of year) and "w" (weekday) add days like "d".
    // An unknown name returns an invalid date, which resultDate reports as a mismatch.
    const QString i = iv.toLower();
    if (i == QLatin1String("yyyy"))
        return d.addYears(int(n));
    // QDateTime::addMonths clamps to the month's end, so 31 January plus one month gives the last
    // day of February.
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
    return QDateTime();
}

void fnDateAdd(Ctx* c, int, Val** a)
{
    if (isNull(a[0]) || isNull(a[1]) || isNull(a[2]))
        return sqlite3_result_null(c);
    const QDateTime d = dateOf(a[2]);
    if (!d.isValid())
        return mismatch(c);
    // The count is read as int64, so 2.9 adds 2.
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
    qint64 r = 0;
    // Differences count calendar boundaries crossed, not elapsed spans: "yyyy" from 2023-12-31 to
    // 2024-01-01 gives 1. For "h", both ends are cut to the whole hour first. For "w" and "ww",
    // the day count is divided by 7, truncating toward zero.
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
        // first clamps to 1..7. For example, Wednesday (dow 4) with first = 2 (Monday) gives (4 −
        // 2 + 7) % 7 + 1 = 3.
        r = (dow - first + 7) % 7 + 1;
        break;
    }
    }
    sqlite3_result_int(c, r);
}

} // namespace

void registerDateFunctions(sqlite3* db)
{
    // jet_date, jet_now and jet_time read the clock, so they are registered as non-deterministic.
    static const FunctionDef defs[] = {
        {"jet_cdate", 1, fnCdate, true},
        {"jet_date", 0, fnDate, false},
        {"jet_now", 0, fnNow, false},
        {"jet_time", 0, fnTime, false},
        {"jet_datevalue", 1, fnDateValue, true},
        {"jet_timevalue", 1, fnTimeValue, true},
        {"jet_dateserial", 3, fnDateSerial, true},
        {"jet_dateadd", 3, fnDateAdd, true},
        {"jet_datediff", 3, fnDateDiff, true},
        {"jet_datediff", 4, fnDateDiff, true},
        {"jet_year", 1, fnDatePart<0>, true},
        {"jet_month", 1, fnDatePart<1>, true},
        {"jet_day", 1, fnDatePart<2>, true},
        {"jet_hour", 1, fnDatePart<3>, true},
        {"jet_minute", 1, fnDatePart<4>, true},
        {"jet_second", 1, fnDatePart<5>, true},
        {"jet_weekday", 1, fnDatePart<6>, true},
        {"jet_weekday", 2, fnDatePart<6>, true},
    };
    registerDefs(db, defs, int(std::size(defs)));
}

} // namespace jet::detail
