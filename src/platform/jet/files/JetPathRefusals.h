#pragma once

#include <QString>

#include <sys/types.h>

// What this user may do with a path: the refusals of a route before it touches a file.
namespace jet::detail {

// Refuses (3992, naming it and what it is) a path that names something other than a regular file: a
// folder, a FIFO, a device, a socket, links that lead round in a loop. Decided by stat alone, nothing is
// opened; a missing path passes.
void requireRegularFile(const QString& path, const QString& source);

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

// The login name of the file's owner (his number where the system knows no name); "" when there is no
// file at path.
QString ownerName(const QString& path);

// A user's login name, or "o numerze <uid>" where the system knows no name for it (as a message names him).
QString userName(uid_t uid);

// A file this user cannot remove from its folder though he may make files there: another login's, in a
// folder with the sticky bit (as /tmp) that is not his, without an administrator's power over owners.
bool unremovableHere(const QString& path);

// fsync of a file or a folder.
void syncPath(const QString& path);

} // namespace jet::detail
