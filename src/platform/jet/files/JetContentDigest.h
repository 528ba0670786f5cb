#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

#include <sys/stat.h>

namespace jet::detail {

// The digest of a file's content, kept up as the program writes the file (JetLogOrigin.h): the sum, modulo
// 2^128, over the file's blocks of 512 bytes of a hash of each block with its place. A block of zeros adds
// nothing, so bytes past the end read as zeros (as SQLite reads them) change nothing. Summed by place, the
// digest of a file whose blocks change is the old one less the old blocks' hashes plus the new ones'; and the
// digest of the blocks a log does not name is known without those blocks. The hash is this layer's own, the
// same in every version and on every machine.
struct ContentDigest
{
    quint64 lo = 0;
    quint64 hi = 0;

    ContentDigest& operator+=(const ContentDigest& o);
    ContentDigest& operator-=(const ContentDigest& o);
    bool operator==(const ContentDigest& o) const { return lo == o.lo && hi == o.hi; }
    bool operator!=(const ContentDigest& o) const { return !(*this == o); }

    // 32 lower-case hex digits.
    QByteArray toHex() const;
    // Exactly 32 lower-case hex digits; anything else gives none.
    static std::optional<ContentDigest> fromHex(const QByteArray& hex);
};

constexpr qint64 kDigestBlock = 512;

// The blocks bytes take (the last one partly).
inline quint64 blocksOf(qint64 bytes)
{
    return bytes <= 0 ? 0 : quint64((bytes + kDigestBlock - 1) / kDigestBlock);
}

// The digest of size bytes (a multiple of kDigestBlock) that lie from block first on.
ContentDigest digestBlocks(quint64 first, const char* bytes, qint64 size);

// Reads size bytes at offset into a buffer (those past the end as zeros); false on an error of the read.
using BlockReader = std::function<bool(char* buffer, qint64 size, qint64 offset)>;

// The digest of the blocks [from, to) read through read, in stretches of a megabyte, leaving out those for
// which leave holds; none when a read fails. all, when given, gets the digest of every block read.
std::optional<ContentDigest> digestRange(const BlockReader& read, quint64 from, quint64 to,
                                         const std::function<bool(quint64)>& leave = {},
                                         ContentDigest* all = nullptr);

// A file's modification time in nanoseconds, as the record names it.
quint64 mtimeNs(const struct stat& st);
// 16 lower-case hex digits.
QByteArray hex16(quint64 v);

} // namespace jet::detail
