#pragma once

#include "JetPageFile.h"
#include "JetRecordOrder.h"

#include <QString>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace jet::detail {

// A tree of a file's catalogue: a table's rows or an index's entries.
struct TouchedTree
{
    QString name;
    QString table; // the table an index is of; the table itself for a table
    quint32 root = 0;
    bool index = false;
    bool unique = false;
    std::vector<FieldOrder> order; // an index's key fields, the row's key after them
    std::vector<int> columns;      // the table's column of each key field; -1: the row's key
};

// A bound of a page's keys in its tree, from the dividers of the pages above it: a table's keys lie above
// lo and up to hi, an index's entries between them.
struct KeyBound
{
    bool set = false;
    qint64 key = 0;
    std::vector<PageValue> entry;
};

// Where a page stands in its tree.
struct TreePlace
{
    int tree = -1;
    int depth = 0;      // 0: the root
    quint32 parent = 0; // 0: none (a root)
    KeyBound lo;
    KeyBound hi;
};

bool samePlace(const TreePlace& a, const TreePlace& b);

// One reading of a file (alone, or through a log), its pages read without SQLite where a log can change
// them: each page placed in its tree by a descent from the root, and checked as SQLite's integrity check
// checks it (its cells and their bounds within the page, their order, their keys against the dividers of
// the pages above it, its depth, its cells' overflow chains, its children); the freelist's trunks. A value
// read from a page is checked before it decides anything.
class TouchedReading
{
public:
    TouchedReading(PageSource& source, const std::vector<TouchedTree>& trees);

    // Reads the reading's first pages (as SQLite counts them).
    bool open(quint32 pages);
    const PageFile& file() const { return m_file; }
    quint32 pages() const { return m_file.pageCount(); }

    // The freelist followed from the header as SQLite's check follows it; damage where it is not sound.
    void readFreelist();
    bool isFree(quint32 page) const;
    const std::vector<quint32>& freePages() const { return m_free; }

    enum class Placed { Yes, No, Unknown };
    // Places a b-tree page in a tree of its kind by a descent from the root with its first key (the tree
    // prefer first); every page the descent passes is placed too. No: no tree reaches it. Unknown: a
    // page with no key to follow.
    Placed place(quint32 page, int prefer = -1);
    const TreePlace* placeOf(quint32 page) const;
    // The pages placed, in the order placed.
    const std::vector<quint32>& placed() const { return m_order; }

    // Checks the pages placed since the last call; each child of an interior page gets its place.
    void checkPlaced();
    // The children of the interior pages checked: each one's parent and its slot there.
    struct ChildAt
    {
        quint32 parent = 0;
        quint32 slot = 0;
    };
    const std::unordered_map<quint32, ChildAt>& children() const { return m_children; }
    // The place of a page placed, or of a child as its parent gives it; false for neither.
    bool placeIn(quint32 page, TreePlace& out);

    // The rows of a table leaf (the leaves read last kept) and the entries of an index page, as read (none
    // where it is no such page).
    struct LeafRows
    {
        bool whole = true;
        std::vector<PageRow> rows;
    };
    struct IndexCells
    {
        bool whole = true;
        std::vector<PageFile::Entry> cells;
    };
    std::shared_ptr<const LeafRows> rowsOf(quint32 page);
    std::shared_ptr<const IndexCells> entriesOf(quint32 page);

    // The row of a table with the key, found by a descent; false for none.
    bool findRow(int tree, qint64 key, PageRow& out);
    // Whether an index holds the entry, and the entries next to where it stands (for uniqueness).
    struct Seek
    {
        bool found = false;
        bool hasBefore = false;
        bool hasAfter = false;
        std::vector<PageValue> before;
        std::vector<PageValue> after;
    };
    Seek seek(int tree, const std::vector<PageValue>& entry);

    // Damage found in the reading (the first told); the tables whose trees hold it.
    void damage(int tree, const QString& what);
    bool damaged() const { return !m_damage.isEmpty(); }
    const QString& firstDamage() const { return m_damage; }
    bool damagedTable(const QString& table) const;

private:
    struct Step
    {
        quint32 page;
        TreePlace place;
    };
    // Follows a tree from its root toward key (a table's) or entry (an index's), each page passed in path:
    // to target, to a leaf, or to an interior page holding the entry (equal set).
    void descend(int tree, qint64 key, const std::vector<PageValue>* entry, quint32 target,
                 std::vector<Step>& path, bool* equal = nullptr);
    struct TableKids
    {
        bool whole = true;
        std::vector<PageFile::Child> kids;
    };
    const TableKids& tableKids(quint32 page);
    // An index page's cell read alone (the right child past the last).
    PageFile::Entry cell(quint32 page, int at) const;
    int treeDepth(int tree);
    // The first or last entry under an index page.
    bool edgeEntry(quint32 page, bool last, std::vector<PageValue>& out);
    void checkPage(quint32 page, const TreePlace& at);
    void giveChild(quint32 page, quint32 child, std::size_t slot, int tree);
    int compare(int tree, const std::vector<PageValue>& a, const std::vector<PageValue>& b) const;

    PageSource& m_source;
    const std::vector<TouchedTree>& m_trees;
    PageFile m_file;
    std::vector<quint32> m_free; // sorted
    std::unordered_map<quint32, TreePlace> m_places;
    std::vector<quint32> m_order;
    std::size_t m_checked = 0;
    std::unordered_map<quint32, ChildAt> m_children;
    std::unordered_map<quint32, TableKids> m_tableKids;
    // The table leaves read last: what a page holds decoded is many times its bytes.
    std::vector<std::pair<quint32, std::shared_ptr<const LeafRows>>> m_tableLeaves;
    std::unordered_map<int, int> m_depth;
    std::unordered_set<int> m_damagedTrees;
    QString m_damage;
};

} // namespace jet::detail
