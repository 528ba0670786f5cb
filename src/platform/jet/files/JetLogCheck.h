#pragma once

#include "JetLogAside.h"
#include "JetLogQuestion.h"
#include "JetSideFiles.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace jet::detail {

enum class LogVerdict {
    Nothing,    // nothing SQLite would read: a zeroed journal, a log without a committed frame
    Own,        // written by this program for the file as it is (logOrigin, JetLogOrigin.h)
    Accepted,   // of unknown origin: its reading taken (the user's answer, or the default)
    Earlier,    // written by this program for the file's earlier content: never applied
    Declined,   // of unknown origin: the file alone taken (the user's answer, or the default)
    Unreadable, // of unknown origin: the file cannot be read through it
    Kept,       // of unknown origin: stays where it is, unread (LogKept says why)
    NotOurs,    // the file is not this layer's, either way: the log is another program's business
};

// Why a log stays where it is, unread, and the file is read only as it stands.
enum class LogKept {
    Movable,      // it does not: it can be moved aside, or removed once applied
    Folder,       // no file can be moved or removed in the file's folder by this user
    DiskReadOnly, // the folder lies on a disk mounted read-only
    Sticky,       // another login's log in a folder with the sticky bit that is not this user's
    FileReadOnly, // this user may only read the file: he applies no log and leaves nothing beside it
    Stopped,      // its reading was stopped before both readings were checked: the next opening asks again
};

// How a log of unknown origin was decided.
enum class LogChoice {
    Answered, // the user answered the question
    Unasked,  // no one to ask: the default taken
    Stopped,  // the reading was stopped once the default was known: the default taken
};

struct LogJudgement
{
    LogVerdict verdict = LogVerdict::Nothing;
    LogChoice how = LogChoice::Answered;
    bool damaged = false;   // the reading taken is not whole: the route raises the damage error
    bool aloneWhole = true; // the file alone is whole (known once it was checked)
    LogKept kept = LogKept::Movable;
    bool readThrough = false; // Kept: the file is read through it, read-only (a hot journal that cannot be
                              // rolled back, whose reading is whole)
};

// The judgement on the log beside path (suffix "-journal" or "-wal", read as log). The own log is known in
// a few small reads. A log of unknown origin is never applied on its soundness: both readings of the file
// are checked by SQLite's integrity check, without a copy (FileReading), and, where a question handler is
// set, compared table by table and the user asked, with the progress logCheckSet gave. The default is the
// reading that is whole: a hot journal's where it is (SQLite rolls it back whatever the file alone shows),
// else the file alone where both or neither are. Where the log cannot be applied (mayApply: the LogKept of
// the log and the file, Movable when it can) nothing is asked and it is kept; a hot journal's readings are
// checked then all the same, so that the file is read through it where the default is its reading. The
// judgement holds while the file and the log stay as they are.
LogJudgement judgeLog(const QString& path, const QString& suffix, const SideLog& log,
                      const QStringList& structureTables, LogKept mayApply = LogKept::Movable);

// True for a verdict whose log is set aside.
bool verdictSetsAside(LogVerdict verdict);

// What is told of the progress of reading a log of unknown origin (steps done, steps in all; false
// stops it), and the question, for the whole process.
void logCheckSet(std::function<bool(qint64, qint64)> progress);
void logQuestionSet(std::function<LogReading(const LogChanges&)> question);

// A temporary copy of the file, readable by this user alone (it may hold another's pages): beside it, or
// in the user's temporary folder where none can be made there.
QString privateTemp(const QString& path);

} // namespace jet::detail
