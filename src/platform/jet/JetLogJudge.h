#pragma once

#include "JetSideFiles.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace jet::detail {

enum class LogVerdict {
    Nothing, // nothing SQLite would read: a zeroed journal, a log without a committed frame
    Belongs, // the file read through it is a consistent database of this layer
    Foreign, // it would make this layer's file something else: another file's log
    NotOurs, // the file is not this layer's, either way: the log is another program's business
};

// The verdict on the log beside path (suffix "-journal" or "-wal", read as log), reached by reading what
// the log changes and the way to it, never the whole file: the file is read through the log (its pages
// over the file's, as SQLite reads them), its catalogue must be this layer's (its metadata table or one
// of structureTables) and, through a -wal, keep every table the file holds without it; every page the
// log gives must stand where its own keys lead from its tree's root (the catalogue's roots), of the kind
// its parent expects, its keys within the parent's bounds and in order, its rows of its table's shape,
// the pages it points to of the right kind, or be a free page on the freelist, a pointer map page or an
// overflow page of a cell of the log's pages. A page whose way down passes a page of the file that does
// not read whole is no evidence either way: that is the file's own damage.
// A log that leaves the file fewer pages must leave no tree of it a page past the new end.
// A verdict is remembered for the process, keyed by what identifies the file and the log (device,
// inode, sizes, modification times, the log's header): a changed log is judged again.
LogVerdict judgeLog(const QString& path, const QString& suffix, const SideLog& log,
                    const QStringList& structureTables);

// How many logs judgeLog has read in this process (a remembered verdict reads none).
std::uint64_t logsJudged();

} // namespace jet::detail
