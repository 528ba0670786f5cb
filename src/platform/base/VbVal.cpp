/*
 * Reads a leading decimal number by hand, digit by digit. ValLong rounds that number to a 32-bit
 * integer and reports whether it fit.
 */
#include "VbVal.h"

#include <cmath>
#include <limits>

namespace {

bool blank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

} // namespace

double Val(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && blank(text[i]))
        ++i;
    bool minus = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        minus = text[i] == u'-';
        ++i;
    }
    double whole = 0;
    double scale = 0; // 0 before the decimal point, then the weight of the next digit
    for (; i < n; ++i) {
        const QChar c = text[i];
        // Blanks inside the number are skipped as well, so "1 2" reads as 12.
        if (blank(c))
            continue;
        // Only the first point starts the fraction; a second point stops the scan as a non-digit,
        // so "1.2.3" gives 1.2.
        if (c == u'.' && scale == 0) {
            scale = 0.1;
            continue;
        }
        if (c < u'0' || c > u'9')
            break;
        const int d = c.unicode() - u'0';
        if (scale == 0) {
            whole = whole * 10 + d;
        } else {
            whole += d * scale;
            scale /= 10;
        }
    }
    return minus ? -whole : whole;
}

qint32 ValLong(QStringView text, bool* ok)
{
    // nearbyint follows the current rounding mode, ties to even by default: "2.5" gives 2 and
    // "3.5" gives 4. A value outside the 32-bit range gives 0 with ok false.
    const double r = std::nearbyint(Val(text));
    const bool fits = r >= std::numeric_limits<qint32>::min() && r <= std::numeric_limits<qint32>::max();
    if (ok)
        *ok = fits;
    return fits ? qint32(r) : 0;
}
