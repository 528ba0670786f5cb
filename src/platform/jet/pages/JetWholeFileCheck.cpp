#include "JetWorkBound.h"

#include "DzError.h"
#include "JetErrors.h"
#include "JetSqlInternal.h"
#include "JetSqlite.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <unistd.h>

// SQLite's checks of a whole file, on a thread of their own, so that their progress is told while they work.

namespace jet::detail {

namespace {

// Bytes the thread has read from files so far (its read and pread calls, as the kernel counts them); -1
// where the system does not tell.
qint64 threadBytesRead(pid_t tid)
{
    QFile f(QStringLiteral("/proc/self/task/%1/io").arg(tid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace

FileCheck wholeFileCheck(sqlite3* db, const char* pragma, int budgetMs,
                         const std::function<bool(qint64, qint64)>& progress, const QString& source)
{
    qint64 pageSize = 0;
    qint64 pages = 0;
    try {
        Stmt size(db, "PRAGMA page_size", source);
        pageSize = size.step() ? size.int64(0) : 0;
        Stmt count(db, "PRAGMA page_count", source);
        pages = count.step() ? count.int64(0) : 0;
    } catch (const DzError& e) {
        const bool damaged = DamageError(e.number());
        ErrIgnore(damaged ? "a header that cannot be read is damage" : "a lock leaves the check unfinished");
        return damaged ? FileCheck::Damaged : FileCheck::Unknown;
    }
    const qint64 total = std::max<qint64>(pages, 1);

    struct Outcome
    {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        pid_t tid = 0;
        int rc = SQLITE_OK;
        long number = 0; // the engine's error for rc
        bool ok = false; // one row, "ok"
    } out;
    const CheckBudget budget(db, budgetMs);
    std::thread worker([db, pragma, &out] {
        {
            const std::lock_guard<std::mutex> g(out.mutex);
            out.tid = ::gettid();
        }
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, pragma, -1, &st, nullptr);
        bool ok = false;
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                ok = text && qstrcmp(text, "ok") == 0;
                rc = sqlite3_step(st);
                if (rc == SQLITE_ROW) // a second row tells more damage
                    ok = false;
                if (rc == SQLITE_ROW || rc == SQLITE_DONE)
                    rc = SQLITE_OK;
            }
        }
        const long number = rc == SQLITE_OK ? 0 : JetNumberForSqlite(db, rc);
        sqlite3_finalize(st);
        const std::lock_guard<std::mutex> g(out.mutex);
        out.rc = rc;
        out.number = number;
        out.ok = ok;
        out.done = true;
        out.ended.notify_all();
    });
    // The worker is waited for however the progress ends (an exception of the callback included).
    struct Join
    {
        sqlite3* db;
        std::thread& worker;
        bool interrupt = true;
        ~Join()
        {
            if (!worker.joinable())
                return;
            if (interrupt)
                sqlite3_interrupt(db);
            worker.join();
        }
    } join{db, worker};
    pid_t tid = 0;
    if (progress && !progress(0, total))
        return FileCheck::Unknown;
    for (;;) {
        {
            std::unique_lock<std::mutex> g(out.mutex);
            if (out.ended.wait_for(g, std::chrono::milliseconds(40), [&out] { return out.done; }))
                break;
            tid = out.tid;
        }
        if (!progress || tid == 0 || pageSize <= 0)
            continue;
        const qint64 read = threadBytesRead(tid);
        if (read >= 0 && !progress(std::min<qint64>(total - 1, read / pageSize), total))
            return FileCheck::Unknown; // the worker is interrupted and waited for
    }
    join.interrupt = false;
    worker.join();
    if (out.rc == SQLITE_OK && out.ok && !budget.spent()) {
        if (progress && !progress(total, total))
            return FileCheck::Unknown;
        return FileCheck::Whole;
    }
    // A check stopped at its budget may report pages it skipped as damage.
    if (budget.spent())
        return FileCheck::Unknown;
    if (out.rc == SQLITE_OK)
        return FileCheck::Damaged;
    return DamageError(out.number) ? FileCheck::Damaged : FileCheck::Unknown;
}

} // namespace jet::detail
