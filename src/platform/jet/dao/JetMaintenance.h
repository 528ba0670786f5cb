#pragma once

#include <QString>

#include <initializer_list>

struct sqlite3;

namespace jet::detail {

// A connection used by maintenance (the caller holds the file lock).
class RawDb
{
public:
    RawDb() = default;
    ~RawDb() { close(); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void open(const QString& path, bool create);
    // Reads the file as it stands: no journal beside it is applied, nothing is made or written.
    void openAsItStands(const QString& path);
    // Reads the file through its log and the log's shared memory where both are there, without writing
    // or making anything beside it (detail::untouchedUri); else as it stands.
    void openUntouched(const QString& path);
    void close();
    sqlite3* db = nullptr;
};

// The files SQLite keeps beside a database: they belong to it as it stands.
constexpr const char* kJournals[] = {"-wal", "-shm", "-journal"};

// What the name of the original a repair keeps beside the file says after the file's base name.
inline const QString kKeptOriginal = QStringLiteral(" przed naprawą");

// A file the repair takes: one with the database header, or one whose magic string is damaged but whose
// page 1 the page reader reads whole.
void requireRepairableFile(const QString& path);
// Reads the schema so that a damaged or foreign file shows itself (3343 / 3049).
void probe(sqlite3* db, const QString& path);
// A temporary file with every journal SQLite may have left beside it.
void removeTemp(const QString& temp);
// Files can be made in the folders of the paths given (for the effective user: a folder of others, a
// read-only disk).
void requireWritableFolders(std::initializer_list<QString> paths);

// A file under a temporary's name that is this layer's by its content: empty, its start still zero (killed
// before its first page was written), or beginning as the files of SQLite that this layer copies do (a
// database, a write-ahead log, a rollback journal, a log's shared memory) or as a lock file of this layer,
// however much of it was written; a regular file of this user's. Whether SQLite can read it does not matter.
bool ownTemporary(const QString& path);

// Gives the whole temp its owner, group and permissions (giveRights: those of rightsFrom; by default those of
// the file it replaces, else the usual ones for a new file), syncs it and moves it to target: replacing
// (rename) or only when target does not exist (3204).
void installNew(const QString& temp, const QString& target, bool replace,
                const QString& rightsFrom = QString());

// Writes a new empty database file (3204 when it exists).
void createDatabaseFile(const QString& path, const QString& password);

} // namespace jet::detail
