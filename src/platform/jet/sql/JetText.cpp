// The Polish order and Jet LIKE patterns.
#include "JetSql.h"
#include "JetSqlInternal.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace jet {

namespace detail {

namespace {
// Secondary strength makes letters that differ only in case compare equal, while accented letters
// still differ from plain ones; an ICU failure yields null.
UCollator* openCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* c = ucol_open("pl", &status);
    if (U_FAILURE(status) || !c)
        return nullptr;
    ucol_setStrength(c, UCOL_SECONDARY);
    return c;
}
} // namespace

UCollator* polishCollator()
{
    // Opened once on first use and closed with ucol_close when the program exits.
    static std::unique_ptr<UCollator, void (*)(UCollator*)> coll(openCollator(), ucol_close);
    return coll.get();
}

int compareUtf8(const char* a, int na, const char* b, int nb)
{
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(polishCollator(), a, na, b, nb, &status);
    if (U_FAILURE(status)) {
        // On an ICU error the strings are compared byte by byte, and when the common prefix ties,
        // the shorter one sorts first; the sign matters, not the size.
        const int c = memcmp(a, b, size_t(std::min(na, nb)));
        return c != 0 ? c : na - nb;
    }
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

} // namespace detail

int ComparePolish(const QString& a, const QString& b)
{
    UErrorCode status = U_ZERO_ERROR;
    (void)status;
    const UCollationResult r =
        ucol_strcoll(detail::polishCollator(), reinterpret_cast<const UChar*>(a.utf16()), int32_t(a.size()),
                     reinterpret_cast<const UChar*>(b.utf16()), int32_t(b.size()));
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

namespace {

bool sameLetter(QChar a, QChar b)
{
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// Matches one pattern element at p against c; advances p past the element. False when the pattern is
// malformed at p (an unclosed '[' is then taken literally).
bool matchOne(const QString& pat, int& p, QChar c)
{
    const QChar pc = pat[p];
    if (pc == QLatin1Char('?')) {
        ++p;
        return true;
    }
    if (pc == QLatin1Char('#')) {
        ++p;
        return c.isDigit();
    }
    if (pc == QLatin1Char('[')) {
        const int close = int(pat.indexOf(QLatin1Char(']'), p + 1));
        // An unclosed '[' matches only a literal '['.
        if (close < 0) {
            ++p;
            return sameLetter(c, pc);
        }
        QString set = pat.mid(p + 1, close - p - 1);
        p = close + 1;
        bool negate = false;
        // A leading '!' negates the set only when something follows it, so [!] matches a literal
        // '!'.
        if (set.startsWith(QLatin1Char('!')) && set.size() > 1) {
            negate = true;
            set.remove(0, 1);
        }
        bool found = false;
        for (int i = 0; i < set.size() && !found; ++i) {
            // A range needs a character after the '-', so in [a-] the '-' is literal. The ends are
            // compared with the Polish collator, so [a-c] also accepts 'B'.
            if (i + 2 < set.size() && set[i + 1] == QLatin1Char('-')) {
                const QString cs(c);
                found =
                    ComparePolish(QString(set[i]), cs) <= 0 && ComparePolish(cs, QString(set[i + 2])) <= 0;
                i += 2;
            } else {
                found = sameLetter(c, set[i]);
            }
        }
        return found != negate;
    }
    ++p;
    return sameLetter(c, pc);
}

} // namespace

// Uses one backtrack point: '*' records where the pattern resumes and at which text position, and
// a later mismatch lets the star take one more character. For a*c against abc, 'c' fails on 'b', t
// moves to 2 and 'c' then matches.
bool LikeMatch(const QString& text, const QString& pattern)
{
    int t = 0;
    int p = 0;
    int starP = -1;
    int starT = -1;
    const int nt = int(text.size());
    const int np = int(pattern.size());
    while (t < nt) {
        if (p < np && pattern[p] == QLatin1Char('*')) {
            starP = ++p;
            starT = t;
            continue;
        }
        // A pattern that runs out while text remains also falls back to the last star.
        if (p < np) {
            int q = p;
            if (matchOne(pattern, q, text[t])) {
                p = q;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP;
        t = ++starT;
    }
    // Trailing stars match the empty rest, but any other leftover pattern fails, so a? does not
    // match "a".
    while (p < np && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == np;
}

} // namespace jet
