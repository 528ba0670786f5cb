#pragma once

#include "JetChanges.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct sqlite3;

namespace jet::detail {

// The row changes one connection makes, told by SQLite's update hook, kept for the last few thousand rows.
// A delete of a whole table is made row by row so that the hook tells its rows. Rows a REPLACE conflict
// removes are not told (the layer replaces only rows of its own property table).
class ChangeJournal
{
public:
    // Starts watching a freshly opened connection: a new serial, nothing kept.
    void attach(sqlite3* db);
    // Stops watching before the connection closes.
    void detach();
    // The rows as they were may have come back (a rollback): no earlier mark tells anything any more.
    void forget() { ++m_epoch; }
    // Changes the layer made that the hook never tells (the AutoNumber counters of sqlite_sequence).
    void unseen(qint64 n) { m_unseen += n; }

    ChangeMark mark(qint64 dataVersion, qint64 schemaVersion) const;
    TableChanges since(const QString& table, const ChangeMark& from, const ChangeMark& now) const;

private:
    static void onUpdate(void* self, int op, const char* database, const char* table, qint64 row);
    static void onRollback(void* self);
    static int onAuthorize(void* self, int action, const char* a1, const char* a2, const char* database,
                           const char* trigger);

    struct Entry
    {
        int table;
        qint64 row;
    };
    sqlite3* m_db = nullptr;
    quint64 m_serial = 0;
    quint64 m_epoch = 0;
    std::vector<QByteArray> m_tables; // the names met, by their number in Entry::table
    std::vector<Entry> m_entries;     // the latest changes, the first of them change number m_first
    qint64 m_first = 0;
    qint64 m_seq = 0;
    qint64 m_unseen = 0;
    QByteArray m_dropping; // the table a drop being prepared names
};

} // namespace jet::detail
