/*
 * Keeps SQLite's reading of a possibly hostile file finite. The page reader first walks the trees
 * itself (treesSound, recordsFit). A progress handler counts down a budget scaled to the file's
 * size (WorkBound). A watcher thread interrupts the connection once a time budget has passed
 * (CheckBudget). WorkBound installs its handler when built and removes it when destroyed, so its
 * scope decides which statements are bounded, and every exhausted budget adds to one process-wide
 * counter.
 */
#include "JetWorkBound.h"

#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetPageFile.h"
#include "JetSalvageNames.h"
#include "JetSalvageSchema.h"
#include "JetSqlite.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace jet::detail {

namespace {

// Instructions of SQLite's machine between two calls of the handler.
constexpr int kStep = 1000;

std::atomic<std::uint64_t> g_hits{0};

} // namespace

bool treesSound(const QString& path, const std::map<quint32, SalvageTable>* shapes)
{
    PageFile file;
    // A file the page reader cannot open is false at once; the && skips the tree walk.
    return file.open(path) && TreeSalvage(file).treesSound(shapes);
}

bool recordsFit(sqlite3* db, const QString& path, const QString& source)
{
    std::map<quint32, SalvageTable> shapes;
    {
        Stmt s(db, "SELECT name, rootpage FROM sqlite_master WHERE type = 'table' AND rootpage > 0", source);
        while (s.step()) {
            // operator[] makes an empty entry the first time a root is seen, so a filled affinity
            // means an earlier row already described this root.
            SalvageTable& t = shapes[quint32(s.int64(1))];
            if (!t.affinity.empty()) // two entries of one root: not a file SQLite made
                return false;
            describeTable(db, s.text(0), t);
        }
    }
    return treesSound(path, &shapes);
}

// The budget counts handler calls of kStep instructions each. A 10,000,000-byte file gives
// 10,000,000 / 500 = 20,000 calls, some 20 million instructions. Any file under 500,000 bytes gets
// the floor of 1,000.
WorkBound::WorkBound(sqlite3* db, const QString& path) : m_db(db)
{
    // A catalogue row takes some twenty bytes at least, and SQLite some ten instructions to read it.
    m_left = std::max<std::int64_t>(1000, std::max<qint64>(QFileInfo(path).size(), 0) / 500);
    if (m_db)
        sqlite3_progress_handler(m_db, kStep, &WorkBound::tick, this);
}

WorkBound::~WorkBound()
{
    if (m_db)
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

std::uint64_t WorkBound::hits()
{
    return g_hits.load(std::memory_order_relaxed);
}

int WorkBound::tick(void* self)
{
    auto* b = static_cast<WorkBound*>(self);
    // Counts down on each call. From the call that reaches zero on, every call returns 1, which
    // stops the running statement with SQLITE_INTERRUPT. Only the first such call adds to g_hits.
    if (--b->m_left > 0)
        return 0;
    if (!b->m_hit)
        g_hits.fetch_add(1, std::memory_order_relaxed);
    b->m_hit = true;
    return 1;
}

void readCatalogueBounded(sqlite3* db, const QString& path, const QString& source)
{
    {
        // The bound lives only in this block, so its handler is gone before the catalogue texts
        // below are read.
        const WorkBound bound(db, path);
        const int rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        // Comparing the low byte also catches extended codes. A plain error, an interrupt or a
        // spent bound counts as damage and raises 3049 with the path.
        if ((rc & 0xff) == SQLITE_ERROR || (rc & 0xff) == SQLITE_INTERRUPT || bound.hit())
            raise(ErrCannotOpenDatabase, source, path);
        if (rc != SQLITE_OK)
            raiseSqlite(db, rc, source);
    }
    QStringList texts;
    {
        Stmt s(db, "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL", source);
        while (s.step())
            texts << s.text(0);
    }
    if (!unknownWords(db, texts).isEmpty())
        raise(ErrCannotOpenDatabase, source, path);
}

CheckBudget::CheckBudget(sqlite3* db, int budgetMs) : m_db(db)
{
    m_clock.start();
    m_ms = budgetMs;
    if (budgetMs >= 0)
        m_thread = std::thread([this] { watch(); });
}

CheckBudget::~CheckBudget()
{
    {
        const std::lock_guard<std::mutex> g(m_mutex);
        m_done = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CheckBudget::watch()
{
    std::unique_lock<std::mutex> g(m_mutex);
    if (m_wake.wait_for(g, std::chrono::milliseconds(m_ms), [this] { return m_done; }))
        return;
    // The interrupt is repeated every 5 ms until stopped; wait_for releases the mutex while
    // sleeping, so the destructor can set m_done and wake it.
    while (!m_done) {
        sqlite3_interrupt(m_db);
        m_wake.wait_for(g, std::chrono::milliseconds(5), [this] { return m_done; });
    }
}

} // namespace jet::detail
