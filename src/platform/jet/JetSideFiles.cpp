#include "JetSideFiles.h"

#include "DzError.h"
#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetFiles.h"
#include "JetPageFile.h"
#include "JetSalvageTrees.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <unordered_set>

namespace jet::detail {

namespace {

const QString kEngine = QStringLiteral("DAO.DBEngine");
const QString kMetadata = QStringLiteral("dzsys_props");

quint32 be32(const uchar* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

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

// The rows of a table counted from its root (each page once).
qint64 rowsFrom(const PageFile& file, quint32 root)
{
    std::vector<quint32> todo{root};
    std::unordered_set<quint32> seen;
    std::vector<PageFile::Child> children;
    std::vector<PageRow> rows;
    qint64 n = 0;
    while (!todo.empty()) {
        const quint32 p = todo.back();
        todo.pop_back();
        if (!seen.insert(p).second)
            continue;
        if (file.tableChildren(p, children)) {
            for (const PageFile::Child& c : children)
                todo.push_back(c.page);
        } else if (file.tableRows(p, rows)) {
            n += qint64(rows.size());
        }
    }
    return n;
}

// A database file as its pages show it: this layer's (metadata or a structure table in its catalogue),
// and the rows of each of its tables by lower-case name.
struct Reading
{
    bool ours = false;
    int pageSize = 0;
    std::map<QString, qint64> rows;
};

Reading readTables(const QString& path, const QStringList& structureTables)
{
    Reading r;
    PageFile file;
    if (!file.open(path))
        return r;
    r.pageSize = file.pageSize();
    std::vector<CatalogueEntry> catalogue;
    TreeSalvage(file).readCatalogue(catalogue);
    for (const CatalogueEntry& e : catalogue) {
        if (e.type != QLatin1String("table") || !e.root)
            continue;
        if (e.name.compare(kMetadata, Qt::CaseInsensitive) == 0 ||
            structureTables.contains(e.name, Qt::CaseInsensitive))
            r.ours = true;
        r.rows[e.name.toLower()] = rowsFrom(file, e.root);
    }
    return r;
}

// Writes target as the file read through the log: the file's bytes, the log's pages over them, cut or
// grown to the log's page count.
void writeThrough(const QString& file, const QString& logPath, const SideLog& log, const QString& target)
{
    copyFileData(file, target);
    QFile out(target);
    if (!out.open(QIODevice::ReadWrite))
        raise(ErrDiskOrNetwork, kEngine);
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
    const quint32 nonce = be32(m.data + 12);
    const qint64 record = pageSize + 8;
    // Segments follow each other, each header at a sector boundary; a record whose checksum fails ends
    // the journal as it ends SQLite's rollback.
    qint64 header = 0;
    while (header + 28 <= m.size && std::memcmp(m.data + header, magic, 8) == 0) {
        qint64 sector = be32(m.data + header + 20);
        if (!validPageSize(sector) && sector != 256 && sector != 128 && sector != 64 && sector != 32)
            sector = 512;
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
        if (count == 0)
            break;
    }
    return log;
}

SideLog readWal(const QString& path)
{
    SideLog log;
    const Mapped m(path);
    if (m.size < 32)
        return log;
    const quint32 magic = be32(m.data);
    if ((magic & 0xfffffffe) != 0x377f0682 || be32(m.data + 4) != 3007000)
        return log;
    const bool bigEndian = magic & 1;
    const qint64 pageSize = be32(m.data + 8);
    if (!validPageSize(pageSize))
        return log;
    quint32 s0 = 0;
    quint32 s1 = 0;
    walChecksum(bigEndian, m.data, 24, s0, s1);
    if (s0 != be32(m.data + 24) || s1 != be32(m.data + 28))
        return log;
    log.sound = true;
    log.pageSize = int(pageSize);
    // Frames count while their salt is the header's and the running checksum holds; the pages of those
    // up to the last commit frame are the log's, the newest frame of each.
    std::map<quint32, qint64> pending;
    for (qint64 at = 32; at + 24 + pageSize <= m.size; at += 24 + pageSize) {
        const uchar* f = m.data + at;
        if (std::memcmp(f + 8, m.data + 16, 8) != 0)
            break;
        walChecksum(bigEndian, f, 8, s0, s1);
        walChecksum(bigEndian, f + 24, int(pageSize), s0, s1);
        const quint32 page = be32(f);
        if (page == 0 || s0 != be32(f + 16) || s1 != be32(f + 20))
            break;
        pending[page] = at + 24;
        if (const quint32 commit = be32(f + 4)) {
            for (const auto& [p, o] : pending)
                log.at[p] = o;
            pending.clear();
            log.pages = commit;
        }
    }
    return log;
}

SideFiles judgeSideFiles(const QString& target, const QStringList& structureTables)
{
    SideFiles out;
    out.source = target;
    Reading before;
    bool read = false;
    QString through;
    try {
        for (const char* suffix : {"-journal", "-wal"}) {
            const QString logPath = target + QLatin1String(suffix);
            if (QFileInfo(logPath).size() <= 0)
                continue;
            if (!read)
                before = readTables(out.source, structureTables);
            read = true;
            const SideLog log = std::strcmp(suffix, "-wal") == 0 ? readWal(logPath) : readJournal(logPath);
            bool belongs = log.sound && log.pageSize == before.pageSize;
            if (belongs && log.at.empty() && !log.pages)
                continue; // nothing committed: the file as it stands
            through.clear();
            if (belongs) {
                through = tempFileBeside(target);
                writeThrough(out.source, logPath, log, through);
                const Reading after = readTables(through, structureTables);
                belongs = after.ours;
                for (const auto& [table, rows] : before.rows)
                    belongs = belongs && after.rows.count(table) && after.rows.at(table) >= rows;
                if (belongs) {
                    if (out.temporary)
                        QFile::remove(out.source);
                    out.source = through;
                    out.temporary = true;
                    before = after;
                    continue;
                }
                QFile::remove(through);
                through.clear();
            }
            out.foreign << QLatin1String(suffix);
        }
    } catch (...) {
        if (!through.isEmpty() && through != out.source)
            QFile::remove(through);
        if (out.temporary)
            QFile::remove(out.source);
        throw;
    }
    return out;
}

} // namespace jet::detail
