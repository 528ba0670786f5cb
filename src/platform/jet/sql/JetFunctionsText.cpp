// The Jet text functions and LIKE.
#include "JetFunctionValues.h"
#include "JetSql.h"
#include "JetSqlInternal.h"

#include "Cp1250.h"

#include <iterator>

namespace jet::detail {

namespace {

// Joins every argument in order and skips NULLs, so a NULL argument does not turn the whole result
// NULL: ('a', NULL, 'b') gives 'ab'. Only when every argument is NULL, or there are none, is the
// result NULL.
void fnCat(Ctx* c, int n, Val** a)
{
    // Works on UTF-8 directly: texts are joined as they are stored.
    thread_local QByteArray out;
    out.clear();
    bool anyValue = false;
    for (int i = 0; i < n; ++i) {
        switch (sqlite3_value_type(a[i])) {
        case SQLITE_NULL:
            continue;
        case SQLITE_TEXT:
            out.append(reinterpret_cast<const char*>(sqlite3_value_text(a[i])), sqlite3_value_bytes(a[i]));
            break;
        default:
            out.append(textOf(a[i]).toUtf8());
            break;
        }
        // Set for any non-NULL argument, even an empty text, so jet_cat('') gives '' rather than
        // NULL.
        anyValue = true;
    }
    if (!anyValue)
        sqlite3_result_null(c);
    else
        sqlite3_result_text(c, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void fnLen(Ctx* c, int, Val** a)
{
    if (isNull(a[0]))
        sqlite3_result_null(c);
    else
        sqlite3_result_int64(c, textOf(a[0]).size());
}

void fnLeft(Ctx* c, int, Val** a)
{
    if (isNull(a[0]) || isNull(a[1]))
        return sqlite3_result_null(c);
    const qint64 k = sqlite3_value_int64(a[1]);
    // A negative count is a type mismatch. A count past the end returns the whole text, as
    // QString::left does.
    if (k < 0)
        return mismatch(c);
    resultText(c, textOf(a[0]).left(k));
}

void fnRight(Ctx* c, int, Val** a)
{
    if (isNull(a[0]) || isNull(a[1]))
        return sqlite3_result_null(c);
    const qint64 k = sqlite3_value_int64(a[1]);
    if (k < 0)
        return mismatch(c);
    resultText(c, textOf(a[0]).right(k));
}

void fnMid(Ctx* c, int n, Val** a)
{
    if (isNull(a[0]) || isNull(a[1]))
        return sqlite3_result_null(c);
    const qint64 start = sqlite3_value_int64(a[1]);
    // Start is 1-based and is shifted to QString's 0-based index: Mid("abcde", 2, 3) becomes
    // mid(1, 3), which gives "bcd".
    if (start < 1)
        return mismatch(c);
    const QString s = textOf(a[0]);
    // A NULL length is treated as if it were absent, so the rest of the text from start is
    // returned.
    if (n > 2 && !isNull(a[2])) {
        const qint64 len = sqlite3_value_int64(a[2]);
        if (len < 0)
            return mismatch(c);
        return resultText(c, s.mid(start - 1, len));
    }
    resultText(c, s.mid(start - 1));
}

void fnInstr(Ctx* c, int n, Val** a)
{
    int first = 0;
    qint64 start = 1;
    // With 3 or 4 arguments, a[0] is the start position and the two strings move one slot right.
    // With 2 arguments, the search starts at 1.
    if (n >= 3) {
        if (isNull(a[0]))
            return sqlite3_result_null(c);
        start = sqlite3_value_int64(a[0]);
        first = 1;
    }
    if (isNull(a[first]) || isNull(a[first + 1]))
        return sqlite3_result_null(c);
    // Only a fourth argument equal to 0 makes the search case-sensitive. Any other value, or no
    // fourth argument, compares without case.
    const Qt::CaseSensitivity cs =
        (n == 4 && sqlite3_value_int(a[3]) == 0) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString s = textOf(a[first]);
    const QString f = textOf(a[first + 1]);
    if (start < 1)
        return mismatch(c);
    // A start past the end plus one yields 0 without searching; start equal to size + 1 is still
    // searched.
    if (start > s.size() + 1) {
        sqlite3_result_int(c, 0);
        return;
    }
    // indexOf's -1 for "not found" becomes 0, and a hit becomes 1-based: Instr("abcabc", "c")
    // finds index 2 and returns 3.
    sqlite3_result_int64(c, s.indexOf(f, start - 1, cs) + 1);
}

// Mode 0 trims both ends, mode 1 only leading and mode 2 only trailing, as registered below. Only
// U+0020 spaces are removed, not tabs. The e > b guard makes an all-space text come back empty.
template <int Mode> void fnTrim(Ctx* c, int, Val** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    QString s = textOf(a[0]);
    int b = 0;
    int e = int(s.size());
    if (Mode != 2)
        while (b < e && s[b] == QLatin1Char(' '))
            ++b;
    if (Mode != 1)
        while (e > b && s[e - 1] == QLatin1Char(' '))
            --e;
    resultText(c, s.mid(b, e - b));
}

void fnUcase(Ctx* c, int, Val** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    resultText(c, textOf(a[0]).toUpper());
}

void fnLcase(Ctx* c, int, Val** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    resultText(c, textOf(a[0]).toLower());
}

void fnChr(Ctx* c, int, Val** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    const qint64 code = sqlite3_value_int64(a[0]);
    // Codes outside 0 to 65535 are a type mismatch. Codes under 128 and over 255 become the UTF-16
    // unit of the same value.
    if (code < 0 || code > 65535)
        return mismatch(c);
    QChar ch = QChar(ushort(code));
    if (code >= 128 && code < 256) {
        // Codes 128-255 are code page 1250 bytes; the undefined ones keep their own value.
        if (const char16_t z = cp1250::Znak(static_cast<unsigned char>(code)))
            ch = QChar(z);
    }
    resultText(c, QString(ch));
}

void fnAsc(Ctx* c, int, Val** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    const QString s = textOf(a[0]);
    if (s.isEmpty())
        return mismatch(c);
    // Only the first character counts. Characters at 128 and above are mapped back to their code
    // page 1250 byte when cp1250::Bajt gives a nonzero byte; otherwise the UTF-16 unit itself is
    // returned.
    const ushort u = s[0].unicode();
    if (u >= 128) {
        if (const unsigned char b = cp1250::Bajt(u)) {
            sqlite3_result_int(c, b);
            return;
        }
    }
    sqlite3_result_int(c, u);
}

void fnSpace(Ctx* c, int, Val** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    // The count is clamped to 0 to 65535, so Space(-3) gives an empty text instead of an error.
    resultText(
        c, QString(qBound(qint64(0), qint64(sqlite3_value_int64(a[0])), qint64(65535)), QLatin1Char(' ')));
}

void fnString(Ctx* c, int, Val** a)
{
    if (isNull(a[0]) || isNull(a[1]))
        return sqlite3_result_null(c);
    QChar ch;
    // A text argument supplies its first character, and an empty text is a mismatch. A number is
    // used directly as a UTF-16 unit, without the code page 1250 mapping that fnChr applies.
    if (sqlite3_value_type(a[1]) == SQLITE_TEXT) {
        const QString s = rawText(a[1]);
        if (s.isEmpty())
            return mismatch(c);
        ch = s[0];
    } else {
        ch = QChar(ushort(sqlite3_value_int(a[1])));
    }
    resultText(c, QString(qBound(qint64(0), qint64(sqlite3_value_int64(a[0])), qint64(65535)), ch));
}

void fnStrComp(Ctx* c, int n, Val** a)
{
    if (isNull(a[0]) || isNull(a[1]))
        return sqlite3_result_null(c);
    const QString x = textOf(a[0]);
    const QString y = textOf(a[1]);
    // A third argument of 0 selects QString::compare, which orders by UTF-16 code units. No third
    // argument, or any other value, uses ComparePolish. Either way the result is reduced to -1, 0
    // or 1.
    const bool binary = n > 2 && sqlite3_value_int(a[2]) == 0;
    const int r = binary ? x.compare(y) : ComparePolish(x, y);
    sqlite3_result_int(c, r < 0 ? -1 : (r > 0 ? 1 : 0));
}

// ---------------------------------------------------------------------------------------------------
// LIKE: like(pattern, text)

void patternFree(void* p)
{
    // Destructor handed to sqlite3_set_auxdata; SQLite calls it when it drops the cached pattern.
    delete static_cast<QString*>(p);
}

// SQLite's like(X, Y) evaluates Y LIKE X, so a[0] is the pattern and a[1] the text; registering
// "like" replaces the built-in LIKE for this connection.
void fnLike(Ctx* c, int, Val** a)
{
    if (isNull(a[0]) || isNull(a[1]))
        return sqlite3_result_null(c);
    // The pattern is cached as auxiliary data on argument 0, so a constant pattern is converted
    // once and reused for later rows.
    auto* pattern = static_cast<QString*>(sqlite3_get_auxdata(c, 0));
    if (!pattern) {
        pattern = new QString(textOf(a[0]));
        sqlite3_set_auxdata(c, 0, pattern, patternFree);
        // SQLite may free auxiliary data at once instead of keeping it, so it is read back. When
        // it is gone, this row is matched without the cache.
        pattern = static_cast<QString*>(sqlite3_get_auxdata(c, 0));
        if (!pattern) {
            sqlite3_result_int(c, LikeMatch(textOf(a[1]), textOf(a[0])) ? 1 : 0);
            return;
        }
    }
    sqlite3_result_int(c, LikeMatch(textOf(a[1]), *pattern) ? 1 : 0);
}

} // namespace

void registerTextFunctions(sqlite3* db)
{
    // Each entry gives the SQL name, the argument count and the function. A count of -1 makes
    // jet_cat variadic, and a name listed with several counts, such as jet_instr with 2, 3 and 4,
    // is registered once per count.
    static const FunctionDef defs[] = {
        {"jet_cat", -1, fnCat, true},        {"jet_len", 1, fnLen, true},
        {"jet_left", 2, fnLeft, true},       {"jet_right", 2, fnRight, true},
        {"jet_mid", 2, fnMid, true},         {"jet_mid", 3, fnMid, true},
        {"jet_instr", 2, fnInstr, true},     {"jet_instr", 3, fnInstr, true},
        {"jet_instr", 4, fnInstr, true},     {"jet_trim", 1, fnTrim<0>, true},
        {"jet_ltrim", 1, fnTrim<1>, true},   {"jet_rtrim", 1, fnTrim<2>, true},
        {"jet_ucase", 1, fnUcase, true},     {"jet_lcase", 1, fnLcase, true},
        {"jet_chr", 1, fnChr, true},         {"jet_asc", 1, fnAsc, true},
        {"jet_space", 1, fnSpace, true},     {"jet_string", 2, fnString, true},
        {"jet_strcomp", 2, fnStrComp, true}, {"jet_strcomp", 3, fnStrComp, true},
        {"like", 2, fnLike, true},
    };
    registerDefs(db, defs, int(std::size(defs)));
}

} // namespace jet::detail
