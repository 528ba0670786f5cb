#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// What changed in a table's rows since a point in time, as one connection can tell it: the row ids it wrote
// or deleted itself, or that it cannot tell them row by row.
namespace jet {

class Database;

// A point in the history of the rows a connection sees. A default mark is no point: nothing is known since.
struct ChangeMark
{
    quint64 connection = 0; // the connection's serial (each connect has its own)
    quint64 epoch = 0;      // bumped by every rollback of the connection
    qint64 seq = 0;         // row changes the connection saw made
    qint64 total = 0;       // row changes SQLite counted for the connection
    qint64 dataVersion = 0; // changes committed by other connections
    qint64 schemaVersion = 0;
};

// The rows of one table changed since a mark, and the mark of now.
struct TableChanges
{
    // False when the table may have changed in a way not told row by row: another connection's commit, a
    // rollback, a change of the structure, a reconnection, rows changed without being seen one by one
    // (a whole-table delete), or more changes than the connection keeps.
    bool known = false;
    QList<qint64> rows; // the row ids written (inserted, updated) or deleted, each once, in no order
    ChangeMark now;
};

// A point in the history of the rows the connection sees.
ChangeMark MarkChanges(const Database& db);
// The rows of a table (a rowid table) written or deleted through the connection since the mark. What
// cannot be told row by row makes the answer not known: the caller reads the table afresh. Both run one
// tiny statement and read no table.
TableChanges ChangesSince(const Database& db, const QString& table, const ChangeMark& mark);

} // namespace jet
