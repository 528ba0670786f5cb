/*
 * Orders index records the way SQLite orders an index's entries. Each value is first ranked by
 * storage class (NULL, then numbers, text, blobs), so values of different classes never compare
 * their contents. Within a class, integers and reals compare by value, text by the field's
 * collation, and blobs by their bytes. compareRecords walks the fields both records share, takes
 * each field's FieldOrder, and negates the result for descending fields. collationNamed maps a
 * declared collation name, in any case, to the enum compareText switches on.
 */
#include "JetRecordOrder.h"

#include "JetSqlInternal.h"

#include <algorithm>
#include <cstring>

namespace jet::detail {

namespace {

int sign(qint64 v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// The bytes compared, then the lengths.
int compareBytes(const char* a, qint64 na, const char* b, qint64 nb)
{
    const int c = std::memcmp(a, b, size_t(std::min(na, nb)));
    // memcmp decides over the shared length; on a tie the shorter sorts first, so "ab" comes
    // before "abc".
    return c != 0 ? sign(c) : sign(na - nb);
}

// An integer against a real, as SQLite compares them without long doubles.
int compareIntReal(qint64 i, double r)
{
    // The bounds are ±2^63, so the cast below runs only where it cannot overflow, and reals
    // outside them lie past every integer.
    if (r < -9223372036854775808.0)
        return 1;
    if (r >= 9223372036854775808.0)
        return -1;
    // Truncation toward zero settles different integer parts; otherwise the fraction decides. For
    // example, i=3 and r=3.5 give y=3 and s=3.0<3.5, so -1, while i=-3 and r=-3.5 give
    // s=-3.0>-3.5, so 1.
    const qint64 y = qint64(r);
    if (i != y)
        return i < y ? -1 : 1;
    const double s = double(i);
    return s < r ? -1 : (s > r ? 1 : 0);
}

int rank(PageValue::Kind k)
{
    switch (k) {
    case PageValue::Null:
        return 0;
    // Int and Real share a rank so that mixed numbers meet in compareIntReal.
    case PageValue::Int:
    case PageValue::Real:
        return 1;
    case PageValue::Text:
        return 2;
    case PageValue::Blob:
        return 3;
    }
    return 3;
}

int compareText(const QByteArray& a, const QByteArray& b, FieldOrder::Collation c)
{
    switch (c) {
    case FieldOrder::Binary:
        break;
    case FieldOrder::NoCase: {
        // ASCII letters alike, as SQLite's NOCASE.
        const qint64 n = std::min(a.size(), b.size());
        for (qint64 i = 0; i < n; ++i) {
            const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch; };
            const int d = int(uchar(lower(a[i]))) - int(uchar(lower(b[i])));
            if (d != 0)
                return sign(d);
        }
        return sign(a.size() - b.size());
    }
    case FieldOrder::RTrim: {
        qint64 na = a.size();
        qint64 nb = b.size();
        // Trailing spaces are dropped before comparing, so "ab  " equals "ab".
        while (na > 0 && a[na - 1] == ' ')
            --na;
        while (nb > 0 && b[nb - 1] == ' ')
            --nb;
        return compareBytes(a.constData(), na, b.constData(), nb);
    }
    case FieldOrder::Polish:
        return sign(compareUtf8(a.constData(), int(a.size()), b.constData(), int(b.size())));
    }
    return compareBytes(a.constData(), a.size(), b.constData(), b.size());
}

int compareValues(const PageValue& a, const PageValue& b, FieldOrder::Collation c)
{
    const int ra = rank(a.kind);
    const int rb = rank(b.kind);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 0:
        return 0;
    case 1:
        if (a.kind == PageValue::Int && b.kind == PageValue::Int)
            return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
        if (a.kind == PageValue::Real && b.kind == PageValue::Real)
            return a.r < b.r ? -1 : (a.r > b.r ? 1 : 0);
        // When a is the real, b's integer is compared against it and the sign flipped.
        return a.kind == PageValue::Int ? compareIntReal(a.i, b.r) : -compareIntReal(b.i, a.r);
    case 2:
        return compareText(a.bytes, b.bytes, c);
    default:
        return compareBytes(a.bytes.constData(), a.bytes.size(), b.bytes.constData(), b.bytes.size());
    }
}

} // namespace

bool collationNamed(const QString& name, FieldOrder::Collation& out)
{
    if (name.compare(QLatin1String("BINARY"), Qt::CaseInsensitive) == 0)
        out = FieldOrder::Binary;
    else if (name.compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0)
        out = FieldOrder::NoCase;
    else if (name.compare(QLatin1String("RTRIM"), Qt::CaseInsensitive) == 0)
        out = FieldOrder::RTrim;
    else if (name.compare(QLatin1String(kCollation), Qt::CaseInsensitive) == 0)
        out = FieldOrder::Polish;
    else
        return false;
    return true;
}

int compareRecords(const std::vector<PageValue>& a, const std::vector<PageValue>& b,
                   const std::vector<FieldOrder>& order)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Fields past order compare ascending and binary.
        const FieldOrder o = i < order.size() ? order[i] : FieldOrder();
        const int c = compareValues(a[i], b[i], o.collation);
        if (c != 0)
            return o.descending ? -c : c;
    }
    return 0;
}

} // namespace jet::detail
