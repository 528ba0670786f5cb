/*
 * Wraps SQLite's "unix" VFS so that each main database, -wal and -journal opened through it
 * carries an OriginFile state placed ahead of the real file's block (at kRealAt). Main-file writes
 * and truncates are announced first (writeAnnounced, beginWrite), and their digest blocks are
 * touched before the call passes on. A sync of the main file ends the write, and close ends any
 * write still open and settles the record. A log write at offset 0 whose header gives a
 * fingerprint records the switch before the header reaches the log and records it alone once it
 * has. Reads of the main file and the journal's page records feed the shared PageDigests, and
 * every other call forwards unchanged to the underlying file or VFS.
 */
#include "JetLogOrigin.h"
#include "JetOriginFile.h"

#include "DzError.h"
#include "JetBigEndian.h"
#include "JetFiles.h"
#include "JetOriginRecord.h"
#include "JetSideFiles.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <system_error>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace jet::detail {

namespace {

using namespace originvfs;

int xClose(sqlite3_file* file)
{
    // For the main file, a write still open is ended unsynced and the record is settled before the
    // real file goes. The real file is closed only where its open set pMethods. The OriginFile was
    // built in place by vfsOpen, so it is destroyed, never deleted.
    OriginFile* f = origin(file);
    if (f->kind == Kind::Main) {
        endWrite(f, false); // a write never synced (synchronous off): the file as the connection leaves it
        keepSettled(f);
    }
    const int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    if (f->syncFd >= 0)
        closeKeepingLocks(f->syncFd);
    if (f->lockFd >= 0)
        ::close(f->lockFd);
    f->~OriginFile();
    return rc;
}

// What SQLite reads of a database teaches the process its pages (a hash of each, no further read).
int xRead(sqlite3_file* file, void* buf, int amount, sqlite3_int64 offset)
{
    OriginFile* f = origin(file);
    if (f->kind != Kind::Main)
        return f->real->pMethods->xRead(f->real, buf, amount, offset);
    // beforeRead runs before each main-file read and is given the database's path. Only a read
    // that succeeded is handed to the digests, so a failed read teaches them nothing.
    f->pages->beforeRead(f->dbPath.c_str());
    const int rc = f->real->pMethods->xRead(f->real, buf, amount, offset);
    if (rc == SQLITE_OK)
        f->pages->read(static_cast<const char*>(buf), amount, offset);
    return rc;
}

// A rollback journal's record (the page's number, then its content, then a checksum, each written alone)
// holds the page as the database holds it until the transaction writes it.
void journalRecordWritten(OriginFile* f, const void* buf, int amount, sqlite3_int64 offset)
{
    // A 4-byte write is taken as a record's page number: the number and the offset it was written
    // at are kept for the content write that follows.
    if (amount == 4) {
        f->journalPage = be32(static_cast<const uchar*>(buf));
        f->journalPageAt = offset;
        return;
    }
    const int pageSize = f->pages->pageSize();
    // Content counts only when written right after that number and exactly one page long. Example:
    // page 3 with a page size of 4096 lands at file offset 2 * 4096 = 8192.
    if (f->journalPage != 0 && offset == f->journalPageAt + 4 && amount == pageSize)
        f->pages->read(static_cast<const char*>(buf), amount, qint64(f->journalPage - 1) * pageSize);
    // Any other write (the checksum, the header) clears the position, so a later write is never
    // matched to a stale page number.
    f->journalPageAt = -1;
}

// The database's write announced where it is the first since the file's sync; false where it cannot be
// recorded (then it is refused).
bool writeAnnounced(OriginFile* f)
{
    // One announcement covers every write until the sync that ends it.
    if (f->writing)
        return true;
    // The caller turns false into SQLITE_READONLY, so the database is never changed without an
    // announcement on record.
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
        // The digest blocks from the one holding offset up to blocksOf(offset + amount) are
        // touched before the real write. For example, offset 0 and amount 1 start at block 0.
        const quint64 first = quint64(offset) / kDigestBlock;
        const quint64 end = blocksOf(offset + amount);
        touch(f, first, end);
        const int rc = f->real->pMethods->xWrite(f->real, buf, amount, offset);
        // A failed write hands the digests no bytes for that range instead of the buffer that
        // never reached the file.
        f->pages->written(rc == SQLITE_OK ? static_cast<const char*>(buf) : nullptr, amount, offset);
        return rc;
    }
    // The header is recorded before the log carries it, and alone once it does.
    const QByteArray print = offset == 0
                                 ? logFingerprint(f->kind == Kind::Wal ? LogKind::Wal : LogKind::Journal,
                                                  static_cast<const char*>(buf), amount, true)
                                 : QByteArray();
    // A new header is refused as read-only before the log is touched when the record cannot take
    // it.
    if (!print.isEmpty()) {
        if (unrecorded(f))
            return SQLITE_READONLY;
        recordSwitch(f, print, static_cast<const char*>(buf));
    }
    const int rc = f->real->pMethods->xWrite(f->real, buf, amount, offset);
    // The header is recorded alone only after the log holds it, so a failed header write leaves
    // only the switch on record.
    if (rc == SQLITE_OK && !print.isEmpty())
        recordAlone(f, print);
    // For a -wal only its header write informs the page digests. For a journal every successful
    // write does, header included.
    if (rc == SQLITE_OK && f->kind == Kind::Wal && !print.isEmpty())
        f->pages->walHeadWritten(static_cast<const char*>(buf));
    else if (rc == SQLITE_OK && f->kind == Kind::Journal)
        journalRecordWritten(f, buf, amount, offset);
    return rc;
}

int xTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    OriginFile* f = origin(file);
    if (f->kind == Kind::Main) {
        if (!writeAnnounced(f))
            return SQLITE_READONLY;
        // When shrinking, the blocks from the new size to the old end are touched. An unknown
        // current size (negative) resets the running state instead.
        const sqlite3_int64 now = realSize(f);
        if (now > size)
            touch(f, quint64(size) / kDigestBlock, blocksOf(now));
        else if (now < 0)
            f->running.reset();
        f->pages->cut(size);
    }
    return f->real->pMethods->xTruncate(f->real, size);
}

int xSync(sqlite3_file* file, int flags)
{
    OriginFile* f = origin(file);
    const int rc = f->real->pMethods->xSync(f->real, flags);
    // The write is ended as synced only after the real sync succeeded, so the result is recorded
    // only for data the sync reported on disk.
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
    // On the first successful map for this open file, the -shm takes the database's ownership. The
    // flag keeps this to once per open file.
    if (rc == SQLITE_OK && !f->shmShared) {
        f->shmShared = true; // SQLite made the file, or another connection did
        shareOwnership(QByteArray::fromStdString(f->dbPath), QByteArray::fromStdString(f->dbPath + "-shm"));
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

// A version-3 table that names every method, so fetch and unfetch also reach the real file.
const sqlite3_io_methods kMethods = {3,
                                     xClose,
                                     xRead,
                                     xWrite,
                                     xTruncate,
                                     xSync,
                                     xFileSize,
                                     xLock,
                                     xUnlock,
                                     xCheckReservedLock,
                                     xFileControl,
                                     xSectorSize,
                                     xDeviceCharacteristics,
                                     xShmMap,
                                     xShmLock,
                                     xShmBarrier,
                                     xShmUnmap,
                                     xFetch,
                                     xUnfetch};

sqlite3_vfs* under(sqlite3_vfs* vfs)
{
    // useLogOrigin stores the underlying unix VFS in pAppData.
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

bool endsWith(const std::string& s, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    // The name must be strictly longer than the suffix: "a.db-wal" matches "-wal" and gives
    // "a.db", while "-wal" alone does not.
    return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}

int vfsOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    sqlite3_vfs* u = under(vfs);
    Kind kind = Kind::Main;
    // The kind comes from SQLite's open flags. A file that is neither a log nor the main database
    // opens unwrapped.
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
        // A log whose name lacks the expected suffix opens unwrapped, since its database path
        // cannot be derived.
        if (!endsWith(db, suffix))
            return u->xOpen(u, name, file, flags, outFlags);
        db.resize(db.size() - std::strlen(suffix));
    }
    // The OriginFile is built in the buffer SQLite supplies, which useLogOrigin sized as kRealAt
    // plus the unix file's size, and the real file sits after it.
    OriginFile* f = new (file) OriginFile();
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealAt);
    // A null pMethods lets the failure path tell whether the unix open got far enough to need a
    // close.
    f->real->pMethods = nullptr;
    f->under = u;
    f->kind = kind;
    f->lockPath = db + ".lck";
    f->dbPath = std::move(db);
    const int rc = u->xOpen(u, name, f->real, flags, outFlags);
    // On failure the state is torn down and file->pMethods is nulled, so SQLite does not call this
    // VFS's close on a file that never opened.
    if (rc != SQLITE_OK) {
        if (f->real->pMethods)
            f->real->pMethods->xClose(f->real);
        f->~OriginFile();
        file->pMethods = nullptr;
        return rc;
    }
    // The process's knowledge of the database's pages: one for the file, or where it cannot be found, one of
    // this connection's own.
    struct stat st;
    f->pages = ::stat(f->dbPath.c_str(), &st) == 0 ? PageDigests::of(st) : std::make_shared<PageDigests>();
    // A log this login makes takes the database's group, as SQLite gives it the database's permission bits.
    if (kind != Kind::Main && (flags & SQLITE_OPEN_CREATE))
        shareOwnership(QByteArray::fromStdString(f->dbPath), QByteArray(name));
    // The methods are set last, so SQLite sees this file only once the OriginFile is complete.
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
    // errno is wrapped in a std::system_error that is thrown and caught at once, so ErrIgnore runs
    // inside a handler with that exception active.
    try {
        throw std::system_error(errno, std::generic_category());
    } catch (...) {
        ErrIgnore(why);
    }
}

const QByteArray& lockFileMark()
{
    // Built once and returned by reference for the life of the process.
    static const QByteArray mark = QByteArrayLiteral("Deruroraz: blokada pliku bazy\n");
    return mark;
}

void useLogOrigin()
{
    static std::once_flag once;
    // call_once makes the registration happen at most once even with concurrent first calls. Where
    // no unix VFS exists, nothing is registered.
    std::call_once(once, [] {
        sqlite3_vfs* u = sqlite3_vfs_find("unix");
        if (!u)
            return;
        // Static, because SQLite keeps the registered pointer for as long as the process runs.
        static sqlite3_vfs vfs = {};
        // Capped at 3, the version whose members are filled below.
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
        // The second argument 1 makes this VFS SQLite's default.
        sqlite3_vfs_register(&vfs, 1);
    });
}

} // namespace jet::detail
