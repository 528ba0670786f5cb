#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// What the question about a log of unknown origin shows the user.
namespace jet {

// The two readings of a file with a log beside it: the file alone, as it stands, or the file read
// through the log (a -wal's changes taken, a -journal's original pages put back).
enum class LogReading { Alone, WithLog };

// A table whose rows differ between the readings: its rows in each (-1: no such table, or it cannot be
// read whole in that reading; kNotCounted: only the part of it the log touches was read) and, compared by
// key and content, the rows the log adds, removes and changes.
struct LogTableRows
{
    static constexpr qint64 kNotCounted = -2;

    QString table;
    qint64 without = -1;
    qint64 with = -1;
    qint64 added = 0;
    qint64 removed = 0;
    qint64 changed = 0;
};

// What a log of unknown origin would change in the file beside it, both readings checked: whether each is
// whole, the tables whose rows differ, how many other tables keep theirs, when the log was last written,
// and the reading the program takes where no one answers.
struct LogChanges
{
    QString file;
    QString log;
    QDateTime written;
    bool journal = false; // a rollback journal: its reading undoes a change interrupted in the file
    bool aloneWhole = false;
    bool withWhole = false;
    // Each reading was checked where the log can make the two differ (the pages it writes, the pages that
    // lead to them, the index entries of the rows it changes), not whole: elsewhere they are the same.
    bool touchedOnly = false;
    LogReading byDefault = LogReading::Alone;
    QList<LogTableRows> changed;
    int same = 0;
};

} // namespace jet
