#pragma once

#include "JetBigEndian.h"

#include <QString>

#include <sys/types.h>

// File steps of the engine: new files are written beside their target, synced and then moved in.
namespace jet::detail {

// The mark in the names of tempFileBeside's files, that the sweep of leftovers looks for.
extern const QString kTempMark;
// A new empty file in the target's folder, named ".<target>.~dz~XXXXXX.<kind>" (the names the sweep of
// leftovers knows), private to this user while it is written (installNew gives it its permissions).
QString tempFileBeside(const QString& target, const char* kind = "tmp");
// Gives a file of this login's the owner, group and permissions of from when that exists (its owner and
// group where this process may give them: shareOwnership), else the usual permissions for a new file.
void giveRights(const QString& file, const QString& from);
// The SQLite URI that reads a file without writing to it or beside it (open with SQLITE_OPEN_READONLY and
// SQLITE_OPEN_URI): a hot rollback journal is neither applied nor removed (SQLite refuses the read), a
// write-ahead log is read without checkpoint through its shared memory read-only, and a file in
// write-ahead log mode without both is read as immutable (as the file stands), so that none is made.
QByteArray untouchedUri(const QString& path);
// The first 20 bytes of a database file give the file format's write and read versions as SQLite writes
// them (1 or 2 each); a file with other values is not opened for writing.
bool headerVersionsKnown(const QByteArray& head);
// A file under a temporary's name that is this layer's by its content: empty, its start still zero (killed
// before its first page was written), or beginning as the files of SQLite that this layer copies do (a
// database, a write-ahead log, a rollback journal, a log's shared memory) or as a lock file of this layer,
// however much of it was written; a regular file of this user's. Whether SQLite can read it does not matter.
bool ownTemporary(const QString& path);
// The first size bytes of a regular file ("" when there is none at path, or it cannot be read), read
// without waiting on anything at the path and without closing a descriptor this layer's locks keep.
QByteArray fileHead(const QString& path, int size);
// Refuses (3992, naming it and what it is) a path that names something other than a regular file: a
// folder, a FIFO, a device, a socket, links that lead round in a loop. Decided by stat alone, nothing is
// opened; a missing path passes.
void requireRegularFile(const QString& path, const QString& source);
// Opens a regular file for reading without waiting (-1 when there is none at path or it cannot be opened).
// While a lock of this process is on the file, a descriptor kept for it (closeKeepingLocks) is taken.
int openKeepingLocks(const QString& path);
// Closes a descriptor of a file; while a lock of this process is on the file it is kept open instead
// (closing it would drop the locks the process's connections hold on the file) and serves the next open.
void closeKeepingLocks(int fd);
// Writes the bytes of source into the existing file destination, leaving holes where source has holes
// or blocks of zeros (a sparse file's copy takes no more disk than the file).
void copyFileData(const QString& source, const QString& destination);
// The login name of the file's owner (his number where the system knows no name); "" when there is no
// file at path.
QString ownerName(const QString& path);
// Refuses (3993, naming the file and its owner) a file of another user: one that an operation would replace
// by a file of this user's. action names the operation as the message says it ("zdefragmentować"); the
// repair's own words without one. A missing path passes.
void requireOwnFile(const QString& path, const QString& source, const QString& action = QString());
// Refuses (3991, naming the folder; 3997 on a disk mounted read-only) a folder this user cannot make files
// in.
void requireWritableFolder(const QString& folder, const QString& source);
// Refuses a file this user may only read: 3997 on a disk mounted read-only, 3996 naming its owner when it
// is another user's, else 3996.
void requireWritableFile(const QString& path, const QString& source);
// Why this user cannot write the file (or make files in the folder): 0 when he can; 3997 on a disk mounted
// read-only, else 3996 for a file, 3991 for a folder.
long writeRefusal(const QString& path, bool folder);
// A user's login name, or "o numerze <uid>" where the system knows no name for it (as a message names him).
QString userName(uid_t uid);
// Gives a file this login made (open on fd, else named by file) the owner and group of database, where this
// process may: the owner only where it may give files to others (an administrator's power over owners,
// as SQLite gives its logs made by root), the group where he is a member of it (or may give files away).
// In a folder without the setgid bit a new file takes his own group, and the next login of the register's
// group could not write it. Where neither can be given the file stays his, in his group.
void shareOwnership(const QByteArray& database, const QByteArray& file, int fd = -1);
// This login may give a file the group: his own, or one he is a member of.
bool memberOf(gid_t group);
// fsync of a file or a folder.
void syncPath(const QString& path);
// A file this user cannot remove from its folder though he may make files there: another login's, in a
// folder with the sticky bit (as /tmp) that is not his, without an administrator's power over owners.
bool unremovableHere(const QString& path);
// Gives the whole temp its owner, group and permissions (giveRights: those of rightsFrom; by default those of
// the file it replaces, else the usual ones for a new file), syncs it and moves it to target: replacing
// (rename) or only when target does not exist (3204).
void installNew(const QString& temp, const QString& target, bool replace,
                const QString& rightsFrom = QString());
// Writes a new empty database file (3204 when it exists).
void createDatabaseFile(const QString& path, const QString& password);

} // namespace jet::detail
