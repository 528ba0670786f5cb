/*
 * Reads the pages of an SQLite database, either from a read-only mapping of the file or from a
 * PageSource, and decodes its b-tree pages: their kind, cell pointers, how the content area is
 * used, cells' payloads with their overflow chains, and records. A file's page size and reserved
 * bytes are picked by scoring every candidate geometry with score(), which overwrites the geometry
 * fields; open() then sets the winner, so open must come before any other call. The other readers
 * build on kind() and cells(). payload() shares m_overflowOwner, m_chainMark and m_chain across
 * calls, so that a page is not taken by two cells' chains and a chain that loops ends. s_decoded
 * counts the pages decoded by every PageFile.
 */
#include "JetPageFile.h"

#include "JetBigEndian.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_set>

namespace jet::detail {

namespace {

// A 16-bit big-endian number, as page headers and cell pointers store it.
int be16(const uchar* p)
{
    return (int(p[0]) << 8) | int(p[1]);
}

// A varint of at most nine bytes ending before end; the bytes read, 0 when it does not fit.
int varint(const uchar* p, const uchar* end, qint64& v)
{
    quint64 x = 0;
    // The first eight bytes give seven bits each while their high bit is set. For example, 0x81
    // 0x00 reads as (1 << 7) | 0 = 128, using 2 bytes. Reading stops with 0 when the next byte
    // would be at or past end.
    for (int n = 0; n < 9; ++n) {
        if (p + n >= end)
            return 0;
        // The ninth byte gives all eight of its bits, so nine bytes hold 8 * 7 + 8 = 64 bits.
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

// The bytes a value of the serial type takes; the reserved types 10 and 11 take none and read as NULL,
// as SQLite reads them.
qint64 serialSize(qint64 t)
{
    static const int sizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, 0, 0};
    if (t < 0)
        return -1;
    if (t < 12)
        return sizes[t];
    // Types from 12 up hold (t - 12) / 2 bytes: even types are blobs and odd types are text. For
    // example, 23 is text of 5 bytes.
    return (t - 12) / 2;
}

bool validPageSize(int n)
{
    // A power of two, because n & (n - 1) clears the lowest set bit, between 512 and 65536.
    return n >= 512 && n <= 65536 && (n & (n - 1)) == 0;
}

} // namespace

bool PageFile::open(const QString& path)
{
    // Only a regular file is read: nothing else at the path is opened (and waited on).
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // With no source, page() reads the mapping.
    m_source = nullptr;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    m_size = m_file.size();
    // A file under 100 bytes cannot hold the database header.
    if (m_size < 100)
        return false;
    m_data = m_file.map(0, m_size);
    if (!m_data)
        return false;
    // Reads of the new mapping are counted from zero against the memory bound.
    m_dataBound.reset(m_data, m_size);
    // A magic string with a byte or two damaged is believed when page 1 reads whole (below).
    static const char magic[] = "SQLite format 3";
    int wrong = 0;
    // The 16 bytes compared include the string's terminating zero. Up to two may differ, and then
    // the check after the scoring decides.
    for (int i = 0; i < 16; ++i)
        wrong += m_data[i] != uchar(magic[i]);
    if (wrong > 2)
        return false;
    m_encoding = int(be32(m_data + 56));
    // Encodings other than 1 to 3 (UTF-8, UTF-16le, UTF-16be) are read as 1.
    if (m_encoding < 1 || m_encoding > 3)
        m_encoding = 1;
    // The page size and reserved bytes of the header are believed only as far as the pages bear them
    // out: another size and usable size wins only where page 1 reads whole with its cells at it alone (one
    // without cells reads whole at any size its header fits), or, page 1 alike,
    // where both more pages and a larger share of them read whole (an empty page reads whole at every
    // size below its own, so more pages alone favour the smaller sizes; a larger share alone, where
    // every other page is damaged, a larger one).
    int size = be16(m_data + 16);
    // The 16-bit field cannot hold 65536, so the header stores it as 1.
    if (size == 1)
        size = 65536;
    const int reserved = m_data[20];
    // These are replaced by the first candidate that passes the validity check in consider.
    int bestSize = 4096;
    int bestUsable = 4096;
    std::optional<Score> best;
    const auto consider = [&](int s, int r) {
        // Sizes that are not powers of two from 512 to 65536, and usable sizes under 480, are not
        // tried.
        if (!validPageSize(s) || s - r < 480)
            return;
        const Score got = score(s, s - r);
        // Compares the shares good/read of a and b by cross-multiplying, with no division. For
        // example, a = 8/10 and b = 6/7 give 8*7 - 6*10 = -4, so a's share is smaller.
        const auto share = [](const Score& a, const Score& b) {
            return qint64(a.good) * b.read - qint64(b.good) * a.read;
        };
        // A candidate replaces the best only when it improves on it strictly. Ties keep the
        // earlier one, so the header's own size and reserved bytes, tried first, win any tie.
        if (!best || (got.firstHolds && !best->firstHolds) ||
            (got.firstHolds == best->firstHolds && ((got.good > best->good && share(got, *best) >= 0) ||
                                                    (got.good >= best->good && share(got, *best) > 0)))) {
            best = got;
            bestSize = s;
            bestUsable = s - r;
        }
    };
    consider(size, reserved);
    consider(size, 0);
    // Every size is also tried, with the header's reserved bytes and with none. Candidates that
    // repeat score the same, so they change nothing.
    for (int s = 512; s <= 65536; s *= 2) {
        consider(s, reserved);
        consider(s, 0);
    }
    // A damaged magic string is accepted only when page 1 reads whole at the chosen geometry, with
    // or without cells.
    if (wrong > 0 && (!best || !best->first))
        return false;
    m_pageSize = bestSize;
    m_usable = bestUsable;
    // The page count is capped at 0x7fffffff, and a partial page at the end of the file is not
    // counted.
    m_pages = quint32(std::min<qint64>(m_size / m_pageSize, 0x7fffffff));
    m_expected = m_pages;
    // The header's page count, valid only while its change counter matches; a count far past the file
    // is not believed.
    const quint32 count = be32(m_data + 28);
    // The header's count is trusted only at the header's own page size, with offsets 92 and 24
    // equal, and when it lies past the pages present by at most four times plus 16. For example,
    // with 100 pages, 300 is taken and 500 is not. m_expected is the bound on child pointers, so
    // pointers into the missing tail still count as in range, while page() returns null for them.
    if (size == m_pageSize && be32(m_data + 92) == be32(m_data + 24) && count > m_pages &&
        count <= qint64(m_pages) * 4 + 16)
        m_expected = count;
    // The owner and chain-mark tables are resized to the new page count. m_chain goes back to 0,
    // so the first chain marks with 1.
    m_overflowOwner.reset(m_pages, false);
    m_chainMark.reset(m_pages, false);
    m_chain = 0;
    return true;
}

bool PageFile::open(PageSource& source, quint32 pages)
{
    m_source = &source;
    m_pageSize = source.pageSize();
    m_pages = m_expected = pages;
    // Page 1 is asked for only when there are pages. The source's page size must be a valid one
    // and must match the header's.
    const uchar* head = pages ? source.page(1) : nullptr;
    if (!head || !validPageSize(m_pageSize))
        return false;
    const int size = be16(head + 16) == 1 ? 65536 : be16(head + 16);
    // The usable size comes from the header's reserved byte. No magic string is checked on this
    // route.
    m_usable = m_pageSize - head[20];
    if (size != m_pageSize || m_usable < 480)
        return false;
    m_encoding = int(be32(head + 56));
    if (m_encoding < 1 || m_encoding > 3)
        m_encoding = 1;
    // Unlike the file route, these tables are reset with true.
    m_overflowOwner.reset(m_pages, true);
    m_chainMark.reset(m_pages, true);
    m_chain = 0;
    return true;
}

PageFile::Score PageFile::score(int size, int usable)
{
    // Sets the trial geometry in the object's fields, which open() overwrites once all candidates
    // are scored. m_expected equals the pages present, so right pointers past the file make a page
    // Other.
    m_pageSize = size;
    m_usable = usable;
    m_pages = m_expected = quint32(std::min<qint64>(m_size / size, 0x7fffffff));
    Score out;
    std::vector<int> at;
    // Only the first 256 pages are scored. Page 1 is judged apart from the others and is not
    // counted in read or good.
    for (quint32 p = 1; p <= m_pages && p <= 256; ++p) {
        const Kind k = kind(p);
        bool whole = true;
        // A page reads when it is a b-tree page whose cell pointers are all valid and every byte
        // of whose content area is accounted for.
        const bool reads = k != Missing && k != Other && cells(p, k, at, &whole) && whole;
        if (p == 1) {
            out.first = reads;
            // firstHolds also needs at least one cell, because an empty page 1 reads whole at any
            // size its header fits.
            out.firstHolds = reads && !at.empty();
            continue;
        }
        ++out.read;
        out.good += reads ? 1 : 0;
    }
    return out;
}

const uchar* PageFile::page(quint32 n) const
{
    // Null for page 0 or past the pages present. From the mapping, the read is counted, which may
    // give back the mapping's pages; the returned pointer stays valid.
    if (n == 0 || n > m_pages)
        return nullptr;
    if (m_source)
        return m_source->page(n);
    m_dataBound.read(qint64(n - 1) * m_pageSize, m_pageSize);
    return m_data + qint64(n - 1) * m_pageSize;
}

PageFile::Kind PageFile::kind(quint32 n) const
{
    const uchar* p = page(n);
    if (!p)
        return Missing;
    const int h = headerOffset(n);
    const uchar t = p[h];
    // Any other type byte, such as that of an overflow or free page, is Other.
    if (t != TableLeaf && t != TableInterior && t != IndexLeaf && t != IndexInterior)
        return Other;
    const bool leaf = t == TableLeaf || t == IndexLeaf;
    const int cellsAt = h + (leaf ? 8 : 12);
    // The start of the content area is advisory and not checked; the count is capped by what the page
    // can hold: a pointer and at least four bytes for each cell.
    const int count = be16(p + h + 3);
    // For example, at usable 4096 with a leaf header at 0, the cells start at 8, so at most 4088 /
    // 6 = 681 cells pass.
    if (count * 6 > m_usable - cellsAt)
        return Other;
    if (!leaf) {
        const quint32 right = be32(p + h + 8);
        // An interior page's right child, at header offset 8, must lie from 1 to m_expected.
        if (right == 0 || right > m_expected)
            return Other;
    }
    // The kind returned is the page's type byte itself.
    return Kind(t);
}

// Counts decoded pages across all objects and threads. Relaxed order is enough for a count that
// orders nothing.
std::atomic<std::uint64_t> PageFile::s_decoded{0};

bool PageFile::decode(quint32 n, Kind want, std::vector<int>& out, bool* whole) const
{
    if (!cells(n, want, out, whole))
        return false;
    s_decoded.fetch_add(1, std::memory_order_relaxed);
    return true;
}

bool PageFile::cells(quint32 n, Kind want, std::vector<int>& out, bool* whole) const
{
    out.clear();
    if (kind(n) != want)
        return false;
    const uchar* p = page(n);
    const int h = headerOffset(n);
    const bool leaf = want == TableLeaf || want == IndexLeaf;
    const int cellsAt = h + (leaf ? 8 : 12);
    const int count = be16(p + h + 3);
    bool ok = true;
    for (int c = 0; c < count; ++c) {
        const int at = be16(p + cellsAt + 2 * c);
        // A pointer must lie past the pointer array and leave four bytes before the usable end.
        // Other pointers are dropped.
        if (at >= cellsAt + 2 * count && at + 4 <= m_usable)
            out.push_back(at);
        else
            ok = false;
    }
    // A cell given twice is read once.
    std::vector<int> sorted(out);
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
        ok = false;
        std::unordered_set<int> seen;
        // out keeps the page's pointer order and drops later repeats. sorted holds each offset
        // once, for the space check.
        out.erase(std::remove_if(out.begin(), out.end(), [&](int at) { return !seen.insert(at).second; }),
                  out.end());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    }
    if (ok && whole && *whole)
        ok = accounted(n, want, sorted, cellsAt + 2 * count);
    if (whole && !ok)
        *whole = false;
    return true;
}

bool PageFile::accounted(quint32 n, Kind k, const std::vector<int>& sorted, int arrayEnd) const
{
    // Every byte of the content area is a cell's, a free block's or a fragment: a cell no pointer
    // gives any more (a lowered count) or cells overlapping show.
    const uchar* p = page(n);
    const int h = headerOffset(n);
    // used starts at the fragmented-byte count at header offset 7.
    qint64 used = p[h + 7];
    int start = sorted.empty() ? m_usable : sorted.front();
    int end = 0;
    for (const int at : sorted) {
        // Sorted cells must not overlap: each must start at or after the end of the one before.
        if (at < end)
            return false;
        const int size = cellSize(n, at, k);
        if (size < 0)
            return false;
        end = at + size;
        used += size;
    }
    int block = be16(p + h + 1);
    // Free blocks chain from header offset 1. Each must lie past the last one, past the pointer
    // array and within the usable size, and its size sits at its offset 2.
    for (int last = 0; block; last = block, block = be16(p + block)) {
        if (block <= last || block < arrayEnd || block + 4 > m_usable)
            return false;
        start = std::min(start, block);
        used += be16(p + block + 2);
    }
    int field = be16(p + h + 5);
    if (field == 0)
        field = 65536;
    // The header's start of the content area, where 0 means 65536, counts only when it lies
    // between the pointer array and the lowest cell or block.
    if (field >= arrayEnd && field <= start)
        start = field;
    // For example, at usable 4096 with cells of 50 and 46 bytes at 4000 and 4050 and nothing free,
    // used is 96 = 4096 - 4000. If the pointer to 4050 were gone, used would be 50 and the check
    // would fail.
    return used == m_usable - start;
}

bool PageFile::onlySpaceWrong(quint32 n, bool keysMayFall) const
{
    const Kind k = kind(n);
    if (k == Missing || k == Other)
        return false;
    std::vector<int> at;
    cells(n, k, at, nullptr);
    const uchar* p = page(n);
    const int h = headerOffset(n);
    const int cellsAt = h + (k == TableLeaf || k == IndexLeaf ? 8 : 12);
    const int count = be16(p + h + 3);
    // A pointer dropped as out of range, or given twice, fails this check.
    if (int(at.size()) != count)
        return false;
    // Each cell reads (a row's record, an interior cell's child within the file), the keys rising.
    int first = m_usable;
    qint64 last = std::numeric_limits<qint64>::min();
    bool any = false;
    for (const int c : at) {
        if (cellSize(n, c, k) < 0)
            return false;
        first = std::min(first, c);
        qint64 key = 0;
        if (k == TableLeaf) {
            QByteArray bytes;
            std::vector<PageValue> values;
            if (!payload(n, c, true, &key, &bytes, nullptr, false) || !decodeRecord(bytes, values))
                return false;
        } else if (k == TableInterior) {
            const quint32 child = be32(p + c);
            if (child == 0 || child > m_expected || !varint(p + c + 4, p + m_usable, key))
                return false;
        } else {
            // Index cells are checked only for their size. Their keys are not compared.
            continue;
        }
        if (any && key <= last && !(keysMayFall && k == TableInterior))
            return false;
        last = key;
        any = true;
    }
    // A slot past the count that names a cell which reads: the count was lowered over it.
    const std::unordered_set<int> given(at.begin(), at.end());
    // Looks through the slots past the count up to the lowest cell.
    for (int i = count; cellsAt + 2 * (i + 1) <= first; ++i) {
        const int c = be16(p + cellsAt + 2 * i);
        if (c < cellsAt + 2 * count || c + 4 > m_usable || given.count(c) || cellSize(n, c, k) < 0)
            continue;
        // On a page other than a table leaf, any such slot that names a sized cell fails the
        // check. On a table leaf, the slot fails it only when its record decodes.
        if (k != TableLeaf)
            return false;
        qint64 key = 0;
        QByteArray bytes;
        std::vector<PageValue> values;
        if (payload(n, c, true, &key, &bytes, nullptr, false) && decodeRecord(bytes, values))
            return false;
    }
    return true;
}

bool PageFile::onlyOrderWrong(quint32 n) const
{
    std::vector<int> at;
    bool whole = true;
    if (!decode(n, TableLeaf, at, &whole) || !whole)
        return false;
    std::vector<qint64> keys;
    std::vector<PageValue> values;
    for (const int c : at) {
        qint64 key = 0;
        QByteArray bytes;
        if (!payload(n, c, true, &key, &bytes, nullptr, false) || !decodeRecord(bytes, values))
            return false;
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) == keys.end();
}

qint64 PageFile::localSize(qint64 size, bool table) const
{
    const qint64 u = m_usable;
    // SQLite's rule for how much payload stays on the page. For example, U = 4096 gives X = 4061
    // and M = 489. A payload of 5000 gives K = 489 + (4511 % 4092) = 908 ≤ X, so 908 bytes stay
    // and 4092 fill exactly one overflow page.
    const qint64 x = table ? u - 35 : ((u - 12) * 64 / 255) - 23;
    const qint64 m = ((u - 12) * 32 / 255) - 23;
    if (size <= x)
        return size;
    const qint64 k = m + ((size - m) % (u - 4));
    return k <= x ? k : m;
}

int PageFile::cellSize(quint32 n, int at, Kind k) const
{
    const uchar* p = page(n);
    const uchar* end = p + m_usable;
    const uchar* c = p + at;
    qint64 v = 0;
    qint64 total = 0;
    if (k == TableInterior) {
        // A table interior cell is a 4-byte child and a key varint, with no payload.
        const int used = varint(c + 4, end, v);
        total = used ? 4 + used : -1;
    } else {
        int head = k == IndexInterior ? 4 : 0;
        qint64 size = 0;
        int used = varint(c + head, end, size);
        if (!used || size < 0)
            return -1;
        head += used;
        if (k == TableLeaf) {
            used = varint(c + head, end, v);
            if (!used)
                return -1;
            head += used;
        }
        const qint64 local = localSize(size, k == TableLeaf);
        // Header varints, then the local bytes, then a 4-byte first overflow page when the payload
        // spills. For example, a table leaf with a payload of 10 and a one-byte rowid takes 1 + 1
        // + 10 = 12 bytes.
        total = head + local + (local < size ? 4 : 0);
    }
    if (total < 0 || total > m_usable - at)
        return -1;
    // A size over the room left fails. A cell never counts as less than 4 bytes.
    return int(std::max<qint64>(total, 4));
}

bool PageFile::payload(quint32 n, int at, bool table, qint64* rowid, QByteArray* out,
                       std::vector<quint32>* chain, bool claim) const
{
    const uchar* p = page(n);
    const uchar* end = p + m_usable;
    const uchar* c = p + at;
    qint64 size = 0;
    int used = varint(c, end, size);
    // Payloads over 1 GiB are refused.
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
    const qint64 local = localSize(size, table);
    if (local > end - c || (local < size && local + 4 > end - c))
        return false;
    // A chain longer than the file has pages is not followed.
    if (local < size && (size - local + u - 5) / (u - 4) > qint64(m_pages))
        return false;
    if (out)
        *out = QByteArray(reinterpret_cast<const char*>(c), int(local));
    if (local == size)
        return true;
    // Each chain takes a fresh number. On wraparound the marks are cleared, so a stale mark never
    // equals the current chain.
    if (++m_chain == 0) {
        m_chainMark.clear();
        m_chain = 1;
    }
    // Packs the page number and the cell's offset into one value, adding 1 so that 0 stays
    // "unclaimed". For example, page 3 at 200 gives 393417. With claim, ownership is kept across
    // calls, so a second cell reaching these pages fails even when it does not claim them itself.
    const quint64 owner = ((quint64(n) << 17) | quint64(at)) + 1;
    quint32 next = be32(c + local);
    for (qint64 have = local; have < size;) {
        const uchar* o = page(next);
        // A page of a b-tree, one this chain reached already or another cell's ends the chain.
        const quint64 claimed = o ? m_overflowOwner.get(next) : 0;
        if (!o || m_chainMark.get(next) == m_chain || (claimed && claimed != owner))
            return false;
        const Kind k = kind(next);
        if (k != Other)
            return false;
        // A page is appended to chain once it passes these checks. A chain that breaks later
        // leaves its earlier pages in chain.
        m_chainMark.set(next, m_chain);
        if (claim)
            m_overflowOwner.set(next, owner);
        if (chain)
            chain->push_back(next);
        // Each overflow page holds a 4-byte next pointer, then u - 4 bytes. The last page gives
        // only what is left. The next pointer after the last page is not checked.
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
    // The header size counts its own varint and must fit in the payload.
    if (!used || headerSize < used || headerSize > payload.size())
        return false;
    std::vector<qint64> types;
    qint64 total = headerSize;
    for (const uchar* h = b + used; h < b + headerSize;) {
        qint64 t = 0;
        const int n = varint(h, b + headerSize, t);
        if (!n || types.size() > 4096)
            return false;
        // Each size is checked against what is left, so that no sum of them can overflow.
        const qint64 len = serialSize(t);
        // Types of any length pass here, and a record with more than 4097 columns fails.
        if (len < 0 || len > payload.size() - total)
            return false;
        total += len;
        types.push_back(t);
        h += n;
    }
    // The values must fill the payload exactly: no byte over and none short.
    if (total != payload.size())
        return false;
    const uchar* v = b + headerSize;
    out.reserve(types.size());
    for (const qint64 t : types) {
        PageValue val;
        const qint64 len = serialSize(t);
        if (t == 0 || t == 10 || t == 11) {
            val.kind = PageValue::Null;
        } else if (t == 8 || t == 9) {
            val.kind = PageValue::Int;
            // Types 8 and 9 are the constants 0 and 1 and store no bytes.
            val.i = t - 8;
        } else if (t <= 6) {
            val.kind = PageValue::Int;
            // Types 1 to 6 are 1, 2, 3, 4, 6 and 8 bytes. For example, type 2 with bytes 0xFF 0xFE
            // starts from all ones and reads as -2.
            quint64 x = (v[0] & 0x80) ? ~quint64(0) : 0; // sign-extended big-endian
            for (qint64 k = 0; k < len; ++k)
                x = (x << 8) | v[k];
            val.i = qint64(x);
        } else if (t == 7) {
            val.kind = PageValue::Real;
            quint64 x = 0;
            for (int k = 0; k < 8; ++k)
                x = (x << 8) | v[k];
            // Type 7 holds the bits of a big-endian 8-byte double.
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

bool PageFile::tableChildren(quint32 n, std::vector<Child>& out, bool* whole) const
{
    out.clear();
    std::vector<int> at;
    bool ok = true;
    if (!decode(n, TableInterior, at, &ok))
        return false;
    const uchar* p = page(n);
    const uchar* end = p + m_usable;
    for (const int c : at) {
        qint64 key = 0;
        const quint32 child = be32(p + c);
        // A cell whose key does not read, or whose child lies outside 1 to m_expected, is skipped
        // and clears *whole.
        if (!varint(p + c + 4, end, key) || child == 0 || child > m_expected) {
            ok = false;
            continue;
        }
        // The keys rise from cell to cell.
        if (!out.empty() && key <= out.back().key)
            ok = false;
        out.push_back({child, key});
    }
    // Cells whose keys do not rise clear *whole and are still sorted by key. Equal keys keep their
    // page order.
    std::stable_sort(out.begin(), out.end(), [](const Child& a, const Child& b) { return a.key < b.key; });
    // The right child, already checked by kind(), comes last, with the largest key as the bound of
    // everything past the last cell.
    out.push_back({be32(p + headerOffset(n) + 8), std::numeric_limits<qint64>::max()});
    if (whole && !ok)
        *whole = false;
    return true;
}

bool PageFile::indexChildren(quint32 n, std::vector<quint32>& out, bool* whole) const
{
    out.clear();
    std::vector<int> at;
    bool ok = true;
    if (!decode(n, IndexInterior, at, &ok))
        return false;
    const uchar* p = page(n);
    for (const int c : at) {
        const quint32 child = be32(p + c);
        if (child == 0 || child > m_expected)
            ok = false;
        else
            out.push_back(child);
    }
    // The right child is always last, after the valid cell children.
    out.push_back(be32(p + headerOffset(n) + 8));
    if (whole && !ok)
        *whole = false;
    return true;
}

bool PageFile::tableRows(quint32 n, std::vector<PageRow>& out, bool* whole, bool claim) const
{
    out.clear();
    std::vector<int> at;
    bool ok = true;
    if (!decode(n, TableLeaf, at, &ok))
        return false;
    for (const int c : at) {
        PageRow row;
        QByteArray bytes;
        // claim is passed on, so a claimed row's overflow pages are not taken by a later cell.
        if (payload(n, c, true, &row.rowid, &bytes, nullptr, claim)) {
            row.readable = decodeRecord(bytes, row.values);
        } else {
            // A row whose key can be read but whose record cannot (a broken overflow chain).
            const uchar* p = page(n) + c;
            const uchar* end = page(n) + m_usable;
            qint64 size = 0;
            const int used = varint(p, end, size);
            // When the record does not read, the row is still kept with its rowid, whenever the
            // size and rowid varints read.
            if (!used || !varint(p + used, end, row.rowid)) {
                ok = false;
                continue;
            }
        }
        // Rows whose rowid does not rise are kept and clear *whole.
        if (!row.readable || (!out.empty() && row.rowid <= out.back().rowid))
            ok = false;
        out.push_back(std::move(row));
    }
    if (whole && !ok)
        *whole = false;
    return true;
}

bool PageFile::indexKeys(quint32 n, std::vector<qint64>& out, bool* whole) const
{
    std::vector<int> at;
    const Kind k = kind(n);
    bool ok = true;
    if ((k != IndexLeaf && k != IndexInterior) || !decode(n, k, at, &ok))
        return false;
    std::vector<PageValue> values;
    for (const int c : at) {
        QByteArray bytes;
        // Interior cells' payloads start past the 4-byte child. The last value must be an integer,
        // which in an index on a rowid table is the row's key. out is appended to, not cleared.
        if (!payload(n, k == IndexLeaf ? c : c + 4, false, nullptr, &bytes) || !decodeRecord(bytes, values) ||
            values.empty() || values.back().kind != PageValue::Int) {
            ok = false;
            continue;
        }
        out.push_back(values.back().i);
    }
    if (whole && !ok)
        *whole = false;
    return true;
}

bool PageFile::indexEntries(quint32 n, std::vector<Entry>& out, bool* whole) const
{
    out.clear();
    std::vector<int> at;
    const Kind k = kind(n);
    bool ok = true;
    if ((k != IndexLeaf && k != IndexInterior) || !decode(n, k, at, &ok))
        return false;
    const uchar* p = page(n);
    for (const int c : at) {
        Entry e;
        QByteArray bytes;
        if (k == IndexInterior) {
            e.child = be32(p + c);
            if (e.child == 0 || e.child > m_expected)
                ok = false;
        }
        e.readable = payload(n, k == IndexLeaf ? c : c + 4, false, nullptr, &bytes) &&
                     decodeRecord(bytes, e.values) && !e.values.empty();
        if (!e.readable)
            ok = false;
        out.push_back(std::move(e));
    }
    // An interior page ends with an entry that holds only the right child and no values.
    if (k == IndexInterior) {
        Entry right;
        right.child = be32(p + headerOffset(n) + 8);
        out.push_back(std::move(right));
    }
    if (whole && !ok)
        *whole = false;
    return true;
}

bool PageFile::indexEntry(quint32 n, int cell, Entry& out) const
{
    out = Entry();
    const Kind k = kind(n);
    if (k != IndexLeaf && k != IndexInterior)
        return false;
    const uchar* p = page(n);
    const int h = headerOffset(n);
    const int cellsAt = h + (k == IndexLeaf ? 8 : 12);
    const int count = be16(p + h + 3);
    // On an interior page, cell == count names the right child.
    if (cell < 0 || cell > count || (cell == count && k == IndexLeaf))
        return false;
    if (cell == count) {
        out.child = be32(p + h + 8);
        return true;
    }
    const int at = be16(p + cellsAt + 2 * cell);
    // A pointer out of range returns true, with out left as a default Entry.
    if (at < cellsAt + 2 * count || at + 4 > m_usable)
        return true;
    if (k == IndexInterior)
        out.child = be32(p + at);
    QByteArray bytes;
    out.readable = payload(n, k == IndexLeaf ? at : at + 4, false, nullptr, &bytes, nullptr, false) &&
                   decodeRecord(bytes, out.values) && !out.values.empty();
    return true;
}

int PageFile::cellCount(quint32 n) const
{
    const Kind k = kind(n);
    // The header's count, unchecked against the pointers.
    return k == Missing || k == Other ? 0 : be16(page(n) + headerOffset(n) + 3);
}

bool PageFile::edgeKeys(quint32 n, qint64& first, qint64& last) const
{
    const Kind k = kind(n);
    if (k != TableLeaf && k != TableInterior)
        return false;
    const uchar* p = page(n);
    const int h = headerOffset(n);
    const int cellsAt = h + (k == TableLeaf ? 8 : 12);
    const int count = be16(p + h + 3);
    if (count == 0)
        return false;
    const auto key = [&](int c, qint64& out) {
        const int at = be16(p + cellsAt + 2 * c);
        if (at < cellsAt + 2 * count || at + 4 > m_usable)
            return false;
        const uchar* end = p + m_usable;
        qint64 size = 0;
        const int skip = k == TableLeaf ? varint(p + at, end, size) : 4;
        return skip > 0 && varint(p + at + skip, end, out) > 0;
    };
    return key(0, first) && key(count - 1, last);
}

void PageFile::overflowPages(quint32 n, std::vector<quint32>& out) const
{
    const Kind k = kind(n);
    if (k == Missing || k == Other)
        return;
    std::vector<int> at;
    decode(n, k, at, nullptr);
    for (const int c : at) {
        switch (k) {
        case TableLeaf: {
            qint64 key = 0;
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

} // namespace jet::detail
