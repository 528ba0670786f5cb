#include "JetSideFiles.h"

#include "DzError.h"
#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetFiles.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace jet::detail {

namespace {

const QString kEngine = QStringLiteral("DAO.DBEngine");

quint32 le32(const uchar* p)
{
    return (quint32(p[3]) << 24) | (quint32(p[2]) << 16) | (quint32(p[1]) << 8) | quint32(p[0]);
}

bool validPageSize(qint64 n)
{
    return n >= 512 && n <= 65536 && (n & (n - 1)) == 0;
}

// The log's running checksum over n bytes (a multiple of 8), in the byte order its magic names.
void walChecksum(bool bigEndian, const uchar* a, int n, quint32& s0, quint32& s1)
{
    for (int i = 0; i + 8 <= n; i += 8) {
        const quint32 x0 = bigEndian ? be32(a + i) : le32(a + i);
        const quint32 x1 = bigEndian ? be32(a + i + 4) : le32(a + i + 4);
        s0 += x0 + s1;
        s1 += x1 + s0;
    }
}

// A file mapped for reading; empty when it cannot be read.
class Mapped
{
public:
    explicit Mapped(const QString& path) : m_file(path)
    {
        // Only a regular file is opened (a FIFO would be waited on).
        if (QFileInfo(path).isFile() && m_file.open(QIODevice::ReadOnly) && m_file.size() > 0) {
            size = m_file.size();
            data = m_file.map(0, size);
        }
        if (!data)
            size = 0;
    }
    const uchar* data = nullptr;
    qint64 size = 0;

private:
    QFile m_file;
};

// Reads n bytes at offset of the open file, all of them.
bool readAt(QFile& file, uchar* buffer, qint64 n, qint64 offset)
{
    qint64 done = 0;
    while (done < n) {
        const ssize_t got = ::pread(file.handle(), buffer + done, size_t(n - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

} // namespace

SideLog readJournal(const QString& path)
{
    static const uchar magic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    SideLog log;
    const Mapped m(path);
    if (m.size < 28 || std::memcmp(m.data, magic, 8) != 0)
        return log;
    const qint64 pageSize = be32(m.data + 24);
    if (!validPageSize(pageSize))
        return log;
    log.pageSize = int(pageSize);
    log.pages = be32(m.data + 16);
    log.sound = true;
    const qint64 record = pageSize + 8;
    // The first header's sector size places every header.
    qint64 sector = be32(m.data + 20);
    if (sector < 32 || sector > 65536 || (sector & (sector - 1)) != 0)
        sector = 512;
    // Segments follow each other, each header at a sector boundary with its own record count and checksum
    // seed; a record whose checksum fails ends the journal as it ends SQLite's rollback.
    qint64 header = 0;
    while (header + 28 <= m.size && std::memcmp(m.data + header, magic, 8) == 0) {
        const quint32 nonce = be32(m.data + header + 12);
        qint64 count = be32(m.data + header + 8);
        qint64 at = header + sector;
        if (count == 0xffffffff)
            count = (m.size - at) / record;
        for (qint64 i = 0; i < count; ++i, at += record) {
            if (at + record > m.size)
                return log;
            const uchar* r = m.data + at;
            const quint32 page = be32(r);
            quint32 sum = nonce;
            for (qint64 k = pageSize - 200; k > 0; k -= 200)
                sum += r[4 + k];
            if (page == 0 || sum != be32(r + 4 + pageSize))
                return log;
            log.at.emplace(page, at + 4); // the first, the page as it was, wins
        }
        header = (at + sector - 1) / sector * sector;
    }
    return log;
}

SideLog readWal(const QString& path, qint64 upTo, bool checked)
{
    SideLog log;
    // Read in stretches of about a megabyte: a log is read once from its start.
    QFile file(path);
    uchar head[32];
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ||
        file.read(reinterpret_cast<char*>(head), 32) != 32)
        return log;
    const qint64 size = upTo < 0 ? file.size() : std::min(file.size(), upTo);
    const quint32 magic = be32(head);
    if ((magic & 0xfffffffe) != 0x377f0682)
        return log;
    const bool bigEndian = magic & 1;
    const qint64 pageSize = be32(head + 8);
    if (!validPageSize(pageSize))
        return log;
    quint32 s0 = 0;
    quint32 s1 = 0;
    walChecksum(bigEndian, head, 24, s0, s1);
    log.headerWhole = be32(head + 4) == 3007000 && s0 == be32(head + 24) && s1 == be32(head + 28);
    // A header damaged after it was written (its version, say) still seeds the frames' checksums with the
    // sums it stored: frames that check out against them are the log's.
    s0 = be32(head + 24);
    s1 = be32(head + 28);
    log.pageSize = int(pageSize);
    // Frames count while their salt is the header's and the running checksum holds; the pages of those
    // up to the last commit frame are the log's, the newest frame of each. Checked, the frames are read whole
    // in stretches; unchecked, each frame's header alone.
    const qint64 frame = 24 + pageSize;
    const qint64 perRead = checked ? std::max<qint64>(1, (qint64(1) << 20) / frame) : 1;
    std::vector<uchar> buffer(size_t(checked ? perRead * frame : 24));
    std::map<quint32, qint64> pending;
    log.end = 32;
    qint64 at = 32;
    bool more = true;
    while (more && at + frame <= size) {
        const qint64 n = std::min(perRead, (size - at) / frame);
        const qint64 want = checked ? n * frame : 24;
        if (!readAt(file, buffer.data(), want, at))
            break;
        for (qint64 i = 0; i < n; ++i, at += frame) {
            const uchar* f = buffer.data() + i * frame;
            if (std::memcmp(f + 8, head + 16, 8) != 0) {
                more = false;
                break;
            }
            if (checked) {
                walChecksum(bigEndian, f, 8, s0, s1);
                walChecksum(bigEndian, f + 24, int(pageSize), s0, s1);
            }
            const quint32 page = be32(f);
            if (page == 0 || (checked && (s0 != be32(f + 16) || s1 != be32(f + 20)))) {
                more = false;
                break;
            }
            pending[page] = at + 24;
            if (const quint32 commit = be32(f + 4)) {
                for (const auto& [p, o] : pending)
                    log.at[p] = o;
                pending.clear();
                log.pages = commit;
                log.end = at + frame;
            }
        }
    }
    log.sound = log.headerWhole || !log.at.empty();
    if (!log.sound)
        log.pageSize = 0;
    return log;
}

void writeLogPages(QFile& out, const QString& logPath, const SideLog& log)
{
    QFile l(logPath);
    if (!l.open(QIODevice::ReadOnly))
        raise(ErrFileLocked, kEngine, logPath);
    for (const auto& [page, at] : log.at) {
        if (log.pages && page > log.pages)
            continue;
        if (!l.seek(at))
            raise(ErrDiskOrNetwork, kEngine);
        const QByteArray content = l.read(log.pageSize);
        if (content.size() != log.pageSize)
            raise(ErrDiskOrNetwork, kEngine);
        if (!out.seek(qint64(page - 1) * log.pageSize) || out.write(content) != content.size())
            raise(ErrDiskFull, kEngine);
    }
    if (log.pages && !out.resize(qint64(log.pages) * log.pageSize))
        raise(ErrDiskFull, kEngine);
    if (!out.flush())
        raise(ErrDiskFull, kEngine);
}

void writeThrough(const QString& file, const QString& logPath, const SideLog& log, const QString& target)
{
    copyFileData(file, target);
    QFile out(target);
    if (!out.open(QIODevice::ReadWrite))
        raise(ErrDiskOrNetwork, kEngine);
    writeLogPages(out, logPath, log);
}

} // namespace jet::detail
