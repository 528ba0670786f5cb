/*
 * Reads an SQLite database file read-only through a memory map and decodes its pages: b-tree page
 * kinds, cell offsets, record payloads with their overflow chains, the children of interior pages,
 * the freelist and the pointer map pages. open sets the map, page size, usable size and page
 * counts that every other method reads. Each access goes through page(), which gives null outside
 * 1..m_pages. kind checks a page's header before cells, the child lists, tableRows and indexKeys
 * trust its layout. payload gathers a cell's bytes across overflow pages, and decodeRecord turns
 * them into values.
 */
#include "JetPageFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>

namespace jet::detail {

namespace {

quint32 be32(const uchar* p)
{
    // SQLite stores page numbers and header fields big-endian.
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

int be16(const uchar* p)
{
    return (int(p[0]) << 8) | int(p[1]);
}

// A varint of at most nine bytes ending before end; the bytes read, 0 when it does not fit.
int varint(const uchar* p, const uchar* end, qint64& v)
{
    // Each of the first eight bytes gives seven bits, with the high bit meaning more follow; a
    // ninth gives all eight. Example: 0x81 0x00 reads as (1 << 7) | 0 = 128 and returns 2.
    quint64 x = 0;
    for (int n = 0; n < 9; ++n) {
        if (p + n >= end)
            return 0;
        if (n == 8) {
            x = (x << 8) | p[n];
            v = qint64(x);
            return 9;
        }
        x = (x << 7) | (p[n] & 0x7f);
        if (!(p[n] & 0x80)) {
            v = qint64(x);
            return n + 1;
        }
    }
    return 0;
}

// The bytes a value of the serial type takes; -1 for the reserved types.
qint64 serialSize(qint64 t)
{
    // Types 8 and 9 are the constants 0 and 1, so they take no bytes.
    static const int sizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (t < 0 || t == 10 || t == 11)
        return -1;
    if (t < 10)
        return sizes[t];
    // Even types from 12 are blobs and odd ones text. Type 19 is text of (19 - 12) / 2 = 3 bytes.
    return (t - 12) / 2;
}

bool validPageSize(int n)
{
    return n >= 512 && n <= 65536 && (n & (n - 1)) == 0;
}

} // namespace

bool PageFile::open(const QString& path)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    m_size = m_file.size();
    // A file shorter than the 100-byte header cannot hold one.
    if (m_size < 100)
        return false;
    m_data = m_file.map(0, m_size);
    if (!m_data || std::memcmp(m_data, "SQLite format 3\0", 16) != 0)
        return false;
    int size = be16(m_data + 16);
    // Two bytes cannot hold 65536, so the header writes 1 for it.
    if (size == 1)
        size = 65536;
    if (!validPageSize(size)) {
        // A damaged header: the size under which most pages read as b-tree pages.
        int best = 0;
        // Each candidate size is set on the members first, because kind reads them. Only a
        // strictly higher count replaces the best, so a tie keeps the smaller size.
        for (int s = 512; s <= 65536; s *= 2) {
            m_pageSize = m_usable = s;
            m_pages = m_expected = quint32(std::min<qint64>(m_size / s, 0x7fffffff));
            int good = 0;
            for (quint32 p = 2; p <= m_pages && p < 2000; ++p)
                good += kind(p) != Other ? 1 : 0;
            if (good > best) {
                best = good;
                size = s;
            }
        }
        if (!best)
            size = 4096;
    }
    m_pageSize = size;
    const int reserved = m_data[20];
    // Reserved bytes at each page's end count only if at least 480 usable bytes remain. A
    // 4096-byte page with 32 reserved gives 4064.
    m_usable = size - (size - reserved >= 480 ? reserved : 0);
    m_encoding = int(be32(m_data + 56));
    // The text encoding must be 1 (UTF-8), 2 (UTF-16le) or 3 (UTF-16be); any other value falls
    // back to 1.
    if (m_encoding < 1 || m_encoding > 3)
        m_encoding = 1;
    m_pages = quint32(std::min<qint64>(m_size / size, 0x7fffffff));
    m_expected = std::max(m_pages, be32(m_data + 28));
    // A header count far past the file is not believed.
    if (m_expected > m_pages * 4 + 16)
        m_expected = m_pages;
    return true;
}

const uchar* PageFile::page(quint32 n) const
{
    if (n == 0 || n > m_pages)
        return nullptr;
    return m_data + qint64(n - 1) * m_pageSize;
}

PageFile::Kind PageFile::kind(quint32 n) const
{
    const uchar* p = page(n);
    if (!p)
        return Missing;
    const int h = headerOffset(n);
    const uchar t = p[h];
    // The flag byte is cast to Kind below, so the enum's values are these bytes.
    if (t != TableLeaf && t != TableInterior && t != IndexLeaf && t != IndexInterior)
        return Other;
    const bool leaf = t == TableLeaf || t == IndexLeaf;
    // Interior pages carry a 4-byte right-child pointer, which makes their header 12 bytes instead
    // of 8.
    const int cellsAt = h + (leaf ? 8 : 12);
    const int count = be16(p + h + 3);
    int content = be16(p + h + 5);
    if (content == 0)
        content = 65536;
    // The cell pointer array must fit in the usable area, and the content area must not start
    // before that array ends.
    if (cellsAt + 2 * count > m_usable || content > m_usable || (count > 0 && content < cellsAt + 2 * count))
        return Other;
    if (!leaf) {
        const quint32 right = be32(p + h + 8);
        // A right child of 0 or past the expected page count rejects the page.
        if (right == 0 || right > m_expected)
            return Other;
    }
    return Kind(t);
}

bool PageFile::cells(quint32 n, Kind want, std::vector<int>& out) const
{
    out.clear();
    if (kind(n) != want)
        return false;
    const uchar* p = page(n);
    const int h = headerOffset(n);
    const bool leaf = want == TableLeaf || want == IndexLeaf;
    const int cellsAt = h + (leaf ? 8 : 12);
    const int count = be16(p + h + 3);
    for (int c = 0; c < count; ++c) {
        const int at = be16(p + cellsAt + 2 * c);
        // Offsets into the header, the pointer array or past the usable area are dropped, so out
        // may hold fewer than the page's count.
        if (at >= cellsAt + 2 * count && at < m_usable)
            out.push_back(at);
    }
    return true;
}

bool PageFile::payload(quint32 n, int at, bool table, qint64* rowid, QByteArray* out,
                       std::vector<quint32>* chain) const
{
    const uchar* p = page(n);
    const uchar* end = p + m_usable;
    const uchar* c = p + at;
    qint64 size = 0;
    int used = varint(c, end, size);
    if (!used || size < 0 || size > (qint64(1) << 30))
        return false;
    c += used;
    if (rowid) {
        qint64 key = 0;
        used = varint(c, end, key);
        if (!used)
            return false;
        *rowid = key;
        c += used;
    }
    const qint64 u = m_usable;
    // x is the most payload kept on the page and m the least. For u = 4096: x = 4061 (table) and m
    // = 4084 * 32 / 255 - 23 = 489. A 5000-byte table payload gives k = 489 + 4511 % 4092 = 908,
    // which is at most x, so 908 bytes stay local.
    const qint64 x = table ? u - 35 : ((u - 12) * 64 / 255) - 23;
    const qint64 m = ((u - 12) * 32 / 255) - 23;
    qint64 local = size;
    if (size > x) {
        const qint64 k = m + ((size - m) % (u - 4));
        local = k <= x ? k : m;
    }
    // The local bytes, plus the 4-byte first overflow page number when the payload spills, must
    // end within the usable area.
    if (local > end - c || (local < size && local + 4 > end - c))
        return false;
    if (out)
        *out = QByteArray(reinterpret_cast<const char*>(c), int(local));
    if (local == size)
        return true;
    quint32 next = be32(c + local);
    quint32 steps = 0;
    // Each overflow page starts with the next page's number, then up to u - 4 bytes. Counting
    // steps against m_pages ends a chain that loops.
    for (qint64 have = local; have < size;) {
        const uchar* o = page(next);
        if (!o || ++steps > m_pages)
            return false;
        if (chain)
            chain->push_back(next);
        const qint64 take = std::min<qint64>(size - have, u - 4);
        if (out)
            out->append(reinterpret_cast<const char*>(o + 4), int(take));
        have += take;
        next = be32(o);
    }
    return true;
}

bool PageFile::decodeRecord(const QByteArray& payload, std::vector<PageValue>& out)
{
    out.clear();
    const uchar* b = reinterpret_cast<const uchar*>(payload.constData());
    const uchar* end = b + payload.size();
    qint64 headerSize = 0;
    int used = varint(b, end, headerSize);
    // The header size counts its own varint.
    if (!used || headerSize < used || headerSize > payload.size())
        return false;
    std::vector<qint64> types;
    for (const uchar* h = b + used; h < b + headerSize;) {
        qint64 t = 0;
        const int n = varint(h, b + headerSize, t);
        if (!n || serialSize(t) < 0 || types.size() > 4096)
            return false;
        types.push_back(t);
        h += n;
    }
    qint64 total = headerSize;
    for (const qint64 t : types)
        total += serialSize(t);
    // The sizes must add up to the payload exactly, which keeps the value reads below inside it.
    if (total != payload.size())
        return false;
    const uchar* v = b + headerSize;
    out.reserve(types.size());
    for (const qint64 t : types) {
        PageValue val;
        const qint64 len = serialSize(t);
        if (t == 0) {
            val.kind = PageValue::Null;
        } else if (t == 8 || t == 9) {
            val.kind = PageValue::Int;
            val.i = t - 8;
        } else if (t <= 6) {
            val.kind = PageValue::Int;
            // The first byte's sign fills the high bits: type 1 with byte 0xFF gives -1.
            quint64 x = (v[0] & 0x80) ? ~quint64(0) : 0; // sign-extended big-endian
            for (qint64 k = 0; k < len; ++k)
                x = (x << 8) | v[k];
            val.i = qint64(x);
        } else if (t == 7) {
            val.kind = PageValue::Real;
            quint64 x = 0;
            for (int k = 0; k < 8; ++k)
                x = (x << 8) | v[k];
            // The eight bytes are the double's bit pattern.
            std::memcpy(&val.r, &x, sizeof x);
        } else {
            val.kind = (t & 1) ? PageValue::Text : PageValue::Blob;
            val.bytes = QByteArray(reinterpret_cast<const char*>(v), int(len));
        }
        v += len;
        out.push_back(std::move(val));
    }
    return true;
}

bool PageFile::tableChildren(quint32 n, std::vector<Child>& out) const
{
    out.clear();
    std::vector<int> at;
    if (!cells(n, TableInterior, at))
        return false;
    const uchar* p = page(n);
    const uchar* end = p + m_usable;
    for (const int c : at) {
        // A table interior cell is a 4-byte left child followed by the key varint.
        if (c + 4 >= m_usable)
            continue;
        qint64 key = 0;
        if (varint(p + c + 4, end, key))
            out.push_back({be32(p + c), key});
    }
    // Each child is paired with the largest rowid it may hold. The right child gets qint64's
    // maximum, so it catches every key above the last cell.
    std::sort(out.begin(), out.end(), [](const Child& a, const Child& b) { return a.key < b.key; });
    out.push_back({be32(p + headerOffset(n) + 8), std::numeric_limits<qint64>::max()});
    return true;
}

bool PageFile::indexChildren(quint32 n, std::vector<quint32>& out) const
{
    out.clear();
    std::vector<int> at;
    if (!cells(n, IndexInterior, at))
        return false;
    const uchar* p = page(n);
    for (const int c : at) {
        if (c + 4 <= m_usable)
            out.push_back(be32(p + c));
    }
    // Index children stay in cell order, with the right child last.
    out.push_back(be32(p + headerOffset(n) + 8));
    return true;
}

bool PageFile::tableRows(quint32 n, std::vector<PageRow>& out) const
{
    out.clear();
    std::vector<int> at;
    if (!cells(n, TableLeaf, at))
        return false;
    for (const int c : at) {
        PageRow row;
        QByteArray bytes;
        if (payload(n, c, true, &row.rowid, &bytes)) {
            row.readable = decodeRecord(bytes, row.values);
        } else {
            // A row whose key can be read but whose record cannot (a broken overflow chain).
            const uchar* p = page(n) + c;
            const uchar* end = page(n) + m_usable;
            qint64 size = 0;
            const int used = varint(p, end, size);
            // A row whose size and rowid varints cannot be read is dropped. Otherwise it is kept
            // with only its rowid.
            if (!used || !varint(p + used, end, row.rowid))
                continue;
        }
        out.push_back(std::move(row));
    }
    return true;
}

bool PageFile::indexKeys(quint32 n, std::vector<qint64>& out) const
{
    std::vector<int> at;
    const Kind k = kind(n);
    // Interior index cells start with a 4-byte child pointer, so their payload begins at c + 4.
    if ((k != IndexLeaf && k != IndexInterior) || !cells(n, k, at))
        return false;
    std::vector<PageValue> values;
    for (const int c : at) {
        QByteArray bytes;
        if (!payload(n, k == IndexLeaf ? c : c + 4, false, nullptr, &bytes) || !decodeRecord(bytes, values) ||
            values.empty() || values.back().kind != PageValue::Int)
            continue;
        out.push_back(values.back().i);
    }
    return true;
}

void PageFile::overflowPages(quint32 n, std::vector<quint32>& out) const
{
    const Kind k = kind(n);
    if (k == Missing || k == Other)
        return;
    std::vector<int> at;
    // Table interior cells hold no payload, so the switch passes them by.
    cells(n, k, at);
    for (const int c : at) {
        switch (k) {
        case TableLeaf: {
            qint64 key = 0;
            // Only overflow page numbers are collected, appended to out. A chain that breaks
            // leaves the pages read up to that point.
            payload(n, c, true, &key, nullptr, &out);
            break;
        }
        case IndexLeaf:
            payload(n, c, false, nullptr, nullptr, &out);
            break;
        case IndexInterior:
            if (c + 4 < m_usable)
                payload(n, c + 4, false, nullptr, nullptr, &out);
            break;
        default:
            break;
        }
    }
}

std::vector<quint32> PageFile::freelist() const
{
    std::vector<quint32> out;
    std::unordered_set<quint32> seen;
    // The first trunk's number is at header offset 32. Each trunk holds the next trunk, a leaf
    // count and the leaf page numbers.
    quint32 trunk = be32(m_data + 32);
    const qint64 perTrunk = (m_usable - 8) / 4;
    while (const uchar* t = page(trunk)) {
        // Meeting a trunk a second time ends the walk, so a looping list still terminates.
        if (!seen.insert(trunk).second)
            break;
        out.push_back(trunk);
        const qint64 count = be32(t + 4);
        // A count larger than a trunk can hold ends the walk.
        if (count > perTrunk)
            break;
        for (qint64 i = 0; i < count; ++i) {
            const quint32 leaf = be32(t + 8 + 4 * i);
            if (leaf >= 2 && leaf <= m_pages)
                out.push_back(leaf);
        }
        trunk = be32(t);
    }
    return out;
}

std::vector<quint32> PageFile::pointerMapPages() const
{
    std::vector<quint32> out;
    // Header offset 52 is non-zero only in auto-vacuum databases, which are the ones with pointer
    // maps.
    if (be32(m_data + 52) == 0)
        return out;
    // A map page holds a 5-byte entry per page, covering usable / 5 pages. For usable 4096 the
    // step is 820, so maps sit at 2, 822, 1642 and so on.
    const quint32 step = quint32(m_usable / 5) + 1;
    for (quint32 p = 2; p <= m_pages; p += step)
        out.push_back(p);
    return out;
}

} // namespace jet::detail
