#include "JetChangeJournal.h"

#include <QSet>

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace jet::detail {

namespace {

// Changes kept: a mark further back tells nothing (the caller reads the table again).
constexpr size_t kKept = 4096;

std::atomic<quint64> serials{0};

} // namespace

void ChangeJournal::attach(sqlite3* db)
{
    m_db = db;
    m_serial = ++serials;
    m_epoch = 0;
    m_tables.clear();
    m_entries.clear();
    m_first = m_seq = m_unseen = 0;
    sqlite3_update_hook(db, &ChangeJournal::onUpdate, this);
    sqlite3_rollback_hook(db, &ChangeJournal::onRollback, this);
    sqlite3_set_authorizer(db, &ChangeJournal::onAuthorize, this);
}

void ChangeJournal::detach()
{
    if (m_db) {
        sqlite3_update_hook(m_db, nullptr, nullptr);
        sqlite3_rollback_hook(m_db, nullptr, nullptr);
        sqlite3_set_authorizer(m_db, nullptr, nullptr);
    }
    m_db = nullptr;
    m_serial = 0;
}

void ChangeJournal::onUpdate(void* self, int, const char* database, const char* table, qint64 row)
{
    auto* j = static_cast<ChangeJournal*>(self);
    ++j->m_seq;
    // Rows of attached and temporary databases are counted, not kept: no mark names their tables.
    if (std::strcmp(database, "main") != 0) {
        j->m_entries.push_back({-1, row});
    } else {
        int n = 0;
        const int count = int(j->m_tables.size());
        while (n < count && j->m_tables[size_t(n)] != table)
            ++n;
        if (n == count)
            j->m_tables.emplace_back(table);
        j->m_entries.push_back({n, row});
    }
    if (j->m_entries.size() >= 2 * kKept) {
        j->m_entries.erase(j->m_entries.begin(), j->m_entries.begin() + qsizetype(kKept));
        j->m_first += qint64(kKept);
    }
}

void ChangeJournal::onRollback(void* self)
{
    static_cast<ChangeJournal*>(self)->forget();
}

int ChangeJournal::onAuthorize(void* self, int action, const char* a1, const char*, const char*, const char*)
{
    auto* j = static_cast<ChangeJournal*>(self);
    // SQLITE_IGNORE on a DELETE statement's table only stops SQLite from emptying the table at once, unseen
    // by the update hook. A drop asks for a delete of the catalogue's rows and of the dropped table right
    // after the drop itself: there SQLITE_IGNORE would skip the drop, so those are allowed.
    const bool drop = action == SQLITE_DROP_TABLE || action == SQLITE_DROP_TEMP_TABLE ||
                      action == SQLITE_DROP_VIEW || action == SQLITE_DROP_TEMP_VIEW ||
                      action == SQLITE_DROP_VTABLE;
    const bool dropped = action == SQLITE_DELETE && a1 && !j->m_dropping.isEmpty() &&
                         sqlite3_stricmp(a1, j->m_dropping.constData()) == 0;
    j->m_dropping = drop && a1 ? QByteArray(a1) : QByteArray();
    if (action == SQLITE_DELETE && a1 && !dropped && sqlite3_strnicmp(a1, "sqlite_", 7) != 0)
        return SQLITE_IGNORE;
    return SQLITE_OK;
}

ChangeMark ChangeJournal::mark(qint64 dataVersion, qint64 schemaVersion) const
{
    ChangeMark m;
    m.connection = m_serial;
    m.epoch = m_epoch;
    m.seq = m_seq;
    m.total = m_db ? qint64(sqlite3_total_changes64(m_db)) - m_unseen : 0;
    m.dataVersion = dataVersion;
    m.schemaVersion = schemaVersion;
    return m;
}

TableChanges ChangeJournal::since(const QString& table, const ChangeMark& from, const ChangeMark& now) const
{
    TableChanges c;
    c.now = now;
    if (from.connection == 0 || from.connection != now.connection || from.epoch != now.epoch ||
        from.dataVersion != now.dataVersion || from.schemaVersion != now.schemaVersion ||
        from.seq < m_first || from.seq > now.seq)
        return c;
    // Every row change SQLite counted was seen by the hook (which also sees the changes of triggers, not
    // counted).
    if (now.total - from.total > now.seq - from.seq)
        return c;
    const QByteArray name = table.toUtf8();
    int n = -1;
    for (size_t i = 0; i < m_tables.size() && n < 0; ++i)
        if (qstricmp(m_tables[i].constData(), name.constData()) == 0)
            n = int(i);
    QSet<qint64> rows;
    if (n >= 0)
        for (size_t i = size_t(from.seq - m_first); i < m_entries.size(); ++i)
            if (m_entries[i].table == n)
                rows.insert(m_entries[i].row);
    c.rows = QList<qint64>(rows.cbegin(), rows.cend());
    c.known = true;
    return c;
}

} // namespace jet::detail
