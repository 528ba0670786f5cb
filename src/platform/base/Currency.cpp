/*
 * Keeps amounts as a whole count of ten-thousandths in 64 bits. Products and sums are worked in
 * 128 bits and checked back into 64 bits, and anything past that range raises error 6. Rounding to
 * fewer decimals goes through divideRounded, and toString trims the output of toFixed(4).
 */
#include "Currency.h"

#include "DzError.h"

#include <cmath>
#include <limits>

namespace {

[[noreturn]] void overflow()
{
    throw DzError(6, QStringLiteral("Przepełnienie kwoty."));
}

// Callers keep n at most 18, the largest power of ten that fits in qint64.
qint64 pow10(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// n / d rounded half away from zero (d > 0).
__int128 divideRounded(__int128 n, __int128 d)
{
    const __int128 q = n / d;
    const __int128 r = n % d;
    // A remainder of half the divisor or more moves the result away from zero: 25/10 gives 3,
    // -25/10 gives -3, 24/10 gives 2.
    if (2 * (r < 0 ? -r : r) >= d)
        return n < 0 ? q - 1 : q + 1;
    return q;
}

qint64 checked(__int128 v)
{
    if (v > std::numeric_limits<qint64>::max() || v < std::numeric_limits<qint64>::min())
        overflow();
    return qint64(v);
}

} // namespace

Currency Currency::fromDouble(double value)
{
    const double scaled = std::round(value * double(Scale));
    // The bound stays below the qint64 limit of about 9.22e18, so the cast that follows cannot
    // overflow.
    if (!std::isfinite(scaled) || std::abs(scaled) >= 9.2e18)
        overflow();
    return fromUnits(qint64(scaled));
}

Currency Currency::product(double quantity, Currency price)
{
    if (!std::isfinite(quantity))
        overflow();
    // A whole quantity, the usual one, needs no decimal digits.
    if (quantity == std::trunc(quantity) && std::abs(quantity) < 1e15)
        return fromUnits(checked(__int128(qint64(quantity)) * price.m_units));
    // The quantity as digits and a power of ten: d.ddddddddddddddde±x.
    const QString text = QString::number(quantity, 'e', 14);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString digits = text.left(e);
    digits.remove(QLatin1Char('.'));
    // Example: 1.5 prints as 1.50000000000000e+00, giving the digits 150000000000000 and an
    // exponent of 0-14 = -14, so the product is scaled back down by 10^14.
    const int exponent = text.mid(e + 1).toInt() - 14;
    const __int128 mantissa = digits.toLongLong();
    __int128 v = mantissa * __int128(price.m_units);
    if (exponent >= 0) {
        // pow10 is kept within 18, and any larger exponent is treated as past the range.
        if (exponent > 18)
            overflow();
        v *= pow10(exponent);
    } else if (exponent >= -36) {
        // Dividing in steps keeps the divisor within 64 bits; only the last step rounds.
        int shift = -exponent;
        while (shift > 18) {
            v /= pow10(18);
            shift -= 18;
        }
        v = divideRounded(v, pow10(shift));
    } else {
        // A scale-down by more than 36 digits leaves nothing of the product, so it is taken as 0.
        v = 0;
    }
    return fromUnits(checked(v));
}

Currency Currency::rounded(int decimals) const
{
    decimals = qBound(0, decimals, 4);
    // Example: 2 decimals give a step of 100, so 12345 units (1.2345) become 123 steps, which is
    // 12300 units (1.23).
    const qint64 step = pow10(4 - decimals);
    return fromUnits(checked(divideRounded(m_units, step) * step));
}

QString Currency::toFixed(int decimals) const
{
    decimals = qBound(0, decimals, 4);
    const Currency r = rounded(decimals);
    const bool negative = r.m_units < 0;
    // Unsigned, so that the smallest number has its magnitude.
    const quint64 magnitude = negative ? quint64(0) - quint64(r.m_units) : quint64(r.m_units);
    // Example: -12345 units at 2 decimals round to -12300, which prints the whole part 1, then the
    // fraction 2300 cut to 23, then the sign, giving "-1.23".
    QString s = QString::number(magnitude / quint64(Scale));
    if (decimals > 0) {
        const QString fraction =
            QStringLiteral("%1").arg(magnitude % quint64(Scale), 4, 10, QLatin1Char('0'));
        s += QLatin1Char('.') + fraction.left(decimals);
    }
    return negative ? QLatin1Char('-') + s : s;
}

QString Currency::toString() const
{
    QString s = toFixed(4);
    // Example: "96885.6150" loses one zero; "5.0000" loses all four zeros and then the point,
    // giving "5".
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

Currency& Currency::operator+=(Currency o)
{
    // The sum is formed in 128 bits so that an overflow is caught rather than wrapped.
    m_units = checked(__int128(m_units) + o.m_units);
    return *this;
}
