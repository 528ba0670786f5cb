/*
 * Every Workspace member shown throws DzError 3251 with source "DAO" and never returns, so no
 * workspace feature (opening or creating databases, transactions, listing databases, closing) is
 * available through this class. Callers that touch a Workspace must be ready to catch DzError.
 */
#include "Workspace.h"

#include "DzError.h"

namespace jet {

QString Workspace::Name() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

// The arguments are never read; the call throws before anything is opened or created.
Database Workspace::OpenDatabase(const QString& path, bool exclusive, bool readOnly, const QString& password)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

Database Workspace::CreateDatabase(const QString& path, const QString& password)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Workspace::BeginTrans()
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Workspace::CommitTrans()
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Workspace::Rollback()
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

int Workspace::TransactionLevel() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

QList<Database> Workspace::Databases() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Workspace::Close()
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

// Even the accessor to the implementation throws, so no WorkspaceImpl reference is ever handed out
// and members cannot reach one through it.
WorkspaceImpl& Workspace::d() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

} // namespace jet
