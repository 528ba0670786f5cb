/*
 * Reads a file's pages through a PageFile, places b-tree pages in the catalogue's trees and checks
 * each placed page against its place. place() descends from a tree's root toward the page's first
 * key and records every page passed, with its bounds, in m_places and in m_order. checkPlaced()
 * walks m_order from where it last stopped; checkPage records each interior page's children in
 * m_children, so placeIn can derive a child's place from its parent's. isFree only sees what
 * readFreelist put in m_free, so checks made before it find no page free. findRow and seek reuse
 * descend to look up a row, or an index entry and its neighbours.
 */
#include "JetTouchedPages.h"

#include "JetBigEndian.h"

#include <algorithm>
#include <cstring>

namespace jet::detail {
namespace {

// A tree deeper than this leads round (SQLite's own cursors go no deeper than 20).
constexpr int kMostDepth = 40;

// Values match only when kind, i, bytes and the raw bytes of r all match; r is compared by memcmp
// rather than ==, so two values are the same only when their bits are.
bool sameValues(const std::vector<PageValue>& a, const std::vector<PageValue>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const PageValue& x = a[i];
        const PageValue& y = b[i];
        if (x.kind != y.kind || x.i != y.i || std::memcmp(&x.r, &y.r, sizeof x.r) != 0 || x.bytes != y.bytes)
            return false;
    }
    return true;
}

bool sameBound(const KeyBound& a, const KeyBound& b)
{
    // Two unset bounds are equal whatever they hold; set bounds must agree on both key and entry.
    return a.set == b.set && (!a.set || (a.key == b.key && sameValues(a.entry, b.entry)));
}

// A table bound carries only the key; its entry stays empty.
KeyBound tableBound(qint64 key)
{
    KeyBound b;
    b.set = true;
    b.key = key;
    return b;
}

// An index bound carries only the entry; its key stays 0.
KeyBound indexBound(const std::vector<PageValue>& entry)
{
    KeyBound b;
    b.set = true;
    b.entry = entry;
    return b;
}

} // namespace

// The parent is not compared: the same tree, depth and bounds reached under different parents
// count as the same place.
bool samePlace(const TreePlace& a, const TreePlace& b)
{
    return a.tree == b.tree && a.depth == b.depth && sameBound(a.lo, b.lo) && sameBound(a.hi, b.hi);
}

TouchedReading::TouchedReading(PageSource& source, const std::vector<TouchedTree>& trees)
    : m_source(source), m_trees(trees)
{
}

bool TouchedReading::open(quint32 pages)
{
    return m_file.open(m_source, pages);
}

void TouchedReading::readFreelist()
{
    // As SQLite's check follows it: from the header's first trunk to a trunk naming none, each trunk and
    // each page it lists a page of the file named once, the pages counted as the header counts them.
    const QByteArrayView head = m_file.bytes(1);
    if (head.size() < 100) {
        damage(-1, QStringLiteral("strona 1 nie daje się odczytać"));
        return;
    }
    const auto* h = reinterpret_cast<const uchar*>(head.data());
    const quint32 total = be32(h + 36);
    std::unordered_set<quint32> seen;
    qint64 count = 0;
    std::vector<quint32> leaves;
    for (quint32 trunk = be32(h + 32); trunk;) {
        quint32 next = 0;
        // Stopping once count reaches total also ends a trunk cycle that the seen set would catch
        // later. Example: total 3, a first trunk with 2 leaves makes count 3, so a further trunk
        // is damage.
        if (count >= total || trunk < 2 || trunk > pages() || seen.count(trunk) ||
            !m_file.trunkLeaves(trunk, next, leaves)) {
            damage(-1, QStringLiteral("lista wolnych stron psuje się na stronie %1").arg(trunk));
            return;
        }
        seen.insert(trunk);
        m_free.push_back(trunk);
        count += 1 + qint64(leaves.size());
        for (const quint32 leaf : leaves) {
            // A repeated leaf is reported but still pushed, so m_free can hold a page twice; the
            // binary search in isFree is unaffected.
            if (!seen.insert(leaf).second)
                damage(-1, QStringLiteral("strona %1 jest na liście wolnych stron dwa razy").arg(leaf));
            m_free.push_back(leaf);
        }
        trunk = next;
    }
    if (count != total)
        damage(-1, QStringLiteral("lista wolnych stron ma %1 stron, nagłówek mówi %2").arg(count).arg(total));
    // Sorted here because isFree uses a binary search.
    std::sort(m_free.begin(), m_free.end());
}

bool TouchedReading::isFree(quint32 page) const
{
    return std::binary_search(m_free.begin(), m_free.end(), page);
}

// Cached for the whole reading, including a failed read with whole set false. The returned
// reference stays valid because unordered_map never moves its elements on rehash.
const TouchedReading::TableKids& TouchedReading::tableKids(quint32 page)
{
    const auto found = m_tableKids.find(page);
    if (found != m_tableKids.end())
        return found->second;
    TableKids k;
    if (!m_file.tableChildren(page, k.kids, &k.whole))
        k.whole = false;
    return m_tableKids.emplace(page, std::move(k)).first->second;
}

// Not cached: each call reads the page again and hands back a shared_ptr the caller owns.
std::shared_ptr<const TouchedReading::IndexCells> TouchedReading::entriesOf(quint32 page)
{
    m_source.trim();
    auto c = std::make_shared<IndexCells>();
    if (!m_file.indexEntries(page, c->cells, &c->whole))
        c->whole = false;
    return c;
}

// Keeps the last eight leaves read, evicting the oldest first; a hit does not move its entry. A
// caller's shared_ptr keeps a leaf alive after it is evicted.
std::shared_ptr<const TouchedReading::LeafRows> TouchedReading::rowsOf(quint32 page)
{
    constexpr std::size_t kKept = 8;
    for (std::size_t i = 0; i < m_tableLeaves.size(); ++i)
        if (m_tableLeaves[i].first == page)
            return m_tableLeaves[i].second;
    auto r = std::make_shared<LeafRows>();
    if (!m_file.tableRows(page, r->rows, &r->whole))
        r->whole = false;
    if (m_tableLeaves.size() >= kKept)
        m_tableLeaves.erase(m_tableLeaves.begin());
    m_tableLeaves.emplace_back(page, r);
    return r;
}

// The result of indexEntry is ignored: callers must test e.readable before trusting values or
// child.
PageFile::Entry TouchedReading::cell(quint32 page, int at) const
{
    PageFile::Entry e;
    m_file.indexEntry(page, at, e);
    return e;
}

int TouchedReading::compare(int tree, const std::vector<PageValue>& a, const std::vector<PageValue>& b) const
{
    return compareRecords(a, b, m_trees[std::size_t(tree)].order);
}

// The passed set and kMostDepth both end a descent through a loop of pages; either way the path
// simply stops.
void TouchedReading::descend(int tree, qint64 key, const std::vector<PageValue>* entry, quint32 target,
                             std::vector<Step>& path, bool* equal)
{
    const TouchedTree& t = m_trees[std::size_t(tree)];
    TreePlace at;
    at.tree = tree;
    quint32 page = t.root;
    std::unordered_set<quint32> passed;
    // Looking for a page, the leaves of the tree are not read: the one looked for is known by its number.
    const int leaves = target ? treeDepth(tree) : -1;
    for (int d = 0; d < kMostDepth; ++d) {
        if (page == 0 || page > pages() || !passed.insert(page).second)
            return;
        at.depth = d;
        if (d == leaves && page != target)
            return;
        // Pushed before the target test, so a found target is always the last step of the path.
        path.push_back({page, at});
        if (page == target)
            return;
        TreePlace next = at;
        next.parent = page;
        const PageFile::Kind k = m_file.kind(page);
        if (!t.index) {
            if (k != PageFile::TableInterior)
                return;
            const std::vector<PageFile::Child>& kids = tableKids(page).kids;
            if (kids.empty())
                return;
            // The right child's key is the largest: every key finds a child.
            const auto i =
                std::size_t(std::lower_bound(kids.begin(), kids.end(), key,
                                             [](const PageFile::Child& c, qint64 k) { return c.key < k; }) -
                            kids.begin());
            if (i > 0)
                next.lo = tableBound(kids[i - 1].key);
            if (i + 1 < kids.size())
                next.hi = tableBound(kids[i].key);
            page = kids[i].page;
        } else {
            if (k != PageFile::IndexInterior || !entry)
                return;
            // The first cell not below the entry, read cell by cell (the right child past the last).
            const int count = m_file.cellCount(page);
            int lo = 0;
            int hi = count;
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                const PageFile::Entry probe = cell(page, mid);
                if (!probe.readable)
                    return;
                if (compare(tree, probe.values, *entry) < 0)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            // At lo == count this reads the right child, which has no values, so it is only used
            // for its child number.
            const PageFile::Entry divider = cell(page, lo);
            if (lo < count) {
                if (!divider.readable)
                    return;
                // An index divider is itself an entry, so an exact match ends the descent on this
                // interior page.
                if (compare(tree, divider.values, *entry) == 0) {
                    if (equal)
                        *equal = true;
                    return;
                }
                next.hi = indexBound(divider.values);
            }
            if (lo > 0)
                next.lo = indexBound(cell(page, lo - 1).values);
            page = divider.child;
        }
        // The child's place inherits parent and bounds from next before the loop reads it.
        at = next;
    }
}

TouchedReading::Placed TouchedReading::place(quint32 page, int prefer)
{
    m_source.trim();
    // A page placed earlier, including one passed by another page's descent, needs no descent of
    // its own.
    if (m_places.count(page))
        return Placed::Yes;
    const PageFile::Kind k = m_file.kind(page);
    const bool table = k == PageFile::TableLeaf || k == PageFile::TableInterior;
    const bool index = k == PageFile::IndexLeaf || k == PageFile::IndexInterior;
    if (!table && !index)
        return Placed::No;
    const auto record = [this](const std::vector<Step>& path) {
        for (const Step& s : path) {
            // emplace keeps the first place a page got, and m_order gains only pages new to
            // m_places.
            if (m_places.emplace(s.page, s.place).second)
                m_order.push_back(s.page);
        }
    };
    // A root has no key to follow; it gets depth 0 with unset bounds.
    for (std::size_t t = 0; t < m_trees.size(); ++t) {
        if (m_trees[t].root == page) {
            TreePlace root;
            root.tree = int(t);
            record({{page, root}});
            return Placed::Yes;
        }
    }
    qint64 key = 0;
    std::vector<PageValue> entry;
    if (table) {
        qint64 last = 0;
        // A table page is followed by its first key; last is read but not used.
        if (!m_file.edgeKeys(page, key, last))
            return Placed::Unknown;
    } else {
        const PageFile::Entry first = cell(page, 0);
        if (!first.readable)
            return Placed::Unknown;
        entry = first.values;
    }
    std::vector<int> order;
    if (prefer >= 0 && std::size_t(prefer) < m_trees.size())
        order.push_back(prefer);
    for (std::size_t t = 0; t < m_trees.size(); ++t)
        if (int(t) != prefer)
            order.push_back(int(t));
    std::vector<Step> path;
    for (const int t : order) {
        const TouchedTree& tree = m_trees[std::size_t(t)];
        // An index entry must hold one value per key field plus the row's key, so trees of another
        // width are skipped.
        if (tree.index != index || (index && entry.size() != tree.columns.size() + 1))
            continue;
        path.clear();
        descend(t, key, index ? &entry : nullptr, page, path);
        // The descent reached the page only when it ends on it; a descent that stops early leaves
        // nothing recorded.
        if (!path.empty() && path.back().page == page) {
            record(path);
            return Placed::Yes;
        }
    }
    return Placed::No;
}

const TreePlace* TouchedReading::placeOf(quint32 page) const
{
    const auto found = m_places.find(page);
    return found == m_places.end() ? nullptr : &found->second;
}

// Follows the leftmost child down to the first leaf of the tree's kind; -1 when no such leaf is
// reached. The result is cached per tree, -1 included.
int TouchedReading::treeDepth(int tree)
{
    const auto known = m_depth.find(tree);
    if (known != m_depth.end())
        return known->second;
    const TouchedTree& t = m_trees[std::size_t(tree)];
    int depth = -1;
    std::unordered_set<quint32> passed;
    quint32 page = t.root;
    for (int d = 0; d < kMostDepth && page && page <= pages() && passed.insert(page).second; ++d) {
        const PageFile::Kind k = m_file.kind(page);
        if (k == (t.index ? PageFile::IndexLeaf : PageFile::TableLeaf)) {
            depth = d;
            break;
        }
        if (k != (t.index ? PageFile::IndexInterior : PageFile::TableInterior))
            break;
        if (t.index) {
            page = cell(page, 0).child;
        } else {
            const std::vector<PageFile::Child>& kids = tableKids(page).kids;
            page = kids.empty() ? 0 : kids.front().page;
        }
    }
    m_depth.emplace(tree, depth);
    return depth;
}

void TouchedReading::checkPlaced()
{
    // m_checked marks how far m_order has been checked, so each call checks only pages placed
    // since the last call.
    while (m_checked < m_order.size()) {
        m_source.trim();
        const quint32 page = m_order[m_checked++];
        // at() cannot miss: every page in m_order was emplaced into m_places with it.
        const TreePlace at = m_places.at(page);
        checkPage(page, at);
    }
}

void TouchedReading::giveChild(quint32 page, quint32 child, std::size_t slot, int tree)
{
    // A child number of 0, past the file, or on the freelist is reported and not recorded.
    if (child == 0 || child > pages() || isFree(child)) {
        damage(tree, QStringLiteral("strona %1 wskazuje stronę %2 spoza drzewa").arg(page).arg(child));
        return;
    }
    const auto [it, made] = m_children.emplace(child, ChildAt{page, quint32(slot)});
    // The first parent to name a child keeps it; the same parent naming it again is not reported.
    if (!made && it->second.parent != page)
        damage(tree, QStringLiteral("strona %1 jest wskazana dwa razy").arg(child));
}

// A child not placed by a descent gets its parent's place one level down. Its bounds come from the
// dividers either side of its slot: slot i takes lo from divider i-1 and hi from divider i.
bool TouchedReading::placeIn(quint32 page, TreePlace& out)
{
    if (const TreePlace* at = placeOf(page)) {
        out = *at;
        return true;
    }
    const auto child = m_children.find(page);
    const TreePlace* parent = child == m_children.end() ? nullptr : placeOf(child->second.parent);
    if (!parent)
        return false;
    const std::size_t i = child->second.slot;
    out = *parent;
    out.depth = parent->depth + 1;
    out.parent = child->second.parent;
    if (!m_trees[std::size_t(parent->tree)].index) {
        const std::vector<PageFile::Child>& kids = tableKids(out.parent).kids;
        if (i > 0 && i - 1 < kids.size())
            out.lo = tableBound(kids[i - 1].key);
        if (i + 1 < kids.size())
            out.hi = tableBound(kids[i].key);
    } else {
        const int count = m_file.cellCount(out.parent);
        if (i > 0 && int(i) - 1 < count)
            out.lo = indexBound(cell(out.parent, int(i) - 1).values);
        // In an index the slot equal to the cell count is the right child, so it gets lo from the
        // last cell and no hi.
        if (int(i) < count)
            out.hi = indexBound(cell(out.parent, int(i)).values);
    }
    return true;
}

void TouchedReading::checkPage(quint32 page, const TreePlace& at)
{
    const TouchedTree& t = m_trees[std::size_t(at.tree)];
    const auto fault = [&](const QString& what) {
        damage(at.tree, QStringLiteral("strona %1: ").arg(page) + what);
    };
    if (isFree(page))
        fault(QStringLiteral("w drzewie i na liście wolnych stron"));
    const int depth = treeDepth(at.tree);
    // Leaf or interior is decided by depth: only pages at the tree's leaf depth may be leaves.
    const bool leaf = at.depth == depth;
    const PageFile::Kind want = t.index ? (leaf ? PageFile::IndexLeaf : PageFile::IndexInterior)
                                        : (leaf ? PageFile::TableLeaf : PageFile::TableInterior);
    if (depth < 0 || at.depth > depth || m_file.kind(page) != want) {
        fault(QStringLiteral("rodzaj strony nie zgadza się z jej miejscem w drzewie ") + t.name);
        return;
    }
    std::vector<quint32> chain;
    if (!t.index && leaf) {
        const auto decoded = rowsOf(page);
        const LeafRows& r = *decoded;
        if (!r.whole)
            fault(QStringLiteral("komórki nie dają się odczytać w całości"));
        for (const PageRow& row : r.rows)
            if ((at.lo.set && row.rowid <= at.lo.key) || (at.hi.set && row.rowid > at.hi.key))
                fault(QStringLiteral("klucz %1 poza granicami strony nadrzędnej").arg(row.rowid));
        m_file.overflowPages(page, chain);
    } else if (!t.index) {
        const TableKids& k = tableKids(page);
        if (!k.whole)
            fault(QStringLiteral("komórki nie dają się odczytać w całości"));
        for (std::size_t i = 0; i < k.kids.size(); ++i) {
            const bool right = i + 1 == k.kids.size();
            // The right child's key is not a divider, so only the others are checked against the
            // bounds.
            if (!right &&
                ((at.lo.set && k.kids[i].key <= at.lo.key) || (at.hi.set && k.kids[i].key > at.hi.key)))
                fault(QStringLiteral("klucz %1 poza granicami strony nadrzędnej").arg(k.kids[i].key));
            giveChild(page, k.kids[i].page, i, at.tree);
        }
    } else {
        const auto decoded = entriesOf(page);
        const IndexCells& c = *decoded;
        if (!c.whole || (!leaf && c.cells.empty()))
            fault(QStringLiteral("komórki nie dają się odczytać w całości"));
        // On an interior page the last item of cells is left out of the key checks and used only
        // for its child.
        const std::size_t n = leaf ? c.cells.size() : (c.cells.empty() ? 0 : c.cells.size() - 1);
        for (std::size_t i = 0; i < n; ++i) {
            const std::vector<PageValue>& e = c.cells[i].values;
            // Index entries must lie strictly between lo and hi and strictly rise, so equal
            // neighbours are also a fault.
            if (!c.cells[i].readable || (at.lo.set && compare(at.tree, e, at.lo.entry) <= 0) ||
                (at.hi.set && compare(at.tree, e, at.hi.entry) >= 0) ||
                (i > 0 && compare(at.tree, c.cells[i - 1].values, e) >= 0))
                fault(QStringLiteral("wpis %1 poza kolejnością lub granicami").arg(i));
        }
        if (!leaf) {
            // Every cell's child, the last included, is handed to giveChild.
            for (std::size_t i = 0; i <= n && i < c.cells.size(); ++i)
                giveChild(page, c.cells[i].child, i, at.tree);
        }
        m_file.overflowPages(page, chain);
    }
    // Overflow pages of both kinds of page are checked only against the freelist here.
    for (const quint32 p : chain)
        if (isFree(p))
            fault(QStringLiteral("łańcuch przepełnienia przez wolną stronę %1").arg(p));
}

bool TouchedReading::findRow(int tree, qint64 key, PageRow& out)
{
    m_source.trim();
    std::vector<Step> path;
    descend(tree, key, nullptr, 0, path);
    // The descent must end on a table leaf; a path that stopped on an interior page finds no row.
    if (path.empty() || m_file.kind(path.back().page) != PageFile::TableLeaf)
        return false;
    const auto decoded = rowsOf(path.back().page);
    const std::vector<PageRow>& rows = decoded->rows;
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [key](const PageRow& r) { return r.rowid == key && r.readable; });
    if (found == rows.end())
        return false;
    out = *found;
    return true;
}

// Takes the right child (cell count) for the last entry or the first cell's child for the first,
// until an index leaf is reached.
bool TouchedReading::edgeEntry(quint32 page, bool last, std::vector<PageValue>& out)
{
    std::unordered_set<quint32> passed;
    for (int d = 0; d < kMostDepth && page && page <= pages() && passed.insert(page).second; ++d) {
        const PageFile::Kind k = m_file.kind(page);
        const int count = m_file.cellCount(page);
        if (k == PageFile::IndexLeaf) {
            const PageFile::Entry e = cell(page, last ? count - 1 : 0);
            out = e.values;
            return e.readable;
        }
        if (k != PageFile::IndexInterior)
            return false;
        page = cell(page, last ? count : 0).child;
    }
    return false;
}

TouchedReading::Seek TouchedReading::seek(int tree, const std::vector<PageValue>& entry)
{
    m_source.trim();
    Seek out;
    std::vector<Step> path;
    bool equal = false;
    descend(tree, 0, &entry, 0, path, &equal);
    if (path.empty())
        return out;
    const Step& at = path.back();
    const int count = m_file.cellCount(at.page);
    // The first cell not below the entry, read cell by cell.
    int lo = 0;
    int hi = count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (compare(tree, cell(at.page, mid).values, entry) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    // The match is on an interior page; its neighbours are the deepest entries of its two
    // subtrees, lo+1 being the right child when the match is the last cell.
    if (equal) {
        // On an interior page: its neighbours are the last entry left of it and the first right of it.
        out.found = true;
        out.hasBefore = edgeEntry(cell(at.page, lo).child, true, out.before);
        out.hasAfter = edgeEntry(cell(at.page, lo + 1).child, false, out.after);
        return out;
    }
    // A descent that stopped early on an interior page without a match gives an empty result.
    if (m_file.kind(at.page) != PageFile::IndexLeaf)
        return out;
    const PageFile::Entry here = cell(at.page, lo);
    // lo == count means every entry on the leaf is below the one sought, so nothing is found.
    out.found = lo < count && here.readable && compare(tree, here.values, entry) == 0;
    if (lo > 0) {
        out.hasBefore = true;
        out.before = cell(at.page, lo - 1).values;
    } else if (at.place.lo.set) {
        out.hasBefore = true;
        out.before = at.place.lo.entry;
    }
    // When found, the entry after is the one past the match; otherwise it is the first not below.
    const int after = out.found ? lo + 1 : lo;
    if (after < count) {
        out.hasAfter = true;
        out.after = cell(at.page, after).values;
    } else if (at.place.hi.set) {
        out.hasAfter = true;
        out.after = at.place.hi.entry;
    }
    return out;
}

void TouchedReading::damage(int tree, const QString& what)
{
    // Only the first message is kept; later damage still marks its tree.
    if (m_damage.isEmpty())
        m_damage = what;
    // Damage with tree -1, such as the freelist's, marks no table.
    if (tree >= 0)
        m_damagedTrees.insert(tree);
}

bool TouchedReading::damagedTable(const QString& table) const
{
    return std::any_of(m_damagedTrees.begin(), m_damagedTrees.end(), [&](int t) {
        // Table names are matched ignoring case.
        return m_trees[std::size_t(t)].table.compare(table, Qt::CaseInsensitive) == 0;
    });
}

} // namespace jet::detail
