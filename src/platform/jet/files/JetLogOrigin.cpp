#include "JetLogOrigin.h"

#include "DzError.h"
#include "JetFiles.h"

#include <QFile>

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <system_error>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet::detail {

namespace {

constexpr int kWalLine = 134;
constexpr int kJournalLine = 70;
constexpr int kFileLine = 72;
constexpr int kFormatLine = 9;
constexpr int kWalAt = 0;
constexpr int kJournalAt = kWalLine;
constexpr int kFileAt = kWalLine + kJournalLine;
constexpr int kFormatAt = kFileAt + kFileLine;
static_assert(kFormatAt + kFormatLine == kOriginRecordSize);

const char kFormat[] = "zapis v2\n";
static_assert(sizeof(kFormat) - 1 == kFormatLine);

const char kJournalMagic[8] = {'\xd9', '\xd5', '\x05', '\xf9', '\x20', '\xa1', '\x63', '\xd7'};

enum class Kind { Main, Wal, Journal };

// What identifies a log by its header, in hex; empty when the bytes are no such header. written: the
// bytes SQLite writes, else those of a log found.
QByteArray fingerprint(Kind kind, const char* head, qint64 n, bool written)
{
    if (kind == Kind::Wal) {
        if (n < 32 || !(std::memcmp(head, "\x37\x7f\x06\x82", 4) == 0 || std::memcmp(head, "\x37\x7f\x06\x83", 4) == 0))
            return QByteArray();
        return QByteArray(head, 32).toHex();
    }
    // SQLite writes a journal's header with its magic zeroed and puts the magic and the record count
    // (bytes 0 to 11) in when it syncs the journal; the rest (its nonce, initial page count, sector and
    // page size) stays.
    if (n < 28)
        return QByteArray();
    const bool magic = std::memcmp(head, kJournalMagic, 8) == 0;
    const QByteArray rest(head + 12, 16);
    if (!(magic || (written && QByteArray(head, 8).count('\0') == 8)) || rest.count('\0') == rest.size())
        return QByteArray(); // a journal zeroed once its transaction ended is no header
    return rest.toHex();
}

bool isHex(const QByteArray& s)
{
    for (const char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return !s.isEmpty();
}

// A log line "<tag> <previous or dashes> <current>\n" read strictly: previous is empty when the
// current header stands alone. False when the line is not exactly such.
bool parseLogLine(const QByteArray& line, const char* tag, int hexLength, QByteArray& previous,
                  QByteArray& current)
{
    if (line.size() != 4 + 2 * hexLength + 2 || !line.startsWith(tag) || line.at(4 + hexLength) != ' ' ||
        !line.endsWith('\n'))
        return false;
    previous = line.mid(4, hexLength);
    current = line.mid(5 + hexLength, hexLength);
    if (previous == QByteArray(hexLength, '-'))
        previous.clear();
    else if (!isHex(previous) || previous == current)
        return false;
    return isHex(current);
}

QByteArray logLine(const char* tag, int hexLength, const QByteArray& previous, const QByteArray& current)
{
    return QByteArray(tag) + (previous.isEmpty() ? QByteArray(hexLength, '-') : previous) + ' ' + current +
           '\n';
}

QByteArray hex16(quint64 v)
{
    return QByteArray::number(v, 16).rightJustified(16, '0');
}

quint64 mtimeNs(const struct stat& st)
{
    return quint64(st.st_mtim.tv_sec) * 1000000000u + quint64(st.st_mtim.tv_nsec);
}

// The file's line: "baz" its content settled, "zap" this program writing it from that state.
QByteArray fileLine(const char* tag, const struct stat& st)
{
    return QByteArray(tag) + hex16(quint64(st.st_dev)) + ' ' + hex16(quint64(st.st_ino)) + ' ' +
           hex16(quint64(st.st_size)) + ' ' + hex16(mtimeNs(st)) + '\n';
}

// The file's state as a line gives it.
struct FileState
{
    bool writing = false;
    quint64 dev = 0, ino = 0, size = 0, mtime = 0;
};

bool parseFileLine(const QByteArray& line, FileState& s)
{
    if (line.size() != kFileLine || !(line.startsWith("baz ") || line.startsWith("zap ")) || !line.endsWith('\n'))
        return false;
    quint64* fields[] = {&s.dev, &s.ino, &s.size, &s.mtime};
    for (int i = 0; i < 4; ++i) {
        const QByteArray hex = line.mid(4 + 17 * i, 16);
        if (hex.size() != 16 || !isHex(hex) || line.at(4 + 17 * i + 16) != (i < 3 ? ' ' : '\n'))
            return false;
        bool ok = false;
        *fields[i] = hex.toULongLong(&ok, 16);
        if (!ok)
            return false;
    }
    s.writing = line.startsWith("zap ");
    return true;
}

// One file SQLite opened through the VFS: a database, its -wal or its -journal.
struct OriginFile
{
    sqlite3_file base; // first: SQLite sees this
    sqlite3_file* real = nullptr;
    Kind kind = Kind::Main;
    std::string dbPath;
    std::string lockPath;
    int lockFd = -1;        // -1: not opened yet; -2: no lock file of this layer to write; kUnrecorded
    bool writing = false;   // a database whose write this connection began and has not yet synced
    bool shmShared = false; // a database whose shared memory was given its group
};

// A lock file of this layer that this login cannot write (another login's): what the connection would
// write goes unrecorded, its log of unknown origin, so it writes nothing.
constexpr int kUnrecorded = -3;

constexpr size_t kRealAt = (sizeof(OriginFile) + 15) & ~size_t(15);

OriginFile* origin(sqlite3_file* f)
{
    return reinterpret_cast<OriginFile*>(f);
}

off_t recordAt(int at)
{
    return off_t(lockFileMark().size() + at);
}

// The lock file of this layer beside the database, open for writing; -1 when there is none. A lock
// file whose record is not yet whole gets its format line, which gives it its full size.
int lockFile(OriginFile* f)
{
    if (f->lockFd == -1) {
        f->lockFd = -2;
        const int fd = ::open(f->lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        const QByteArray& mark = lockFileMark();
        if (fd < 0) {
            if (errno == EACCES || errno == EPERM) {
                // Unreadable too, or marked as this layer marks its lock files: one of this layer's.
                QByteArray head(mark.size(), '\0');
                const int read = ::open(f->lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
                if (read < 0 || ::pread(read, head.data(), size_t(head.size()), 0) != ssize_t(head.size()) ||
                    mark.startsWith(head))
                    f->lockFd = kUnrecorded;
                if (read >= 0)
                    ::close(read);
            }
            return -1;
        }
        struct stat st;
        QByteArray head(mark.size(), '\0');
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            ::pread(fd, head.data(), size_t(head.size()), 0) == ssize_t(head.size()) && head == mark) {
            f->lockFd = fd;
            if (st.st_size < recordAt(kOriginRecordSize) &&
                ::pwrite(fd, kFormat, kFormatLine, recordAt(kFormatAt)) != kFormatLine)
                ignoreErrno("a record without its format line reads as missing: the log is of unknown origin");
        } else {
            ::close(fd);
        }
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

void putLine(int fd, int at, const QByteArray& line)
{
    if (::pwrite(fd, line.constData(), size_t(line.size()), recordAt(at)) != ssize_t(line.size()))
        ignoreErrno("a line not written leaves the log of unknown origin, which the route then decides on");
}

// The record made durable: what it names must outlive the log or the file's writes it announces.
void syncRecord(int fd)
{
    if (::fdatasync(fd) != 0)
        ignoreErrno("a record lost with the machine leaves the log of unknown origin, which the route decides on");
}

// The database's line: tag "baz " (its content settled as it is now) or "zap " (about to be written
// from it). Settled, a write still announced stays (one begun and not yet synced: its result is
// recorded after the sync). False when the line was already so.
bool recordFile(int fd, const std::string& dbPath, const char* tag, bool unlessWriting = false)
{
    struct stat st;
    if (::stat(dbPath.c_str(), &st) != 0)
        return false;
    const QByteArray line = fileLine(tag, st);
    QByteArray now(kFileLine, '\0');
    const bool read = ::pread(fd, now.data(), size_t(kFileLine), recordAt(kFileAt)) == kFileLine;
    if (read && (now == line || (unlessWriting && now.startsWith("zap "))))
        return false;
    putLine(fd, kFileAt, line);
    return true;
}

// Before a new log header is written: the record names it as switching from the current one (which
// still counts while the switch lasts), with the database's state, synced.
void recordSwitch(OriginFile* f, const QByteArray& print)
{
    const int fd = lockFile(f);
    if (fd < 0)
        return;
    const bool wal = f->kind == Kind::Wal;
    const int at = wal ? kWalAt : kJournalAt;
    const int length = wal ? kWalLine : kJournalLine;
    const int hexLength = wal ? 64 : 32;
    QByteArray line(length, '\0');
    QByteArray previous;
    QByteArray current;
    if (::pread(fd, line.data(), size_t(length), recordAt(at)) != length ||
        !parseLogLine(line, wal ? "wal " : "jrn ", hexLength, previous, current))
        current.clear();
    // A switch cut short before its header reached the log switches again from where it started.
    if (current == print)
        current = previous;
    putLine(fd, at, logLine(wal ? "wal " : "jrn ", hexLength, current, print));
    // A journal's transaction writes the file: its write is announced with the header, one sync for both.
    if (wal)
        recordFile(fd, f->dbPath, "baz ", true);
    else
        recordFile(fd, f->dbPath, "zap ");
    syncRecord(fd);
}

// The log carries its new header: it alone counts.
void recordAlone(OriginFile* f, const QByteArray& print)
{
    const int fd = lockFile(f);
    if (fd < 0)
        return;
    const bool wal = f->kind == Kind::Wal;
    putLine(fd, wal ? kWalAt : kJournalAt, logLine(wal ? "wal " : "jrn ", wal ? 64 : 32, QByteArray(), print));
}

// Before the first write of the database since its last sync: the write announced, from the file's
// state now, synced before the file's bytes can reach the disk (already so when its journal's header
// announced it).
void beginWrite(OriginFile* f)
{
    f->writing = true;
    const int fd = lockFile(f);
    if (fd >= 0 && recordFile(fd, f->dbPath, "zap "))
        syncRecord(fd);
}

// The database's write synced (or its connection closed): its result settled.
void endWrite(OriginFile* f)
{
    if (!f->writing)
        return;
    f->writing = false;
    const int fd = lockFile(f);
    if (fd >= 0)
        recordFile(fd, f->dbPath, "baz ");
}

int xClose(sqlite3_file* file)
{
    OriginFile* f = origin(file);
    if (f->kind == Kind::Main)
        endWrite(f); // a write never synced (synchronous off): the file as the connection leaves it
    const int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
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

int xWrite(sqlite3_file* file, const void* buf, int amount, sqlite3_int64 offset)
{
    OriginFile* f = origin(file);
    if (f->kind == Kind::Main) {
        if (!f->writing) {
            if (unrecorded(f))
                return SQLITE_READONLY;
            beginWrite(f);
        }
        return f->real->pMethods->xWrite(f->real, buf, amount, offset);
    }
    // The header is recorded before the log carries it, and alone once it does.
    const QByteArray print =
        offset == 0 ? fingerprint(f->kind, static_cast<const char*>(buf), amount, true) : QByteArray();
    if (!print.isEmpty()) {
        if (unrecorded(f))
            return SQLITE_READONLY;
        recordSwitch(f, print);
    }
    const int rc = f->real->pMethods->xWrite(f->real, buf, amount, offset);
    if (rc == SQLITE_OK && !print.isEmpty())
        recordAlone(f, print);
    return rc;
}

int xTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    OriginFile* f = origin(file);
    if (f->kind == Kind::Main && !f->writing) {
        if (unrecorded(f))
            return SQLITE_READONLY;
        beginWrite(f);
    }
    return f->real->pMethods->xTruncate(f->real, size);
}

int xSync(sqlite3_file* file, int flags)
{
    OriginFile* f = origin(file);
    const int rc = f->real->pMethods->xSync(f->real, flags);
    if (rc == SQLITE_OK && f->kind == Kind::Main)
        endWrite(f);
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

// The record in a lock file, read strictly: false when it is not whole, not of this format, or its
// database's line is not exactly as written. A log line that does not read names no header.
struct Record
{
    QByteArray walPrevious, walCurrent, journalPrevious, journalCurrent;
    FileState file;
};

bool readRecord(const QString& lockPath, Record& r)
{
    const QByteArray name = QFile::encodeName(lockPath);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    const QByteArray& mark = lockFileMark();
    const int whole = mark.size() + kOriginRecordSize;
    QByteArray bytes(whole + 1, '\0');
    struct stat st;
    const ssize_t n = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= whole
                          ? ::pread(fd, bytes.data(), size_t(bytes.size()), 0)
                          : -1;
    ::close(fd);
    if (n != whole || !bytes.startsWith(mark))
        return false;
    const QByteArray record = bytes.mid(mark.size(), kOriginRecordSize);
    if (record.mid(kFormatAt, kFormatLine) != QByteArray(kFormat) ||
        !parseFileLine(record.mid(kFileAt, kFileLine), r.file))
        return false;
    if (!parseLogLine(record.mid(kWalAt, kWalLine), "wal ", 64, r.walPrevious, r.walCurrent))
        r.walPrevious.clear(), r.walCurrent.clear();
    if (!parseLogLine(record.mid(kJournalAt, kJournalLine), "jrn ", 32, r.journalPrevious, r.journalCurrent))
        r.journalPrevious.clear(), r.journalCurrent.clear();
    return true;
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

LogOrigin logOrigin(const QString& path, const QString& suffix, const QString& logPath)
{
    const bool wal = suffix == QLatin1String("-wal");
    const QByteArray head = fileHead(logPath.isEmpty() ? path + suffix : logPath, wal ? 32 : 28);
    const QByteArray print =
        fingerprint(wal ? Kind::Wal : Kind::Journal, head.constData(), head.size(), false);
    Record r;
    if (print.isEmpty() || !readRecord(path + QStringLiteral(".lck"), r))
        return LogOrigin::Unknown;
    const QByteArray& current = wal ? r.walCurrent : r.journalCurrent;
    const QByteArray& previous = wal ? r.walPrevious : r.journalPrevious;
    if (current.isEmpty() || (print != current && print != previous))
        return LogOrigin::Unknown;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return LogOrigin::Earlier;
    // The content: its size and modification time, whatever its device and inode (moved or copied with
    // its times kept). A write this program announced and did not settle (killed inside it) leaves the
    // same file, written no earlier than the state it began from.
    const FileState& f = r.file;
    const bool same = quint64(st.st_size) == f.size && mtimeNs(st) == f.mtime;
    const bool written = f.writing && quint64(st.st_dev) == f.dev && quint64(st.st_ino) == f.ino &&
                         mtimeNs(st) >= f.mtime;
    return same || written ? LogOrigin::Own : LogOrigin::Earlier;
}

} // namespace jet::detail
