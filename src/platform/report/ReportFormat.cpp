/*
 * Turns values into the texts reports print. Numbers go through QString::number with a point and
 * are then rewritten by polish into spaced thousands and a decimal comma. Amounts keep Currency's
 * own digits, and formatValue chooses the text by the value's kind.
 */
#include "ReportFormat.h"

#include <QRegularExpression>
#include <cmath>

namespace report {

namespace {

// "-1234.5" as "-1 234,5": a plain space between thousands from four digits on, which prints alike in every
// font; no sign before a zero.
QString polish(QString s)
{
    const bool negative = s.startsWith(QLatin1Char('-'));
    if (negative)
        s.remove(0, 1);
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? s : s.left(point);
    const QString fraction = point < 0 ? QString() : s.mid(point + 1);
    // Spaces go in from the right every three digits: "1234567" gets one at 4 and then at 1,
    // giving "1 234 567"; "-1234.5" ends as "-1 234,5".
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(' '));
    // The sign comes back only when some digit is not zero, so "-0.00" prints as "0,00".
    if (negative &&
        (whole != QLatin1String("0") || fraction.contains(QRegularExpression(QStringLiteral("[1-9]")))))
        whole.prepend(QLatin1Char('-'));
    return fraction.isEmpty() ? whole : whole + QLatin1Char(',') + fraction;
}

} // namespace

QString formatNumber(double v, int decimals)
{
    if (decimals < 0) {
        decimals = 0;
        // Decimals are added until the number times ten to that power lies within 1e-7 of a whole
        // number. 2.5 needs 1 and prints "2,5"; 1/3 stops at 4 and prints "0,3333".
        while (decimals < 4 &&
               std::abs(v * std::pow(10.0, decimals) - std::round(v * std::pow(10.0, decimals))) > 1e-7)
            ++decimals;
    }
    return polish(QString::number(v, 'f', decimals));
}

QString formatAmount(const Currency& v, int decimals)
{
    return polish(decimals < 0 ? v.toString() : v.toFixed(decimals));
}

QString formatDate(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString formatValue(const jet::Value& v, int decimals)
{
    switch (v.kind()) {
    case jet::Value::Kind::Empty:
    case jet::Value::Kind::Null:
        return QString();
    case jet::Value::Kind::Bool:
        return v.toBool() ? QStringLiteral("Tak") : QStringLiteral("Nie");
    case jet::Value::Kind::Int:
        // Whole numbers never get automatic decimals, because a negative count becomes 0.
        return decimals > 0 ? formatNumber(double(v.toLongLong()), decimals)
                            : formatNumber(double(v.toLongLong()), 0);
    case jet::Value::Kind::Double:
        return formatNumber(v.toDouble(), decimals);
    case jet::Value::Kind::Date: {
        const QDateTime dt = v.toDateTime();
        // A date at midnight prints without its time.
        if (dt.time() == QTime(0, 0))
            return formatDate(dt.date());
        return formatDate(dt.date()) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    case jet::Value::Kind::Text:
        return v.toString();
    case jet::Value::Kind::Binary:
        return QString();
    }
    return QString();
}

} // namespace report
