#pragma once

#include <QString>

// What the judgement of the logs beside a file tells its callers.
namespace jet {

// Why a log found beside a file was set aside (kept byte for byte under a name of its own), not applied.
// For a log of unknown origin the file alone was taken: answered so, or, where no answer came, as the
// reading SQLite's check finds whole (or as neither is).
enum class LogAside {
    Earlier,    // written by this program for the file's earlier content (restored, replaced since)
    Declined,   // of unknown origin: the user answered that it is not to be applied
    Unasked,    // of unknown origin: no one was there to be asked (no question handler)
    Stopped,    // of unknown origin: the reading was stopped once the file alone was found whole (a -wal)
    Unreadable, // of unknown origin: the file cannot be read through it (SQLite would not, another page size)
    Replaced,   // beside a file a copy, rename or repair replaced: kept, never deleted
};

// A log set aside: the file it lay beside (its resolved path), the name it is kept under, and why.
// damaged: the file read without it is not whole either (the route raised the damage error).
struct SetAsideLog
{
    QString file;
    QString keptAs;
    LogAside why = LogAside::Unreadable;
    bool damaged = false;
};

// Why a log of unknown origin was applied: the user answered so, or, where no answer came, it is the
// default (its reading is whole, and the file alone is not or it is a hot journal).
enum class LogApplied {
    Answered, // the user chose the reading with it
    Unasked,  // no one was there to be asked
    Stopped,  // the reading was stopped once both readings were checked
};

// A log of unknown origin applied (once it was: a journal rolled back, a -wal read by the route): its
// path, why, whether the file read through it is whole (not whole: the route raised the damage error), and
// whether the file alone was whole too (a hot journal's interrupted change, rolled back as SQLite rolls it
// back, may have left part of itself in a file that still reads whole).
struct AppliedLog
{
    QString log;
    LogApplied why = LogApplied::Answered;
    bool damaged = false;
    bool aloneWhole = false;
};

} // namespace jet
