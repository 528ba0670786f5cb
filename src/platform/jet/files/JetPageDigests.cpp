/*
 * Keeps, for each database file, a digest of every page SQLite reads or writes through the VFS,
 * and whole copies of page 1, its first free-list trunk and any pages asked for. Reads, writes and
 * truncations reach read, written and cut, which learn pages lying wholly inside the bytes seen
 * and unlearn pages a write only partly covered. blocks then sums the known page digests and reads
 * only the rest. check and leftAs compare the file's stat and -wal header with what this process
 * last noted, and forget everything on any mismatch. All state sits behind m_mutex except
 * m_pageSize and m_noted, atomics tested first outside the lock.
 */
#include "JetPageDigests.h"

#include "JetBigEndian.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace jet::detail::originvfs {

namespace {

// Equal only when both seconds and nanoseconds match, so a sub-second change counts as a different
// time.
bool samePoint(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool validPageSize(qint64 n)
{
    // A power of two from 512 to 65536: 4096 passes, while 3000 fails because 3000 & 2999 is
    // nonzero.
    return n >= 512 && n <= 65536 && (n & (n - 1)) == 0;
}

} // namespace

std::shared_ptr<PageDigests> PageDigests::of(const struct stat& st)
{
    static std::mutex mutex;
    // Keyed by device and inode and holding weak pointers, so the map never keeps an instance
    // alive once the last connection drops it.
    static std::map<std::pair<dev_t, ino_t>, std::weak_ptr<PageDigests>> files;
    const std::lock_guard<std::mutex> lock(mutex);
    // Expired entries are swept on every call, so the map only holds files that are still open
    // somewhere.
    for (auto it = files.begin(); it != files.end();)
        it = it->second.expired() ? files.erase(it) : std::next(it);
    // For a new file operator[] inserts an empty weak_ptr, lock() yields null, and a fresh
    // instance is made and stored.
    std::weak_ptr<PageDigests>& slot = files[{st.st_dev, st.st_ino}];
    std::shared_ptr<PageDigests> one = slot.lock();
    if (!one) {
        one = std::make_shared<PageDigests>();
        slot = one;
    }
    return one;
}

void PageDigests::note(const struct stat& st)
{
    // Records the identity and times that check compares later; learned pages are untouched.
    m_noted = true;
    m_dev = st.st_dev;
    m_ino = st.st_ino;
    m_size = st.st_size;
    m_mtime = st.st_mtim;
    m_ctime = st.st_ctim;
}

void PageDigests::forget()
{
    // Drops digests, known flags and kept bytes, but leaves m_keep, the page size, the WAL header,
    // m_announced and m_free as they are.
    m_digests.clear();
    m_known.clear();
    m_kept.clear();
}

void PageDigests::beforeRead(const char* path)
{
    // Tested without the lock first, then again under it so two racing readers do not both stat
    // the file; a failed stat leaves nothing noted, and read then learns nothing.
    if (m_noted)
        return;
    const std::lock_guard<std::mutex> lock(m_mutex);
    struct stat st;
    if (!m_noted && ::stat(path, &st) == 0)
        note(st);
}

// The database header at the file's start names the page size.
void PageDigests::headerRead(const char* bytes, qint64 amount, qint64 offset)
{
    // Only an access of at least 100 bytes at offset 0 that starts with the 16-byte magic, its
    // terminating NUL included, is taken as the header.
    if (offset != 0 || amount < 100 || std::memcmp(bytes, "SQLite format 3", 16) != 0)
        return;
    // Big-endian page size at bytes 16 and 17, where the value 1 stands for 65536, which does not
    // fit in 16 bits.
    const int size = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
    const int pageSize = size == 1 ? 65536 : size;
    // Digests made at the old size no longer match page boundaries, so they are forgotten before
    // the switch.
    if (validPageSize(pageSize) && pageSize != m_pageSize) {
        forget();
        m_pageSize = pageSize;
    }
}

void PageDigests::learn(quint32 page, const char* bytes)
{
    // The page's first block is (page - 1) times the blocks per page, so page 3 starts at block 2
    // × (m_pageSize / kDigestBlock).
    learn(page, digestBlocks(quint64(page - 1) * quint64(m_pageSize / kDigestBlock), bytes, m_pageSize),
          bytes);
}

void PageDigests::learn(quint32 page, const ContentDigest& digest, const char* bytes)
{
    // The vectors grow on demand, so learning a page far past the end leaves unknown entries below
    // it.
    const size_t at = size_t(page) - 1;
    if (m_digests.size() <= at) {
        m_digests.resize(at + 1);
        m_known.resize(at + 1);
    }
    m_digests[at] = digest;
    m_known[at] = true;
    // Bytes are stored only for pages keeps selects; any stale copy of an unselected page is
    // dropped.
    if (keeps(page))
        m_kept[page] = QByteArray(bytes, m_pageSize);
    else
        m_kept.erase(page);
}

bool PageDigests::keeps(quint32 page) const
{
    // Page 1 and the listed pages always qualify; otherwise a page qualifies only if it is the
    // first free-list trunk, whose number kept page 1 holds big-endian at byte 32.
    if (page == 1 || std::find(m_keep.begin(), m_keep.end(), page) != m_keep.end())
        return true;
    const auto first = m_kept.find(1);
    return first != m_kept.end() && first->second.size() >= 36 &&
           be32(reinterpret_cast<const uchar*>(first->second.constData()) + 32) == page;
}

void PageDigests::unlearn(quint32 page)
{
    const size_t at = size_t(page) - 1;
    // Only the flag is cleared; the old digest stays in place but is ignored while m_known is
    // false.
    if (at < m_known.size())
        m_known[at] = false;
    m_kept.erase(page);
}

void PageDigests::read(const char* bytes, qint64 amount, qint64 offset)
{
    // SQLite's read of one whole page (not the first, which names the page size), hashed outside the lock.
    const int pageSize = m_pageSize;
    // A single full page at a page-aligned nonzero offset is hashed before the lock is taken,
    // keeping the digest out of the critical section; offset 8192 with 4096-byte pages gives page
    // 3.
    if (pageSize > 0 && amount == pageSize && offset > 0 && offset % pageSize == 0) {
        const quint32 page = quint32(offset / pageSize + 1);
        const ContentDigest d =
            digestBlocks(quint64(page - 1) * quint64(pageSize / kDigestBlock), bytes, pageSize);
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Checked again under the lock because the page size may have changed or the file been
        // forgotten while hashing; the digest is then dropped.
        if (m_noted && m_pageSize == pageSize)
            learn(page, d, bytes);
        return;
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Any other read may hold the header and set the page size, so it is parsed before pages are
    // learned.
    headerRead(bytes, amount, offset);
    if (!m_noted || m_pageSize == 0 || offset < 0)
        return;
    // The start is rounded up to a page boundary so only pages lying wholly inside the read are
    // learned: offset 100, amount 9000 and size 4096 give first 1, and only page 2 (bytes 4096 to
    // 8191) is learned.
    const qint64 first = (offset + m_pageSize - 1) / m_pageSize;
    for (qint64 p = first; (p + 1) * m_pageSize <= offset + amount; ++p)
        learn(quint32(p + 1), bytes + (p * m_pageSize - offset));
}

void PageDigests::written(const char* bytes, qint64 amount, qint64 offset)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (bytes)
        headerRead(bytes, amount, offset);
    if (m_pageSize == 0 || offset < 0 || amount <= 0)
        return;
    // Walks every page the write overlaps. Fully covered pages with known bytes are learned;
    // partly covered ones, or all of them when bytes is null, are unlearned. Offset 4000 with
    // amount 200 at size 4096 touches pages 1 and 2, both partly, so both are unlearned.
    for (qint64 p = offset / m_pageSize; p * m_pageSize < offset + amount; ++p) {
        const bool whole = p * m_pageSize >= offset && (p + 1) * m_pageSize <= offset + amount;
        if (bytes && whole)
            learn(quint32(p + 1), bytes + (p * m_pageSize - offset));
        else
            unlearn(quint32(p + 1));
    }
}

void PageDigests::cut(qint64 size)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pageSize == 0 || size < 0)
        return;
    // Only pages lying wholly below size survive, so a partial last page is dropped too; size
    // 10000 at 4096 keeps pages 1 and 2.
    const size_t whole = size_t(size / m_pageSize);
    if (m_known.size() > whole) {
        m_known.resize(whole);
        m_digests.resize(whole);
    }
    m_kept.erase(m_kept.lower_bound(quint32(whole + 1)), m_kept.end());
}

void PageDigests::check(const struct stat& st, const QByteArray& walHead)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Every noted field must match; a differing nanosecond part of mtime or ctime is enough to
    // forget.
    const bool same = m_noted && m_dev == st.st_dev && m_ino == st.st_ino && m_size == st.st_size &&
                      samePoint(m_mtime, st.st_mtim) && samePoint(m_ctime, st.st_ctim);
    // An empty header on either side is no mismatch, so a check without a -wal read never forgets
    // because of the log.
    const bool sameLog = walHead.isEmpty() || m_walHead.isEmpty() || walHead == m_walHead;
    if (!same || !sameLog)
        forget();
    // The new state is noted whether it matched or not, so the next check compares against now.
    note(st);
    if (!walHead.isEmpty())
        m_walHead = walHead;
}

void PageDigests::leftAs(const char* path)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    struct stat st;
    // After this process's own write the new stat becomes the baseline, so that change does not
    // later look foreign; if the file cannot be stated, nothing learned is kept.
    if (::stat(path, &st) == 0) {
        note(st);
    } else {
        m_noted = false;
        forget();
    }
}

void PageDigests::walHeadWritten(const char* head)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Copies exactly 32 bytes, so head must point at that many.
    m_walHead = QByteArray(head, 32);
}

void PageDigests::usePageSize(int pageSize)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Same rule as for the header: an invalid or unchanged size leaves everything as it is.
    if (validPageSize(pageSize) && pageSize != m_pageSize) {
        forget();
        m_pageSize = pageSize;
    }
}

int PageDigests::pageSize()
{
    return m_pageSize;
}

std::optional<ContentDigest> PageDigests::blocks(quint64 from, quint64 to, const BlockReader& read,
                                                 const EachPage& each)
{
    // Three phases: under the lock, known page digests are summed and the other blocks collected
    // as runs; the runs are then read and hashed without the lock; finally whole-page digests are
    // stored if the page size did not change.
    ContentDigest sum;
    std::vector<std::pair<quint64, quint64>> unknown; // runs [first, end) of blocks read
    quint64 perPage = 0;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        perPage = quint64(m_pageSize / kDigestBlock);
        for (quint64 at = from; at < to;) {
            // With no page size every block is unknown, and the whole range becomes one run.
            const quint64 page = perPage ? at / perPage : 0;
            const quint64 next = perPage ? std::min(to, (page + 1) * perPage) : to;
            // A page counts as known only when the range covers it whole and aligned, so a range
            // starting or ending mid-page reads that page's blocks.
            if (perPage && at % perPage == 0 && next - at == perPage && page < m_known.size() &&
                m_known[page]) {
                sum += m_digests[page];
                if (each)
                    each(quint32(page + 1), m_digests[page]);
            } else if (!unknown.empty() && unknown.back().second == at) {
                unknown.back().second = next;
            } else {
                unknown.emplace_back(at, next);
            }
            at = next;
        }
    }
    // Read in stretches of a megabyte (whole pages where the run starts at one), each whole page learned.
    constexpr quint64 kStretch = (1 << 20) / kDigestBlock;
    std::vector<char> buffer;
    std::vector<std::pair<quint32, ContentDigest>> learned;
    for (const auto& [first, end] : unknown) {
        for (quint64 at = first; at < end;) {
            // Each read is at most kStretch blocks (one MiB), which bounds the buffer.
            const quint64 n = std::min(kStretch, end - at);
            buffer.resize(size_t(n * kDigestBlock));
            // One failed read abandons the sum, and nothing from this call is learned.
            if (!read(buffer.data(), qint64(n * kDigestBlock), qint64(at * kDigestBlock)))
                return std::nullopt;
            for (quint64 b = at; b < at + n;) {
                const char* bytes = buffer.data() + (b - at) * kDigestBlock;
                // A whole, aligned page inside this stretch is digested in one call and
                // remembered; leftover blocks are digested one at a time.
                if (perPage && b % perPage == 0 && b + perPage <= at + n) {
                    const ContentDigest d = digestBlocks(b, bytes, qint64(perPage) * kDigestBlock);
                    sum += d;
                    // Stores the 0-based index used by m_digests, while each gets the 1-based page
                    // number.
                    learned.emplace_back(quint32(b / perPage), d);
                    if (each)
                        each(quint32(b / perPage + 1), d);
                    b += perPage;
                } else {
                    sum += digestBlocks(b, bytes, kDigestBlock);
                    ++b;
                }
            }
            at += n;
        }
    }
    if (!learned.empty()) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Discarded if the page size changed during the reads, since the digests were cut at the
        // old size; unlike learn, no kept bytes are stored here.
        if (quint64(m_pageSize / kDigestBlock) == perPage) {
            for (const auto& [page, d] : learned) {
                if (m_digests.size() <= page) {
                    m_digests.resize(size_t(page) + 1);
                    m_known.resize(size_t(page) + 1);
                }
                m_digests[page] = d;
                m_known[page] = true;
            }
        }
    }
    return sum;
}

QByteArray PageDigests::page(quint32 number, const BlockReader& read)
{
    int pageSize = 0;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto kept = m_kept.find(number);
        if (kept != m_kept.end())
            return kept->second;
        pageSize = m_pageSize;
    }
    if (pageSize == 0 || number == 0)
        return QByteArray();
    QByteArray bytes(pageSize, '\0');
    // Page n starts at (n - 1) times the page size, so page 2 of 4096-byte pages starts at byte
    // 4096.
    if (!read(bytes.data(), pageSize, qint64(number - 1) * pageSize))
        return QByteArray();
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pageSize == pageSize) {
        // Joining m_keep means later reads and writes keep this copy current.
        if (!keeps(number))
            m_keep.push_back(number);
        learn(number, bytes.constData());
    }
    return bytes;
}

void PageDigests::announced(const Announced& a)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_announced = a;
}

std::optional<PageDigests::Announced> PageDigests::takeAnnounced()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    std::optional<Announced> a;
    // Swapping with an empty optional hands the announcement over and clears it, so each one is
    // taken once.
    std::swap(a, m_announced);
    return a;
}

void PageDigests::keepOnly(const std::vector<quint32>& pages)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_keep = pages;
    // Kept bytes no longer selected are dropped at once; page 1 and the trunk it names stay.
    for (auto it = m_kept.begin(); it != m_kept.end();)
        it = keeps(it->first) ? std::next(it) : m_kept.erase(it);
}

std::optional<FreeState> PageDigests::freeState(const ContentDigest& whole)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // The stored state is returned only for the exact content digest it was worked out from.
    return m_free && m_free->whole == whole ? m_free : std::nullopt;
}

void PageDigests::setFreeState(const FreeState& state)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_free = state;
}

} // namespace jet::detail::originvfs
