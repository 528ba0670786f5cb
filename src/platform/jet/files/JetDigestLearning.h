#pragma once

#include "JetContentDigest.h"

#include <QString>

#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

// When the digest of a register's content is known, and how it is learned (JetLogOrigin.h). A digest is
// known only with a witness that the content did not change since it was taken (JetDigestStore.h); never
// on size and time alone. A register whose digest is not known learns it where its whole file is read or
// written anyway (a copy, compaction, the repair, the check of its pages, the judgement of a log by its
// content), at its first write of a session in the background (once per file and process, at the lowest
// I/O priority), and at a write of the file that needs it first (waiting for the reader, hurried).
namespace jet::detail {

struct FileState;

// A database file opened again for reading through SQLite's own VFS (the "unix" one where none is given),
// which keeps the locks this process holds on the file when it closes (a descriptor of the file closed by
// hand would drop them); opened at its first use. Usable on any thread.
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

// The digest of the file's content as st gives it, where it is known with a witness: the record's file line
// (line, when given) naming the file exactly as it is, or what this login learned or left of it.
std::optional<ContentDigest> knownDigest(const FileState* line, const char* path, const struct stat& st);

// The status of the file at path taken where a write from now on would show in it (the file system takes
// its times from a coarse clock, and a write within the tick of the last one keeps them); false where there
// is no file.
bool settledStat(const char* path, struct stat& st);
// Keeps digest (of the file read whole after before was taken) where the file is still as before gives it.
void keepIfUnchanged(const char* path, const struct stat& before, const ContentDigest& digest);

// The digest of the file at path (st its status before) read whole now through read (size bytes); kept
// where the file did not change while it was read, none where it did or a read failed.
std::optional<ContentDigest> learnDigest(const char* path, const struct stat& st, const BlockReader& read,
                                         qint64 size);
// The same for a file a route read or wrote whole under its lock: nothing is read where the digest is known.
void learnDigestOf(const QString& path);

// Starts the reader that learns the file's digest in the background, where it is not known and no reader
// of this process learns it.
void learnInBackground(const char* path);
// The background reader of the file as st gives it hurried and waited for: the digest it learned of that
// content; none where no reader of this process learns it or it could not.
std::optional<ContentDigest> awaitLearning(const struct stat& st);

} // namespace jet::detail
