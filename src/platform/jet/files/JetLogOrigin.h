#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace jet::detail {

// Where the logs beside a database come from. Every connection of this layer writes through a VFS over
// SQLite's "unix" one ("dz-origin", made SQLite's default by useLogOrigin). When SQLite writes the header
// of a database's -wal (its 32 bytes with their random salts and checksum) or -journal (its random nonce,
// initial page count, sector and page size), the VFS first records that header in the database's lock
// file ("<file>.lck", after the lock file's mark), keeping the one before it too: a kill between the
// two writes still leaves the log known. After each write or truncation of the database itself, and
// with each log header, it records what the file is then: device, inode, size and modification time (a
// backup written over it, even in place, has another). A lock file this layer did not make, or one it cannot write, gets nothing.
//
// The record, after the mark, at fixed places (each line written whole by one write; a line that is
// not exactly as below counts as missing):
//   "wal <previous 64 hex> <current 64 hex>\n"
//   "jrn <previous 32 hex> <current 32 hex>\n"
//   "baz <dev> <inode> <size> <mtime ns>\n" (16 hex each)

// Registers the VFS as SQLite's default, once for the process.
void useLogOrigin();

// The bytes the record may take after the lock file's mark.
constexpr int kOriginRecordSize = 134 + 70 + 72;

// The first bytes of every lock file this layer makes.
const QByteArray& lockFileMark();

// Where the log beside a file comes from.
enum class LogOrigin {
    Unknown, // no readable record names its header: another file's, a copy's, another program's
    Own,     // written by this program for the file as it is now
    Earlier, // written by this program for the file's earlier content: the file changed since (restored,
             // replaced, written through another name)
};

// The origin of the log beside path (its resolved path; suffix "-wal" or "-journal"). Reads the log's
// header, the lock file and the file's status: the same few bytes whatever the size of the file or the log.
LogOrigin logOrigin(const QString& path, const QString& suffix);

} // namespace jet::detail
