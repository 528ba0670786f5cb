#pragma once

#include <QString>
#include <QtGlobal>

// An amount of money as a currency field holds it: a whole number of ten-thousandths, so that values, sums
// and their texts are exact decimals. Printing rounds half away from zero (half a grosz up).
class Currency
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromUnits(qint64 units)
    {
        Currency c;
        c.m_units = units;
        return c;
    }
    // The amount a stored number stands for: its nearest ten-thousandth. Raises 6 past the range.
    static Currency fromDouble(double value);
    // quantity × price, exact, rounded half away from zero to four decimals; the quantity is taken as the
    // decimal of 15 significant digits it was typed as. Raises 6 past the range.
    static Currency product(double quantity, Currency price);

    constexpr qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(Scale); }
    // Rounded half away from zero to 0..4 decimals.
    Currency rounded(int decimals) const;
    // The exact decimal with a point and without trailing zeros: "96885.615", "-0.5", "0".
    QString toString() const;
    // Digits and a point with exactly the given decimals (0..4), rounded half away from zero: "2245.98".
    QString toFixed(int decimals) const;

    Currency& operator+=(Currency o); // raises 6 past the range
    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend constexpr bool operator==(Currency a, Currency b) { return a.m_units == b.m_units; }

private:
    qint64 m_units = 0;
};
