#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace jet::detail {

// Where the logs beside a database come from. Every connection of this layer writes through a VFS over
// SQLite's "unix" one ("dz-origin", made SQLite's default by useLogOrigin). It keeps a record in the
// database's lock file ("<file>.lck", after the lock file's mark) of which log belongs to which content
// of the file:
// - A log is named by its header (a -wal's 32 bytes with their random salts and checksum; a -journal's
//   random nonce, initial page count, sector and page size). Before SQLite writes a new header the record
//   names it as switching from the current one, with the file's state, and is synced (once per restart
//   of the -wal; once per transaction of a rollback journal); once the header is written it stands
//   alone. The header before counts only during the switch (a kill between the record and the header),
//   so a copy's log continued under an old header is not taken once the file's log has restarted.
// - The file's state is its device, inode, size, modification and status change time in nanoseconds,
//   recorded when a log header is and after each write of the file this program made and synced (after a
//   checkpoint the file's fsync first, so that a power cut leaves the file's time as the record names it).
//   The file with the size and modification time recorded (to the nanosecond) is that content, wherever it
//   lies (damage in place since keeps its log its own, as plain SQLite would apply it).
// - The record also keeps the content's digest (JetContentDigest.h), kept up block by block as the
//   program writes the file. Where device, inode or time do not match (a copy, a move, another disk, a
//   remount, the clock, tar or zip), the content decides: the file is read whole once and its log is its
//   own where the digests agree. Where the record knows no digest, the time at the precision a copy kept
//   decides (whole seconds where the file's nanoseconds are 0, two seconds on FAT).
// - A digest becomes the base of the one kept up only with the witness that the content did not change
//   since it was taken: the file's whole state as the record's line names it, or as this login's store of
//   digests keeps it (JetDigestStore.h); never on size and time alone. Where none is known, the file
//   learns it (JetDigestLearning.h), so that every write of the file carries it.
// - Before the first write of the file since its last sync the record announces the write, from the
//   file's state then, and is synced (a rollback journal's transaction announces it with the journal's
//   header, one sync for both); after the file's sync it records the result. The announcement of a
//   checkpoint keeps the digest of the blocks its -wal does not name; that of a journal's transaction the
//   digest of the content within the journal's size but its free pages (SQLite reuses one without
//   journaling it). A file found with the write announced and not settled (killed inside a checkpoint or
//   a rollback) is the content the write began from, or that write's torn work, when those blocks are
//   as they were (the file read whole, only then), on any device, whatever its times. A backup put back
//   after such a kill is not (unless it holds that very content there).
// - A record of an earlier format is read as that version judged it (its file line has no witness: the
//   time at a copy's precision decides, then the digest where it has one; a write announced without a
//   digest is the same device and inode, modified no earlier). This version's first write converts it in
//   place, with one write, keeping what its lines named; a record of a later format is not written over.
// - The upkeep reads no more than SQLite does: the old content of the blocks a write touches is known from
//   what the process read or wrote of the file (JetPageDigests.h: a digest per page, shared by its
//   connections, forgotten once another process may have written the file), past the file's end it is
//   nothing; the -wal's pages come from its frames' headers alone; a journal's transaction knows the free
//   leaves' digest from the one kept up with the file (JetFreeLeaves.h), reading them once where none is.
// A lock file this layer did not make, or one it cannot write, gets nothing.
//
// The record, after the mark, at fixed places (each line written whole by one write; a record not whole,
// of no format this program wrote, or whose file line is not exactly as below reads as missing; a log line
// that is not names no log):
//   "zapis v4\n"
//   "wal <previous 64 hex, or 64 '-' when the current stands alone> <current 64 hex>\n"
//   "jrn <previous 32 hex, or 32 '-'> <current 32 hex>\n"
//   "baz <dev> <inode> <size> <mtime ns> <ctime ns> <digest> <untouched> <end>\n": the content settled;
//   "zap ...": being written. 16 hex each, the digests 32 (or dashes where not known); the status change
//   time dashes only in a line converted from an earlier format; untouched and end (the -wal's bytes that
//   named the pages) only in the announcement of a checkpoint, else dashes.
//   "zna <dev> <inode> <size> <mtime ns> <ctime ns> <digest>\n", once a reader learned the digest of the
//   content a settled file line without one names (written by that reader alone; it counts only where
//   the file line names that very state).
// The earlier formats: "zapis v3" (the log lines, then the file line without the status change time, then
// its format line), "zapis v2" (the file line "baz|zap <dev> <inode> <size> <mtime ns>\n", no digests) and
// the first one (no format line; "baz" alone; a header standing alone named as its own previous one).

// Registers the VFS as SQLite's default, once for the process.
void useLogOrigin();

// The bytes this format's record takes after the lock file's mark (without the digest a reader learned).
constexpr int kOriginRecordSize = 9 + 134 + 70 + 172;
// The most a record of any format, this one's or a later one's, may take after the mark.
constexpr int kOriginRecordMost = 4096;

// The first bytes of every lock file this layer makes.
const QByteArray& lockFileMark();

// Where the log beside a file comes from.
enum class LogOrigin {
    Unknown, // no readable record names its header: another file's, a copy's, another program's
    Own,     // written by this program for the file's content as it is now
    Earlier, // written by this program for the file's earlier content: the file changed since (restored,
             // replaced, written through another name)
};

// The origin of the log beside path (its resolved path; suffix "-wal" or "-journal"). Reads the log's
// header, the lock file and the file's status: the same few bytes whatever the size of the file or the log,
// except after a kill inside the program's write of the file (a write announced and not settled, the file
// not exactly as it began), when the file is read whole once.
// logPath: where the log is read from, when not path + suffix (a log of the file set aside).
LogOrigin logOrigin(const QString& path, const QString& suffix, const QString& logPath = QString());

// The record beside path names the log at logPath (a log of the file, set aside or not; suffix "-wal" or
// "-journal") as its current one, whatever the file's content now: the repair reads such a log where it
// saves rows the file alone lost.
bool logNamedAsCurrent(const QString& path, const QString& suffix, const QString& logPath);

// Makes a log of unknown origin the user accepted the file's own: the record names its header alone and
// the file as it is, synced (the lock file made where there is none). The session after the answer writes
// on under that header, so its work outlives a kill.
void adoptLog(const QString& path, const QString& suffix);

// After copy was made from source byte for byte with the logs beside it: each log beside copy that is
// source's own is recorded as copy's own, with copy's content.
void keepOwnLogsWithCopy(const QString& source, const QString& copy);

// A failed call of the system that is ignored, for the reason given: its errno goes to ErrIgnore.
void ignoreErrno(const char* why);

} // namespace jet::detail
