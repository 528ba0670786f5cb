#pragma once

#include "Database.h"

#include <QList>
#include <QString>

#include <memory>

namespace jet {

class WorkspaceImpl;

// A session: opens databases and frames transactions over all of them. Transactions nest (savepoints);
// CommitTrans and Rollback act on the innermost one (3034 with none open). Source "DAO.Workspace".
class Workspace
{
public:
    Workspace() = default; // Nothing; use DBEngine::CreateWorkspace

    bool isNothing() const { return !m_d; }
    explicit operator bool() const { return bool(m_d); }

    QString Name() const;

    // Opens a database file. The file is locked for this use: shared, or exclusive when exclusive is
    // true. Errors: 3024 no such file, 3045 the file is held exclusively elsewhere (or, for an exclusive
    // open, is in use), 3031 wrong password, 3343 not a database, 3996 a file the user may only read
    // opened for writing, 3991 (naming the folder) a folder where SQLite's log cannot be made opened for
    // writing, 3994 a log beside the file that could not be moved aside or rolled back (opened read-only,
    // the file is read as it stands without it, or through a hot journal as SQLite reads it). A file without
    // a password opens whatever password is given.
    Database OpenDatabase(const QString& path, bool exclusive = false, bool readOnly = false,
                          const QString& password = QString());
    // Opens, read-only, a file not yet known to be this program's. Its logs are settled first, as on
    // every route (JetSideLogs.h): a -journal or -wal of this layer that belongs to the file is applied (a
    // hot journal rolled back into the file), one that does not is moved aside under its own name, and
    // another program's is left where it is. SQLite then writes nothing to the file or beside it (no
    // checkpoint, no journal or shared-memory file made); a file with an interrupted transaction of
    // another program is refused with 3051 and left as it is. For short reads only: the file is read
    // without watching for writers.
    Database InspectDatabase(const QString& path, const QString& password = QString());
    // Creates a new database file (3204 when the file exists) and opens it.
    Database CreateDatabase(const QString& path, const QString& password = QString());

    void BeginTrans();
    void CommitTrans();
    void Rollback();
    int TransactionLevel() const; // 0 outside a transaction

    QList<Database> Databases() const; // the open ones
    void Close();                      // rolls back open transactions, closes the databases

private:
    friend class DBEngine;
    friend class DatabaseImpl;
    explicit Workspace(std::shared_ptr<WorkspaceImpl> d) : m_d(std::move(d)) {}
    WorkspaceImpl& d() const;

    std::shared_ptr<WorkspaceImpl> m_d;
};

} // namespace jet
