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

BlockReader realReader(OriginFile* f)
{
    return [f](char* b, qint64 n, qint64 at) { return readReal(f, b, n, at); };
}

} // namespace

sqlite3_int64 realSize(OriginFile* f)
{
    sqlite3_int64 size = 0;
    return f->real->pMethods->xFileSize(f->real, &size) == SQLITE_OK ? size : -1;
}

namespace {

// The digest of the blocks [from, to) as the database holds them now: nothing for those past its end (they
// read as zeros), the pages the process knows from there, the rest read through SQLite's own file.
std::optional<ContentDigest> blocksNow(OriginFile* f, quint64 from, quint64 to,
                                       const PageDigests::EachPage& each = {})
{
    const sqlite3_int64 size = realSize(f);
    if (size < 0)
        return std::nullopt;
    to = std::min(to, blocksOf(size));
    if (from >= to)
        return ContentDigest();
    return f->pages->blocks(from, to, realReader(f), each);
}

// The running digest less that of the blocks [from, to) as they are now (what the write does to the free
// list traced from them); none when they cannot be read.
std::optional<ContentDigest> subtract(OriginFile* f, quint64 from, quint64 to)
{
    if (const quint64 perPage = quint64(f->pages->pageSize() / kDigestBlock))
        traceTouch(f->free, *f->pages, realReader(f), quint32(from / perPage + 1),
                   quint32((to + perPage - 1) / perPage + 1));
    const std::optional<ContentDigest> d = blocksNow(f, from, to, traceDigests(f->free));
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
    // them leave the running digest.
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

namespace {

// The digest of the touched blocks as they are now (those the write put whole known from it).
std::optional<ContentDigest> touchedNow(OriginFile* f)
{
    ContentDigest sum;
    for (const auto& [first, end] : f->touched) {
        const std::optional<ContentDigest> d = blocksNow(f, first, end);
        if (!d)
            return std::nullopt;
        sum += *d;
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

// What read reads, taught to the process's knowledge of the database's pages.
BlockReader learning(PageDigests& pages, const BlockReader& read)
{
    return [&pages, read](char* b, qint64 n, qint64 at) {
        if (!read(b, n, at))
            return false;
        pages.read(b, n, at);
        return true;
    };
}

// A rollback journal's transaction announced from the database as it is (the journal's header about to be
// written, head): the whole content's digest, and that of the content within the size the journal gives
// but its free pages, which the transaction may reuse without journaling them. The pages come from what the
// process knows of them; only those it does not know are read.
void journalDigests(const OriginFile* f, FileState& s, const FileState* line, const struct stat& st,
                    const char* head)
{
    PageDigests& pages = *f->pages;
    pages.check(st);
    DatabaseReader db(f->under, f->dbPath.c_str());
    const BlockReader read = db.reader();
    const int pageSize = int(be32(reinterpret_cast<const uchar*>(head) + 24));
    const quint32 count = be32(reinterpret_cast<const uchar*>(head) + 16);
    pages.usePageSize(pageSize);
    s.digest = wholeDigest(f, line, st, learning(pages, read), st.st_size);
    pages.announced(
        {logFingerprint(LogKind::Journal, head, 28, true), quint64(st.st_size), mtimeNs(st), s.digest});
    if (!s.digest || pages.pageSize() != pageSize)
        return;
    const std::optional<FreeState> free = freeStateFor(pages, f->dbPath.c_str(), read, *s.digest, count);
    const quint64 perPage = quint64(pageSize / kDigestBlock);
    const quint64 limit = quint64(count) * perPage;
    const std::optional<ContentDigest> past =
        pages.blocks(limit, std::max(limit, blocksOf(st.st_size)), read);
    if (free && past) {
        s.untouched = s.digest;
        *s.untouched -= free->leaves;
        *s.untouched -= *past;
    }
}

// A write begins from the content the running digest names: what it does to the free list is traced
// where the free leaves of that content are known.
void traceFree(OriginFile* f)
{
    f->free = f->running ? traceFrom(*f->pages, f->dbPath.c_str(), *f->running) : FreeTrace();
}

// The free leaves after the write, whose content's digest is whole, kept up from those it began from.
void keepFree(OriginFile* f, const ContentDigest& whole)
{
    const int pageSize = f->pages->pageSize();
    const sqlite3_int64 size = realSize(f);
    if (!f->free.before || pageSize == 0 || size < 0)
        return;
    const quint64 perPage = quint64(pageSize / kDigestBlock);
    std::vector<quint32> touched;
    for (const auto& [first, end] : f->touched)
        for (quint64 p = first / perPage; p * perPage < end; ++p)
            touched.push_back(quint32(p + 1));
    freeStateAfter(f->free, touched, *f->pages, f->dbPath.c_str(), realReader(f), whole,
                   quint32(size / pageSize));
}

// The write's base where a rollback journal's header announced it from the file as it is (st): the record
// names the journal beside the file, and its file line (in line) the write from the file's state. What this
// process announced is known without reading the record again.
bool announcedByJournal(OriginFile* f, int fd, const struct stat& st, FileState& line)
{
    const QByteArray head = fileHead(decoded(f->dbPath + "-journal"), 28);
    const QByteArray print = logFingerprint(LogKind::Journal, head.constData(), head.size(), true);
    if (print.isEmpty())
        return false;
    if (const auto a = f->pages->takeAnnounced()) {
        if (a->print == print && a->size == quint64(st.st_size) && a->mtime == mtimeNs(st)) {
            line.digest = a->digest;
            return true;
        }
    }
    QByteArray previous;
    QByteArray current;
    return readFileLine(fd, line) && line.writing && sameContent(line, st) &&
           readLogLine(fd, LogKind::Journal, previous, current) && current == print;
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
    const int fd = lockFile(f);
    struct stat st;
    if (fd < 0 || ::stat(f->dbPath.c_str(), &st) != 0)
        return;
    FileState line;
    if (announcedByJournal(f, fd, st, line)) {
        f->pages->check(st);
        f->journaled = true;
        f->running = line.digest;
        traceFree(f);
        return;
    }
    const bool have = readFileLine(fd, line);
    const QString walPath = decoded(f->dbPath + "-wal");
    f->pages->check(st, fileHead(walPath, 32));
    // The -wal as this connection's SQLite wrote it: its frames are not checked here (the judgement of a log
    // found checks them up to the end recorded, and a frame that fails there is a reason not to apply it).
    const SideLog log = readWal(walPath, -1, false);
    f->pages->usePageSize(log.pageSize);
    FileState s = stateOf(st);
    s.writing = true;
    s.digest = wholeDigest(f, have ? &line : nullptr, st, learning(*f->pages, realReader(f)), realSize(f));
    f->running = s.digest;
    traceFree(f);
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
        if (now) {
            *digest += *now;
            keepFree(f, *digest);
        } else {
            digest.reset();
        }
    }
    f->running.reset();
    f->touched.clear();
    f->free = FreeTrace();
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
    f->pages->leftAs(f->dbPath.c_str()); // after the file's extended attribute changed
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
