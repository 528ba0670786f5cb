#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>

// A measuring aid for tests and benchmarks; the program itself never watches. It counts the work SQLite
// does on every connection opened after WatchStart as the virtual machine's steps, which grow with the rows
// a statement reads whether its pages come from the cache or from the disk.
namespace jet {

// One statement run that ended (stepped to its end, reset or finalized).
struct WatchRun
{
    QByteArray file; // the connection's main database file
    QByteArray sql;  // the statement as SQLite runs it (after the translation)
    qint64 nanoseconds = 0;
    qint64 steps = 0; // virtual machine steps since the statement was last counted
    qint64 fullScanSteps = 0;
};

// Watches every connection opened from now on (connections already open are not watched); each, when
// given, is told of every statement run that ends.
void WatchStart(std::function<void(const WatchRun&)> each = {});
// The steps of the watched connections since WatchStart, those of statements still open included.
qint64 WatchSteps();
// Stops watching; the watched connections stay open, no longer counted.
void WatchStop();

} // namespace jet
