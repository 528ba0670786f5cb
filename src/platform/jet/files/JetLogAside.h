#pragma once

#include <QString>

// What the judgement of the logs beside a file tells its callers.
namespace jet {

// Why a log found beside a file was set aside (kept byte for byte under a name of its own), not applied.
enum class LogAside {
    Earlier,    // written by this program for the file's earlier content (restored, replaced since)
    Declined,   // of unknown origin: the user answered that it is not to be applied
    Unasked,    // of unknown origin: no one was there to be asked (no question handler)
    Stopped,    // of unknown origin: the reading of what it changes was stopped before its end
    Unreadable, // of unknown origin: the file cannot be read through it (SQLite would not, another page size)
    Replaced,   // beside a file a copy, rename or repair replaced: kept, never deleted
};

// A log set aside: the file it lay beside (its resolved path), the name it is kept under, and why.
struct SetAsideLog
{
    QString file;
    QString keptAs;
    LogAside why = LogAside::Unreadable;
};

} // namespace jet
