// The rows a database's connection changed since a mark, from the journal it keeps.
#include "Database.h"
#include "DatabaseImpl.h"
#include "JetSqlite.h"

namespace jet {

ChangeMark DatabaseImpl::markChanges()
{
    ensureOpen(QStringLiteral("DAO.Database"));
    qint64 data = 0;
    qint64 schema = 0;
    {
        // Reads both version counters in one cached statement. If no row comes back, both stay 0,
        // and the journal's mark pairs them as read.
        detail::Stmt s = m_own.use(
            db, "versions",
            [] { return QStringLiteral("SELECT * FROM pragma_data_version, pragma_schema_version"); },
            QStringLiteral("DAO.Database"));
        if (s.step()) {
            data = s.int64(0);
            schema = s.int64(1);
        }
    }
    return journal.mark(data, schema);
}

ChangeMark MarkChanges(const Database& db)
{
    return DatabaseImpl::of(db).markChanges();
}

TableChanges ChangesSince(const Database& db, const QString& table, const ChangeMark& mark)
{
    DatabaseImpl& i = DatabaseImpl::of(db);
    // A fresh mark taken now closes the range that begins at the caller's mark, so the journal
    // reports the table's changes between the two.
    return i.journal.since(table, mark, i.markChanges());
}

} // namespace jet
