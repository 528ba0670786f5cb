/*
 * Checks Currency, a signed fixed-point amount kept to the ten-thousandth, against the cases a
 * double gets wrong. Products are rounded half away from zero to four decimals, while toFixed
 * rounds the stored value half away from zero again. fromDouble snaps a query's slightly-off
 * doubles to the decimal they stand for, and sums stay exact. Overflow of the unit count,
 * too-large doubles and NaN all raise DzError.
 */
#include "Currency.h"
#include "DzError.h"

#include <QtTest>

class TestCurrency : public QObject
{
    Q_OBJECT
private slots:
    void productRoundsHalfUp_data();
    void productRoundsHalfUp();
    void textsAreExact_data();
    void textsAreExact();
    void sumsAreExact();
    void overflowRaises();
};

// Each row gives quantity and price, the exact product after rounding to four decimals, and that
// product rounded to two decimals.
void TestCurrency::productRoundsHalfUp_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("grosze");
    // 2.5 × 898.39 is 2245.975 exactly, so the two-decimal text must round up to .98; rounding the
    // raw double product could fall below the half.
    QTest::newRow("half a grosz of 898,39") << 2.5 << 898.39 << "2245.975"
                                            << "2245.98";
    QTest::newRow("half a grosz of 306,13") << 2.5 << 306.13 << "765.325"
                                            << "765.33";
    QTest::newRow("below half") << 3.0 << 0.0033 << "0.0099"
                                << "0.01";
    // 0.5 × 0.0001 = 0.00005, half of the smallest unit, so the stored product rounds up to
    // 0.0001; with 0.4 below, it rounds down to zero.
    QTest::newRow("fifth decimal half") << 0.5 << 0.0001 << "0.0001"
                                        << "0.00";
    QTest::newRow("fifth decimal below half") << 0.4 << 0.0001 << "0"
                                              << "0.00";
    QTest::newRow("typed quantity") << 0.1 << 0.3 << "0.03"
                                    << "0.03";
    // 0.333 × 898.39 = 299.16387, kept as 299.1639, which then rounds to 299.16.
    QTest::newRow("third of a price") << 0.333 << 898.39 << "299.1639"
                                      << "299.16";
    QTest::newRow("large quantity") << 1e9 << 12345.6789 << "12345678900000"
                                    << "12345678900000.00";
    // Negative halves round away from zero, as the positive ones do, and a negative value that
    // rounds to zero prints as 0.00, not -0.00.
    QTest::newRow("negative half") << -2.5 << 898.39 << "-2245.975"
                                   << "-2245.98";
    QTest::newRow("negative below half") << -1.0 << 0.004 << "-0.004"
                                         << "0.00";
    QTest::newRow("zero") << 0.0 << 898.39 << "0"
                          << "0.00";
}

void TestCurrency::productRoundsHalfUp()
{
    QFETCH(double, quantity);
    QFETCH(double, price);
    QFETCH(QString, value);
    QFETCH(QString, grosze);
    // The price goes through fromDouble before the product, so both cases exercise the same
    // snapping of the input double.
    const Currency c = Currency::product(quantity, Currency::fromDouble(price));
    QCOMPARE(c.toString(), value);
    QCOMPARE(c.toFixed(2), grosze);
}

void TestCurrency::textsAreExact_data()
{
    // Each row gives a double as stored, the exact decimal fromDouble must make of it, and its
    // two-decimal rounding.
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("exact");
    QTest::addColumn<QString>("grosze");
    // Doubles as a query's sum gives them, a little off the decimal they stand for.
    QTest::newRow("sum below") << 96885.61499999999 << "96885.615"
                               << "96885.62";
    QTest::newRow("sum below 2") << 55905.85999999999 << "55905.86"
                                 << "55905.86";
    QTest::newRow("sum below 3") << 3999.799999999998 << "3999.8"
                                 << "3999.80";
    QTest::newRow("whole") << 24718.0 << "24718"
                           << "24718.00";
    QTest::newRow("negative") << -0.125 << "-0.125"
                              << "-0.13";
    // 1.23449 keeps only four decimals, 1.2345, and toFixed(2) rounds that stored value to 1.23.
    QTest::newRow("fourth decimal") << 1.23449 << "1.2345"
                                    << "1.23";
}

void TestCurrency::textsAreExact()
{
    QFETCH(double, stored);
    QFETCH(QString, exact);
    QFETCH(QString, grosze);
    const Currency c = Currency::fromDouble(stored);
    QCOMPARE(c.toString(), exact);
    QCOMPARE(c.toFixed(2), grosze);
    // Going back to a double and snapping again must give the same amount, so values read and
    // written through doubles don't drift.
    QCOMPARE(Currency::fromDouble(c.toDouble()), c);
}

void TestCurrency::sumsAreExact()
{
    // A hundred thousand values of 0,1 add up to 10 000 exactly; as doubles they do not.
    Currency sum;
    double binary = 0;
    for (int i = 0; i < 100000; ++i) {
        sum += Currency::fromDouble(0.1);
        binary += 0.1;
    }
    QVERIFY(binary != 10000.0);
    QCOMPARE(sum.toString(), QStringLiteral("10000"));
    // Half-grosz amounts that add up to an amount ending in half a grosz.
    Currency total = Currency::fromDouble(24000.145) + Currency::fromDouble(718.15);
    QCOMPARE(total.toFixed(2), QStringLiteral("24718.30"));
    // Large sums stay exact to the ten-thousandth.
    Currency big = Currency::fromUnits(900000000000000000LL);
    big += Currency::fromUnits(1);
    QCOMPARE(big.toString(), QStringLiteral("90000000000000.0001"));
    // -5 units is -0.0005, which rounds to zero; -50 units is -0.005, which rounds away from zero
    // to -0.01.
    QCOMPARE(Currency::fromUnits(-5).toFixed(2), QStringLiteral("0.00"));
    QCOMPARE(Currency::fromUnits(-50).toFixed(2), QStringLiteral("-0.01"));
}

void TestCurrency::overflowRaises()
{
    // 9×10^18 units fit in a signed 64-bit count, but twice that does not, so the sum must throw
    // rather than wrap.
    Currency big = Currency::fromUnits(9000000000000000000LL);
    QVERIFY_THROWS_EXCEPTION(DzError, big += big);
    QVERIFY_THROWS_EXCEPTION(DzError, Currency::fromDouble(1e20));
    QVERIFY_THROWS_EXCEPTION(DzError, Currency::fromDouble(std::nan("")));
    // 10^15 × 10^6 = 10^21, far past what the unit count holds.
    QVERIFY_THROWS_EXCEPTION(DzError, Currency::product(1e15, Currency::fromDouble(1e6)));
}

QTEST_GUILESS_MAIN(TestCurrency)
#include "tst_Currency.moc"
