#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What a repair tells: the page reader fills in its losses, corrections and omissions.
namespace jet {

// A table of a repaired database that lost rows: the rows it held as far as its pages and indexes show
// (-1 when the table itself could not be rebuilt) and the rows saved. When not exact, held - saved is
// the least number of rows lost (0: rows may have been lost) and most the largest (-1: not known).
struct RepairLoss
{
    QString table;
    qint64 held = 0;
    qint64 saved = 0;
    bool exact = true;
    qint64 most = -1;
    // Rows were saved from pages that cannot be told from free ones: some may have been deleted before.
    bool mayBeOld = false;
    // Why the count is not known, where the rows' own pages cannot show it (empty: nothing to add).
    QString why = {};
    qint64 lost() const { return held < 0 ? -1 : held - saved; }
};

// An index, view or trigger of a damaged file that the repaired file lacks: its text was damaged, was no
// single statement making it, or failed. kind is "index", "view" or "trigger"; table the one it is on.
struct RepairOmission
{
    QString kind;
    QString name;
    QString table;
};

// A word of a damaged file that did not match what it describes, read as what the rows and the expected
// structure show: kind "encoding" (the header's text encoding; was and now "UTF-8", "UTF-16le",
// "UTF-16be"), "type" (a catalogue entry's type), "name" (a table's name), "column" (a column's name
// in table's text). table is the table concerned, as the repaired file names it.
struct RepairCorrection
{
    QString kind;
    QString table;
    QString was;
    QString now;
};

// What a repair did: the tables that lost rows (none when every row was saved), the objects left out,
// the file's words read otherwise than it said, where the file as found was kept (empty when it was whole
// and no copy was asked for) and the kept copies of the journals found beside it that did not belong to it
// and were not applied.
struct RepairResult
{
    QList<RepairLoss> losses;
    QList<RepairOmission> omitted;
    QList<RepairCorrection> corrected;
    QString original;
    QStringList setAside;
    QStringList applied; // the logs of unknown origin the user accepted, read through (paths)
    QStringList weighed; // the logs set aside that the file was also read through, to keep what saves most:
                         // only those the lock file's record names as the file's own
    QString readWith;    // the one of them the saved file was read through (empty: the file without them)
    bool readWithTied = false; // kept though it loses as many rows as the file alone, which SQLite does not
                               // read whole: it keeps the log's work
    QStringList notRead; // the logs set aside beside the file that the record does not show to be its own:
                         // never read
    // Every row saved as the file held it and every object rebuilt: the only result told as a success.
    bool whole() const { return losses.isEmpty() && omitted.isEmpty() && corrected.isEmpty(); }
};

} // namespace jet
