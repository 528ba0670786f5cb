#pragma once

#include <QByteArray>
#include <QString>

// Reading a database without writing to it or beside it.
namespace jet::detail {

// The SQLite URI that reads a file without writing to it or beside it (open with SQLITE_OPEN_READONLY and
// SQLITE_OPEN_URI): a hot rollback journal is neither applied nor removed (SQLite refuses the read), a
// write-ahead log is read without checkpoint through its shared memory read-only, and a file in
// write-ahead log mode without both is read as immutable (as the file stands), so that none is made.
QByteArray untouchedUri(const QString& path);

// The first 20 bytes of a database file give the file format's write and read versions as SQLite writes
// them (1 or 2 each); a file with other values is not opened for writing.
bool headerVersionsKnown(const QByteArray& head);

} // namespace jet::detail
