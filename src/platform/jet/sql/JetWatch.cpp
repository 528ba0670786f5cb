/*
 * Counts SQLite virtual-machine steps for tests, on connections opened while watching. WatchStart
 * registers onOpen as an automatic extension, so SQLite calls it for each new connection. onOpen
 * records the connection and installs onTrace, which adds each finished statement's steps to one
 * shared total and hands the run to the callback. WatchSteps also drains steps from statements
 * still open. All of this lives in one process-wide Watch with no locking.
 */
#include "JetWatch.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace jet {

namespace {

// Shared by every traced connection. The connections list holds only connections opened while on,
// so statements from others are skipped.
struct Watch
{
    bool on = false;
    std::function<void(const WatchRun&)> each;
    std::vector<sqlite3*> connections;
    qint64 steps = 0;
};

Watch& watch()
{
    static Watch w;
    return w;
}

int onTrace(unsigned type, void*, void* p, void* x)
{
    Watch& w = watch();
    if (type == SQLITE_TRACE_CLOSE) {
        auto& c = w.connections;
        // On close the connection leaves the list, so a later connection that reuses the same
        // address is not mistaken for it.
        c.erase(std::remove(c.begin(), c.end(), static_cast<sqlite3*>(p)), c.end());
        return 0;
    }
    auto* st = static_cast<sqlite3_stmt*>(p);
    if (!w.on ||
        std::find(w.connections.begin(), w.connections.end(), sqlite3_db_handle(st)) == w.connections.end())
        return 0;
    WatchRun run;
    // The reset flag zeroes the statement's counters after reading them, so a step is never added
    // twice, here or in WatchSteps.
    run.steps = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
    run.fullScanSteps = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
    w.steps += run.steps;
    if (w.each) {
        // For a profile event SQLite passes the elapsed time as a pointer to a 64-bit nanosecond
        // count.
        run.nanoseconds = *static_cast<const sqlite3_int64*>(x);
        run.sql = sqlite3_sql(st);
        if (const char* f = sqlite3_db_filename(sqlite3_db_handle(st), "main"))
            run.file = f;
        w.each(run);
    }
    return 0;
}

int onOpen(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    Watch& w = watch();
    if (!w.on)
        return SQLITE_OK;
    w.connections.push_back(db);
    sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE | SQLITE_TRACE_CLOSE, onTrace, nullptr);
    return SQLITE_OK;
}

// SQLite takes every automatic extension as a function without arguments.
void (*const openHook)() = reinterpret_cast<void (*)()>(&onOpen);

} // namespace

void WatchStart(std::function<void(const WatchRun&)> each)
{
    Watch& w = watch();
    w.on = true;
    w.each = std::move(each);
    w.steps = 0;
    sqlite3_auto_extension(openHook);
}

qint64 WatchSteps()
{
    Watch& w = watch();
    for (sqlite3* db : w.connections)
        for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
            w.steps += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
    return w.steps;
}

void WatchStop()
{
    Watch& w = watch();
    sqlite3_cancel_auto_extension(openHook);
    w.on = false;
    w.each = nullptr;
    w.connections.clear();
}

} // namespace jet
