#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// What the question about a log of unknown origin shows the user.
namespace jet {

// A table whose rows a log of unknown origin changes: without it and with it (-1: no such table).
struct LogTableRows
{
    QString table;
    qint64 without = -1;
    qint64 with = -1;
};

// What a log of unknown origin would change in the file beside it, read from a private copy of the
// file read through it: the tables whose row count differs, how many other tables keep theirs, and
// when the log was last written.
struct LogChanges
{
    QString file;
    QString log;
    QDateTime written;
    QList<LogTableRows> changed;
    int same = 0;
};

} // namespace jet
