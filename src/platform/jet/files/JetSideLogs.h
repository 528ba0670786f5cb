#pragma once

#include "JetLogAside.h"
#include "JetLogCheck.h"
#include "JetSideFiles.h"

#include <QString>
#include <QStringList>

struct sqlite3;

namespace jet::detail {

// The judgement of the -journal and -wal beside a database, made before anything opens, locks or copies
// the file, and only when no process has it open.
//
// A log belongs when this program wrote it for the file as it is (its origin, JetLogOrigin.h), or, of
// unknown origin, when the user, shown what it changes, answered that it is applied (judgeLog,
// JetLogCheck.h), or, where no answer comes, when its reading alone is whole. One written for the file's
// earlier content never belongs.
//
// A log that belongs is applied as SQLite applies it: a hot -journal is rolled back (the original pages
// written back, the file cut to its original size), a -wal is left for SQLite, which reads its committed
// frames. One that does not is moved aside, byte for byte, under "<name> dziennik obcy <date>.<ext>-wal"
// (or "-journal"); the -shm of a moved -wal is removed. A file that is not this layer's either way keeps
// its logs: they are another program's business.
struct SideLogs
{
    bool live = false;      // a process of this program has the file open: nothing was judged
    QStringList setAside;   // the names the logs set aside were kept under
    QStringList belonging;  // suffixes ("-journal", "-wal") of the logs that belong, in place (or, for a
                            // journal, rolled back)
    QStringList kept;       // the paths of logs that do not belong or were not decided and stay where
                            // they are, unread: the file is read only as it stands, without them
    QList<LogKept> keptWhy; // why each of kept stays, in its order
    QString through;        // the one of kept the file is read through, read-only: a hot journal that cannot
                            // be rolled back, its reading the default (SQLite's, where it is whole)
    QStringList accepted;   // the paths of logs of unknown origin in belonging: applied once the route read
                            // the file through them (noteApplied)
    QStringList blocked;    // files another login left beside it that this user can neither write nor take
                            // over (JetLeftovers.h): nothing was judged, the file is read only as it stands
};

// For every route but the repair: judges and settles the logs beside path (the resolved path of an
// existing regular file), in a folder that cannot be written too. A hot journal that cannot be rolled back
// (the file's own, or one of unknown origin whose reading is whole) is kept, and the file is read through
// it (through). Raises 3045 when another program holds SQLite's locks on the file or its log; 3995 when the
// file's own hot journal cannot be rolled back for the file turned read-only since it was judged; 3049
// (damaged, naming the file) once the logs are settled, when the reading taken of a log of unknown origin
// is not whole, so that the repair is offered.
SideLogs settleSideLogs(const QString& path, const QStringList& structureTables = {});

// Notes the logs of unknown origin in logs.accepted as applied: the route calls it once it read the file
// through them.
void noteApplied(const SideLogs& logs);

// Raises 3994 for the first log logs keeps beside path (refusing a route that would write the file or
// make something of it): the file, the log, where it comes from, its owner, what it is, why it stays and
// who can settle it.
[[noreturn]] void refuseKept(const QString& path, const SideLogs& logs, const QString& source);
// The same for one log; replacing: the route would put another file in path's place; through: the file is
// read through it (a hot journal's interrupted change the log rolls back).
[[noreturn]] void raiseLogKept(const QString& path, const QString& logPath, LogKept why,
                               const QString& source, bool replacing = false, bool through = false);

// For the repair, under its own exclusive lock of the file: judges the logs and sets aside those that
// do not belong; those that belong stay where they are, for readThrough.
SideLogs judgeSideLogs(const QString& path, const QStringList& structureTables);

// Before another file takes path's place: each log beside path that holds anything is kept aside byte for
// byte, as a log that does not belong is (and named with them), whatever its origin; the shared memory of
// a -wal and an empty log go. Raises 3045 when another program holds SQLite's locks on path, 3994 (naming
// path and the log) when a log cannot be moved aside.
void keepLogsAside(const QString& path);

// A temporary copy (beside path) of the file read through the logs that belong; empty when none does.
QString readThrough(const QString& path, const SideLogs& logs);

// SQLite's locks on the file or on its log's shared memory are held: a connection has it open.
bool sqliteLocksHeld(const QString& path);

// The problems SQLite's integrity check reports (empty: none).
QStringList integrityProblems(sqlite3* db);

// The names logs were set aside under since the last call (by any route of this process).
QStringList takeSetAside();
// The same with the file each lay beside and why.
QList<SetAsideLog> takeSetAsideLogs();
// The records of the logs this process set aside under these names (unknown names: kept, the reason
// told as a log that cannot be read with the file).
QList<SetAsideLog> setAsideLogsNamed(const QStringList& keptAs);
// The logs set aside beside path (by any run of the program), found by the names they were set aside
// under: regular files of its folder, no links.
QStringList setAsideLogsBeside(const QString& path);
// The paths of the logs of unknown origin applied since the last call.
QStringList takeApplied();
// The records of the logs of unknown origin applied in this process under these paths, in their order.
QList<AppliedLog> appliedLogsNamed(const QStringList& logs);

} // namespace jet::detail
