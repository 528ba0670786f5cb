#pragma once

#include <QString>

// File steps of the engine: new files are written beside their target, synced and then moved in.
namespace jet::detail {

// A new empty file in the target's folder, with the permissions of modeFrom (when it exists) or the
// usual ones for a new file.
QString tempFileBeside(const QString& target, const QString& modeFrom = QString());
// fsync of a file or a folder.
void syncPath(const QString& path);
// Syncs temp and moves it to target: replacing (rename) or only when target does not exist (3204).
void installNew(const QString& temp, const QString& target, bool replace);
// Writes a new empty database file (3204 when it exists).
void createDatabaseFile(const QString& path, const QString& password);

} // namespace jet::detail
