// Reading SQLite values as VB does, and the results of the Jet functions.
#include "JetFunctionValues.h"

#include "JetErrorNumbers.h"

#include "JetSql.h"
#include "JetSqlInternal.h"

#include <cmath>

namespace jet::detail {

bool isNull(Val* v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

QString rawText(Val* v)
{
    // Reads the UTF-16 form first and only then its byte count, so the count measures that form;
    // halving it gives QChar units. A null pointer, as for an SQL NULL, gives a null QString.
    const void* p = sqlite3_value_text16(v);
    const int bytes = sqlite3_value_bytes16(v);
    return p ? QString(reinterpret_cast<const QChar*>(p), bytes / 2) : QString();
}

QString numberToText(double d, QChar point)
{
    // Whole values under 1e15 in magnitude print as integers with no decimals, so 42.0 gives "42".
    // Other values use 15 significant digits with '.' swapped for the point: 2.5 gives "2,5" and
    // 1e20 gives "1e+20".
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    QString s = QString::number(d, 'g', 15);
    s.replace(QLatin1Char('.'), point);
    return s;
}

QString textOf(Val* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        // Floats take numberToText's default Polish comma; integers above print plainly.
        return numberToText(sqlite3_value_double(v));
    case SQLITE_BLOB:
        // Blobs are read as UTF-8 bytes. The default branch below covers SQLITE_TEXT.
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
    // Tries the C-locale parse first, with '.' as the decimal point. Only if that fails are commas
    // turned into points and plain and non-breaking spaces removed, so "1 234,5" parses as 1234.5.
    // On failure *out is left untouched.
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
    // Only integers, floats and text that parseNumber accepts count as numbers; NULL and blobs
    // return false.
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
    // Anything else gives an invalid QDateTime, which resultDate turns into a type mismatch.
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
    // The length is the UTF-16 byte count. SQLITE_TRANSIENT makes SQLite copy the text, because s
    // may be a temporary.
    sqlite3_result_text16(c, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
}

void resultDate(Ctx* c, const QDateTime& dt)
{
    if (!dt.isValid()) {
        resultError(c, ErrTypeMismatch);
        return;
    }
    resultText(c, DateToStorage(dt));
}

void resultNumber(Ctx* c, double d)
{
    // Whole values under 9e15 are returned as SQL integers, so 3.0 comes back as 3. Fractions and
    // larger values stay doubles.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15)
        sqlite3_result_int64(c, qint64(d));
    else
        sqlite3_result_double(c, d);
}

void resultError(Ctx* c, long number)
{
    // Gives e.g. "jet:3464" as the SQLite error message for the statement.
    const QByteArray text = "jet:" + QByteArray::number(qlonglong(number));
    sqlite3_result_error(c, text.constData(), int(text.size()));
}

void mismatch(Ctx* c)
{
    resultError(c, ErrTypeMismatch);
}

bool truth(Val* v)
{
    double d = 0;
    // NULL, blobs and text that will not parse are false, "0" is false, and " 2 " is true.
    return !isNull(v) && numberOf(v, &d) && d != 0;
}

void registerDefs(sqlite3* db, const FunctionDef* defs, int count)
{
    // Deterministic functions let SQLite reuse results; the clock-based ones must be registered
    // without that flag. Registering a name twice with different argument counts gives two
    // separate overloads.
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    const int vol = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    for (int i = 0; i < count; ++i) {
        const FunctionDef& d = defs[i];
        sqlite3_create_function_v2(db, d.name, d.args, d.deterministic ? det : vol, nullptr, d.fn, nullptr,
                                   nullptr, nullptr);
    }
}

} // namespace jet::detail
