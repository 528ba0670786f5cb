/*
 * Checks an SQLite file's structure and bounds the work of its first reads before the file is
 * used. treesSound walks every b-tree from the catalogue on page 1, following the root pages that
 * the catalogue rows list. It rejects out-of-range pages, pages reached twice, pages of the wrong
 * kind, and, when table shapes are given, leaf rows that do not fit them. recordsFit builds those
 * shapes from sqlite_master and then calls treesSound. WorkBound hooks SQLite's progress handler
 * to a budget scaled by file size. readCatalogueBounded reads the catalogue under that budget,
 * then rejects schema text that unknownWords flags.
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

namespace jet::detail {

namespace {

// Instructions of SQLite's machine between two calls of the handler.
constexpr int kStep = 1000;

// Counts, for the whole process, the WorkBound instances whose budget ran out; each instance adds
// one at most because tick checks m_hit first.
std::atomic<std::uint64_t> g_hits{0};

} // namespace

bool treesSound(const QString& path, const std::map<quint32, SalvageTable>* shapes)
{
    PageFile file;
    if (!file.open(path))
        return false;
    // Indexed by page number, with slot 0 unused. It is shared by every walk, so a page reached
    // from two trees, or twice within one tree, fails the check.
    std::vector<quint8> reached(std::size_t(file.pageCount()) + 1, 0);
    std::vector<quint32> roots;
    std::vector<PageFile::Child> children;
    std::vector<quint32> indexChildren;
    std::vector<PageRow> rows;
    // Walks the tree at root; the catalogue's leaves give the roots of the other trees, and each leaf of
    // a table whose shape is given holds only rows of that shape.
    const auto walk = [&](quint32 root, bool catalogue) {
        // The root's kind decides whether the whole tree is read as a table tree or as an index
        // tree; a page of the other family met below it fails further down.
        const PageFile::Kind top = file.kind(root);
        const bool table = top == PageFile::TableLeaf || top == PageFile::TableInterior;
        const SalvageTable* shape = nullptr;
        // Shapes are looked up by root page; the catalogue tree is never checked against a shape.
        if (shapes && !catalogue) {
            const auto it = shapes->find(root);
            shape = it == shapes->end() ? nullptr : &it->second;
        }
        std::vector<quint32> stack{root};
        while (!stack.empty()) {
            const quint32 p = stack.back();
            stack.pop_back();
            // reached[p]++ yields the old count, so a page seen before (a loop or a shared page)
            // fails, as do page 0 and pages past the end.
            if (p < 1 || p > file.pageCount() || reached[p]++)
                return false;
            const PageFile::Kind k = file.kind(p);
            if (table && k == PageFile::TableInterior) {
                if (!file.tableChildren(p, children))
                    return false;
                for (const PageFile::Child& c : children)
                    stack.push_back(c.page);
            } else if (!table && k == PageFile::IndexInterior) {
                if (!file.indexChildren(p, indexChildren))
                    return false;
                stack.insert(stack.end(), indexChildren.begin(), indexChildren.end());
            } else if (table && k == PageFile::TableLeaf) {
                // Leaves of tables without a known shape are only marked as reached; their rows
                // are not read.
                if (!catalogue && !shape)
                    continue;
                bool whole = true;
                // A leaf that tableRows reports as not whole fails only when a shape is to be
                // checked.
                if (!file.tableRows(p, rows, &whole) || (shape && !whole))
                    return false;
                if (shape && !std::all_of(rows.begin(), rows.end(),
                                          [&](const PageRow& r) { return TreeSalvage::accepts(*shape, r); }))
                    return false;
                if (!catalogue)
                    continue;
                for (const PageRow& r : rows) {
                    // Column 3 of a catalogue row is its root page. A value of 0 (an entry with no
                    // tree) is skipped, and a root outside the file fails. The roots are kept so
                    // they can be walked after the catalogue.
                    if (r.values.size() > 3 && r.values[3].kind == PageValue::Int && r.values[3].i != 0) {
                        if (r.values[3].i < 0 || r.values[3].i > qint64(file.pageCount()))
                            return false;
                        roots.push_back(quint32(r.values[3].i));
                    }
                }
            } else if (table || k != PageFile::IndexLeaf) {
                return false;
            }
        }
        return true;
    };
    // The catalogue must be walked first, because that walk fills roots; all_of then stops at the
    // first tree that fails.
    if (!walk(1, true))
        return false;
    return std::all_of(roots.begin(), roots.end(), [&](quint32 r) { return walk(r, false); });
}

bool recordsFit(sqlite3* db, const QString& path, const QString& source)
{
    // Keyed by root page so that treesSound can match each tree's root to its column shape.
    std::map<quint32, SalvageTable> shapes;
    {
        Stmt s(db, "SELECT name, rootpage FROM sqlite_master WHERE type = 'table' AND rootpage > 0", source);
        while (s.step()) {
            SalvageTable& t = shapes[quint32(s.int64(1))];
            // A root whose shape was already filled in is named by two catalogue rows, which
            // rejects the file.
            if (!t.affinity.empty()) // two entries of one root: not a file SQLite made
                return false;
            describeTable(db, s.text(0), t);
        }
    }
    return treesSound(path, &shapes);
}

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
    // The budget counts calls, not instructions. After it reaches zero, every later call keeps
    // returning 1, which makes SQLite interrupt the running statement.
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
        // The block scope ends the bound, and so removes the handler, before the unbounded
        // statements below run.
        const WorkBound bound(db, path);
        const int rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        // Only the primary code (the low byte) is compared. A generic error, an interrupt or a
        // spent budget all count as an unopenable file; other failures are mapped by raiseSqlite.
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
    // Every stored CREATE text is checked, and any word that unknownWords returns makes the file
    // unopenable.
    if (!unknownWords(db, texts).isEmpty())
        raise(ErrCannotOpenDatabase, source, path);
}

} // namespace jet::detail
