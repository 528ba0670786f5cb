#pragma once

// What this process knows of a database's pages as its file holds them, so that the record of its writes
// (JetOriginFile.h) learns the old content of the blocks a write touches without reading them again.
#include "JetContentDigest.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <sys/stat.h>

namespace jet::detail::originvfs {

// A database's free leaves (the free list's pages that are no trunk: SQLite neither reads nor journals them)
// for the content whose whole digest it names (JetFreeLeaves.h).
struct FreeState
{
    ContentDigest whole;         // the content's
    ContentDigest leaves;        // the sum of its free leaves' digests
    quint32 count = 0;           // the free pages (trunks and leaves) as its first page counts them
    quint32 highest = 0;         // no leaf lies past this page
    std::vector<quint32> trunks; // in the list's order
};

// The digest of each page of a database that SQLite read or wrote through the origin VFS (16 bytes a page),
// the pages a rollback journal keeps counting as read (the journal holds them as the file does until the
// transaction writes them), and the bytes of the pages that lead to the free list (the first page and the
// list's trunks). One per file (its device and inode), shared by the process's connections to it, and
// forgotten whole where the file is not as this process last left it: another process may have written it.
class PageDigests
{
public:
    // The one of the file st names, made where the process has none.
    static std::shared_ptr<PageDigests> of(const struct stat& st);

    PageDigests() = default;
    PageDigests(const PageDigests&) = delete;
    PageDigests& operator=(const PageDigests&) = delete;

    // Before a read of the file at path: its state noted where none is (so that a write by another process
    // after it makes what the read gives forgotten).
    void beforeRead(const char* path);
    // Bytes the file holds at offset (read from it, or kept by a rollback journal as the file holds them):
    // its whole pages learned.
    void read(const char* bytes, qint64 amount, qint64 offset);
    // A write of amount bytes at offset (bytes null: what it left is not known).
    void written(const char* bytes, qint64 amount, qint64 offset);
    // The file cut to size bytes.
    void cut(qint64 size);

    // Forgets everything where the file's state st (device, inode, size, modification and change times) is
    // not the one this process last left it in, or where the -wal's header walHead (empty: not read) is not
    // the one this process last wrote or saw; st is the state from now on.
    void check(const struct stat& st, const QByteArray& walHead = QByteArray());
    // The file as this process's write left it: path's state noted (after every change this process made,
    // the file's extended attributes too).
    void leftAs(const char* path);
    // The -wal's header this process wrote.
    void walHeadWritten(const char* head);

    // The page size the pages are kept by (the database header's, or the log's); another size forgets them.
    void usePageSize(int pageSize);
    int pageSize();

    // The digest of the blocks [from, to) of the file through read (those past the file's end: the caller
    // leaves them out): the pages known from here, the rest read and learned; each whole page's digest also
    // told to each where given. None when a read fails.
    using EachPage = std::function<void(quint32 page, const ContentDigest& digest)>;
    std::optional<ContentDigest> blocks(quint64 from, quint64 to, const BlockReader& read,
                                        const EachPage& each = {});
    // The page number (from 1) as the file holds it, read whole where it is not kept; kept from then on as
    // it changes. Empty when it cannot be read.
    QByteArray page(quint32 number, const BlockReader& read);
    // The pages kept whole as they pass from now on: the first one, the trunk it names as the free list's
    // first, and those given (the free list's way).
    void keepOnly(const std::vector<quint32>& pages);

    // The free leaves of the content whose digest is whole, where this process knows them.
    std::optional<FreeState> freeState(const ContentDigest& whole);
    void setFreeState(const FreeState& state);

    // A rollback journal's transaction this process announced (the record names the journal's header print
    // as written from the file's size and modification time, with the digest it began from), until the
    // file's first write takes it.
    struct Announced
    {
        QByteArray print;
        quint64 size = 0;
        quint64 mtime = 0;
        std::optional<ContentDigest> digest;
    };
    void announced(const Announced& a);
    std::optional<Announced> takeAnnounced();

private:
    void note(const struct stat& st);
    void forget();
    void headerRead(const char* bytes, qint64 amount, qint64 offset);
    void learn(quint32 page, const char* bytes);
    void learn(quint32 page, const ContentDigest& digest, const char* bytes);
    void unlearn(quint32 page);
    bool keeps(quint32 page) const;

    std::mutex m_mutex;
    std::atomic<int> m_pageSize = 0;      // read outside the lock by SQLite's reads
    std::vector<ContentDigest> m_digests; // by page number - 1
    std::vector<bool> m_known;
    std::vector<quint32> m_keep;          // the pages kept whole (beside the first and its trunk)
    std::map<quint32, QByteArray> m_kept; // their bytes, where known
    std::atomic<bool> m_noted = false;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    off_t m_size = 0;
    struct timespec m_mtime = {};
    struct timespec m_ctime = {};
    QByteArray m_walHead;
    std::optional<Announced> m_announced;
    std::optional<FreeState> m_free; // not forgotten: it names the content it is for
};

} // namespace jet::detail::originvfs
