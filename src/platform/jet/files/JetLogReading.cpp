/*
 * Opens a database file, either alone or read through a log's pages, as a read-only SQLite
 * connection on its own VFS that lays the logged pages over the file. FileReading builds an
 * Overlay holding the file and log paths, a map from page number to offset in the log, and the
 * size, then registers it in a process-wide table under a counter key. The connection's URI names
 * that key, and vfsOpen looks it up to serve the file. The connection's reads and FileReading's
 * direct page reads both go through overlayRead, which adds each read to the overlay's shared byte
 * count. The direct reads use FileReading's own descriptors and keep their pages until trim.
 */
#include "JetLogReading.h"

#include "JetFiles.h"
#include "JetLogOrigin.h"
#include "JetSqlInternal.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet::detail {

struct FileReading::Overlay
{
    QByteArray file;
    QByteArray log;
    qint64 pageSize = 0;
    qint64 size = -1; // the reading's size in bytes; -1: the file's own
    // Maps a page number (counted from 1) to the offset of that page's content in the log.
    std::map<quint32, qint64> at;
    // Atomic, because the connections and page() may add to it from different threads.
    std::atomic<qint64> read{0};
};

namespace {

const char* const kVfsName = "dz-odczyt";

// The readings open in the process, by the key their URI names.
struct Open
{
    std::mutex lock;
    std::map<qint64, FileReading::Overlay*> byKey;
    qint64 next = 0;
};

Open& open()
{
    static auto* o = new Open; // never destroyed: a connection may close while statics go
    return *o;
}

// Set once by registerReadingVfs, before any open through this VFS can run.
sqlite3_vfs* g_unix = nullptr;

// Lives in the buffer SQLite sizes from szOsFile. base is the first member, so SQLite's
// sqlite3_file pointer casts to it.
struct OverlayFile
{
    sqlite3_file base;
    int fd;
    int logFd;
    qint64 size;
    FileReading::Overlay* overlay;
};

// Reads up to n bytes at offset: the bytes read (fewer only at the file's end), -1 on an error.
qint64 readAt(int fd, char* out, qint64 n, qint64 offset)
{
    // EINTR is retried, and a read of 0 stops at the end. Example: asking for 4096 bytes at 10000
    // in a 12288-byte file gives 2288.
    qint64 done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd, out + done, size_t(n - done), off_t(offset + done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        done += r;
    }
    return done;
}

int fileClose(sqlite3_file* f)
{
    auto* o = reinterpret_cast<OverlayFile*>(f);
    if (o->logFd >= 0)
        ::close(o->logFd);
    if (o->fd >= 0)
        ::close(o->fd);
    o->fd = o->logFd = -1;
    return SQLITE_OK;
}

// Reads amount bytes of a reading of size bytes at offset: each page the log gives from logFd, the rest
// from fd, zeros past the file's end within the size; short past the size.
int overlayRead(FileReading::Overlay& ov, int fd, int logFd, qint64 size, char* out, qint64 amount,
                qint64 offset)
{
    qint64 left = amount;
    qint64 at = offset;
    while (left > 0) {
        // Past the reading's size the rest of the buffer is zeroed and a short read is reported,
        // as SQLite expects.
        if (at >= size) {
            std::memset(out, 0, size_t(left));
            return SQLITE_IOERR_SHORT_READ;
        }
        // Pages count from 1. Example: offset 8192 with 4096-byte pages is page 3, 0 bytes in.
        const qint64 page = at / ov.pageSize + 1;
        const qint64 within = at % ov.pageSize;
        // A step stops at the page's end, the request's end or the size. Example: at 5000 with
        // 8000 bytes left and 4096-byte pages, 904 bytes in, it takes min(8000, 3192) = 3192.
        const qint64 n = std::min({left, ov.pageSize - within, size - at});
        const auto logged = ov.at.find(quint32(page));
        if (logged != ov.at.end()) {
            // A logged page must be read whole from the log, so a short read is an error.
            if (readAt(logFd, out, n, logged->second + within) != n)
                return SQLITE_IOERR_READ;
        } else {
            // Past the file's end and within the reading's size: zeros, as a file grown to that size.
            const qint64 got = readAt(fd, out, n, at);
            if (got < 0)
                return SQLITE_IOERR_READ;
            std::memset(out + got, 0, size_t(n - got));
        }
        ov.read.fetch_add(n, std::memory_order_relaxed);
        out += n;
        at += n;
        left -= n;
    }
    return SQLITE_OK;
}

int fileRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    auto* o = reinterpret_cast<OverlayFile*>(f);
    return overlayRead(*o->overlay, o->fd, o->logFd, o->size, static_cast<char*>(buffer), amount, offset);
}

// Writes and truncation are refused: a reading never changes the file.
int fileWrite(sqlite3_file*, const void*, int, sqlite3_int64)
{
    return SQLITE_READONLY;
}

int fileTruncate(sqlite3_file*, sqlite3_int64)
{
    return SQLITE_READONLY;
}

int fileSync(sqlite3_file*, int)
{
    return SQLITE_OK;
}

int fileSize(sqlite3_file* f, sqlite3_int64* size)
{
    *size = reinterpret_cast<OverlayFile*>(f)->size;
    return SQLITE_OK;
}

// Serves as both lock and unlock and always grants, because nothing here writes.
int fileLock(sqlite3_file*, int)
{
    return SQLITE_OK;
}

int fileCheckReserved(sqlite3_file*, int* out)
{
    *out = 0;
    return SQLITE_OK;
}

int fileControl(sqlite3_file*, int, void*)
{
    return SQLITE_NOTFOUND;
}

int fileSectorSize(sqlite3_file*)
{
    return 4096;
}

int fileCharacteristics(sqlite3_file*)
{
    // Tells SQLite the file is immutable, so it does not look for changes or logs.
    return SQLITE_IOCAP_IMMUTABLE;
}

// A version-1 table: no shared-memory or memory-map members.
const sqlite3_io_methods kMethods = {1,
                                     fileClose,
                                     fileRead,
                                     fileWrite,
                                     fileTruncate,
                                     fileSync,
                                     fileSize,
                                     fileLock,
                                     fileLock,
                                     fileCheckReserved,
                                     fileControl,
                                     fileSectorSize,
                                     fileCharacteristics,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr};

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    // SQLite's own files beside a reading (none is expected: it is immutable) are the unix VFS's.
    if (!(flags & SQLITE_OPEN_MAIN_DB))
        return g_unix->xOpen(g_unix, name, f, flags, outFlags);
    auto* o = reinterpret_cast<OverlayFile*>(f);
    o->base.pMethods = nullptr;
    o->fd = o->logFd = -1;
    // Only a named main file opened read-only, without create, is served.
    if (!name || (flags & (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)))
        return SQLITE_CANTOPEN;
    FileReading::Overlay* ov = nullptr;
    {
        Open& all = open();
        const std::lock_guard<std::mutex> hold(all.lock);
        // The key comes from the URI. A missing parameter gives -1, which matches no key, since
        // keys start at 1.
        const auto found = all.byKey.find(sqlite3_uri_int64(name, "dzodczyt", -1));
        if (found != all.byKey.end())
            ov = found->second;
    }
    if (!ov)
        return SQLITE_CANTOPEN;
    o->fd = ::open(ov->file.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st;
    // Anything that is not a regular file is refused.
    if (o->fd < 0 || ::fstat(o->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fileClose(f);
        return SQLITE_CANTOPEN;
    }
    // The log is opened only when at least one page comes from it.
    if (!ov->at.empty()) {
        o->logFd = ::open(ov->log.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (o->logFd < 0) {
            fileClose(f);
            return SQLITE_CANTOPEN;
        }
    }
    // The overlay's size overrides the file's own size where one was set.
    o->size = ov->size >= 0 ? ov->size : qint64(st.st_size);
    o->overlay = ov;
    o->base.pMethods = &kMethods;
    if (outFlags)
        *outFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB;
    return SQLITE_OK;
}

// Registers the VFS, once for the process: SQLite's unix VFS with the main file opened as a reading.
bool registerReadingVfs()
{
    // A static initialised from a lambda, so the registration runs once, safely under threads, and
    // its result is remembered.
    static bool made = [] {
        g_unix = sqlite3_vfs_find("unix");
        if (!g_unix)
            return false;
        // Copies the unix VFS so every other call stays unix's and only xOpen is replaced. The
        // version is capped at 2.
        static sqlite3_vfs vfs = *g_unix;
        vfs.iVersion = std::min(vfs.iVersion, 2);
        // Large enough for an OverlayFile and for the unix files that non-main opens hand on to.
        vfs.szOsFile = std::max(int(sizeof(OverlayFile)), g_unix->szOsFile);
        vfs.zName = kVfsName;
        vfs.pNext = nullptr;
        vfs.xOpen = vfsOpen;
        // Registered with 0, so it is not made the default.
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    }();
    return made;
}

} // namespace

FileReading::FileReading(const QString& path, const QString& logPath, const SideLog* log)
    : m_overlay(std::make_unique<Overlay>())
{
    Overlay& ov = *m_overlay;
    ov.file = QFile::encodeName(path);
    // The log's page size is used where it gives one; otherwise 4096 holds until the file's header
    // is read.
    ov.pageSize = log && log->pageSize > 0 ? log->pageSize : 4096;
    if (log) {
        ov.log = QFile::encodeName(logPath);
        // Where log->pages is nonzero, pages past it are dropped and the reading is exactly that
        // many pages long.
        for (const auto& [page, offset] : log->at)
            if (!log->pages || page <= log->pages)
                ov.at.emplace(page, offset);
        if (log->pages)
            ov.size = qint64(log->pages) * log->pageSize;
    } else {
        // The file alone: its header's page size places its pages.
        const QByteArray head = fileHead(path, 100);
        if (head.size() >= 18) {
            // Bytes 16 and 17 of the header hold the page size big-endian, with 1 standing for
            // 65536. Example: 0x10 0x00 gives 4096. A value below 512 is raised to 512.
            const qint64 size = (quint32(uchar(head.at(16))) << 8) | quint32(uchar(head.at(17)));
            ov.pageSize = size == 1 ? 65536 : std::max<qint64>(size, 512);
        }
    }
    // If the VFS cannot be registered, no key is taken and no connection is opened.
    if (!registerReadingVfs())
        return;
    {
        Open& all = open();
        const std::lock_guard<std::mutex> hold(all.lock);
        m_key = ++all.next;
        all.byKey.emplace(m_key, m_overlay.get());
    }
    m_db = openAgain();
}

sqlite3* FileReading::openAgain() const
{
    if (!m_key)
        return nullptr;
    // The absolute path is percent-encoded with '/' kept, then immutable=1 and the key are added
    // as parameters for vfsOpen.
    const QByteArray uri =
        "file:" +
        QUrl::toPercentEncoding(QFileInfo(QFile::decodeName(m_overlay->file)).absoluteFilePath(), "/") +
        "?immutable=1&dzodczyt=" + QByteArray::number(m_key);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        kVfsName) != SQLITE_OK) {
        // The handle is closed on failure as well, since sqlite3_open_v2 may allocate one even
        // when it fails.
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    registerFunctions(db);
    return db;
}

void FileReading::setCache(qint64 bytes)
{
    if (!m_db)
        return;
    // A negative cache_size counts KiB. Example: 10 MiB gives -10240, and any size under 1 KiB
    // gives -1.
    const QByteArray sql = "PRAGMA cache_size = -" + QByteArray::number(std::max<qint64>(bytes / 1024, 1));
    sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr);
    // Frees the memory the smaller cache no longer keeps.
    sqlite3_db_release_memory(m_db);
}

FileReading::~FileReading()
{
    // The connection closes before the key is removed, and the key is removed before the overlay
    // is freed, so vfsOpen can no longer find the overlay.
    sqlite3_close_v2(m_db);
    for (const int fd : {m_fd, m_logFd})
        if (fd >= 0)
            ::close(fd);
    Open& all = open();
    const std::lock_guard<std::mutex> hold(all.lock);
    all.byKey.erase(m_key);
}

qint64 FileReading::bytesRead() const
{
    // Counts bytes read through overlayRead, by the connections and by page() alike.
    return m_overlay->read.load(std::memory_order_relaxed);
}

std::vector<quint32> FileReading::logPages() const
{
    std::vector<quint32> out;
    out.reserve(m_overlay->at.size());
    for (const auto& [page, offset] : m_overlay->at)
        out.push_back(page);
    return out;
}

bool FileReading::openFiles()
{
    Overlay& ov = *m_overlay;
    // Opens each descriptor lazily, once. The log is opened only when some page comes from it.
    const auto openOnce = [](int& fd, const QByteArray& name) {
        if (fd >= 0)
            return true;
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        // Pages here and there: none read ahead of them.
        if (fd >= 0) {
            // posix_fadvise returns its error number rather than setting errno, so errno is set
            // from it before reporting.
            if (const int rc = ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM)) {
                errno = rc;
                ignoreErrno("pages read ahead cost time, never a page");
            }
        }
        return fd >= 0;
    };
    return openOnce(m_fd, ov.file) && (ov.at.empty() || openOnce(m_logFd, ov.log));
}

void FileReading::prefetch(const std::vector<quint32>& pages)
{
    if (!openFiles())
        return;
    const qint64 size = m_overlay->pageSize;
    // Runs of consecutive pages that are not in the log go out as one WILLNEED request. Example:
    // pages 5, 6, 7, 10 give two requests, 5 to 7 and then 10.
    for (std::size_t i = 0; i < pages.size();) {
        // Pages next to each other in one request.
        std::size_t j = i + 1;
        while (j < pages.size() && pages[j] == pages[j - 1] + 1 && !m_overlay->at.count(pages[j]))
            ++j;
        // A run is advised only when its first page is not page 0, is not in the log and is not
        // cached. Advice for logged pages would fetch the file's stale copies.
        if (pages[i] > 0 && !m_overlay->at.count(pages[i]) && !m_read.count(pages[i])) {
            if (const int rc = ::posix_fadvise(m_fd, off_t(pages[i] - 1) * size, off_t(j - i) * size,
                                               POSIX_FADV_WILLNEED)) {
                errno = rc;
                ignoreErrno("a page not read ahead is read when it is needed");
            }
        }
        i = j;
    }
}

int FileReading::pageSize() const
{
    return int(m_overlay->pageSize);
}

const uchar* FileReading::page(quint32 n)
{
    const auto found = m_read.find(n);
    if (found != m_read.end())
        return found->second.get();
    Overlay& ov = *m_overlay;
    // Page 0 does not exist. Pages count from 1.
    if (n == 0 || !openFiles())
        return nullptr;
    struct stat st;
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    // Where the overlay has no size of its own, the file's current size bounds the read, checked
    // anew for each page not yet cached.
    const qint64 size = ov.size >= 0 ? ov.size : qint64(st.st_size);
    auto bytes = std::make_unique<uchar[]>(size_t(ov.pageSize));
    if (overlayRead(ov, m_fd, m_logFd, size, reinterpret_cast<char*>(bytes.get()), ov.pageSize,
                    qint64(n - 1) * ov.pageSize) != SQLITE_OK)
        return nullptr;
    // The returned pointer stays owned by m_read until trim clears it.
    return m_read.emplace(n, std::move(bytes)).first->second.get();
}

void FileReading::trim()
{
    constexpr qint64 kKept = qint64(32) << 20;
    // All cached pages are dropped once they take more than 32 MiB (with 4096-byte pages, more
    // than 8192 pages), and pointers page() returned earlier become invalid.
    if (qint64(m_read.size()) * m_overlay->pageSize > kKept)
        m_read.clear();
}

qint64 FileReading::pages() const
{
    const qint64 size =
        m_overlay->size >= 0 ? m_overlay->size : QFileInfo(QFile::decodeName(m_overlay->file)).size();
    // Counts whole pages only, and at least 1. Example: 10000 bytes at 4096 per page gives 2.
    return std::max<qint64>(1, size / std::max<qint64>(1, m_overlay->pageSize));
}

} // namespace jet::detail
