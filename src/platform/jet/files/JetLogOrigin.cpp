#include "JetLogOrigin.h"

#include "DzError.h"
#include "JetBigEndian.h"
#include "JetContentDigest.h"
#include "JetFiles.h"
#include "JetOriginRecord.h"
#include "JetSideFiles.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet::detail {

namespace {

enum class Kind { Main, Wal, Journal };

// One file SQLite opened through the VFS: a database, its -wal or its -journal.
struct OriginFile
{
    sqlite3_file base; // first: SQLite sees this
    sqlite3_file* real = nullptr;
    sqlite3_vfs* under = nullptr; // SQLite's "unix" VFS
    Kind kind = Kind::Main;
    std::string dbPath;
    std::string lockPath;
    int lockFd = -1;        // -1: not opened yet; -2: no lock file of this layer to write; kUnrecorded
    bool writing = false;   // a database whose write this connection began and has not yet synced
    bool journaled = false; // that write announced by a rollback journal's header
    // While the write goes on, where its digest is kept up: the digest of the file's blocks outside those
    // touched, as they were when the write began, and the blocks the write touched (or, a checkpoint, may
    // touch: those its -wal names), as ranges [first, end) apart from each other.
    std::optional<ContentDigest> running;
    std::map<quint64, quint64> touched;
    // The blocks written whole since, as [first, end) -> the digest of what was last written there (read
    // again at the sync where a write met part of another).
    std::map<quint64, std::pair<quint64, ContentDigest>> written;
    int syncFd = -1;        // the database's descriptor for its fsync (openKeepingLocks)
    bool shmShared = false; // a database whose shared memory was given its group
};

constexpr size_t kRealAt = (sizeof(OriginFile) + 15) & ~size_t(15);

OriginFile* origin(sqlite3_file* f)
{
    return reinterpret_cast<OriginFile*>(f);
}

// The lock file of this layer beside the database, open for writing; -1 when there is none.
int lockFile(OriginFile* f)
{
    if (f->lockFd == -1) {
        const int fd = openRecord(f->lockPath.c_str());
        f->lockFd = fd >= 0 || fd == kUnrecorded ? fd : -2;
    }
    return f->lockFd;
}

// What the connection would write cannot be recorded: the lock file beside its database is another
// login's, which this one cannot write.
bool unrecorded(OriginFile* f)
{
    lockFile(f);
    return f->lockFd == kUnrecorded;
}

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

sqlite3_int64 realSize(OriginFile* f)
{
    sqlite3_int64 size = 0;
    return f->real->pMethods->xFileSize(f->real, &size) == SQLITE_OK ? size : -1;
}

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

// A file no larger is read whole at a write to know its digest where neither the record nor the file knows
// it (a register the program makes starts so small); a larger one is not, whatever its size: its writes
// announced then name no digest.
constexpr qint64 kReadWholeUpTo = qint64(1) << 20;

// The database's whole content's digest: the record's or the file's where either names the content as it
// is, else, a file of up to kReadWholeUpTo bytes, the file read through read (size: its bytes, negative
// when not known).
std::optional<ContentDigest> wholeDigest(const OriginFile* f, const FileState* line, const struct stat& st,
                                         const BlockReader& read, sqlite3_int64 size)
{
    if (const std::optional<ContentDigest> known = knownDigest(line, f->dbPath.c_str(), st))
        return known;
    return size < 0 || size > kReadWholeUpTo ? std::nullopt : digestRange(read, 0, blocksOf(size));
}

// The database opened again for reading through SQLite's own VFS, which keeps the locks this process holds
// on the file when it closes (a descriptor of the file closed by hand would drop them).
class SecondHandle
{
public:
    explicit SecondHandle(const OriginFile* f)
        : m_vfs(f->under),
          m_file((size_t(f->under->szOsFile) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t))
    {
        int out = 0;
        m_open = m_vfs->xOpen(m_vfs, f->dbPath.c_str(), file(), SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB,
                              &out) == SQLITE_OK;
        if (!m_open && file()->pMethods)
            file()->pMethods->xClose(file());
    }
    ~SecondHandle()
    {
        if (m_open)
            file()->pMethods->xClose(file());
    }
    SecondHandle(const SecondHandle&) = delete;
    SecondHandle& operator=(const SecondHandle&) = delete;

    bool isOpen() const { return m_open; }
    sqlite3_int64 size()
    {
        sqlite3_int64 n = 0;
        return m_open && file()->pMethods->xFileSize(file(), &n) == SQLITE_OK ? n : -1;
    }
    BlockReader reader()
    {
        return [this](char* b, qint64 n, qint64 at) {
            const int rc = file()->pMethods->xRead(file(), b, int(n), at);
            return rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ;
        };
    }

private:
    sqlite3_file* file() { return reinterpret_cast<sqlite3_file*>(m_file.data()); }
    sqlite3_vfs* m_vfs;
    std::vector<std::max_align_t> m_file;
    bool m_open = false;
};

// A rollback journal's transaction announced from the database as it is (the journal's header about to be
// written, head): the whole content's digest, and that of the content within the size the journal gives
// but its free pages, which the transaction may reuse without journaling them.
void journalDigests(const OriginFile* f, FileState& s, const FileState* line, const struct stat& st,
                    const char* head)
{
    SecondHandle db(f);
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
    if (digest)
        keepDigest(f->dbPath.c_str(), st, *digest);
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
            s.digest = knownDigest(have ? &line : nullptr, f->dbPath.c_str(), st);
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

int xClose(sqlite3_file* file)
{
    OriginFile* f = origin(file);
    if (f->kind == Kind::Main)
        endWrite(f, false); // a write never synced (synchronous off): the file as the connection leaves it
    const int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    if (f->syncFd >= 0)
        closeKeepingLocks(f->syncFd);
    if (f->lockFd >= 0)
        ::close(f->lockFd);
    f->~OriginFile();
    return rc;
}

int xRead(sqlite3_file* file, void* buf, int amount, sqlite3_int64 offset)
{
    sqlite3_file* r = origin(file)->real;
    return r->pMethods->xRead(r, buf, amount, offset);
}

// The database's write announced where it is the first since the file's sync; false where it cannot be
// recorded (then it is refused).
bool writeAnnounced(OriginFile* f)
{
    if (f->writing)
        return true;
    if (unrecorded(f))
        return false;
    beginWrite(f);
    return true;
}

int xWrite(sqlite3_file* file, const void* buf, int amount, sqlite3_int64 offset)
{
    OriginFile* f = origin(file);
    if (f->kind == Kind::Main) {
        if (!writeAnnounced(f))
            return SQLITE_READONLY;
        const quint64 first = quint64(offset) / kDigestBlock;
        const quint64 end = blocksOf(offset + amount);
        touch(f, first, end);
        const int rc = f->real->pMethods->xWrite(f->real, buf, amount, offset);
        if (f->running) {
            if (rc == SQLITE_OK && offset % kDigestBlock == 0 && amount % kDigestBlock == 0)
                noteWritten(f, first, end, buf);
            else
                noteWritten(f, first, end, nullptr);
        }
        return rc;
    }
    // The header is recorded before the log carries it, and alone once it does.
    const QByteArray print = offset == 0
                                 ? logFingerprint(f->kind == Kind::Wal ? LogKind::Wal : LogKind::Journal,
                                                  static_cast<const char*>(buf), amount, true)
                                 : QByteArray();
    if (!print.isEmpty()) {
        if (unrecorded(f))
            return SQLITE_READONLY;
        recordSwitch(f, print, static_cast<const char*>(buf));
    }
    const int rc = f->real->pMethods->xWrite(f->real, buf, amount, offset);
    if (rc == SQLITE_OK && !print.isEmpty())
        recordAlone(f, print);
    return rc;
}

int xTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    OriginFile* f = origin(file);
    if (f->kind == Kind::Main) {
        if (!writeAnnounced(f))
            return SQLITE_READONLY;
        const sqlite3_int64 now = realSize(f);
        if (now > size)
            touch(f, quint64(size) / kDigestBlock, blocksOf(now));
        else if (now < 0)
            f->running.reset();
        cutWritten(f, quint64(size) / kDigestBlock);
    }
    return f->real->pMethods->xTruncate(f->real, size);
}

int xSync(sqlite3_file* file, int flags)
{
    OriginFile* f = origin(file);
    const int rc = f->real->pMethods->xSync(f->real, flags);
    if (rc == SQLITE_OK && f->kind == Kind::Main)
        endWrite(f, true);
    return rc;
}

int xFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    sqlite3_file* r = origin(file)->real;
    return r->pMethods->xFileSize(r, size);
}

int xLock(sqlite3_file* file, int level)
{
    sqlite3_file* r = origin(file)->real;
    return r->pMethods->xLock(r, level);
}

int xUnlock(sqlite3_file* file, int level)
{
    sqlite3_file* r = origin(file)->real;
    return r->pMethods->xUnlock(r, level);
}

int xCheckReservedLock(sqlite3_file* file, int* out)
{
    sqlite3_file* r = origin(file)->real;
    return r->pMethods->xCheckReservedLock(r, out);
}

int xFileControl(sqlite3_file* file, int op, void* arg)
{
    sqlite3_file* r = origin(file)->real;
    return r->pMethods->xFileControl(r, op, arg);
}

int xSectorSize(sqlite3_file* file)
{
    sqlite3_file* r = origin(file)->real;
    return r->pMethods->xSectorSize(r);
}

int xDeviceCharacteristics(sqlite3_file* file)
{
    sqlite3_file* r = origin(file)->real;
    return r->pMethods->xDeviceCharacteristics(r);
}

int xShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out)
{
    OriginFile* f = origin(file);
    const int rc = f->real->pMethods->xShmMap(f->real, region, size, extend, out);
    if (rc == SQLITE_OK && !f->shmShared) {
        f->shmShared = true; // SQLite made the file, or another connection did
        shareGroup(QByteArray::fromStdString(f->dbPath), QByteArray::fromStdString(f->dbPath + "-shm"));
    }
    return rc;
}

int xShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    sqlite3_file* r = origin(file)->real;
    return r->pMethods->xShmLock(r, offset, n, flags);
}

void xShmBarrier(sqlite3_file* file)
{
    sqlite3_file* r = origin(file)->real;
    r->pMethods->xShmBarrier(r);
}

int xShmUnmap(sqlite3_file* file, int deleteFlag)
{
    sqlite3_file* r = origin(file)->real;
    return r->pMethods->xShmUnmap(r, deleteFlag);
}

int xFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out)
{
    sqlite3_file* r = origin(file)->real;
    return r->pMethods->xFetch(r, offset, amount, out);
}

int xUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* p)
{
    sqlite3_file* r = origin(file)->real;
    return r->pMethods->xUnfetch(r, offset, p);
}

const sqlite3_io_methods kMethods = {3,       xClose,    xRead,       xWrite,      xTruncate,
                                     xSync,   xFileSize, xLock,       xUnlock,     xCheckReservedLock,
                                     xFileControl,       xSectorSize, xDeviceCharacteristics,
                                     xShmMap, xShmLock,  xShmBarrier, xShmUnmap,   xFetch,
                                     xUnfetch};

sqlite3_vfs* under(sqlite3_vfs* vfs)
{
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

bool endsWith(const std::string& s, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}

int vfsOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    sqlite3_vfs* u = under(vfs);
    Kind kind = Kind::Main;
    if (flags & SQLITE_OPEN_WAL)
        kind = Kind::Wal;
    else if (flags & SQLITE_OPEN_MAIN_JOURNAL)
        kind = Kind::Journal;
    else if (!(flags & SQLITE_OPEN_MAIN_DB))
        return u->xOpen(u, name, file, flags, outFlags); // temporary and statement files pass as they are
    if (!name)
        return u->xOpen(u, name, file, flags, outFlags);
    std::string db(name);
    const char* suffix = kind == Kind::Wal ? "-wal" : kind == Kind::Journal ? "-journal" : "";
    if (kind != Kind::Main) {
        if (!endsWith(db, suffix))
            return u->xOpen(u, name, file, flags, outFlags);
        db.resize(db.size() - std::strlen(suffix));
    }
    OriginFile* f = new (file) OriginFile();
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealAt);
    f->real->pMethods = nullptr;
    f->under = u;
    f->kind = kind;
    f->lockPath = db + ".lck";
    f->dbPath = std::move(db);
    const int rc = u->xOpen(u, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (f->real->pMethods)
            f->real->pMethods->xClose(f->real);
        f->~OriginFile();
        file->pMethods = nullptr;
        return rc;
    }
    // A log this login makes takes the database's group, as SQLite gives it the database's permission bits.
    if (kind != Kind::Main && (flags & SQLITE_OPEN_CREATE))
        shareGroup(QByteArray::fromStdString(f->dbPath), QByteArray(name));
    file->pMethods = &kMethods;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs* vfs, const char* name, int syncDir)
{
    return under(vfs)->xDelete(under(vfs), name, syncDir);
}

int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out)
{
    return under(vfs)->xAccess(under(vfs), name, flags, out);
}

int vfsFullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out)
{
    return under(vfs)->xFullPathname(under(vfs), name, n, out);
}

void* vfsDlOpen(sqlite3_vfs* vfs, const char* name)
{
    return under(vfs)->xDlOpen(under(vfs), name);
}

void vfsDlError(sqlite3_vfs* vfs, int n, char* out)
{
    under(vfs)->xDlError(under(vfs), n, out);
}

void (*vfsDlSym(sqlite3_vfs* vfs, void* lib, const char* symbol))(void)
{
    return under(vfs)->xDlSym(under(vfs), lib, symbol);
}

void vfsDlClose(sqlite3_vfs* vfs, void* lib)
{
    under(vfs)->xDlClose(under(vfs), lib);
}

int vfsRandomness(sqlite3_vfs* vfs, int n, char* out)
{
    return under(vfs)->xRandomness(under(vfs), n, out);
}

int vfsSleep(sqlite3_vfs* vfs, int micro)
{
    return under(vfs)->xSleep(under(vfs), micro);
}

int vfsCurrentTime(sqlite3_vfs* vfs, double* out)
{
    return under(vfs)->xCurrentTime(under(vfs), out);
}

int vfsGetLastError(sqlite3_vfs* vfs, int n, char* out)
{
    return under(vfs)->xGetLastError(under(vfs), n, out);
}

int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out)
{
    return under(vfs)->xCurrentTimeInt64(under(vfs), out);
}

int vfsSetSystemCall(sqlite3_vfs* vfs, const char* name, sqlite3_syscall_ptr call)
{
    return under(vfs)->xSetSystemCall(under(vfs), name, call);
}

sqlite3_syscall_ptr vfsGetSystemCall(sqlite3_vfs* vfs, const char* name)
{
    return under(vfs)->xGetSystemCall(under(vfs), name);
}

const char* vfsNextSystemCall(sqlite3_vfs* vfs, const char* name)
{
    return under(vfs)->xNextSystemCall(under(vfs), name);
}

} // namespace

void ignoreErrno(const char* why)
{
    try {
        throw std::system_error(errno, std::generic_category());
    } catch (...) {
        ErrIgnore(why);
    }
}

const QByteArray& lockFileMark()
{
    static const QByteArray mark = QByteArrayLiteral("Deruroraz: blokada pliku bazy\n");
    return mark;
}

void useLogOrigin()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs* u = sqlite3_vfs_find("unix");
        if (!u)
            return;
        static sqlite3_vfs vfs = {};
        vfs.iVersion = u->iVersion < 3 ? u->iVersion : 3;
        vfs.szOsFile = int(kRealAt) + u->szOsFile;
        vfs.mxPathname = u->mxPathname;
        vfs.zName = "dz-origin";
        vfs.pAppData = u;
        vfs.xOpen = vfsOpen;
        vfs.xDelete = vfsDelete;
        vfs.xAccess = vfsAccess;
        vfs.xFullPathname = vfsFullPathname;
        vfs.xDlOpen = vfsDlOpen;
        vfs.xDlError = vfsDlError;
        vfs.xDlSym = vfsDlSym;
        vfs.xDlClose = vfsDlClose;
        vfs.xRandomness = vfsRandomness;
        vfs.xSleep = vfsSleep;
        vfs.xCurrentTime = vfsCurrentTime;
        vfs.xGetLastError = vfsGetLastError;
        vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
        vfs.xSetSystemCall = vfsSetSystemCall;
        vfs.xGetSystemCall = vfsGetSystemCall;
        vfs.xNextSystemCall = vfsNextSystemCall;
        sqlite3_vfs_register(&vfs, 1);
    });
}

} // namespace jet::detail
