#pragma once

#include <QtGlobal>

#include <sqlite3.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Reading a file's bytes at an offset: the one reader of a database's blocks, from a descriptor or from
// SQLite's own file of the database.
namespace jet::detail {

// Reads size bytes at offset into a buffer (those past the end as zeros); false on an error of the read.
using BlockReader = std::function<bool(char* buffer, qint64 size, qint64 offset)>;

// Reads up to size bytes at offset of the file open on fd, read again where a signal interrupts it or it
// returns fewer: the bytes read (fewer only at the file's end), -1 on an error.
qint64 readAt(int fd, char* buffer, qint64 size, qint64 offset);
// readAt, the bytes past the file's end zeros: false on an error.
bool readPadded(int fd, char* buffer, qint64 size, qint64 offset);
// The same through SQLite's own file of a database.
bool readPadded(sqlite3_file* file, char* buffer, qint64 size, qint64 offset);

// A database file opened again for reading through SQLite's own VFS (the "unix" one where none is given),
// which keeps the locks this process's connections hold on the file when it closes (a descriptor of the
// file closed by hand would drop them; openKeepingLocks knows only this layer's own locks); opened at its
// first use. Usable on any thread.
class DatabaseReader
{
public:
    DatabaseReader(sqlite3_vfs* vfs, const char* path);
    ~DatabaseReader();
    DatabaseReader(const DatabaseReader&) = delete;
    DatabaseReader& operator=(const DatabaseReader&) = delete;

    bool isOpen();
    // The file's size; negative when not known.
    sqlite3_int64 size();
    // Reads the file's bytes (those past its end as zeros).
    BlockReader reader();

private:
    sqlite3_file* file() { return reinterpret_cast<sqlite3_file*>(m_file.data()); }
    sqlite3_vfs* m_vfs;
    std::string m_path;
    std::vector<std::max_align_t> m_file;
    bool m_tried = false;
    bool m_open = false;
};

} // namespace jet::detail
