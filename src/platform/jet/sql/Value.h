#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <variant>

namespace jet {

// A field value as the program sees it: Empty (holds nothing at all), Null, a Yes/No value, a whole number,
// a floating number, a date, a text or bytes. Empty and Null are distinct: a Null field reads as Null,
// a fresh Value is Empty.
class Value
{
public:
    enum class Kind { Empty, Null, Bool, Int, Double, Date, Text, Binary };

    Value() = default; // Empty
    Value(bool b) : m_v(b) {}
    Value(int i) : m_v(qint64(i)) {}
    Value(long i) : m_v(qint64(i)) {}
    Value(long long i) : m_v(qint64(i)) {}
    Value(unsigned int i) : m_v(qint64(i)) {}
    Value(unsigned long i) : m_v(qint64(i)) {}
    Value(unsigned long long i) : m_v(qint64(i)) {}
    Value(float d) : m_v(double(d)) {}
    Value(double d) : m_v(d) {}
    Value(const QDateTime& dt); // its date and time as shown; no time zone is kept
    Value(const QDate& d);
    Value(const QDate& d, const QTime& t);
    Value(const QString& s) : m_v(s) {}
    Value(const char* s) : m_v(QString::fromUtf8(s)) {}
    Value(const QByteArray& b) : m_v(b) {}

    static Value null();
    static Value empty() { return Value(); }

    Kind kind() const;
    bool isEmpty() const { return kind() == Kind::Empty; }
    bool isNull() const { return kind() == Kind::Null; }
    // Null or Empty.
    bool isNothing() const { return isEmpty() || isNull(); }
    bool isNumber() const;

    // Conversions as VB does them. Null and Empty give "", 0, false, an invalid date, empty bytes.
    // Text: a Yes/No value gives "True"/"False", a number its shortest text with a point, a date
    // "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss".
    QString toString() const;
    qint64 toLongLong(bool* ok = nullptr) const;
    int toInt(bool* ok = nullptr) const { return int(toLongLong(ok)); }
    double toDouble(bool* ok = nullptr) const;
    bool toBool() const; // numbers: non-zero; texts "True"/"-1"/non-zero numbers
    QDateTime toDateTime(bool* ok = nullptr) const;
    QDate toDate() const;
    QByteArray toByteArray() const;

    // Empty gives an invalid QVariant, Null a null QVariant of the value's natural type (QMetaType::Nullptr).
    QVariant toVariant() const;
    static Value fromVariant(const QVariant& v);

    // Exact comparison: same kind and same content (Null == Null, Empty == Empty).
    bool operator==(const Value& o) const { return m_v == o.m_v; }
    bool operator!=(const Value& o) const { return !(*this == o); }

private:
    struct NullTag
    {
        bool operator==(const NullTag&) const { return true; }
    };
    // A date and time without a zone (building a local QDateTime asks the system's zone rules).
    struct Stamp
    {
        QDate date;
        QTime time;
        bool operator==(const Stamp& o) const { return date == o.date && time == o.time; }
    };
    std::variant<std::monostate, NullTag, bool, qint64, double, Stamp, QString, QByteArray> m_v;
};

} // namespace jet
