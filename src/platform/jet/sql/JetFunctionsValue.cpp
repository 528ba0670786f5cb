// The Jet functions of values: IIf, Nz, conversions, tests, numbers, First and Last; the exact amounts.
#include "Currency.h"
#include "DzError.h"
#include "JetErrorNumbers.h"
#include "JetFunctionValues.h"
#include "JetSql.h"
#include "JetSqlInternal.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace jet::detail {

namespace {

void fnIif(Ctx* c, int, Val** a)
{
    // Both branches are evaluated before the call; the chosen value is passed through with its
    // type unchanged.
    sqlite3_result_value(c, truth(a[0]) ? a[1] : a[2]);
}

void fnNz(Ctx* c, int n, Val** a)
{
    // A non-NULL first argument passes through. Otherwise the second argument is returned, even if
    // it is NULL too. With one argument, a NULL becomes the empty text.
    if (!isNull(a[0]))
        sqlite3_result_value(c, a[0]);
    else if (n > 1)
        sqlite3_result_value(c, a[1]);
    else
        sqlite3_result_text(c, "", 0, SQLITE_STATIC);
}

// VB Val: the leading number of a text, blanks ignored; 0 when there is none.
double valOf(const QString& text)
{
    // Blanks, tabs and line breaks are removed everywhere, not only at the front, so "1 2 3" reads
    // as 123.
    QString s;
    for (QChar ch : text) {
        if (ch != QLatin1Char(' ') && ch != QLatin1Char('\t') && ch != QLatin1Char('\n') &&
            ch != QLatin1Char('\r'))
            s += ch;
    }
    // &H and &O read hex and octal digits up to the first character that is not a digit in that
    // base: "&H1Fzz" reads "1F", which is 31. A bare "&H" reads 0.
    if (s.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) ||
        s.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        // s[1] exists here because s starts with a two-character prefix.
        const int base = s[1].toUpper() == QLatin1Char('H') ? 16 : 8;
        int i = 2;
        while (i < s.size() && s[i].isLetterOrNumber()) {
            bool ok = false;
            QString(s[i]).toInt(&ok, base);
            if (!ok)
                break;
            ++i;
        }
        return double(s.mid(2, i - 2).toLongLong(nullptr, base));
    }
    int i = 0;
    // Decimal form: an optional sign, ASCII digits, an optional fraction, then an exponent only if
    // digits follow it. So "12e" stops before the e and gives 12.
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128)
        ++i;
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128)
            ++i;
    }
    if (i < s.size() && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E') || s[i] == QLatin1Char('d') ||
                         s[i] == QLatin1Char('D'))) {
        int k = i + 1;
        if (k < s.size() && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-')))
            ++k;
        if (k < s.size() && s[k].isDigit()) {
            while (k < s.size() && s[k].isDigit())
                ++k;
            s[i] = QLatin1Char('e');
            i = k;
        }
    }
    bool ok = false;
    const double d = s.left(i).toDouble(&ok);
    // A prefix that does not parse, such as "", "+" or ".", gives 0 rather than an error.
    return ok ? d : 0;
}

void fnVal(Ctx* c, int, Val** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    const int t = sqlite3_value_type(a[0]);
    // Numbers pass through with their storage type kept; only other values are parsed as text.
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
        return sqlite3_result_value(c, a[0]);
    resultNumber(c, valOf(textOf(a[0])));
}

void fnStr(Ctx* c, int, Val** a)
{
    double d = 0;
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    if (!numberOf(a[0], &d))
        return mismatch(c);
    const QString s = numberToText(d, QLatin1Char('.'));
    // Zero and positive numbers get a leading space where a minus sign would go; negatives keep
    // their minus sign and get no space.
    resultText(c, d >= 0 ? QLatin1Char(' ') + s : s);
}

void fnCstr(Ctx* c, int, Val** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    resultText(c, textOf(a[0]));
}

template <int Kind> void fnConvert(Ctx* c, int, Val** a)
{
    // Kind: 0 CLng, 1 CInt, 2 CDbl, 3 CSng, 4 CCur, 5 CBool
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    double d = 0;
    // Values numberOf rejects may still be the words True or False, in any case and with
    // surrounding blanks, read as -1 and 0. Any other text is a type mismatch.
    if (!numberOf(a[0], &d)) {
        const QString s = textOf(a[0]).trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            d = -1;
        else if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            d = 0;
        else
            return mismatch(c);
    }
    switch (Kind) {
    case 0:
    case 1: {
        // Rounds with bankersRound, then checks the range [-lim, lim - 1]. CInt(32767.5) rounds to
        // the even 32768 and overflows, while CInt(-32768.4) gives -32768.
        const double r = bankersRound(d);
        const double lim = Kind == 0 ? 2147483648.0 : 32768.0;
        if (r < -lim || r > lim - 1) {
            resultError(c, ErrNumericOverflow);
            return;
        }
        sqlite3_result_int64(c, qint64(r));
        return;
    }
    // CDbl and CSng both return the double unchanged; there is no narrowing to single precision
    // here.
    case 2:
    case 3:
        sqlite3_result_double(c, d);
        return;
    case 4:
        // CCur returns bankersRound with 4 decimals as a double.
        sqlite3_result_double(c, bankersRound(d, 4));
        return;
    default:
        // Any nonzero number is True (-1), and only 0 is False.
        sqlite3_result_int(c, d != 0 ? -1 : 0);
        return;
    }
}

void fnIsNull(Ctx* c, int, Val** a)
{
    // Returns -1 and 0, the true and false values used throughout these functions.
    sqlite3_result_int(c, isNull(a[0]) ? -1 : 0);
}

void fnIsNumeric(Ctx* c, int, Val** a)
{
    double d = 0;
    // NULL is not numeric, and nor is anything numberOf rejects.
    sqlite3_result_int(c, !isNull(a[0]) && numberOf(a[0], &d) ? -1 : 0);
}

void fnIsDate(Ctx* c, int, Val** a)
{
    // Only TEXT values are tested; a number gives 0 whatever dateOf might make of it.
    sqlite3_result_int(c, sqlite3_value_type(a[0]) == SQLITE_TEXT && dateOf(a[0]).isValid() ? -1 : 0);
}

template <int Kind> void fnNumeric(Ctx* c, int n, Val** a)
{
    // Kind: 0 Int, 1 Fix, 2 Sgn, 3 Round
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    double d = 0;
    if (!numberOf(a[0], &d))
        return mismatch(c);
    switch (Kind) {
    case 0:
        // Int floors and Fix truncates, so they differ only for negatives: Int(-2.5) is -3, while
        // Fix(-2.5) is -2.
        return resultNumber(c, std::floor(d));
    case 1:
        return resultNumber(c, std::trunc(d));
    case 2:
        return sqlite3_result_int(c, d > 0 ? 1 : (d < 0 ? -1 : 0));
    default: {
        // A missing or NULL decimals argument means 0. Then the result goes through resultNumber;
        // with any other count it is always a double.
        const int decimals = n > 1 && !isNull(a[1]) ? sqlite3_value_int(a[1]) : 0;
        const double r = bankersRound(d, decimals);
        if (decimals == 0)
            return resultNumber(c, r);
        return sqlite3_result_double(c, r);
    }
    }
}

// ---------------------------------------------------------------------------------------------------
// First / Last

struct Pick
{
    // Owned copy from sqlite3_value_dup, freed when replaced or in pickFinal. It starts null
    // because sqlite3_aggregate_context zero-fills its first allocation.
    sqlite3_value* value;
};

template <bool First> void pickStep(Ctx* c, int, Val** a)
{
    // A null context means the allocation failed; the row is skipped.
    auto* p = static_cast<Pick*>(sqlite3_aggregate_context(c, sizeof(Pick)));
    if (!p)
        return;
    // First keeps the first row's copy. A SQL NULL still duplicates to a non-null pointer, so a
    // NULL in the first row is what First returns. Last replaces the copy on every row.
    if (First && p->value)
        return;
    if (p->value)
        sqlite3_value_free(p->value);
    p->value = sqlite3_value_dup(a[0]);
}

void pickFinal(Ctx* c)
{
    // Size 0 returns null when no row was ever stepped, which yields a NULL result.
    // sqlite3_result_value copies the value, so it can be freed right after.
    auto* p = static_cast<Pick*>(sqlite3_aggregate_context(c, 0));
    if (p && p->value) {
        sqlite3_result_value(c, p->value);
        sqlite3_value_free(p->value);
        p->value = nullptr;
    } else {
        sqlite3_result_null(c);
    }
}

// ---------------------------------------------------------------------------------------------------
// Amounts: CurMul(quantity, price) is the value quantity × price, exact and rounded half up to four
// decimals; CurSum(amount) adds amounts exactly. Both give the double nearest to the exact decimal, which
// reads back exactly as a currency value; Null when an argument is Null (CurSum: when every one is).

void fnCurMul(Ctx* c, int, Val** a)
{
    if (isNull(a[0]) || isNull(a[1]))
        return sqlite3_result_null(c);
    double q = 0;
    double p = 0;
    if (!numberOf(a[0], &q) || !numberOf(a[1], &p))
        return mismatch(c);
    try {
        // The quantity stays a double, while the price is first made a Currency. Any DzError from
        // the arithmetic is reported as numeric overflow.
        sqlite3_result_double(c, Currency::product(q, Currency::fromDouble(p)).toDouble());
    } catch (const DzError&) {
        resultError(c, ErrNumericOverflow);
    }
}

struct AmountSum
{
    // Running total in Currency units. Rebuilding a Currency from it on each row keeps the sum
    // exact instead of accumulating double rounding.
    qint64 units;
    // Set once a non-NULL amount has been added, so a group of only NULLs sums to NULL.
    bool any;
    // After a mismatch or overflow, later rows are ignored and curSumFinal leaves the step's error
    // in place.
    bool failed;
};

void curSumStep(Ctx* c, int, Val** a)
{
    auto* s = static_cast<AmountSum*>(sqlite3_aggregate_context(c, sizeof(AmountSum)));
    // A null context means the allocation failed; such rows, and NULL amounts, add nothing.
    if (!s || s->failed || isNull(a[0]))
        return;
    double d = 0;
    if (!numberOf(a[0], &d)) {
        s->failed = true;
        return mismatch(c);
    }
    try {
        const Currency sum = Currency::fromUnits(s->units) + Currency::fromDouble(d);
        s->units = sum.units();
        s->any = true;
    } catch (const DzError&) {
        s->failed = true;
        resultError(c, ErrNumericOverflow);
    }
}

void curSumFinal(Ctx* c)
{
    const auto* s = static_cast<AmountSum*>(sqlite3_aggregate_context(c, 0));
    if (s && s->failed)
        return; // the step has set the error
    if (!s || !s->any)
        return sqlite3_result_null(c);
    // The exact unit total is converted once, at the end, to the nearest double.
    sqlite3_result_double(c, Currency::fromUnits(s->units).toDouble());
}

} // namespace

void registerValueFunctions(sqlite3* db)
{
    static const FunctionDef defs[] = {
        {"jet_iif", 3, fnIif, true},
        {"jet_nz", 1, fnNz, true},
        {"jet_nz", 2, fnNz, true},
        {"jet_val", 1, fnVal, true},
        {"jet_str", 1, fnStr, true},
        {"jet_cstr", 1, fnCstr, true},
        {"jet_clng", 1, fnConvert<0>, true},
        {"jet_cint", 1, fnConvert<1>, true},
        {"jet_cdbl", 1, fnConvert<2>, true},
        {"jet_csng", 1, fnConvert<3>, true},
        {"jet_ccur", 1, fnConvert<4>, true},
        {"jet_cbool", 1, fnConvert<5>, true},
        {"jet_isnull", 1, fnIsNull, true},
        {"jet_isnumeric", 1, fnIsNumeric, true},
        {"jet_isdate", 1, fnIsDate, true},
        {"jet_int", 1, fnNumeric<0>, true},
        {"jet_fix", 1, fnNumeric<1>, true},
        {"jet_sgn", 1, fnNumeric<2>, true},
        {"jet_round", 1, fnNumeric<3>, true},
        {"jet_round", 2, fnNumeric<3>, true},
    };
    registerDefs(db, defs, int(std::size(defs)));
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // The aggregates need step and final callbacks, so they are registered directly here. All four
    // are marked deterministic and innocuous and take UTF-8. CurMul and CurSum have no jet_
    // prefix.
    sqlite3_create_function_v2(db, "jet_first", 1, det, nullptr, nullptr, pickStep<true>, pickFinal, nullptr);
    sqlite3_create_function_v2(db, "jet_last", 1, det, nullptr, nullptr, pickStep<false>, pickFinal, nullptr);
    sqlite3_create_function_v2(db, "CurMul", 2, det, nullptr, fnCurMul, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "CurSum", 1, det, nullptr, nullptr, curSumStep, curSumFinal, nullptr);
}

} // namespace jet::detail
