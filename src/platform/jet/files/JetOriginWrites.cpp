// The record of the database's writes through the origin VFS: each announced before it begins, its
// digest kept up block by block, its result settled after the sync; and the log headers switched.
#include "JetOriginFile.h"

#include "JetLogOrigin.h"

#include "JetBigEndian.h"
#include "JetContentDigest.h"
#include "JetDigestLearning.h"
#include "JetDigestStore.h"
#include "JetFiles.h"
#include "JetOriginRecord.h"
#include "JetSideFiles.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace jet::detail::originvfs {

namespace {

// The lock file of this layer beside the database, open for writing; -1 when there is none.
int lockFile(OriginFile* f)
{
    if (f->lockFd == -1) {
        const int fd = openRecord(f->lockPath.c_str());
        f->lockFd = fd >= 0 || fd == kUnrecorded ? fd : -2;
    }
    return f->lockFd;
}

} // namespace

// What the connection would write cannot be recorded: the lock file beside its database is another
// login's, which this one cannot write.
bool unrecorded(OriginFile* f)
{
    lockFile(f);
    return f->lockFd == kUnrecorded;
}

namespace {

// The database's bytes through SQLite's own file (those past its end read as zeros).
bool readReal(OriginFile* f, char* buffer, qint64 size, qint64 offset)
{
    const int rc = f->real->pMethods->xRead(f->real, buffer, int(size), offset);
    return rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ;
}

std::optional<ContentDigest> digestOfReal(OriginFile* f, quint64 from, quint64 to)
{
    return digestRange([f](char* b, qint64 n, qint64 at) { return readReal(f, b, n, at); }, from, to);
}

} // namespace

sqlite3_int64 realSize(OriginFile* f)
{
    sqlite3_int64 size = 0;
    return f->real->pMethods->xFileSize(f->real, &size) == SQLITE_OK ? size : -1;
}

namespace {

// The running digest less that of the blocks [from, to) as they are now; none when they cannot be read.
std::optional<ContentDigest> subtract(OriginFile* f, quint64 from, quint64 to)
{
    const std::optional<ContentDigest> d = digestOfReal(f, from, to);
    if (!d)
        return std::nullopt;
    ContentDigest r = *f->running;
    r -= *d;
    return r;
}

} // namespace

// The blocks [from, to) are touched: those not yet touched leave the running digest as they are now.
void touch(OriginFile* f, quint64 from, quint64 to)
{
    if (!f->running || from >= to)
        return;
    // The ranges touched that meet [from, to) (adjacent ones too) are merged with it; the gaps between
    // them are read.
    auto it = f->touched.upper_bound(from);
    if (it != f->touched.begin() && std::prev(it)->second >= from)
        --it;
    quint64 first = from;
    quint64 end = to;
    quint64 at = from;
    while (f->running && it != f->touched.end() && it->first <= to) {
        if (it->first > at)
            f->running = subtract(f, at, it->first);
        at = std::max(at, it->second);
        first = std::min(first, it->first);
        end = std::max(end, it->second);
        it = f->touched.erase(it);
    }
    if (f->running && at < to)
        f->running = subtract(f, at, to);
    f->touched.emplace(first, end);
}

// What a write puts in the blocks [from, to) (whole blocks; bytes null: not known): its digest kept for the
// sync. A write over part of an earlier one leaves both to be read again then.
void noteWritten(OriginFile* f, quint64 from, quint64 to, const void* bytes)
{
    auto it = f->written.lower_bound(from);
    if (it != f->written.begin() && std::prev(it)->second.first > from)
        --it;
    bool over = false;
    while (it != f->written.end() && it->first < to) {
        over = over || it->first != from || it->second.first != to;
        it = f->written.erase(it);
    }
    if (!over && bytes)
        f->written.emplace(from, std::make_pair(to, digestBlocks(from, static_cast<const char*>(bytes),
                                                                 qint64(to - from) * kDigestBlock)));
}

// The blocks from from on are cut off: what was written there is no more.
void cutWritten(OriginFile* f, quint64 from)
{
    auto it = f->written.lower_bound(from);
    if (it != f->written.begin() && std::prev(it)->second.first > from)
        --it;
    while (it != f->written.end())
        it = f->written.erase(it);
}

namespace {

// The digest of the touched blocks as they are now: those written whole from what was written, the rest
// read.
std::optional<ContentDigest> touchedNow(OriginFile* f)
{
    ContentDigest sum;
    auto w = f->written.begin();
    for (const auto& [first, end] : f->touched) {
        quint64 at = first;
        for (; w != f->written.end() && w->first < end; ++w) {
            if (w->first > at) {
                const std::optional<ContentDigest> d = digestOfReal(f, at, w->first);
                if (!d)
                    return std::nullopt;
                sum += *d;
            }
            sum += w->second.second;
            at = w->second.first;
        }
        if (at < end) {
            const std::optional<ContentDigest> d = digestOfReal(f, at, end);
            if (!d)
                return std::nullopt;
            sum += *d;
        }
    }
    return sum;
}

QString decoded(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// A file no larger is read whole at once where its digest is not known (a register the program makes
// starts so small); a larger one learns it in the background from its first write of a session on.
constexpr qint64 kReadWholeUpTo = qint64(1) << 20;

// The database's whole content's digest, before a write: known (the record's line or what this login
// learned, each with its witness), else learned now: from the background reader, hurried and waited for,
// else the file read whole through read (size: its bytes, negative when not known).
std::optional<ContentDigest> wholeDigest(const OriginFile* f, const FileState* line, const struct stat& st,
                                         const BlockReader& read, sqlite3_int64 size)
{
    if (const std::optional<ContentDigest> known = knownDigest(line, f->dbPath.c_str(), st))
        return known;
    if (size < 0)
        return std::nullopt;
    if (size > kReadWholeUpTo)
        if (const std::optional<ContentDigest> learned = awaitLearning(st))
            return learned;
    return learnDigest(f->dbPath.c_str(), st, read, size);
}

// A rollback journal's transaction announced from the database as it is (the journal's header about to be
// written, head): the whole content's digest, and that of the content within the size the journal gives
// but its free pages, which the transaction may reuse without journaling them.
void journalDigests(const OriginFile* f, FileState& s, const FileState* line, const struct stat& st,
                    const char* head)
{
    DatabaseReader db(f->under, f->dbPath.c_str());
    if (!db.isOpen())
        return;
    const BlockReader read = db.reader();
    const sqlite3_int64 size = db.size();
    s.digest = wholeDigest(f, line, st, read, size);
    const int pageSize = int(be32(reinterpret_cast<const uchar*>(head) + 24));
    const quint32 pages = be32(reinterpret_cast<const uchar*>(head) + 16);
    if (!s.digest || pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return;
    const auto leaves = freeLeaves(
        [&](quint32 page) {
            QByteArray bytes(pageSize, '\0');
            return read(bytes.data(), pageSize, qint64(page - 1) * pageSize) ? bytes : QByteArray();
        },
        pages);
    const quint64 limit = quint64(pages) * quint64(pageSize / kDigestBlock);
    const std::optional<ContentDigest> free = leaves ? digestOfPages(read, *leaves, pageSize) : std::nullopt;
    const std::optional<ContentDigest> past = digestRange(read, limit, std::max(limit, blocksOf(size)));
    if (free && past) {
        s.untouched = s.digest;
        *s.untouched -= *free;
        *s.untouched -= *past;
    }
}

// The write's base where a rollback journal's header announced it from the file as it is: the record
// names the journal beside the file.
bool announcedByJournal(OriginFile* f, int fd)
{
    QByteArray previous;
    QByteArray current;
    if (!readLogLine(fd, LogKind::Journal, previous, current) || current.isEmpty())
        return false;
    const QByteArray head = fileHead(decoded(f->dbPath + "-journal"), 28);
    return logFingerprint(LogKind::Journal, head.constData(), head.size(), true) == current;
}

} // namespace

// Before the first write of the database since its last sync: the write announced, from the file's state
// now, synced before the file's bytes can reach the disk. A rollback journal's transaction announced it
// with the journal's header; any other write (a checkpoint) is announced here, with the digest of the
// blocks its -wal does not name, those the write may touch.
void beginWrite(OriginFile* f)
{
    f->writing = true;
    f->journaled = false;
    f->running.reset();
    f->touched.clear();
    f->written.clear();
    const int fd = lockFile(f);
    struct stat st;
    if (fd < 0 || ::stat(f->dbPath.c_str(), &st) != 0)
        return;
    FileState line;
    const bool have = readFileLine(fd, line);
    if (have && line.writing && sameContent(line, st) && announcedByJournal(f, fd)) {
        f->journaled = true;
        f->running = line.digest;
        return;
    }
    FileState s = stateOf(st);
    s.writing = true;
    s.digest = wholeDigest(
        f, have ? &line : nullptr, st, [f](char* b, qint64 n, qint64 at) { return readReal(f, b, n, at); },
        realSize(f));
    f->running = s.digest;
    // The -wal as this connection's SQLite wrote it: its frames are not checked here (the judgement of a log
    // found checks them up to the end recorded, and a frame that fails there is a reason not to apply it).
    const SideLog log = readWal(decoded(f->dbPath + "-wal"), -1, false);
    if (s.digest && log.pageSize > 0) {
        // The pages the -wal names within the size it gives, and every block past that size.
        const quint64 perPage = quint64(log.pageSize / kDigestBlock);
        const quint64 limit = log.pages ? quint64(log.pages) * perPage : ~quint64(0);
        quint64 first = 0;
        quint64 end = 0;
        for (const auto& [page, at] : log.at) {
            const quint64 from = quint64(page - 1) * perPage;
            if (from >= limit)
                break;
            if (from != end) {
                touch(f, first, end);
                first = from;
            }
            end = from + perPage;
        }
        touch(f, first, end);
        const sqlite3_int64 size = realSize(f);
        if (log.pages && blocksOf(size) > limit)
            touch(f, limit, blocksOf(size));
        if (size < 0)
            f->running.reset();
        s.untouched = f->running;
        s.walEnd = log.end;
    }
    writeFileLine(fd, s);
    syncRecord(fd);
}

// The database's write synced (or its connection closed, synced: false): its result settled, the file's
// new time made durable first (after a checkpoint), its digest kept with the file.
void endWrite(OriginFile* f, bool synced)
{
    if (!f->writing)
        return;
    f->writing = false;
    std::optional<ContentDigest> digest = f->running;
    const int fd = lockFile(f);
    if (fd >= 0 && digest) {
        const std::optional<ContentDigest> now = touchedNow(f);
        if (now)
            *digest += *now;
        else
            digest.reset();
    }
    f->running.reset();
    f->touched.clear();
    f->written.clear();
    struct stat st;
    if (fd < 0 || ::stat(f->dbPath.c_str(), &st) != 0)
        return;
    f->settledDigest = digest;
    f->settledAt = st;
    // SQLite's sync of the database (fdatasync) need not carry its modification time, which the record then
    // names beside the -wal. A rollback journal's transaction is known by its content, whatever the time.
    if (synced && !f->journaled) {
        if (f->syncFd < 0)
            f->syncFd = openKeepingLocks(decoded(f->dbPath));
        if (f->syncFd < 0 || ::fsync(f->syncFd) != 0)
            ignoreErrno(
                "a file time lost with the machine leaves its log set aside as the earlier content's");
    }
    FileState s = stateOf(st);
    s.digest = digest;
    writeFileLine(fd, s);
}

namespace {

// The digest the line of a -wal's new header names: the content's where it is known, or of a file small
// enough to be read at once; a larger one learns it in the background (and the record gets it once known).
std::optional<ContentDigest> logDigest(const OriginFile* f, const FileState* line, const struct stat& st)
{
    if (const std::optional<ContentDigest> known = knownDigest(line, f->dbPath.c_str(), st))
        return known;
    if (st.st_size > kReadWholeUpTo) {
        learnInBackground(f->dbPath.c_str());
        return std::nullopt;
    }
    DatabaseReader db(f->under, f->dbPath.c_str());
    const sqlite3_int64 size = db.size();
    return db.isOpen() && size >= 0 ? learnDigest(f->dbPath.c_str(), st, db.reader(), size) : std::nullopt;
}

} // namespace

void keepSettled(OriginFile* f)
{
    struct stat st;
    if (f->settledDigest && ::stat(f->dbPath.c_str(), &st) == 0 && st.st_dev == f->settledAt.st_dev &&
        st.st_ino == f->settledAt.st_ino && st.st_size == f->settledAt.st_size &&
        mtimeNs(st) == mtimeNs(f->settledAt) && ctimeNs(st) == ctimeNs(f->settledAt))
        storeDigest(st, *f->settledDigest);
    f->settledDigest.reset();
}

// Before a new log header is written: the record names it as switching from the current one (which
// still counts while the switch lasts), with the database's state, synced. A journal's transaction writes
// the file: its write is announced with the header, one sync for both.
void recordSwitch(OriginFile* f, const QByteArray& print, const char* head)
{
    const int fd = lockFile(f);
    if (fd < 0)
        return;
    const LogKind kind = f->kind == Kind::Wal ? LogKind::Wal : LogKind::Journal;
    QByteArray previous;
    QByteArray current;
    if (!readLogLine(fd, kind, previous, current))
        current.clear();
    // A switch cut short before its header reached the log switches again from where it started.
    if (current == print)
        current = previous;
    writeLogLine(fd, kind, current, print);
    FileState line;
    const bool have = readFileLine(fd, line);
    struct stat st;
    // A write still announced stays (one begun and not yet synced: its result is recorded after the sync).
    if (::stat(f->dbPath.c_str(), &st) == 0 && !(kind == LogKind::Wal && have && line.writing)) {
        FileState s = stateOf(st);
        s.writing = kind == LogKind::Journal;
        if (s.writing)
            journalDigests(f, s, have ? &line : nullptr, st, head);
        else
            s.digest = logDigest(f, have ? &line : nullptr, st);
        writeFileLine(fd, s);
    }
    syncRecord(fd);
}

// The log carries its new header: it alone counts.
void recordAlone(OriginFile* f, const QByteArray& print)
{
    const int fd = lockFile(f);
    if (fd >= 0)
        writeLogLine(fd, f->kind == Kind::Wal ? LogKind::Wal : LogKind::Journal, QByteArray(), print);
}

} // namespace jet::detail::originvfs
