#pragma once

#include "JetSideFiles.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace jet::detail {

enum class LogVerdict {
    Nothing, // nothing SQLite would read: a zeroed journal, a log without a committed frame
    Own,     // written by this program for the file as it is (logOrigin, JetLogOrigin.h)
    Sound,   // of unknown origin, but the whole file read through it passes SQLite's integrity check and
             // is this layer's database that, through a -wal, keeps every table the file holds without it
    Foreign, // of unknown origin, and not shown sound (the check failed or did not end within its limit)
    NotOurs, // the file is not this layer's, either way: the log is another program's business
};

// The verdict on the log beside path (suffix "-journal" or "-wal", read as log). The own log is known in
// a few small reads; a log of unknown origin is checked on a private copy of the file read through it
// (the file itself is not written), within the limit and with the progress logCheckSet gave.
LogVerdict judgeLog(const QString& path, const QString& suffix, const SideLog& log,
                    const QStringList& structureTables);

// The limit (ms; below 0 none) of the check of a log of unknown origin, and what is told of its progress
// (pages read, pages of the file), for the whole process.
void logCheckSet(int limitMs, std::function<void(qint64, qint64)> progress);

// A temporary copy of the file, readable by this user alone (it may hold another's pages): beside it, or
// in the user's temporary folder where none can be made there.
QString privateTemp(const QString& path);

} // namespace jet::detail
