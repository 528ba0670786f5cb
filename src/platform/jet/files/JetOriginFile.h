#pragma once

// One file SQLite opened through the origin VFS, and the record of its writes (JetOriginWrites.cpp) that
// the VFS's methods (JetLogOrigin.cpp) call.
#include "JetContentDigest.h"
#include "JetFreeLeaves.h"
#include "JetPageDigests.h"

#include <QByteArray>

#include <sqlite3.h>

#include <sys/stat.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace jet::detail::originvfs {

enum class Kind { Main, Wal, Journal };

// One file SQLite opened through the VFS: a database, its -wal or its -journal.
struct OriginFile
{
    sqlite3_file base; // first: SQLite sees this
    sqlite3_file* real = nullptr;
    sqlite3_vfs* under = nullptr; // SQLite's "unix" VFS
    Kind kind = Kind::Main;
    std::string dbPath;
    std::string lockPath;
    int lockFd = -1;        // -1: not opened yet; -2: no lock file of this layer to write; kUnrecorded
    bool writing = false;   // a database whose write this connection began and has not yet synced
    bool journaled = false; // that write announced by a rollback journal's header
    // While the write goes on, where its digest is kept up: the digest of the file's blocks outside those
    // touched, as they were when the write began, and the blocks the write touched (or, a checkpoint, may
    // touch: those its -wal names), as ranges [first, end) apart from each other.
    std::optional<ContentDigest> running;
    std::map<quint64, quint64> touched;
    // The blocks written whole since, as [first, end) -> the digest of what was last written there (read
    // again at the sync where a write met part of another).
    std::map<quint64, std::pair<quint64, ContentDigest>> written;
    // The database's state and digest after this connection's last settled write, kept in this login's store
    // of digests when the connection closes (once a session, not at every commit).
    std::optional<ContentDigest> settledDigest;
    struct stat settledAt = {};
    // What the process knows of the database's pages (shared by its connections to the file).
    std::shared_ptr<PageDigests> pages;
    FreeTrace free; // what the write does to the free list, where the one it began from is known
    // A rollback journal: the page number its last record began with, and where.
    quint32 journalPage = 0;
    sqlite3_int64 journalPageAt = -1;
    int syncFd = -1;        // the database's descriptor for its fsync (openKeepingLocks)
    bool shmShared = false; // a database whose shared memory was given its group
};

constexpr size_t kRealAt = (sizeof(OriginFile) + 15) & ~size_t(15);

inline OriginFile* origin(sqlite3_file* f)
{
    return reinterpret_cast<OriginFile*>(f);
}

// What the connection would write cannot be recorded: the lock file beside its database is another
// login's, which this one cannot write.
bool unrecorded(OriginFile* f);
// The database's size through SQLite's own file; negative when not known.
sqlite3_int64 realSize(OriginFile* f);
// The blocks [from, to) are touched: those not yet touched leave the running digest as they are now.
void touch(OriginFile* f, quint64 from, quint64 to);
// Before the first write of the database since its last sync: the write announced and synced.
void beginWrite(OriginFile* f);
// The database's write synced (or its connection closed, synced: false): its result settled.
void endWrite(OriginFile* f, bool synced);
// The connection closes: the digest of its last settled write kept where the file is still so.
void keepSettled(OriginFile* f);
// Before a new log header is written: the record names it as switching from the current one.
void recordSwitch(OriginFile* f, const QByteArray& print, const char* head);
// The log carries its new header: it alone counts.
void recordAlone(OriginFile* f, const QByteArray& print);

} // namespace jet::detail::originvfs
