#pragma once

#include "JetContentDigest.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include <sys/stat.h>

// The record of the logs' origin in a lock file (JetLogOrigin.h): its lines, read and written by the VFS
// that keeps it, by the judgement of a log and by the steps that make a log the file's own.
namespace jet::detail {

enum class LogKind { Wal, Journal };

// What identifies a log by its header, in hex; empty when the bytes are no such header. written: the
// bytes SQLite writes, else those of a log found.
QByteArray logFingerprint(LogKind kind, const char* head, qint64 n, bool written);
// The fingerprint of the log found beside path (its suffix "-wal" or "-journal").
QByteArray foundLogFingerprint(const QString& path, LogKind kind);

// The file's line: the content settled ("baz") or being written by this program from it ("zap").
struct FileState
{
    bool writing = false;
    quint64 dev = 0, ino = 0, size = 0, mtime = 0;
    // The whole content's (for "zap": the content the write began from); none when not known.
    std::optional<ContentDigest> digest;
    // "zap" of a checkpoint: the digest of the blocks its -wal does not name, and the -wal's bytes that
    // named the pages then (to the end of their last commit frame). "zap" of a rollback journal's
    // transaction (walEnd 0): the digest of the content within the journal's size but its free pages.
    std::optional<ContentDigest> untouched;
    qint64 walEnd = 0;
};

// The file as it stands, settled, its digest not known.
FileState stateOf(const struct stat& st);
// The same content: size and modification time to the nanosecond.
bool sameContent(const FileState& s, const struct stat& st);
// The digest of the file's content as st gives it, where the line names that content with one, or the file
// keeps one for it.
std::optional<ContentDigest> knownDigest(const FileState* line, const char* path, const struct stat& st);

// The lock file open on fd holds a whole record of this format after its mark (and nothing past it).
bool wholeRecord(int fd);
// A database's page by its number (from 1), read whole; empty when it cannot be read.
using PageReader = std::function<QByteArray(quint32)>;
// The free pages that are no trunk of the free list ("leaves"), as the database's header and trunk pages give
// them, within its first pages pages: SQLite neither journals nor rolls back their content. None where the
// list does not hold together.
std::optional<std::vector<quint32>> freeLeaves(const PageReader& page, quint32 pages);
// The digest of the blocks of the pages given (each pageSize bytes, read through read).
std::optional<ContentDigest> digestOfPages(const BlockReader& read, const std::vector<quint32>& pages,
                                           int pageSize);

// A lock file of this layer that this login cannot write (another login's): what a connection would
// write there goes unrecorded, its log of unknown origin, so it writes nothing.
constexpr int kUnrecorded = -3;
// A lock file of this layer beside a database, open for writing its record (one whose record is not yet
// whole gets its format line); kUnrecorded for one this login cannot write; -1 when there is none or it
// is not this layer's.
int openRecord(const char* lockPath);
bool readFileLine(int fd, FileState& s);
void writeFileLine(int fd, const FileState& s);
// The log's line: the current header, switching from previous (empty: the current stands alone).
bool readLogLine(int fd, LogKind kind, QByteArray& previous, QByteArray& current);
void writeLogLine(int fd, LogKind kind, const QByteArray& previous, const QByteArray& current);
// The record made durable: what it names must outlive the log or the file's writes it announces.
void syncRecord(int fd);

} // namespace jet::detail
