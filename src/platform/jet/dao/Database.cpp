/*
 * Implements the Database handle over one SQLite connection held in DatabaseImpl, which Database
 * reaches through d(). Action queries are translated from Jet SQL and kept prepared. SELECT texts
 * and table names become recordsets that read lazily until settle() makes them finish before a
 * write or a transaction step. Transactions nest as one BEGIN plus numbered savepoints counted in
 * txDepth. Structural changes run inside a single savepoint through atomically(), which also marks
 * the cached table descriptions stale. Named properties, the password hash among them, live in the
 * dzsys_props table.
 */
#include "Database.h"

#include "DatabaseImpl.h"
#include "DzError.h"
#include "JetDdl.h"
#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetFiles.h"
#include "JetPassword.h"
#include "JetSchema.h"
#include "JetSqlInternal.h"
#include "JetSqlite.h"
#include "RecordsetImpl.h"
#include "RecordsetPause.h"
#include "WorkspaceImpl.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace jet {

using detail::Stmt;

namespace {
const QString kDb = QStringLiteral("DAO.Database");
const QString kWs = QStringLiteral("DAO.Workspace");

// Binds params in order to the statement's 1-based placeholders. Missing values raise with the
// shortfall, and extra values are ignored. Example: three placeholders and one value raise
// ErrTooFewParameters with "2".
void bindParams(sqlite3_stmt* st, const QList<Value>& params, const QString& source)
{
    const int needed = sqlite3_bind_parameter_count(st);
    if (params.size() < needed)
        raise(ErrTooFewParameters, source, QString::number(needed - params.size()));
    for (int i = 0; i < needed; ++i)
        detail::bindValue(st, i + 1, params[i]);
}

// A source text that names a table rather than holding a statement.
bool isTableName(const QString& s)
{
    // Matches either one bracketed name with no closing bracket inside, or one run of word
    // characters and '$'. "Orders" and "[Order Details]" match; "SELECT 1" does not, because of
    // its space.
    static const QRegularExpression re(QStringLiteral(R"(^(\[[^\]]+\]|[\w$]+)$)"));
    return re.match(s).hasMatch();
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// DatabaseImpl

DatabaseImpl::~DatabaseImpl()
{
    close();
}

void DatabaseImpl::ensureOpen(const QString& source) const
{
    if (!db)
        raise(ErrObjectInvalid, source);
}

void DatabaseImpl::ensureWritable(const QString& source) const
{
    ensureOpen(source);
    if (readOnly)
        raise(ErrReadOnly, source);
}

void DatabaseImpl::settle(RecordsetImpl* except)
{
    // Copy: fetching may not change the list, but be safe against re-entry.
    const std::vector<RecordsetImpl*> list = recordsets;
    for (RecordsetImpl* r : list) {
        if (r != except)
            r->settle();
    }
}

const QList<TableDef>& DatabaseImpl::tableDefs()
{
    ensureOpen(kDb);
    int version = 0;
    {
        // schema_version changes with every schema change in the file, so the cached list is
        // reread only then. invalidateSchema sets -1 to force a reread on the next call.
        Stmt v(db, "PRAGMA schema_version", kDb);
        if (v.step())
            version = int(v.int64(0));
    }
    if (version != m_schemaVersion) {
        m_defs = detail::readTableDefs(db);
        m_schemaVersion = version;
    }
    return m_defs;
}

// The lookup ignores case. The pointer refers into m_defs and goes stale when a later tableDefs()
// call rereads the list.
const TableDef* DatabaseImpl::findTable(const QString& name)
{
    for (const TableDef& t : tableDefs()) {
        if (t.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

void DatabaseImpl::execute(const QString& sql, const QList<Value>& params)
{
    ensureOpen(kDb);
    settle();
    detail::SqlInfo info;
    const QString translated = detail::translate(sql, &info);
    // SELECT texts must go through openRecordset. DDL goes to executeDataDefinition on a Database
    // that shares this connection, and it leaves recordsAffected at 0.
    if (info.firstWord == QLatin1String("SELECT"))
        raise(ErrCannotExecuteSelect, kDb);
    if (detail::isDataDefinition(info.firstWord)) {
        detail::executeDataDefinition(Database(shared_from_this()), sql);
        recordsAffected = 0;
        return;
    }
    // Action queries run again and again (one per row of a loop): keep them prepared.
    sqlite3_stmt* st = m_statements.value(translated);
    if (!st) {
        const QByteArray utf8 = translated.toUtf8();
        // The cache is keyed by the translated SQLite text. SQLITE_PREPARE_PERSISTENT tells SQLite
        // the statement will be kept and reused.
        const int rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                          &st, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(st);
            raiseSqlite(db, rc, kDb);
        }
        // A text holding only whitespace or comments prepares with SQLITE_OK but yields no
        // statement.
        if (!st)
            raise(ErrQuerySyntax, kDb);
        // The cache is bounded by finalizing all of it at once: with 64 entries, the next new text
        // finalizes them all and starts over with one entry.
        if (m_statements.size() >= 64) {
            for (sqlite3_stmt* old : std::as_const(m_statements))
                sqlite3_finalize(old);
            m_statements.clear();
        }
        m_statements.insert(translated, st);
    }
    // Resets and unbinds the cached statement whenever execute leaves, including by an exception,
    // so the next run of the same text starts clean.
    struct Done
    {
        sqlite3_stmt* st;
        ~Done()
        {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    } done{st};
    // A read-only connection refuses any statement that would write. The check uses the prepared
    // statement, not the first word.
    if (readOnly && !sqlite3_stmt_readonly(st))
        raise(ErrReadOnly, kDb);
    bindParams(st, params, kDb);
    int rc;
    // Rows are stepped through and discarded (for example from a RETURNING clause) until SQLite
    // reports done.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        raiseSqlite(db, rc, kDb);
    // Counts the rows of this statement only. syncTxDepth then notices when SQLite has no
    // transaction open while txDepth says one is.
    recordsAffected = sqlite3_changes64(db);
    syncTxDepth();
}

Recordset DatabaseImpl::openRecordset(const QString& source, const QList<Value>& params, int type,
                                      int options)
{
    // Reading statements run side by side: the open recordsets keep reading lazily, and only a write or
    // a transaction step settles them first (so a large list is not read whole to open another query).
    ensureOpen(kDb);
    QString sql = source.trimmed();
    // Example: "[Order Details]" loses its brackets and becomes SELECT * FROM [Order Details].
    if (isTableName(sql)) {
        QString name = sql;
        if (name.startsWith(QLatin1Char('[')))
            name = name.mid(1, name.size() - 2);
        sql = QStringLiteral("SELECT * FROM [%1]").arg(name);
    }
    // Table-type opens are served as dynasets. Any type other than the three remaining kinds
    // raises.
    if (type == dbOpenTable)
        type = dbOpenDynaset;
    if (type != dbOpenDynaset && type != dbOpenSnapshot && type != dbOpenForwardOnly)
        raise(ErrInvalidArgument, kDb);
    detail::SqlInfo info;
    QString translated = detail::translate(sql, &info);
    if (info.firstWord != QLatin1String("SELECT"))
        raise(ErrInvalidOperation, kDb);
    // A writable recordset needs a dynaset, no dbReadOnly option and a writable connection. Only
    // then, and only for a single-table query naming a known table, is the text translated again
    // with the third argument set, with the table's stored name as the base table.
    const bool wantWrite = type == dbOpenDynaset && !(options & dbReadOnly) && !readOnly;
    QString baseTable;
    if (wantWrite && info.singleTable) {
        if (const TableDef* t = findTable(info.table)) {
            baseTable = t->Name;
            translated = detail::translate(sql, &info, true);
        }
    }
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = translated.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        raiseSqlite(db, rc, kDb);
    }
    if (!st)
        raise(ErrQuerySyntax, kDb);
    // Rejects statements that would write, so only reading statements reach a recordset.
    if (!sqlite3_stmt_readonly(st)) {
        sqlite3_finalize(st);
        raise(ErrInvalidOperation, kDb);
    }
    // A bind error finalizes st here because no recordset holds it yet. Once start has it, this
    // function no longer finalizes it.
    try {
        bindParams(st, params, kDb);
    } catch (...) {
        sqlite3_finalize(st);
        throw;
    }
    auto r = std::make_shared<RecordsetImpl>(shared_from_this(), type);
    // pauseOnWrite applies only to snapshots opened with dbPauseOnWrite. Such a recordset stops
    // where it stands when settled, instead of reading its pending rows.
    r->pauseOnWrite = type == dbOpenSnapshot && (options & dbPauseOnWrite);
    r->start(st, !baseTable.isEmpty(), baseTable);
    return Recordset(r);
}

void DatabaseImpl::syncTxDepth()
{
    // Autocommit being on while txDepth > 0 means SQLite ended the transaction itself. The count
    // returns to 0, so the next begin issues a fresh BEGIN.
    if (txDepth > 0 && sqlite3_get_autocommit(db))
        txDepth = 0;
}

void DatabaseImpl::txPrepare()
{
    ensureOpen(kWs);
    settle();
    syncTxDepth();
}

void DatabaseImpl::begin()
{
    txPrepare();
    // Example: depth 0 runs BEGIN IMMEDIATE and becomes 1; a second begin runs SAVEPOINT dz_1 and
    // becomes 2. A read-only connection uses plain BEGIN instead.
    if (txDepth == 0)
        detail::exec(db, readOnly ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"), kWs);
    else
        detail::exec(db, QStringLiteral("SAVEPOINT dz_%1").arg(txDepth), kWs);
    ++txDepth;
}

void DatabaseImpl::commit()
{
    txPrepare();
    if (txDepth == 0)
        raise(ErrNoTransaction, kWs);
    // Savepoints are named after the depth they were opened at. At depth 2, commit releases dz_1
    // and leaves depth 1; at depth 1, it commits.
    if (txDepth == 1)
        detail::exec(db, QStringLiteral("COMMIT"), kWs);
    else
        detail::exec(db, QStringLiteral("RELEASE dz_%1").arg(txDepth - 1), kWs);
    --txDepth;
}

void DatabaseImpl::rollback()
{
    txPrepare();
    if (txDepth == 0)
        raise(ErrNoTransaction, kWs);
    // The journal forgets before the undo. At a nested depth, ROLLBACK TO keeps the savepoint
    // open, so RELEASE must follow to remove it.
    journal.forget();
    if (txDepth == 1)
        detail::exec(db, QStringLiteral("ROLLBACK"), kWs);
    else
        detail::exec(db, QStringLiteral("ROLLBACK TO dz_%1; RELEASE dz_%1").arg(txDepth - 1), kWs);
    --txDepth;
}

qint64 DatabaseImpl::reserveAutoNumber(const QString& table)
{
    ensureWritable(kDb);
    settle();
    // Opens its own immediate transaction only when none is active, and then commits the
    // reservation at once. Inside a caller's transaction, the counter change commits or rolls back
    // with it.
    const bool own = sqlite3_get_autocommit(db);
    if (own)
        detail::exec(db, QStringLiteral("BEGIN IMMEDIATE"), kDb);
    // The counters' rows change unseen by the journal's hook.
    const qint64 counted = sqlite3_total_changes64(db);
    try {
        const QString source = kDb;
        // fixed wraps a literal as the text builder m_own.use expects; each statement is kept
        // under its given key.
        auto fixed = [](const char* sql) { return [sql] { return QString::fromLatin1(sql); }; };
        qint64 next = 0;
        {
            // The UPDATE with RETURNING increments and reads in one step. If the table has no
            // counter row, next stays 0.
            Stmt s = m_own.use(
                db, "nextseq",
                fixed("UPDATE sqlite_sequence SET seq = seq + 1 WHERE name = ?1 RETURNING seq"), source);
            s.bind(1, table);
            if (s.step())
                next = s.int64(0);
        }
        // SQLite keeps the sequence at or above every row id once it has a row; before that, the rows decide.
        if (next == 0) {
            // Keyed per table because the text names the table. Example: rows with ids 1 to 7 and
            // no counter give next 8, which is stored, so the next call's UPDATE returns 9.
            Stmt m = m_own.use(
                db, "max:" + table.toUtf8(),
                [&] { return QStringLiteral("SELECT max(_rowid_) FROM %1").arg(detail::quoteName(table)); },
                source);
            next = (m.step() ? m.int64(0) : 0) + 1;
            Stmt i = m_own.use(db, "addseq", fixed("INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)"),
                               source);
            i.bind(1, table);
            i.bind(2, next);
            i.step();
        }
        // The rise in total changes, meaning the counter rows written above, is handed to the
        // journal as changes it did not see.
        journal.unseen(sqlite3_total_changes64(db) - counted);
        if (own)
            detail::exec(db, QStringLiteral("COMMIT"), kDb);
        return next;
    } catch (...) {
        // Rolls back only its own transaction, and only while SQLite still has it open; the error
        // then goes on to the caller.
        if (own && !sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

QString DatabaseImpl::property(const QString& name)
{
    // Returns a null string, not an error, when dzsys_props is absent or has no such name. It does
    // not check that the connection is open; its callers do.
    Stmt probe(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'dzsys_props'", kDb);
    if (!probe.step())
        return QString();
    Stmt s(db, "SELECT value FROM dzsys_props WHERE name = ?1", kDb);
    s.bind(1, name);
    return s.step() ? s.text(0) : QString();
}

void DatabaseImpl::setProperty(const QString& name, const QString& value)
{
    ensureWritable(kDb);
    settle();
    // A null value deletes the row. The public SetProperty never passes null, so deletion comes
    // only from NewPassword removing the password.
    if (value.isNull()) {
        Stmt s(db, "DELETE FROM dzsys_props WHERE name = ?1", kDb);
        s.bind(1, name);
        s.step();
    } else {
        Stmt s(db, "INSERT OR REPLACE INTO dzsys_props (name, value) VALUES (?1, ?2)", kDb);
        s.bind(1, name);
        s.bind(2, value);
        s.step();
    }
}

void DatabaseImpl::close()
{
    // Closes the recordsets, finalizes every cached statement and detaches the journal before the
    // connection itself closes. An open transaction is rolled back explicitly.
    const std::vector<RecordsetImpl*> list = recordsets;
    for (RecordsetImpl* r : list)
        r->close();
    recordsets.clear();
    m_own.clear();
    for (sqlite3_stmt* st : std::as_const(m_statements))
        sqlite3_finalize(st);
    m_statements.clear();
    journal.detach();
    if (db) {
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        // A log SQLite cannot remove on its last close (another login's, in a folder with the sticky bit)
        // is emptied once written into the file, so that nothing left beside it looks like a session that
        // ended otherwise. Readers of other connections are not waited for: they empty it at their close.
        if (!readOnly && detail::unremovableHere(path + QStringLiteral("-wal"))) {
            // A busy timeout of 0 makes the truncating checkpoint fail at once rather than wait
            // while another connection reads; that failure is ignored.
            sqlite3_busy_timeout(db, 0);
            IgnoreErrors("a log still read elsewhere is emptied by the last connection to close",
                         [&] { detail::exec(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), kDb); });
        }
        sqlite3_close_v2(db);
        db = nullptr;
    }
    reading.reset(); // after the connection that read through it
    txDepth = 0;
    // The file lock is held until both the connection and the file reading are gone.
    lock.release();
}

// ---------------------------------------------------------------------------------------------------
// Database

DatabaseImpl& Database::d() const
{
    // Every accessor passes through here, so a Nothing handle raises ErrObjectInvalid. IsOpen and
    // Close test m_d themselves and never raise.
    if (!m_d)
        raise(ErrObjectInvalid, kDb);
    return *m_d;
}

bool Database::IsOpen() const
{
    return m_d && m_d->isOpen();
}

void Database::Close()
{
    if (m_d)
        m_d->close();
}

QString Database::Name() const
{
    return d().path;
}

bool Database::Exclusive() const
{
    return d().exclusive;
}

bool Database::ReadOnly() const
{
    return d().readOnly;
}

void Database::Execute(const QString& sql, RecordsetOptionEnum options)
{
    Execute(sql, QList<jet::Value>(), options);
}

void Database::Execute(const QString& sql, const QList<jet::Value>& params, int)
{
    // The options argument is not used.
    d().execute(sql, params);
}

qint64 Database::RecordsAffected() const
{
    return d().recordsAffected;
}

Recordset Database::OpenRecordset(const QString& source, RecordsetTypeEnum type, int options)
{
    return d().openRecordset(source, {}, type, options);
}

Recordset Database::OpenRecordset(const QString& sql, const QList<jet::Value>& params, int type, int options)
{
    return d().openRecordset(sql, params, type, options);
}

jet::TableDefs Database::TableDefs() const
{
    return jet::TableDefs(d().tableDefs());
}

void Database::NewPassword(const QString& oldPassword, const QString& newPassword)
{
    DatabaseImpl& i = d();
    i.ensureWritable(kDb);
    if (!i.exclusive)
        raise(ErrPasswordNeedsExclusive, kDb);
    const QString stored = i.property(QStringLiteral("pwd"));
    // A file with no stored password accepts only an empty old password. Checking against a stored
    // hash is left to requirePassword.
    if (stored.isEmpty() && !oldPassword.isEmpty())
        raise(ErrWrongPassword, kDb);
    detail::requirePassword(oldPassword, stored, kDb);
    // An empty new password passes a null string, which setProperty treats as deleting the row.
    i.setProperty(QStringLiteral("pwd"),
                  newPassword.isEmpty() ? QString() : detail::hashPassword(newPassword));
}

bool Database::HasPassword() const
{
    DatabaseImpl& i = d();
    i.ensureOpen(kDb);
    return !i.property(QStringLiteral("pwd")).isEmpty();
}

namespace {

// Runs f inside a savepoint of the connection; undoes it on failure.
template <typename F> void atomically(DatabaseImpl& i, F f)
{
    i.ensureWritable(kDb);
    i.settle();
    // SAVEPOINT works both inside a caller's transaction and alone, where it acts as its own
    // transaction.
    detail::exec(i.db, QStringLiteral("SAVEPOINT dz_schema"), kDb);
    try {
        f();
        detail::exec(i.db, QStringLiteral("RELEASE dz_schema"), kDb);
    } catch (...) {
        i.journal.forget();
        // The undo runs through sqlite3_exec with its result ignored, so the original error is
        // what is rethrown. The schema cache is marked stale on both paths.
        sqlite3_exec(i.db, "ROLLBACK TO dz_schema; RELEASE dz_schema", nullptr, nullptr, nullptr);
        i.invalidateSchema();
        throw;
    }
    i.invalidateSchema();
}

void rebuildTable(DatabaseImpl& i, const TableDef& oldDef, const TableDef& newDef)
{
    // Example: table Orders is rebuilt through a new table Orders__dz_new.
    const QString tmp = newDef.Name + QStringLiteral("__dz_new");
    qint64 seq = -1;
    {
        Stmt s(i.db, "SELECT seq FROM sqlite_sequence WHERE name = ?1", kDb);
        s.bind(1, oldDef.Name);
        // If reading the old counter fails (for instance, when no sqlite_sequence table exists
        // yet), seq stays -1 and no counter is restored.
        try {
            if (s.step())
                seq = s.int64(0);
        } catch (const DzError&) {
            ErrIgnore("rebuilding a table: no AutoNumber counter to keep");
        }
    }
    detail::exec(i.db, detail::createTableSql(newDef, tmp), kDb);
    QStringList common;
    // Only fields present in both descriptions have their data copied; data of fields left out of
    // the new description is not carried over.
    for (const FieldDef& f : newDef.Fields) {
        if (oldDef.findField(f.Name))
            common << detail::quoteName(f.Name);
    }
    if (!common.isEmpty()) {
        const QString list = common.join(QStringLiteral(", "));
        detail::exec(i.db,
                     QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                         .arg(detail::quoteName(tmp), list, detail::quoteName(oldDef.Name)),
                     kDb);
    }
    // Dropping the old table also drops its indexes and triggers, so both are created again below
    // for the new description.
    detail::exec(i.db, QStringLiteral("DROP TABLE %1").arg(detail::quoteName(oldDef.Name)), kDb);
    detail::exec(i.db,
                 QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                     .arg(detail::quoteName(tmp), detail::quoteName(newDef.Name)),
                 kDb);
    // max keeps the counter from going back: an old counter of 120 with copied ids up to 100 stays
    // at 120.
    if (seq >= 0) {
        Stmt u(i.db, "UPDATE sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1", kDb);
        u.bind(1, newDef.Name);
        u.bind(2, seq);
        try {
            u.step();
        } catch (const DzError&) {
            ErrIgnore("rebuilding a table: the AutoNumber counter starts again from the rows");
        }
    }
    detail::createTableIndexes(i.db, newDef);
    detail::createYesNoTriggers(i.db, newDef);
    // Field metadata is deleted under the old name and written again for the new description.
    detail::deleteFieldMetadata(i.db, oldDef.Name);
    detail::writeFieldMetadata(i.db, newDef);
}

} // namespace

void Database::CreateTable(const TableDef& table)
{
    DatabaseImpl& i = d();
    i.ensureWritable(kDb);
    detail::validateTableDef(table);
    // The existence check ignores case, like findTable.
    if (i.findTable(table.Name))
        raise(ErrTableExists, kDb, table.Name);
    atomically(i, [&] {
        detail::exec(i.db, detail::createTableSql(table), kDb);
        detail::createTableIndexes(i.db, table);
        detail::createYesNoTriggers(i.db, table);
        detail::writeFieldMetadata(i.db, table);
    });
}

void Database::AlterTable(const TableDef& table)
{
    DatabaseImpl& i = d();
    i.ensureWritable(kDb);
    detail::validateTableDef(table);
    const TableDef* old = i.findTable(table.Name);
    if (!old)
        raise(ErrTableNotFound, kDb, table.Name);
    // Copied because old points into the cached list, which a reread after the schema change
    // replaces.
    const TableDef oldDef = *old;
    atomically(i, [&] { rebuildTable(i, oldDef, table); });
}

void Database::AddField(const QString& table, const FieldDef& field)
{
    DatabaseImpl& i = d();
    i.ensureWritable(kDb);
    const TableDef* old = i.findTable(table);
    if (!old)
        raise(ErrTableNotFound, kDb, table);
    if (old->findField(field.Name))
        raise(ErrFieldDefinedTwice, kDb, field.Name);
    const TableDef oldDef = *old;
    TableDef newDef = oldDef;
    newDef.Fields.append(field);
    detail::validateTableDef(newDef);
    // ADD COLUMN is used unless the field is an AutoNumber or is Required without a default; a
    // blank default counts as none, since "  " trims to empty. Those two cases take a full
    // rebuild.
    const bool simple = !field.AutoIncrement && !(field.Required && field.DefaultValue.trimmed().isEmpty());
    atomically(i, [&] {
        if (simple) {
            detail::exec(
                i.db,
                QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                    .arg(detail::quoteName(oldDef.Name), detail::columnSql(oldDef.Name, field, false)),
                kDb);
            // Triggers and metadata are written for the whole new description, not only for the
            // added field.
            detail::createYesNoTriggers(i.db, newDef);
            detail::writeFieldMetadata(i.db, newDef);
        } else {
            rebuildTable(i, oldDef, newDef);
        }
    });
}

void Database::DeleteTable(const QString& table)
{
    DatabaseImpl& i = d();
    i.ensureWritable(kDb);
    const TableDef* t = i.findTable(table);
    if (!t)
        raise(ErrItemNotFound, kDb);
    const QString name = t->Name;
    atomically(i, [&] {
        detail::exec(i.db, QStringLiteral("DROP TABLE %1").arg(detail::quoteName(name)), kDb);
        detail::deleteFieldMetadata(i.db, name);
    });
}

void Database::CreateIndex(const QString& table, const IndexDef& index)
{
    DatabaseImpl& i = d();
    i.ensureWritable(kDb);
    const TableDef* t = i.findTable(table);
    if (!t)
        raise(ErrTableNotFound, kDb, table);
    for (const IndexDef& existing : t->Indexes) {
        if (existing.Name.compare(index.Name, Qt::CaseInsensitive) == 0)
            raise(ErrIndexExists, kDb, t->Name, index.Name);
    }
    // The new index is validated alone against the table's fields, with Primary forced off so it
    // is checked as a secondary index.
    TableDef check = *t;
    check.Indexes = {index};
    check.Indexes.first().Primary = false;
    detail::validateTableDef(check);
    const QString name = t->Name;
    atomically(i, [&] { detail::exec(i.db, detail::createIndexSql(name, index), kDb); });
}

void Database::DeleteIndex(const QString& table, const QString& index)
{
    DatabaseImpl& i = d();
    i.ensureWritable(kDb);
    const TableDef* t = i.findTable(table);
    if (!t)
        raise(ErrTableNotFound, kDb, table);
    const QString name = t->Name;
    bool found = false;
    for (const IndexDef& existing : t->Indexes) {
        // Primary indexes are never matched here, so this call cannot delete them.
        if (existing.Name.compare(index, Qt::CaseInsensitive) == 0 && !existing.Primary)
            found = true;
    }
    if (!found)
        raise(ErrItemNotFound, kDb);
    atomically(i, [&] {
        Stmt s(i.db, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1", kDb);
        s.bind(1, name);
        QString sqlName;
        while (s.step()) {
            const QString n = s.text(0);
            // The SQLite name may be either "table:index" or the plain index name, compared
            // without case, and the last match wins. Example: index ByDate of Orders matches
            // "Orders:ByDate" or "ByDate".
            if (n.compare(name + QLatin1Char(':') + index, Qt::CaseInsensitive) == 0 ||
                n.compare(index, Qt::CaseInsensitive) == 0)
                sqlName = n;
        }
        if (sqlName.isEmpty())
            raise(ErrItemNotFound, kDb);
        detail::exec(i.db, QStringLiteral("DROP INDEX %1").arg(detail::quoteName(sqlName)), kDb);
    });
}

QString Database::Property(const QString& name) const
{
    DatabaseImpl& i = d();
    i.ensureOpen(kDb);
    // The password property reads as a null string in any letter case, so the stored hash cannot
    // be read through this call.
    if (name.compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0)
        return QString();
    return i.property(name);
}

void Database::SetProperty(const QString& name, const QString& value)
{
    DatabaseImpl& i = d();
    if (name.trimmed().isEmpty() || name.compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0)
        raise(ErrInvalidArgument, kDb);
    // A null value is stored as an empty string, so this call always writes a row and never
    // deletes one.
    i.setProperty(name, value.isNull() ? QStringLiteral("") : value);
}

} // namespace jet
