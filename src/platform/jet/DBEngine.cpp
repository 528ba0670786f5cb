#include "DBEngine.h"

#include "DzError.h"

namespace jet {

Workspace DBEngine::CreateWorkspace(const QString& name)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

Workspace DBEngine::DefaultWorkspace()
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

Database DBEngine::OpenDatabase(const QString& path, bool exclusive, bool readOnly, const QString& password)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

Database DBEngine::CreateDatabase(const QString& path, const QString& password)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void DBEngine::CompactDatabase(const QString& source, const QString& destination, const QString& password)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void DBEngine::RepairDatabase(const QString& path)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void DBEngine::CopyDatabase(const QString& source, const QString& destination)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

bool DBEngine::IsDatabaseFile(const QString& path)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

} // namespace jet
