#pragma once

#include "FieldDef.h"
#include "IndexDef.h"
#include "JetConstants.h"
#include "Recordset.h"
#include "TableDef.h"
#include "TableDefs.h"
#include "Value.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace jet {

class DatabaseImpl;
class Workspace;

// An open database file. Every SQL text is Jet SQL and passes the translator (see JetSql.h); values go
// in as bound parameters: each '?' outside string literals takes the next value of params.
// A default-constructed Database is Nothing; copies share the same connection.
// Errors are DzError with Jet numbers and the source "DAO.Database".
class Database
{
public:
    Database() = default;

    bool isNothing() const { return !m_d; }
    explicit operator bool() const { return bool(m_d); }
    bool IsOpen() const;
    // Closes the recordsets opened on it, rolls back its open transaction, releases the file lock.
    void Close();

    QString Name() const; // the full path
    bool Exclusive() const;
    bool ReadOnly() const;
    bool Updatable() const { return !ReadOnly(); }

    // Reads every page of the file as SQLite's quick check of the whole file does (every tree, the freelist,
    // no page reached twice), for at most budgetMs milliseconds (below 0 no limit), telling on this thread
    // progress(pages read, pages in the file) while it works (progress must not use this database):
    // raises 3049 naming the file when a page is damaged. False when the check stopped at its budget or
    // met a lock before it was done: the file is then neither found sound nor damaged.
    bool CheckPages(int budgetMs, const std::function<void(int, int)>& progress = {}) const;
    // The mark of a reason to check the file whole (1 to 65535; 0 none), kept in the file's header so that
    // it goes with the file through every copy, name and link; read through the file's log as SQLite reads
    // it. Setting it raises what a write of the file raises (3027 on a read-only open).
    int CheckMark() const;
    void SetCheckMark(int mark);

    // Runs an action query (INSERT, UPDATE, DELETE, DDL). A statement either succeeds whole or fails
    // whole; dbFailOnError is accepted for compatibility (errors are always raised). The option and type
    // parameters take the enumerations, so that Execute(sql, {value}) always means parameters.
    void Execute(const QString& sql, RecordsetOptionEnum options = RecordsetOptionEnum(0));
    void Execute(const QString& sql, const QList<jet::Value>& params, int options = 0);
    qint64 RecordsAffected() const;

    // Opens a recordset on a SELECT text or a table name. type: dbOpenDynaset (default),
    // dbOpenSnapshot, dbOpenForwardOnly, dbOpenTable; options: dbReadOnly.
    Recordset OpenRecordset(const QString& source, RecordsetTypeEnum type = dbOpenDynaset, int options = 0);
    Recordset OpenRecordset(const QString& sql, const QList<jet::Value>& params, int type = dbOpenDynaset,
                            int options = 0);

    // Table descriptions with the metadata kept in the file.
    jet::TableDefs TableDefs() const;

    // Changes the database password; the database must be open exclusively (3621 otherwise), the old
    // password must match (3031). An empty new password removes the protection.
    void NewPassword(const QString& oldPassword, const QString& newPassword);
    bool HasPassword() const;

    // Structure. Each call is atomic. CreateTable writes the table, its indexes and its field metadata
    // (3010 when the table exists, 3191 for a repeated field name). AlterTable rebuilds a table to a new
    // description, keeping the data of fields whose names stay (refused with the rule's error when kept
    // data breaks the new rules). AddField appends one field.
    void CreateTable(const TableDef& table);
    void AlterTable(const TableDef& table);
    void AddField(const QString& table, const FieldDef& field);
    void DeleteTable(const QString& table);
    void CreateIndex(const QString& table, const IndexDef& index);
    void DeleteIndex(const QString& table, const QString& index);

    // Named database properties kept in "dzsys_props" (free text; the password hash is not reachable).
    QString Property(const QString& name) const;
    void SetProperty(const QString& name, const QString& value);

    bool operator==(const Database& o) const { return m_d == o.m_d; }

private:
    friend class Workspace;
    friend class DatabaseImpl;
    explicit Database(std::shared_ptr<DatabaseImpl> d) : m_d(std::move(d)) {}
    DatabaseImpl& d() const;

    std::shared_ptr<DatabaseImpl> m_d;
};

} // namespace jet
