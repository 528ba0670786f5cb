/*
 * Workspace methods work on a shared WorkspaceImpl, reached through d(), which raises when the
 * workspace is Nothing. Opened databases are recorded as weak pointers, and openDatabases returns
 * the live open ones while dropping the rest from the list. The workspace counts transaction
 * levels in level, and each database has its own txDepth; begin, commit and rollback touch only
 * the databases whose depth equals the current level, then move level up or down by one.
 */
#include "Workspace.h"

#include "DatabaseImpl.h"
#include "DzError.h"
#include "JetErrors.h"
#include "WorkspaceImpl.h"

#include "JetErrorNumbers.h"
#include "JetMaintenance.h"

namespace jet {

namespace {
const QString kWs = QStringLiteral("DAO.Workspace");
}

std::vector<std::shared_ptr<DatabaseImpl>> WorkspaceImpl::openDatabases()
{
    std::vector<std::shared_ptr<DatabaseImpl>> out;
    // Only weak references to open databases are kept, so closed or released ones leave the list
    // here.
    std::vector<std::weak_ptr<DatabaseImpl>> keep;
    for (const auto& w : databases) {
        if (auto d = w.lock(); d && d->isOpen()) {
            out.push_back(d);
            keep.push_back(w);
        }
    }
    databases = keep;
    return out;
}

WorkspaceImpl& Workspace::d() const
{
    if (!m_d)
        raise(ErrObjectInvalid, kWs);
    return *m_d;
}

QString Workspace::Name() const
{
    return d().name;
}

Database Workspace::OpenDatabase(const QString& path, bool exclusive, bool readOnly, const QString& password)
{
    WorkspaceImpl& w = d();
    auto db = DatabaseImpl::open(path, exclusive, readOnly, password);
    db->workspace = m_d;
    w.databases.push_back(db);
    return Database(db);
}

Database Workspace::InspectDatabase(const QString& path, const QString& password)
{
    WorkspaceImpl& w = d();
    auto db = DatabaseImpl::open(path, false, true, password, true);
    db->workspace = m_d;
    w.databases.push_back(db);
    return Database(db);
}

Database Workspace::CreateDatabase(const QString& path, const QString& password)
{
    detail::createDatabaseFile(path, password);
    return OpenDatabase(path, false, false, password);
}

void Workspace::BeginTrans()
{
    WorkspaceImpl& w = d();
    const auto dbs = w.openDatabases();
    std::vector<std::shared_ptr<DatabaseImpl>> begun;
    // If one begin fails, the databases already begun are rolled back and the first exception is
    // rethrown; level is left unchanged.
    try {
        for (const auto& db : dbs) {
            if (db->txDepth == w.level) {
                db->begin();
                begun.push_back(db);
            }
        }
    } catch (...) {
        for (const auto& db : begun) {
            try {
                db->rollback();
            } catch (const DzError&) {
                ErrIgnore("begin failed: undoing the databases already begun; the first error is raised");
            }
        }
        throw;
    }
    // level rises only after every matching database has begun.
    ++w.level;
}

void Workspace::CommitTrans()
{
    WorkspaceImpl& w = d();
    if (w.level == 0)
        raise(ErrNoTransaction, kWs);
    for (const auto& db : w.openDatabases()) {
        if (db->txDepth == w.level)
            db->commit();
    }
    --w.level;
}

void Workspace::Rollback()
{
    WorkspaceImpl& w = d();
    if (w.level == 0)
        raise(ErrNoTransaction, kWs);
    for (const auto& db : w.openDatabases()) {
        if (db->txDepth == w.level)
            db->rollback();
    }
    --w.level;
}

int Workspace::TransactionLevel() const
{
    return d().level;
}

QList<Database> Workspace::Databases() const
{
    QList<Database> out;
    for (const auto& db : d().openDatabases())
        out.append(Database(db));
    return out;
}

void Workspace::Close()
{
    WorkspaceImpl& w = d();
    for (const auto& db : w.openDatabases())
        db->close();
    // The list is emptied and level reset to 0 after the databases are closed.
    w.databases.clear();
    w.level = 0;
}

} // namespace jet
