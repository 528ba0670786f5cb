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
    Accepted,   // of unknown origin, applied because the user answered so, shown what it changes
    Earlier,    // written by this program for the file's earlier content: never applied
    Declined,   // of unknown origin: the user answered it is not applied
    Unasked,    // of unknown origin: no one to ask (no question handler)
    Stopped,    // of unknown origin: the reading of what it changes was stopped
    Unreadable, // of unknown origin: the file cannot be read through it
    NotOurs,    // the file is not this layer's, either way: the log is another program's business
};

// The verdict on the log beside path (suffix "-journal" or "-wal", read as log). The own log is known in
// a few small reads. A log of unknown origin is never applied on its soundness: where a question handler
// is set, the file is read through it into a private copy (the file itself is not written), the rows of
// each table counted in the file and in the copy, and the user asked, with the progress logCheckSet gave;
// the answer holds while the file and the log stay as they are.
LogVerdict judgeLog(const QString& path, const QString& suffix, const SideLog& log,
                    const QStringList& structureTables);

// True for a verdict whose log is set aside.
bool verdictSetsAside(LogVerdict verdict);

// What is told of the progress of reading a log of unknown origin (steps done, steps in all; false
// stops it), and the question, for the whole process.
void logCheckSet(std::function<bool(qint64, qint64)> progress);
void logQuestionSet(std::function<bool(const LogChanges&)> question);

// A temporary copy of the file, readable by this user alone (it may hold another's pages): beside it, or
// in the user's temporary folder where none can be made there.
QString privateTemp(const QString& path);

} // namespace jet::detail
