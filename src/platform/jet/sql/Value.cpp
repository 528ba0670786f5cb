#include "Value.h"

#include "JetSql.h"
#include "JetSqlInternal.h"

#include <cmath>

namespace jet {

Value::Value(const QDateTime& dt)
{
    // An invalid date becomes Null rather than Empty or a Stamp.
    if (dt.isValid())
        m_v = Stamp{dt.date(), dt.time()};
    else
        m_v = NullTag{};
}

Value::Value(const QDate& d)
{
    if (d.isValid())
        m_v = Stamp{d, QTime(0, 0)};
    else
        m_v = NullTag{};
}

Value::Value(const QDate& d, const QTime& t)
{
    // Only the date decides validity; an invalid time is read as midnight.
    if (d.isValid())
        m_v = Stamp{d, t.isValid() ? t : QTime(0, 0)};
    else
        m_v = NullTag{};
}

QDate Value::toDate() const
{
    if (kind() == Kind::Date)
        return std::get<Stamp>(m_v).date;
    return toDateTime().date();
}

Value Value::null()
{
    Value v;
    v.m_v = NullTag{};
    return v;
}

Value::Kind Value::kind() const
{
    // This relies on Kind listing its members in the same order as the variant's alternatives.
    return static_cast<Kind>(m_v.index());
}

bool Value::isNumber() const
{
    const Kind k = kind();
    return k == Kind::Int || k == Kind::Double || k == Kind::Bool;
}

namespace {
QString numberText(double d)
{
    // Whole values below 1e15 print without a point, for example 3.0 gives "3". Others use 15
    // significant digits, so 0.1 gives "0.1" and 1e15 gives "1e+15".
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}
} // namespace

QString Value::toString() const
{
    switch (kind()) {
    case Kind::Empty:
    case Kind::Null:
        return QString();
    case Kind::Bool:
        return std::get<bool>(m_v) ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Int:
        return QString::number(std::get<qint64>(m_v));
    case Kind::Double:
        return numberText(std::get<double>(m_v));
    case Kind::Date:
        return detail::stampToStorage(std::get<Stamp>(m_v).date, std::get<Stamp>(m_v).time);
    case Kind::Text:
        return std::get<QString>(m_v);
    case Kind::Binary:
        return QString::fromUtf8(std::get<QByteArray>(m_v));
    }
    return QString();
}

qint64 Value::toLongLong(bool* ok) const
{
    if (ok)
        *ok = true;
    switch (kind()) {
    case Kind::Empty:
    case Kind::Null:
        return 0;
    case Kind::Bool:
        // Yes is -1, as in VB.
        return std::get<bool>(m_v) ? -1 : 0;
    case Kind::Int:
        return std::get<qint64>(m_v);
    case Kind::Double:
        // llround rounds halves away from zero: 2.5 gives 3, and -2.5 gives -3.
        return qint64(std::llround(std::get<double>(m_v)));
    default: {
        bool good = false;
        const double d = toDouble(&good);
        if (ok)
            *ok = good;
        return good ? qint64(std::llround(d)) : 0;
    }
    }
}

double Value::toDouble(bool* ok) const
{
    if (ok)
        *ok = true;
    switch (kind()) {
    case Kind::Empty:
    case Kind::Null:
        return 0;
    case Kind::Bool:
        return std::get<bool>(m_v) ? -1 : 0;
    case Kind::Int:
        return double(std::get<qint64>(m_v));
    case Kind::Double:
        return std::get<double>(m_v);
    case Kind::Date: {
        // Days since 1899-12-30 with the time as a fraction, as the engine counts dates.
        const Stamp& st = std::get<Stamp>(m_v);
        // For 1900-01-01 12:00 this gives 2 days plus 43200000/86400000, which is 2.5.
        const qint64 days = QDate(1899, 12, 30).daysTo(st.date);
        return double(days) + st.time.msecsSinceStartOfDay() / 86400000.0;
    }
    case Kind::Text:
    case Kind::Binary: {
        QString s = toString().trimmed();
        bool good = false;
        double d = s.toDouble(&good);
        // Retrying with a point lets a decimal comma parse, so "1,5" gives 1.5.
        if (!good) {
            s.replace(QLatin1Char(','), QLatin1Char('.'));
            d = s.toDouble(&good);
        }
        if (!good) {
            // Texts that are not numbers can still be "True" or "False", in any case, as -1 or 0.
            // Anything else gives 0 with ok false.
            if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
                d = -1;
                good = true;
            } else if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
                d = 0;
                good = true;
            }
        }
        if (ok)
            *ok = good;
        return good ? d : 0;
    }
    }
    return 0;
}

bool Value::toBool() const
{
    if (kind() == Kind::Bool)
        return std::get<bool>(m_v);
    return toDouble() != 0;
}

QDateTime Value::toDateTime(bool* ok) const
{
    if (ok)
        *ok = true;
    switch (kind()) {
    case Kind::Date:
        return QDateTime(std::get<Stamp>(m_v).date, std::get<Stamp>(m_v).time);
    case Kind::Int:
    case Kind::Double: {
        const double d = toDouble();
        // Flooring keeps the fraction non-negative. For example, -0.25 gives day -1 with 0.75 of a
        // day, which is 1899-12-29 18:00.
        const double days = std::floor(d);
        const qint64 ms = qint64(std::llround((d - days) * 86400000.0));
        return QDateTime(QDate(1899, 12, 30).addDays(qint64(days)), QTime(0, 0).addMSecs(int(ms)));
    }
    case Kind::Text: {
        const QDateTime dt = DateFromStorage(std::get<QString>(m_v));
        if (ok)
            *ok = dt.isValid();
        return dt;
    }
    default:
        // Bool and Binary give an invalid date with ok false, while Empty and Null give one with
        // ok true.
        if (ok)
            *ok = kind() == Kind::Empty || kind() == Kind::Null;
        return QDateTime();
    }
}

QByteArray Value::toByteArray() const
{
    if (kind() == Kind::Binary)
        return std::get<QByteArray>(m_v);
    return toString().toUtf8();
}

QVariant Value::toVariant() const
{
    switch (kind()) {
    case Kind::Empty:
        return QVariant();
    case Kind::Null:
        return QVariant::fromValue(nullptr);
    case Kind::Bool:
        return QVariant(std::get<bool>(m_v));
    case Kind::Int:
        return QVariant(std::get<qint64>(m_v));
    case Kind::Double:
        return QVariant(std::get<double>(m_v));
    case Kind::Date:
        return QVariant(toDateTime());
    case Kind::Text:
        return QVariant(std::get<QString>(m_v));
    case Kind::Binary:
        return QVariant(std::get<QByteArray>(m_v));
    }
    return QVariant();
}

Value Value::fromVariant(const QVariant& v)
{
    if (!v.isValid())
        return Value();
    // Both a null payload of any type and an explicit nullptr become Null. Only an invalid
    // QVariant becomes Empty.
    if (v.isNull() || v.metaType().id() == QMetaType::Nullptr)
        return null();
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return Value(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar:
        return Value(v.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Values above the qint64 range wrap to negative numbers.
        return Value(qint64(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(v.toDouble());
    case QMetaType::QDate:
        return Value(v.toDate());
    case QMetaType::QDateTime:
        return Value(v.toDateTime());
    case QMetaType::QByteArray:
        return Value(v.toByteArray());
    default:
        // Any other type is kept as its text.
        return Value(v.toString());
    }
}

} // namespace jet
