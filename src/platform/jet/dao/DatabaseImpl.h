#pragma once

#include "JetChangeJournal.h"
#include "JetSqlite.h"

#include "Database.h"
#include "FileLock.h"
#include "Recordset.h"
#include "TableDef.h"
#include "Value.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace jet {

class RecordsetImpl;
class WorkspaceImpl;
namespace detail {
class FileReading;
}

// One open connection to a database file with its lock, its open recordsets and its transaction depth.
class DatabaseImpl : public std::enable_shared_from_this<DatabaseImpl>
{
public:
    ~DatabaseImpl();

    // The connection behind a Database (its errors when it is Nothing).
    static DatabaseImpl& of(const Database& db) { return db.d(); }

    // Opens a file (the errors of Workspace::OpenDatabase, source "DAO.Workspace").
    // untouched: read-only, SQLite writing nothing to the file or beside it once its logs are settled
    // (see Workspace::InspectDatabase).
    static std::shared_ptr<DatabaseImpl> open(const QString& path, bool exclusive, bool readOnly,
                                              const QString& password, bool untouched = false);
    // The SQLite side of open, under the file's lock: connects, checks the password and, for a writable
    // open, settles the journal mode and the layer's tables.
    void connect(bool readOnly, bool writable, const QString& password);

    sqlite3* db = nullptr;
    QString path;
    bool exclusive = false;
    bool readOnly = false;
    bool untouched = false;
    bool reader = false;     // read-only by a user who may not write the file: nothing is made beside it
    bool logRead = false;    // the connection reads the log beside the file (not as the file stands)
    bool asItStands = false; // read-only and as the file stands: a foreign log beside it could not be moved
    // Where a hot journal that cannot be rolled back stays beside the file: the file read through it, which
    // the connection reads (asItStands, read-only).
    std::shared_ptr<detail::FileReading> reading;
    FileLock lock;
    std::weak_ptr<WorkspaceImpl> workspace;
    int txDepth = 0;
    qint64 recordsAffected = 0;
    std::vector<RecordsetImpl*> recordsets;

    bool isOpen() const { return db != nullptr; }
    void ensureOpen(const QString& source) const;     // 3420 when closed
    void ensureWritable(const QString& source) const; // 3027 when read-only
    // Ends the statements of the open recordsets (but except) before the connection writes or steps a
    // transaction: each reads its pending rows, or stops where it stands when opened with dbPauseOnWrite.
    void settle(RecordsetImpl* except = nullptr);

    // Table descriptions, cached while the schema stays the same.
    const QList<TableDef>& tableDefs();
    const TableDef* findTable(const QString& name);
    void invalidateSchema() { m_schemaVersion = -1; }

    void execute(const QString& sql, const QList<Value>& params);
    Recordset openRecordset(const QString& source, const QList<Value>& params, int type, int options);

    void begin();
    void commit();
    void rollback();

    // Reserves the next AutoNumber key of a table (never handed out again).
    qint64 reserveAutoNumber(const QString& table);

    // The row changes of this connection (see JetChanges.h).
    detail::ChangeJournal journal;
    ChangeMark markChanges();

    QString property(const QString& name);
    void setProperty(const QString& name, const QString& value);

    void close();

private:
    // Forgets the transactions the engine ended itself after a severe error.
    void syncTxDepth();
    // Before a transaction step: the database is open, its recordsets settled and txDepth true.
    void txPrepare();

    QHash<QString, sqlite3_stmt*> m_statements; // prepared action queries by their SQLite text
    detail::StmtCache m_own;                    // the layer's own statements (AutoNumber)
    int m_schemaVersion = -1;
    QList<TableDef> m_defs;
};

} // namespace jet
