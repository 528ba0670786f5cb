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

// Where this format's file line lies in the record (after the lock file's mark), and its length.
constexpr int kFileLineAt = 9 + 134 + 70;
constexpr int kFileLineSize = 4 + 5 * 17 + 33 + 33 + 17;

// The file's line: the content settled ("baz") or being written by this program from it ("zap").
struct FileState
{
    bool writing = false;
    quint64 dev = 0, ino = 0, size = 0, mtime = 0;
    // The file's status change time in nanoseconds as this program left the file: with the others the
    // witness that the content is still the one the line names (no tool sets it back). None in a line of a
    // record of an earlier format, or converted from one.
    std::optional<quint64> ctime;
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
// A file's status change time in nanoseconds.
quint64 ctimeNs(const struct stat& st);
// The same content by the rule of a line without a witness: size and modification time to the nanosecond.
bool sameContent(const FileState& s, const struct stat& st);
// The file is as this program left it: device, inode, size, modification and status change time all as
// the line (one with a witness) names them.
bool sameState(const FileState& s, const struct stat& st);

// A whole record, read strictly in any format this program ever wrote: format 4 (this one); 3 and 2 (a
// format line after the lines); 0 (the first, with no format line, whose file line names the content by
// device, inode, size and time). Lines of the earlier formats are read as they were written: their file
// line has no witness, a format 0 log line's header before counts always.
struct OriginRecord
{
    int format = 4;
    QByteArray walPrevious, walCurrent, journalPrevious, journalCurrent;
    FileState file;
};
// The record in the lock file open on fd: false when it is not whole in a known format or its file line is
// not exactly as written. A log line that does not read names no header.
bool readRecord(int fd, OriginRecord& r);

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
// A lock file of this layer beside a database, open for writing its record in this format: a record of an
// earlier format is converted in place with one write, so that a kill leaves either whole (and the lines
// say what they said); one without a record gets an empty one. kUnrecorded for one this login cannot
// write; -1 when there is none, it is not this layer's, or its record is of a later format.
int openRecord(const char* lockPath);
// The file line, with the digest a reader learned of the content it names where it has none.
bool readFileLine(int fd, FileState& s);
void writeFileLine(int fd, const FileState& s);
// The log's line: the current header, switching from previous (empty: the current stands alone).
bool readLogLine(int fd, LogKind kind, QByteArray& previous, QByteArray& current);
void writeLogLine(int fd, LogKind kind, const QByteArray& previous, const QByteArray& current);
// Where the record at lockPath names the content st gives (settled, without a digest), the digest a reader
// learned of it, in a line of its own that no other writer of the record writes.
void recordLearned(const char* lockPath, const struct stat& st, const ContentDigest& digest);
// The record made durable: what it names must outlive the log or the file's writes it announces.
void syncRecord(int fd);

} // namespace jet::detail
