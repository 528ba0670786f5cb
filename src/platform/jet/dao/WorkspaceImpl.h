/*
 * A named workspace with a level that refers to its databases through weak pointers, owning none.
 */
#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace jet {

class DatabaseImpl;

class WorkspaceImpl
{
public:
    QString name;
    int level = 0;
    std::vector<std::weak_ptr<DatabaseImpl>> databases;

    std::vector<std::shared_ptr<DatabaseImpl>> openDatabases();
};

} // namespace jet
