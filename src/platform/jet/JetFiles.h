#pragma once

#include <QString>

// File steps of the engine: new files are written beside their target, synced and then moved in.
namespace jet::detail {

// A new empty file in the target's folder, named ".<target>.~dz~XXXXXX.<kind>" (the names the sweep of
// leftovers knows), with the permissions of modeFrom (when it exists) or the usual ones for a new file.
QString tempFileBeside(const QString& target, const QString& modeFrom = QString(),
                       const QString& kind = QStringLiteral("tmp"));
// The SQLite URI that reads a file without writing to it or beside it (open with SQLITE_OPEN_READONLY and
// SQLITE_OPEN_URI): a hot rollback journal is neither applied nor removed (SQLite refuses the read), a
// write-ahead log is read without checkpoint through its shared memory read-only, and a file in
// write-ahead log mode without both is read as immutable (as the file stands), so that none is made.
QByteArray untouchedUri(const QString& path);
// The first 20 bytes of a database file give the file format's write and read versions as SQLite writes
// them (1 or 2 each); a file with other values is not opened for writing.
bool headerVersionsKnown(const QByteArray& head);
// A temporary file of this layer's: a regular file, empty or a database carrying the layer's metadata.
bool ownTemporary(const QString& path);
// fsync of a file or a folder.
void syncPath(const QString& path);
// Syncs temp and moves it to target: replacing (rename) or only when target does not exist (3204).
void installNew(const QString& temp, const QString& target, bool replace);
// Writes a new empty database file (3204 when it exists).
void createDatabaseFile(const QString& path, const QString& password);

} // namespace jet::detail
