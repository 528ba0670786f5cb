#pragma once

#include <QString>
#include <QStringList>

namespace jet::detail {

// What another login's session leaves beside a register when it ends without closing it (killed, its machine
// stopped): the lock file, the -wal and its shared memory (-shm). Each is his, with his group where the
// folder has no setgid bit, and another login of the register's group may be unable to write it: SQLite
// would then open the register only to be read, and a lock file he cannot write would leave this login's
// session unrecorded (its log of unknown origin).
//
// Taken over before the logs are judged, only by a login who may write the register, only when no process
// holds it (its own lock and SQLite's locks free) and where the folder lets him replace the file (he can
// write the folder, and it has no sticky bit unless the file or the folder is his):
// - a -shm is removed: it holds nothing of its own, SQLite rebuilds it from the -wal;
// - an empty -wal is removed;
// - a lock file of this layer is replaced by one of this login's with the same bytes (the record in it
//   tells whose log is whose), or, where he cannot read it, with a fresh one;
// - a -wal with content that the record shows to be the register's own is replaced by one of this login's
//   with the same bytes, and is then applied as the register's own log is; any other is left to the
//   judgement of the logs.
// A replacement is written beside it, given the register's group and permission bits, synced and renamed
// over the file, so that a kill leaves either file whole.
//
// Gives the files that stay in the way where the folder does not let him replace them: another login's
// lock file of this layer, -shm or empty -wal that he cannot write, and a -wal with content of his that
// he cannot write and that is the register's own or that he cannot read. Empty when nothing is in the
// way (or the register is held: a live session's files are never touched). held: the caller holds the
// register exclusively (the repair); its lock file, locked by the caller, stays as it is.
QStringList takeOverLeftovers(const QString& path, bool held = false);

// Raises 3994 for a file another login left beside path that this user can neither write nor take over,
// naming that login (his name, else his number) and why: the folder lets only owners replace files, or
// his session holds the register.
[[noreturn]] void raiseLeftover(const QString& path, const QString& file, const QString& source);

// A lock file of this layer lies beside path and this login cannot write it: a session of his would
// record nothing in it. Reads only.
bool lockFileUnwritable(const QString& path);

// Refuses, before SQLite opens anything, a file this login may only read that has a -wal with content
// beside it and no shared memory: SQLite reads such a log only by making the -shm, and a file of his
// left there would keep the register's owner from writing it. 3991 naming the folder where he cannot
// make files, else 3996.
void requireLogIndex(const QString& path, const QString& source);

} // namespace jet::detail
