#pragma once

#include "JetLogAside.h"
#include "JetLogQuestion.h"
#include "JetRepairResult.h"
#include "Workspace.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include <sys/types.h>

namespace jet {

// Whose owner, group and permissions a copy takes: those of the file it replaces (where there is one, else
// those of its source), or those of its source always (a copy of a register, whatever file it replaces).
enum class CopyRights { OfReplaced, OfSource };

// Engine-level operations on files. Compact and repair take the file's exclusive lock (3045 while the
// file is open anywhere else). Results are written to a temporary file in the target's
// folder, synced and renamed into place; no operation removes the only good copy. Source "DAO.DBEngine".
class DBEngine
{
public:
    static Workspace CreateWorkspace(const QString& name = QString());
    static Workspace DefaultWorkspace(); // one per process

    // Shorthands on the default workspace.
    static Database OpenDatabase(const QString& path, bool exclusive = false, bool readOnly = false,
                                 const QString& password = QString());
    static Database CreateDatabase(const QString& path, const QString& password = QString());

    // Writes a compacted copy of source to destination (3204 when destination exists, 3031 for a
    // wrong password of a protected source). The copy keeps the password.
    static void CompactDatabase(const QString& source, const QString& destination,
                                const QString& password = QString());
    // Checks a file and rebuilds it from every row that can be read; the file is replaced only by a
    // verified rebuilt copy and is never written to before. The journals beside it are judged first
    // (JetSideLogs.h): one that does not belong to it is set aside under its own name. Unless a read that
    // changes nothing then finds it whole (no journal beside it holding anything), or always with
    // keepAlways, it is kept as found beside itself, byte for byte with the journals that belong, as
    // "<name> przed naprawą <date and time>[ (n)].<ext>" (CopyFileToNewName); those journals are read
    // only in a copy of the file. A damaged file's rows are read from its pages; structure gives the
    // tables the file is expected to hold, for the parts of its catalogue that cannot be read or that
    // its catalogue lost.
    static RepairResult RepairDatabase(const QString& path, const QList<TableDef>& structure = {},
                                       bool keepAlways = false);
    // A consistent copy of a database that may be open elsewhere (online backup); destination is
    // replaced atomically. The copy takes the owner, group and permissions (as far as this login may give
    // them) of the file it replaces, where there is one, or of source (CopyRights).
    static void CopyDatabase(const QString& source, const QString& destination,
                             CopyRights rights = CopyRights::OfReplaced);

    // A byte-for-byte copy of a closed file (a damaged database too), written beside destination and
    // renamed over it.
    static void CopyFile(const QString& source, const QString& destination);
    // A byte-for-byte copy of a closed file under a name no file had: stem + " " + the date and time
    // + (" (n)" while that is taken) + suffix, made only where no file is (never over one). Gives the name.
    static QString CopyFileToNewName(const QString& source, const QString& stem, const QString& suffix);

    // Moves a closed database file to a new name in one step (its journal is written into it first).
    // With replace, a file at the new name is replaced; otherwise 3204 when one exists. Both names must
    // be free of other holders (3045).
    static void RenameDatabase(const QString& from, const QString& to, bool replace);

    // A new empty file beside target, named as this layer's temporary files (".<target>.~dz~XXXXXX.<kind>",
    // kind "tmp" or "odtwarzana"), with target's owner, group and permissions as far as this login may give
    // them. The caller holds target's lock.
    static QString TemporaryBeside(const QString& target, const QString& kind);
    // Removes from folder the temporary files a killed run left for targets whose names begin with
    // prefix, or that are the original a repair of the file named prefix keeps ("<base name> przed naprawą
    // <date>..."); the names TemporaryBeside gives, a temporary file's own temporaries included, with their
    // journals. Each goes only when no one holds any of its targets and it is a file of this user's that
    // starts as this layer's temporaries do (detail::ownTemporary). Lock files of this layer's that no one
    // holds go too. Gives the number of temporary files removed.
    static int RemoveStaleTemporaries(const QString& folder, const QString& prefix);

    // Refuses (3992, naming it) a path that names a folder, a FIFO, a device or a socket instead of a
    // file, without opening it; every operation on a file checks so first. A missing path passes.
    static void RequireRegularFile(const QString& path);
    // Refuses (3991, naming it) a folder this user cannot make files in (nor rename or replace them).
    static void RequireWritableFolder(const QString& folder);
    // Whether this user may write the file, as the kernel applies its permission bits to him.
    static bool FileWritable(const QString& path);
    // Refuses (3996, naming it; 3997 on a disk mounted read-only) a file this user may only read.
    static void RequireWritableFile(const QString& path);
    // Whether this user may write the database: the file and, for SQLite's files beside it, its folder.
    static bool DatabaseWritable(const QString& path);
    // Refuses (3993, naming it and its owner) a file of another user that action ("zdefragmentować")
    // would replace by a new file of this user's. A missing path passes.
    static void RequireOwnFile(const QString& path, const QString& action);
    // Whether this login may give his files the group: his own, or one he is a member of.
    static bool GroupGivable(gid_t group);
    // True when the file is a database this layer can open (no password check).
    static bool IsDatabaseFile(const QString& path);
    // The check mark of a closed file (Database::CheckMark), read from its header through its own -wal
    // without opening it; 0 for a file that is not a database. Setting it opens the file for writing
    // (its errors raised) only when the mark differs.
    static int CheckMark(const QString& path);
    static void SetCheckMark(const QString& path, int mark);
    // The -wal and -journal logs found beside databases that were set aside since the last call, with
    // the file each lay beside and why (every route judges them before it opens, copies or changes a file).
    static QList<SetAsideLog> TakeSetAsideLogs();
    // The records of the logs kept under these names in this process (those it set aside), in their order.
    static QList<SetAsideLog> SetAsideLogsNamed(const QStringList& keptAs);
    // The logs of unknown origin (another program's, another file's, one whose record was lost) that were
    // applied since the last call (paths): the user chose the reading with them, or, where no answer
    // came, that reading alone was whole.
    static QStringList TakeAppliedLogs();
    // The records of the logs of unknown origin applied in this process under these paths: why, and
    // whether the file read through them is whole.
    static QList<AppliedLog> AppliedLogsNamed(const QStringList& logs);
    // What is told of the progress of reading a file with a log of unknown origin both ways (steps done,
    // steps in all), for every route of the process; the handler returns false to stop the reading. Once
    // the file alone was found whole the stop takes it; before, the log stays where it is, unread, the
    // file is read only as it stands and the next judgement reads it again. No time limit.
    static void SetLogCheck(std::function<bool(qint64, qint64)> progress);
    // The question about a log of unknown origin, shown both readings checked and what the log changes
    // in each table: the handler gives the reading taken. The answer holds for that file and log as they
    // stand. Without a handler no one is asked: the reading that is whole is taken (the file alone where
    // both or neither are). Setting it forgets the answers given.
    static void SetLogQuestion(std::function<LogReading(const LogChanges&)> question);

private:
    static void copyBytes(const QString& source, const QString& destination, bool replace);
};

} // namespace jet
