#pragma once

#include "JetPageFile.h"
#include "JetSideFiles.h"

#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace jet::detail {

// A file read by SQLite as it stands, or through the log beside it, without writing anything anywhere:
// a read-only VFS of this layer's ("dz-odczyt") shows SQLite the file with the log's pages put over it
// (each page the log gives read from the log, the size the log gives, the rest zeros, as writeThrough
// would write it), opened immutable, so that no -wal, -shm or -journal is looked for or made. The layer's
// collation and functions are registered on the connection. Its pages are also read without SQLite, as a
// PageSource, counted with SQLite's reads.
class FileReading : public PageSource
{
public:
    // The file alone (log null) or read through the log at logPath.
    FileReading(const QString& path, const QString& logPath = QString(), const SideLog* log = nullptr);
    ~FileReading();
    FileReading(const FileReading&) = delete;
    FileReading& operator=(const FileReading&) = delete;

    // The connection; null when SQLite refused to open the reading.
    sqlite3* db() const { return m_db; }
    // The bytes SQLite read through this reading so far (the file's and the log's).
    qint64 bytesRead() const;
    // The reading's size in pages.
    qint64 pages() const;
    // The most the connection's page cache holds, its pages beyond that given back at once.
    void setCache(qint64 bytes);
    // Opens another connection to the same reading (read-only, the layer's VFS for readings); it must be
    // closed before this reading goes. Null when SQLite refused it.
    sqlite3* openAgain() const;
    // The pages the log gives the reading (none for the file alone), in order.
    std::vector<quint32> logPages() const;

    // Asks the system to read the pages ahead, all at once (each page is read when it is needed all the
    // same): the file's pages the log does not give.
    void prefetch(const std::vector<quint32>& pages);

    int pageSize() const override;
    // A page of the reading as SQLite reads it (null past its size or on an error), kept until trim finds
    // more than a bound kept.
    const uchar* page(quint32 n) override;
    void trim() override;

    struct Overlay;

private:
    // The file's and the log's descriptors for reading pages, opened once.
    bool openFiles();

    std::unique_ptr<Overlay> m_overlay;
    qint64 m_key = 0;
    sqlite3* m_db = nullptr;
    int m_fd = -1;
    int m_logFd = -1;
    std::unordered_map<quint32, std::unique_ptr<uchar[]>> m_read;
};

} // namespace jet::detail
