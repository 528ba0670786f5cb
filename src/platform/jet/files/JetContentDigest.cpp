/*
 * Computes the content digest that the header describes. Each 512-byte block is hashed together
 * with its block number through four 64-bit lanes, the lanes are folded into two 64-bit halves,
 * and the block hashes are summed with carry into one 128-bit value. digestBlocks hashes bytes
 * already in memory. digestRange reads a block range a megabyte at a time through the caller's
 * reader and can leave blocks out of its result while still adding them to a second total.
 */
#include "JetContentDigest.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace jet::detail {

namespace {

constexpr quint64 kP1 = 0x9e3779b185ebca87ULL;
constexpr quint64 kP2 = 0xc2b2ae3d27d4eb4fULL;
constexpr quint64 kP3 = 0x165667b19e3779f9ULL;
constexpr quint64 kP4 = 0x85ebca77c2b2ae63ULL;
constexpr quint64 kP5 = 0x27d4eb2f165667c5ULL;

quint64 rotl(quint64 x, int r)
{
    // Callers pass r from 1 to 31; r of 0 would shift by 64, which C++ leaves undefined.
    return (x << r) | (x >> (64 - r));
}

quint64 le64(const char* p)
{
    quint64 v = 0;
    std::memcpy(&v, p, sizeof v);
    // The word is read little-endian whatever the host order, so every machine gives the same
    // digest; memcpy also allows an unaligned p.
    return qFromLittleEndian(v);
}

quint64 round(quint64 acc, quint64 in)
{
    return rotl(acc + in * kP2, 31) * kP1;
}

quint64 merge(quint64 acc, quint64 v)
{
    return (acc ^ round(0, v)) * kP1 + kP4;
}

quint64 avalanche(quint64 h)
{
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    h ^= h >> 32;
    return h;
}

// One block with its place: four lanes over its words, folded two ways into 128 bits. A block of zeros
// hashes to nothing.
ContentDigest blockHash(quint64 block, const char* p)
{
    quint64 any = 0;
    quint64 v[4] = {block + kP1 + kP2, block + kP2, block, block - kP1};
    // Each pass takes 32 bytes, one 8-byte word per lane, so a 512-byte block gives each lane 16
    // words.
    for (qint64 i = 0; i < kDigestBlock; i += 32) {
        for (int k = 0; k < 4; ++k) {
            const quint64 w = le64(p + i + 8 * k);
            any |= w;
            v[k] = round(v[k], w);
        }
    }
    // The lanes start from nonzero seeds, so a zero block must be caught here to return the zero
    // digest, which the sum leaves unchanged.
    if (any == 0)
        return ContentDigest();
    quint64 a = rotl(v[0], 1) + rotl(v[1], 7) + rotl(v[2], 12) + rotl(v[3], 18);
    quint64 b = (rotl(v[0], 5) + rotl(v[1], 11) + rotl(v[2], 19) + rotl(v[3], 27)) ^ kP5;
    for (int k = 0; k < 4; ++k) {
        a = merge(a, v[k]);
        b = merge(b, v[3 - k]);
    }
    // The block number is mixed into b once more, so equal blocks at different places hash
    // differently.
    return ContentDigest{avalanche(a + quint64(kDigestBlock)), avalanche(b ^ (block * kP3))};
}

} // namespace

quint64 mtimeNs(const struct stat& st)
{
    return quint64(st.st_mtim.tv_sec) * 1000000000u + quint64(st.st_mtim.tv_nsec);
}

QByteArray hex16(quint64 v)
{
    return QByteArray::number(v, 16).rightJustified(16, '0');
}

ContentDigest& ContentDigest::operator+=(const ContentDigest& o)
{
    const quint64 low = lo + o.lo;
    // A wrapped low sum is smaller than the old lo: lo = 2^64-1 plus 1 gives 0, and hi takes the
    // carry of 1.
    hi += o.hi + (low < lo ? 1 : 0);
    lo = low;
    return *this;
}

ContentDigest& ContentDigest::operator-=(const ContentDigest& o)
{
    const quint64 low = lo - o.lo;
    // Borrows when o.lo exceeds lo, so taking away a hash that += added gives back the earlier
    // digest exactly.
    hi -= o.hi + (lo < o.lo ? 1 : 0);
    lo = low;
    return *this;
}

QByteArray ContentDigest::toHex() const
{
    return hex16(hi) + hex16(lo);
}

std::optional<ContentDigest> ContentDigest::fromHex(const QByteArray& hex)
{
    if (hex.size() != 32)
        return std::nullopt;
    // Upper-case digits and signs are refused, so each digest has one textual form.
    for (const char c : hex)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
    bool okHi = false;
    bool okLo = false;
    // The first 16 digits are hi, as toHex writes them; the braces take lo first, in the struct's
    // order.
    const ContentDigest d{hex.mid(16).toULongLong(&okLo, 16), hex.left(16).toULongLong(&okHi, 16)};
    if (!okHi || !okLo)
        return std::nullopt;
    return d;
}

ContentDigest digestBlocks(quint64 first, const char* bytes, qint64 size)
{
    ContentDigest d;
    // A tail shorter than a block is skipped: with size 1200, the blocks at 0 and 512 are hashed
    // and the last 176 bytes are not.
    for (qint64 at = 0; at + kDigestBlock <= size; at += kDigestBlock)
        d += blockHash(first + quint64(at / kDigestBlock), bytes + at);
    return d;
}

std::optional<ContentDigest> digestRange(const BlockReader& read, quint64 from, quint64 to,
                                         const std::function<bool(quint64)>& leave, ContentDigest* all)
{
    // Up to 2048 blocks per read; when to <= from the buffer stays empty and the loop never runs.
    constexpr quint64 kStretch = (1 << 20) / kDigestBlock;
    std::vector<char> buffer(size_t(std::min(kStretch, to > from ? to - from : 0) * kDigestBlock));
    ContentDigest d;
    for (quint64 at = from; at < to;) {
        // The last read may be shorter: blocks 0 to 3000 are read as 2048, then 952.
        const quint64 n = std::min(kStretch, to - at);
        if (!read(buffer.data(), qint64(n * kDigestBlock), qint64(at * kDigestBlock)))
            return std::nullopt;
        for (quint64 i = 0; i < n; ++i) {
            // A block left out is still hashed for all but adds nothing to d.
            if (leave && leave(at + i)) {
                if (all)
                    *all += blockHash(at + i, buffer.data() + i * kDigestBlock);
                continue;
            }
            const ContentDigest block = blockHash(at + i, buffer.data() + i * kDigestBlock);
            d += block;
            if (all)
                *all += block;
        }
        at += n;
    }
    return d;
}

} // namespace jet::detail
