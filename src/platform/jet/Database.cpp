/*
 * Gives every member of jet::Database a body that throws DzError with code 3251, a fixed message
 * and the source "DAO", so no call on this type returns normally or touches a database. Callers
 * see each outcome only through that exception: queries, schema changes, password and property
 * calls all fail the same way. No state is kept between calls and no call order is required.
 * Arguments are never read, so empty, null or malformed input changes nothing.
 */
#include "Database.h"

#include "DzError.h"

namespace jet {

// Even this status query throws rather than reporting false, so code that checks IsOpen before
// Close gets the exception at the check.
bool Database::IsOpen() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

// Close throws as well, so cleanup code that calls it must catch DzError itself.
void Database::Close()
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

QString Database::Name() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

bool Database::Exclusive() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

bool Database::ReadOnly() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

// Both Execute overloads throw before reading sql, params or options, so RecordsAffected never has
// a count to report.
void Database::Execute(const QString& sql, int options)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Database::Execute(const QString& sql, const QList<jet::Value>& params, int options)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

qint64 Database::RecordsAffected() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

// Neither overload builds a Recordset; the exception takes the place of the return value, so no
// Recordset exists for the caller to close.
Recordset Database::OpenRecordset(const QString& source, int type, int options)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

Recordset Database::OpenRecordset(const QString& sql, const QList<jet::Value>& params, int type, int options)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

jet::TableDefs Database::TableDefs() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

// Throws before comparing oldPassword, so a wrong old password and a right one fail identically.
void Database::NewPassword(const QString& oldPassword, const QString& newPassword)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

bool Database::HasPassword() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

// Each schema call throws before using the table or index it is given, so a sequence of them stops
// at the first call and this code applies none of the changes.
void Database::CreateTable(const TableDef& table)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Database::AlterTable(const TableDef& table)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Database::AddField(const QString& table, const FieldDef& field)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Database::DeleteTable(const QString& table)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Database::CreateIndex(const QString& table, const IndexDef& index)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Database::DeleteIndex(const QString& table, const QString& index)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

// Throws for any name, present or not, so there is no empty-string fallback to rely on.
QString Database::Property(const QString& name) const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Database::SetProperty(const QString& name, const QString& value)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

// This accessor throws too, so any member routed through d() fails with the same exception.
DatabaseImpl& Database::d() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

} // namespace jet
