#pragma once

#include <QString>

// What the record of the logs' origin (JetLogOrigin.h) says of the logs beside a file.
namespace jet::detail {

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

} // namespace jet::detail
