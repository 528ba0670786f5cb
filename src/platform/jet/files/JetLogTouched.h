#pragma once

#include "JetLogQuestion.h"

#include <QList>
#include <QString>

#include <functional>

namespace jet::detail {

class FileReading;

// What the check of both readings of a file where its log can make them differ found.
struct TouchedCheck
{
    bool decided = false; // false: only a check of each reading whole can tell (why says what)
    QString why;
    bool aloneWhole = false;
    bool withWhole = false;
    QString aloneDamage; // the first damage found in each reading
    QString withDamage;
    QList<LogTableRows> changed; // the tables whose rows differ, by name
    int same = 0;                // the other tables
};

// Checks the file alone and the file read through its log where the log can make them differ, as
// SQLite's integrity check would find it there: every page the log gives, every page whose place on the
// freelist or in the file's size differs, the pages that lead to each from its tree's root and their
// children whose bounds differ, each checked for its cells, their order and bounds, its depth, the overflow
// chains of its cells; the freelist; the index entries, uniqueness and constraints of every row that
// differs, and every index entry that differs. Elsewhere the two readings hold the same bytes. The rows
// each table gains, loses and changes are read from the leaves that differ. Undecided where the log
// rewrites the catalogue or most of the file, where a page it gives is of no kind known to its tree, or
// where the file uses what this check does not read (another text encoding, automatic vacuum, indexes of
// expressions or of part of a table, tables without a row key). progress tells the steps done of all;
// false stops it (undecided).
TouchedCheck checkTouched(FileReading& alone, FileReading& with,
                          const std::function<bool(qint64, qint64)>& progress);

} // namespace jet::detail
