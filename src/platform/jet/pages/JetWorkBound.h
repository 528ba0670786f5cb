#pragma once

#include "JetSalvageTrees.h"

#include <QElapsedTimer>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <cstdint>
#include <functional>
#include <map>

struct sqlite3;

namespace jet::detail {

// SQLite reading a file that may be hostile: interior pages that point at one page many times make
// every walk of a tree as long as their pointers, never failing. SQLite reads such a file only once the
// page reader has found its trees sound (treesSound), or with its work bounded (WorkBound).

// True when the catalogue's tree and the tree of every root page it names are trees as the page reader
// reads them: each page reached once, by pointers of its own tree's kind. SQLite's walks of the file are
// then as long as the file. With shapes (by root page), each leaf of those tables reads whole and holds
// only records that fit its table (TreeSalvage::accepts). False for a file the page reader cannot open.
bool treesSound(const QString& path, const std::map<quint32, SalvageTable>* shapes = nullptr);

// True when every table leaf of a file SQLite has open and found consistent holds only records of the
// table whose tree reaches it (a page of another table, or a free page with old rows, in its place
// makes it false); its trees as treesSound reads them. Runs once treesSound(path) held.
bool recordsFit(sqlite3* db, const QString& path, const QString& source);

// Bounds the work SQLite does reading a file's catalogue: past a budget that a sound catalogue of the
// file's size never needs, the running statement stops with SQLITE_INTERRUPT and the file counts as
// damaged. The handler goes with the object.
class WorkBound
{
public:
    WorkBound(sqlite3* db, const QString& path);
    ~WorkBound();
    WorkBound(const WorkBound&) = delete;
    WorkBound& operator=(const WorkBound&) = delete;

    // True once the budget ran out (the statement then failed with SQLITE_INTERRUPT).
    bool hit() const { return m_hit; }
    // How many times a budget ran out in this process.
    static std::uint64_t hits();

private:
    static int tick(void* self);
    sqlite3* m_db;
    std::int64_t m_left;
    bool m_hit = false;
};

// Reads the catalogue of a file being opened within a WorkBound. A file whose catalogue SQLite cannot
// read (a header field it refuses, trees past the bound) or that names a collation or function that is
// not there raises 3049 (damaged); other failures raise as SQLite gives them.
void readCatalogueBounded(sqlite3* db, const QString& path, const QString& source);

// Interrupts the connection's statements once its budget (in ms; below 0 none) has passed, until it is
// stopped. SQLite's integrity check calls no progress handler while it walks a tree, but it looks at the
// interrupt on every page it takes; an interrupt that comes between two statements is lost, so it is
// repeated.
class CheckBudget
{
public:
    CheckBudget(sqlite3* db, int budgetMs);
    ~CheckBudget();
    CheckBudget(const CheckBudget&) = delete;
    CheckBudget& operator=(const CheckBudget&) = delete;

    bool spent() const { return m_ms >= 0 && m_clock.elapsed() >= m_ms; }

private:
    void watch();

    sqlite3* m_db;
    QElapsedTimer m_clock;
    int m_ms = -1;
    bool m_done = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};

// What a check of a whole file found. Unknown: it was stopped at its budget or failed otherwise than on
// damage (a lock).
enum class FileCheck { Whole, Damaged, Unknown };

// Runs SQLite's check pragma ("PRAGMA quick_check", "PRAGMA integrity_check") over the whole file open on
// db, within the budget (in ms; below 0 none). The check runs on a thread of its own, which alone uses the
// connection meanwhile; the calling thread tells progress (pages read of the pages in the file) while it
// works; progress answering false stops the check (Unknown). Whole only when the check answered one row
// "ok" within the budget.
FileCheck wholeFileCheck(sqlite3* db, const char* pragma, int budgetMs,
                         const std::function<bool(qint64, qint64)>& progress, const QString& source);

} // namespace jet::detail
