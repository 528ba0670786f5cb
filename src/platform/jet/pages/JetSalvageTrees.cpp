#include "JetSalvageTrees.h"

#include "JetSalvageNames.h"
#include "JetSalvageRanges.h"

#include <QSet>

#include <algorithm>
#include <iterator>
#include <limits>

namespace jet::detail {

using namespace salvage;

namespace {

// Which of the keys make the longest strictly rising run, in their order.
std::vector<bool> rising(const std::vector<qint64>& keys)
{
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> tails;
    std::vector<std::size_t> back(keys.size(), none);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto it = std::lower_bound(tails.begin(), tails.end(), keys[i],
                                         [&](std::size_t j, qint64 k) { return keys[j] < k; });
        if (it != tails.begin())
            back[i] = *(it - 1);
        if (it == tails.end())
            tails.push_back(i);
        else
            *it = i;
    }
    std::vector<bool> in(keys.size(), false);
    for (std::size_t i = tails.empty() ? none : tails.back(); i != none; i = back[i])
        in[i] = true;
    return in;
}

// What each row of a leaf is to a table: taken (readable, fitting, in the range its parent gives and in
// key order with the others), out of place (fitting, but outside the range or the order) or neither.
enum Place : char { NoPlace, Taken, OutOfPlace };

template <typename Accept>
void classify(const std::vector<PageRow>& leaf, qint64 lo, qint64 hi, const Accept& accept,
              std::vector<Place>& out)
{
    out.assign(leaf.size(), NoPlace);
    std::vector<qint64> keys;
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < leaf.size(); ++i) {
        const PageRow& r = leaf[i];
        if (!r.readable || !accept(r))
            continue;
        if (r.rowid > lo && r.rowid <= hi) {
            keys.push_back(r.rowid);
            at.push_back(i);
        } else {
            out[i] = OutOfPlace;
        }
    }
    const std::vector<bool> in = rising(keys);
    for (std::size_t j = 0; j < at.size(); ++j)
        out[at[j]] = in[j] ? Taken : OutOfPlace;
}

} // namespace

// Keeps a row for its key; a row from a page whose every check held wins over one from a damaged page.
void keep(std::map<qint64, PageRow>& rows, PageRow&& r)
{
    auto [it, added] = rows.try_emplace(r.rowid);
    if (added || (r.sound && !it->second.sound))
        it->second = std::move(r);
}

void doubt(SalvageTable& t)
{
    if (t.doubted)
        return;
    t.doubted = true;
    t.holes.push_back({kLowest, kHighest});
    t.holes = merged(std::move(t.holes));
}

TreeSalvage::TreeSalvage(const PageFile& file)
    : m_file(file), m_owner(file.pagesExpected() + 1, None), m_free(file.pagesExpected() + 1, false),
      m_reached(file.pagesExpected() + 1, 0), m_expanded(file.pagesExpected() + 1, false),
      m_encoding(file.textEncoding())
{
    m_tableNamed.assign(m_owner.size(), false);
    std::vector<quint32> beyond;
    const std::vector<quint32> listed = m_file.freelist(&m_listedFree, &beyond);
    for (const quint32 p : listed)
        m_free[p] = true;
    for (const quint32 p : beyond)
        m_pastTotal.insert(p);
    // In a file of every page its header counts, a slot naming a page past its end lost a free page.
    if (m_file.pagesExpected() == m_file.pageCount())
        m_freeLost += m_listedFree - qint64(listed.size());
    for (const quint32 p : m_file.pointerMapPages())
        m_free[p] = true;
    for (const quint32 p : listed) {
        if (m_file.kind(p) == PageFile::TableLeaf || m_file.kind(p) == PageFile::IndexLeaf)
            m_freeLeaves.emplace(qHash(m_file.bytes(p)), p);
    }
}

bool TreeSalvage::countReached(const std::vector<quint32>& roots, bool table, std::vector<quint32>* leaves)
{
    const auto family = [&](quint32 p) {
        const PageFile::Kind k = m_file.kind(p);
        return table ? isTablePage(k) : isIndexPage(k);
    };
    bool sound = true;
    const auto reach = [&](quint32 p) {
        if (p < 1 || p >= m_reached.size() || !family(p)) {
            sound = false;
            return;
        }
        if (m_reached[p] < 2)
            ++m_reached[p];
        sound = sound && m_reached[p] == 1;
    };
    std::vector<bool>& expanded = m_expanded;
    std::vector<quint32> stack;
    for (const quint32 r : roots) {
        reach(r);
        stack.push_back(r);
    }
    std::vector<PageFile::Child> children;
    std::vector<quint32> indexChildren;
    while (!stack.empty()) {
        const quint32 p = stack.back();
        stack.pop_back();
        if (p < 1 || p >= expanded.size() || expanded[p] || !family(p))
            continue;
        expanded[p] = true;
        const PageFile::Kind k = m_file.kind(p);
        if (k == PageFile::TableLeaf || k == PageFile::IndexLeaf) {
            if (leaves)
                leaves->push_back(p);
            continue;
        }
        bool whole = true;
        if (table && m_file.tableChildren(p, children, &whole)) {
            for (const PageFile::Child& c : children) {
                reach(c.page);
                stack.push_back(c.page);
            }
        } else if (!table && m_file.indexChildren(p, indexChildren, &whole)) {
            for (const quint32 c : indexChildren) {
                reach(c);
                stack.push_back(c);
            }
        } else {
            whole = false;
        }
        sound = sound && whole;
    }
    return sound;
}

bool TreeSalvage::treesSound(const std::map<quint32, SalvageTable>* shapes)
{
    std::vector<quint32> leaves;
    if (m_catalogueCounted || !countReached({1}, true, &leaves))
        return false;
    m_catalogueCounted = true;
    // The catalogue's leaves give the roots of the other trees.
    std::vector<quint32> roots;
    std::vector<PageRow> rows;
    for (const quint32 p : leaves) {
        if (!m_file.tableRows(p, rows))
            return false;
        for (const PageRow& r : rows) {
            if (r.values.size() > 3 && r.values[3].kind == PageValue::Int && r.values[3].i != 0) {
                if (r.values[3].i < 0 || r.values[3].i > qint64(m_file.pageCount()))
                    return false;
                roots.push_back(quint32(r.values[3].i));
            }
        }
    }
    for (const quint32 root : roots) {
        const auto shape = shapes ? shapes->find(root) : std::map<quint32, SalvageTable>::const_iterator();
        const bool table = isTablePage(m_file.kind(root));
        const bool fitted = table && shapes && shape != shapes->end();
        leaves.clear();
        if (!countReached({root}, table, fitted ? &leaves : nullptr))
            return false;
        // Each leaf of a table whose shape is given reads whole and holds only records of that shape, and
        // is no copy of a free leaf (deleted rows moved where the tree reaches, or live ones on a free page).
        for (const quint32 p : leaves) {
            bool whole = true;
            if (!m_file.tableRows(p, rows, &whole) || !whole || copyOfFree(p) ||
                !std::all_of(rows.begin(), rows.end(),
                             [&](const PageRow& r) { return accepts(shape->second, r); }))
                return false;
        }
    }
    return true;
}

void TreeSalvage::lose(SalvageTable& t, const Visit& v)
{
    t.damaged = true;
    if (v.lo < v.hi)
        t.holes.push_back({v.lo, v.hi});
    // A bound read from a damaged page shows no key.
    if (v.sound && v.hi != kHighest)
        raiseTop(t, v.hi);
}

void TreeSalvage::walkTable(SalvageTable& t, int id, quint32 root, const Accept& accept)
{
    std::vector<Visit> stack{{root, kLowest, kHighest, true}};
    std::vector<PageFile::Child> children;
    while (!stack.empty()) {
        const Visit it = stack.back();
        stack.pop_back();
        const quint32 p = it.page;
        const bool inFile = p >= 1 && p < m_owner.size();
        const PageFile::Kind k = m_file.kind(p);
        if (id == Catalogue)
            m_catalogueNamed.push_back(p);
        else if (id >= 0 && inFile && it.sound)
            m_tableNamed[p] = true;
        // A page the free list or pointer map names is read when its parent alone reaches it and it reads
        // whole in the range the parent gives (takeLeaf for a leaf, whether or not the parent read whole;
        // a table's leaf once every tree has been walked, resolveListed).
        const bool listedFree = inFile && m_free[p];
        if (!inFile || m_owner[p] != None || m_reached[p] > 1 || !isTablePage(k) || it.lo >= it.hi ||
            (listedFree && !it.sound && k != PageFile::TableLeaf)) {
            lose(t, it);
            continue;
        }
        if (k == PageFile::TableLeaf) {
            const auto twin = id >= 0 ? m_twin.find(p) : m_twin.end();
            if (listedFree && id >= 0 && m_sink) {
                m_owner[p] = id;
                m_listedVisits.push_back({p, id, it});
            } else if (twin == m_twin.end()) {
                takeLeaf(t, id, it, accept, listedFree);
            } else {
                // Placed once every tree has been walked.
                m_owner[p] = id;
                m_twinVisits.push_back({twin->second, id, it});
            }
            continue;
        }
        bool whole = it.sound;
        m_file.tableChildren(p, children, &whole);
        // A catalogue page whose free space or keys' order alone is wrong lost no entry: every child is
        // reached, and a leaf read whole gives its entries wherever its keys fall.
        if (!whole && it.sound && id == Catalogue && m_file.onlySpaceWrong(p, true))
            whole = true;
        // A key outside the range the parent gives is damage; the ranges below stay inside it.
        for (std::size_t c = 0; c + 1 < children.size(); ++c)
            whole = whole && children[c].key > it.lo && children[c].key <= it.hi;
        if (listedFree) {
            if (!whole || children.empty()) {
                lose(t, it);
                continue;
            }
            listedLive(p);
        }
        m_owner[p] = id;
        qint64 lo = it.lo;
        for (const PageFile::Child& c : children) {
            const qint64 hi = std::clamp(c.key, it.lo, it.hi);
            stack.push_back({c.page, lo, hi, true});
            lo = std::max(lo, hi);
        }
        if (!whole) {
            for (std::size_t i = stack.size() - children.size(); i < stack.size(); ++i)
                stack[i].sound = false;
            lose(t, it);
        }
    }
}

void TreeSalvage::takeLeaf(SalvageTable& t, int id, const Visit& v, const Accept& accept, bool listedFree)
{
    const bool stream = m_sink && id >= 0;
    std::vector<PageRow> leaf;
    bool pageWhole = true;
    m_file.tableRows(v.page, leaf, &pageWhole);
    // A leaf whose cell pointers alone are out of order holds every row it held.
    if (!pageWhole && m_file.onlyOrderWrong(v.page)) {
        std::sort(leaf.begin(), leaf.end(),
                  [](const PageRow& a, const PageRow& b) { return a.rowid < b.rowid; });
        pageWhole = true;
    }
    bool whole = v.sound && pageWhole;
    if (!whole && v.sound && id == Catalogue && m_file.onlySpaceWrong(v.page))
        whole = true;
    std::vector<Place> place;
    classify(leaf, v.lo, v.hi, accept, place);
    const auto readable =
        std::count_if(leaf.begin(), leaf.end(), [](const PageRow& r) { return r.readable; });
    // Another table's page, or (in a table's tree) one whose every row lies outside the range the parent
    // gives: not the page the parent names, left for the cut-off pages. A parent read whole shows the
    // range it lost.
    // SQLite leaves no page but a root empty: an empty leaf below a table's root is not the page its parent
    // names either.
    const auto takenCount = std::count(place.begin(), place.end(), Taken);
    const bool noneFits = std::count(place.begin(), place.end(), NoPlace) == std::ptrdiff_t(leaf.size());
    const bool emptyBelow = id >= 0 && leaf.empty() && (v.lo != kLowest || v.hi != kHighest);
    if (emptyBelow || (readable > 0 && (id >= 0 ? takenCount == 0 || anotherTables(t, leaf) : noneFits))) {
        if (v.sound && (v.lo != kLowest || v.hi != kHighest)) {
            t.foreign.push_back({v.lo, v.hi});
            t.foreignPages.push_back(v.page);
        }
        lose(t, v);
        return;
    }
    // A page with live rows that a parent reaches is never free: every row fits, within the range the
    // parent gives, on a page read whole (its parent whole or not). Else it is a free page a damaged
    // parent points at.
    if (listedFree && !(pageWhole && !leaf.empty() && takenCount == std::ptrdiff_t(leaf.size()))) {
        lose(t, v);
        return;
    }
    if (listedFree)
        listedLive(v.page);
    // A leaf of the same bytes as a page the freelist lists: its rows may be deleted ones moved where the
    // tree reaches, or live ones copied onto a free page. A free page SQLite let go of as it merged leaves
    // may end at the bound of the page it merged into, but held only a part of that page's range: a leaf
    // filling its range from the first key to the bound is the live one. Else an index read whole tells
    // (read decides); without one the rows are kept, and said to be of unknown age.
    if (stream && !listedFree && takenCount > 0 && copyOfFree(v.page)) {
        t.copied = true;
        t.copiedPart =
            t.copiedPart || !fillsRange(t, v, pageWhole, takenCount == std::ptrdiff_t(leaf.size()));
    }
    m_owner[v.page] = id;
    qint64 strayLo = kHighest;
    qint64 strayHi = kLowest;
    // A catalogue leaf read whole under parents read whole lost no entry: its entries outside the range a
    // wrong bound of its parent gives are entries all the same (readCatalogue takes them).
    const bool entriesWhole = id == Catalogue && whole;
    std::vector<PageRow*> taken;
    for (std::size_t i = 0; i < leaf.size(); ++i) {
        PageRow& r = leaf[i];
        if (place[i] == Taken) {
            taken.push_back(&r);
            continue;
        }
        if (entriesWhole && place[i] == OutOfPlace) {
            keep(t.orphans, std::move(r));
            continue;
        }
        whole = false;
        if (place[i] != OutOfPlace)
            continue;
        strayLo = std::min(strayLo, r.rowid);
        strayHi = std::max(strayHi, r.rowid);
        if (!stream)
            keep(t.orphans, std::move(r));
    }
    if (strayHi != kLowest) {
        // Read again once every tree is known. The page's range and the keys its rows show are one lost
        // range: its parent's bound or its rows' keys are wrong.
        if (stream)
            t.strayLeaves.push_back({v.page, v.lo, v.hi});
        t.holes.push_back(
            {std::min(v.lo, strayLo == kLowest ? kLowest : strayLo - 1), std::max(v.hi, strayHi)});
    }
    if (whole)
        t.leafRows = std::max<qint64>(t.leafRows, qint64(taken.size()));
    for (PageRow* r : taken) {
        r->sound = whole;
        if (!stream) {
            keep(t.rows, std::move(*r));
            continue;
        }
        t.treeKeys.push_back(r->rowid);
        if (whole)
            raiseTop(t, r->rowid);
        (*m_sink)(std::size_t(id), *r, false);
    }
    if (!whole)
        lose(t, v);
}

bool TreeSalvage::anotherTables(const SalvageTable& t, const std::vector<PageRow>& leaf) const
{
    if (!m_tables || t.affinity.empty())
        return false;
    const SalvageTable* other = nullptr;
    for (const PageRow& r : leaf) {
        if (!r.readable)
            continue;
        if (r.values.size() >= t.affinity.size())
            return false;
        if (!other) {
            for (const SalvageTable& o : *m_tables) {
                if (&o != &t && o.affinity.size() == r.values.size() && fits(o, r))
                    other = &o;
            }
            if (!other)
                return false;
        } else if (other->affinity.size() != r.values.size() || !fits(*other, r)) {
            return false;
        }
    }
    return other != nullptr;
}

void TreeSalvage::readIndexes(SalvageTable& t)
{
    // The keys the indexes give are those every index read whole lists, of those that list every key of
    // the tree where one does: an index whose leaf another page's bytes took lists keys the others lack,
    // and lacks keys they list. An index that is no witness gives none: one that lost a leaf to a swap
    // with a free page lists the free page's keys in its place.
    std::vector<qint64> treeKeys = t.treeKeys;
    std::sort(treeKeys.begin(), treeKeys.end());
    std::vector<qint64> agreed;
    std::vector<qint64> whole;
    std::vector<qint64> any;
    std::vector<qint64> keys;
    const auto fold = [&](std::vector<qint64>& into, bool first) {
        if (first) {
            into = keys;
            return;
        }
        std::vector<qint64> both;
        std::set_intersection(into.begin(), into.end(), keys.begin(), keys.end(), std::back_inserter(both));
        into.swap(both);
    };
    for (const quint32 root : t.indexRoots) {
        keys.clear();
        bool witness = true;
        const bool read = walkIndex(root, keys, witness);
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        if (!witness || swappedIndexLeaf(root, keys, treeKeys))
            continue;
        if (read) {
            fold(whole, !t.indexRead);
            t.indexRead = true;
            any.clear();
            if (std::includes(keys.begin(), keys.end(), treeKeys.begin(), treeKeys.end())) {
                fold(agreed, !t.indexWhole);
                t.indexWhole = true;
            }
        } else if (!t.indexRead) {
            std::vector<qint64> both;
            std::set_union(any.begin(), any.end(), keys.begin(), keys.end(), std::back_inserter(both));
            any.swap(both);
        }
    }
    const std::vector<qint64>& given = t.indexWhole ? agreed : t.indexRead ? whole : any;
    t.indexKeys.insert(given.begin(), given.end());
}

bool TreeSalvage::walkIndex(quint32 root, std::vector<qint64>& keys, bool& witness)
{
    bool whole = true;
    witness = true;
    std::vector<quint32> stack{root};
    std::vector<quint32> children;
    std::vector<qint64> found;
    while (!stack.empty()) {
        const quint32 p = stack.back();
        stack.pop_back();
        const bool inFile = p >= 1 && p < m_owner.size();
        const PageFile::Kind k = m_file.kind(p);
        if (!inFile || m_owner[p] != None || m_reached[p] > 1 || !isIndexPage(k)) {
            whole = false;
            continue;
        }
        found.clear();
        bool pageWhole = true;
        m_file.indexKeys(p, found, &pageWhole);
        // A page the freelist lists that its parent alone reaches and that reads whole is the index's: the
        // free page its slot stood for is unlisted. But the keys of a free page, or of a copy of one, may be
        // those of rows deleted since: such an index is no witness that a row lives.
        if (m_free[p]) {
            if (!pageWhole) {
                whole = false;
                continue;
            }
            listedLive(p);
            witness = false;
        } else if (k == PageFile::IndexLeaf && copyOfFree(p)) {
            witness = false;
        }
        m_owner[p] = Index;
        // Keys of a damaged page are not believed.
        if (pageWhole)
            keys.insert(keys.end(), found.begin(), found.end());
        if (k == PageFile::IndexInterior && m_file.indexChildren(p, children, &pageWhole))
            stack.insert(stack.end(), children.begin(), children.end());
        whole = whole && pageWhole;
    }
    return whole;
}

bool TreeSalvage::swappedIndexLeaf(quint32 root, const std::vector<qint64>& keys,
                                   const std::vector<qint64>& treeKeys)
{
    if (!m_freeIndexLeavesRead) {
        m_freeIndexLeavesRead = true;
        std::vector<PageFile::Entry> entries;
        for (quint32 p = 2; p <= m_file.pageCount(); ++p) {
            bool whole = true;
            if (!m_free[p] || m_reached[p] > 0 || m_file.kind(p) != PageFile::IndexLeaf ||
                !m_file.indexEntries(p, entries, &whole) || !whole || entries.empty())
                continue;
            FreeIndexLeaf f{p, entries.front().values.size(), {}};
            for (const PageFile::Entry& e : entries) {
                if (e.values.size() == f.width && e.values.back().kind == PageValue::Int)
                    f.keys.push_back(e.values.back().i);
            }
            if (f.keys.size() != entries.size())
                continue;
            std::sort(f.keys.begin(), f.keys.end());
            m_freeIndexLeaves.push_back(std::move(f));
        }
    }
    if (m_freeIndexLeaves.empty())
        return false;
    // The width of the index's entries, read from its root (or the first page below it).
    std::vector<PageFile::Entry> entries;
    std::size_t width = 0;
    if (!m_file.indexEntries(root, entries) || entries.empty())
        return false;
    for (const PageFile::Entry& e : entries)
        width = e.readable ? e.values.size() : width;
    return std::any_of(m_freeIndexLeaves.begin(), m_freeIndexLeaves.end(), [&](const FreeIndexLeaf& f) {
        return f.width == width &&
               std::includes(treeKeys.begin(), treeKeys.end(), f.keys.begin(), f.keys.end()) &&
               std::none_of(f.keys.begin(), f.keys.end(),
                            [&](qint64 k) { return std::binary_search(keys.begin(), keys.end(), k); });
    });
}

bool TreeSalvage::fits(const SalvageTable& t, const PageRow& r)
{
    const std::size_t n = r.values.size();
    if (!r.readable || n == 0 || n > t.affinity.size())
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const PageValue& v = r.values[i];
        if (int(i) == t.keyColumn) {
            if (v.kind != PageValue::Null)
                return false;
            continue;
        }
        if (v.kind == PageValue::Null && t.notNull[i])
            return false;
        if ((v.kind == PageValue::Int || v.kind == PageValue::Real) && t.affinity[i] == 't')
            return false;
        // An INTEGER column keeps text only when it reads as no number: never a value of the program.
        if (v.kind == PageValue::Text && t.affinity[i] == 'i')
            return false;
    }
    return true;
}

void TreeSalvage::read(std::vector<SalvageTable>& tables, const RowSink& sink)
{
    m_sink = &sink;
    m_tables = &tables;
    // The catalogue and the counters were counted before their walks.
    std::vector<quint32> tableRoots;
    std::vector<quint32> indexRoots;
    if (!m_catalogueCounted)
        tableRoots.push_back(1);
    m_catalogueCounted = true;
    for (const SalvageTable& t : tables) {
        if (t.root)
            tableRoots.push_back(t.root);
        indexRoots.insert(indexRoots.end(), t.indexRoots.begin(), t.indexRoots.end());
    }
    countReached(tableRoots, true);
    countReached(indexRoots, false);
    findTwins();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SalvageTable& t = tables[i];
        if (t.root)
            // A table whose columns are not known keeps its pages: its rows go nowhere else.
            walkTable(t, int(i), t.root, [&](const PageRow& r) { return accepts(t, r); });
        readIndexes(t);
    }
    readPredictedRoots(tables);
    resolveTwins(tables);
    resolveListed(tables);
    std::vector<char> unlisted(tables.size(), 0);
    std::vector<PageRow> leaf;
    for (SalvageTable& t : tables) {
        if (!t.root) {
            t.damaged = true;
            t.holes.push_back({kLowest, kHighest});
        }
    }
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SalvageTable& t = tables[i];
        std::sort(t.treeKeys.begin(), t.treeKeys.end());
        t.treeKeys.erase(std::unique(t.treeKeys.begin(), t.treeKeys.end()), t.treeKeys.end());
        t.holes = merged(std::move(t.holes));
        // An index proves the keys only where it lists every key of the tree. A key it lists that lies
        // neither in the tree nor in a range the tree lost says the tree, or the index, is wrong: rows may
        // be lost anywhere, though that key alone proves none.
        const bool listed =
            std::includes(t.indexKeys.begin(), t.indexKeys.end(), t.treeKeys.begin(), t.treeKeys.end());
        if (!listed)
            t.indexWhole = false;
        for (const qint64 k : t.indexKeys) {
            if (!std::binary_search(t.treeKeys.begin(), t.treeKeys.end(), k) && !inRanges(t.holes, k))
                t.doubtKeys.insert(k);
        }
        if (!t.doubtKeys.empty())
            doubt(t);
        // Rows of the tree that an index read whole does not list are deleted ones on a page the tree
        // reaches where they are a listed free page's, or where the index lists keys the tree lacks (the
        // live rows they displaced: the two pages swapped) and is the table's (it lists a key of the
        // tree). Where no index was read whole, a leaf of a listed free page's bytes that does not fill
        // its range may hold such rows: they are of unknown age.
        const auto displaced = [&] {
            return std::any_of(t.indexKeys.begin(), t.indexKeys.end(), [&](qint64 k) {
                return !std::binary_search(t.treeKeys.begin(), t.treeKeys.end(), k);
            });
        };
        const auto shares = [&] {
            return std::any_of(t.treeKeys.begin(), t.treeKeys.end(),
                               [&](qint64 k) { return t.indexKeys.count(k) > 0; });
        };
        if (t.indexRead ? !listed && (t.copied || (displaced() && shares())) : t.copiedPart)
            t.mayBeOld = true;
        // A tree no key of which the index lists, where the index lists keys it lacks: a free page in its
        // root's place, once the cut-off rows the index lists show the index is the table's.
        unlisted[i] = t.indexRead && !listed && !t.mayBeOld && displaced();
        // Rows of the tree's leaves outside their range or key order.
        std::vector<Place> place;
        for (const SalvageTable::Stray& s : t.strayLeaves) {
            m_file.tableRows(s.page, leaf);
            classify(
                leaf, s.lo, s.hi, [&](const PageRow& r) { return accepts(t, r); }, place);
            for (std::size_t r = 0; r < leaf.size(); ++r) {
                if (place[r] == OutOfPlace)
                    giveStray(t, i, leaf[r]);
            }
            if (!t.indexRead && freeLeafInPlace(s, leaf))
                t.mayBeOld = true;
        }
    }
    // A tree read whole that no index read whole vouches for: an AutoNumber counter far above every key
    // the file shows (more than two of its fullest leaves hold) says rows may be lost anywhere.
    for (SalvageTable& t : tables) {
        if (!t.damaged && !t.indexWhole && t.limit > 0 &&
            t.limit - t.top > 2 * std::max<qint64>(t.leafRows, 1))
            doubt(t);
    }
    recoverFreelist();
    takeListedLive(tables);
    placeOrphans(tables);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SalvageTable& t = tables[i];
        std::sort(t.orphanKeys.begin(), t.orphanKeys.end());
        t.orphanKeys.erase(std::unique(t.orphanKeys.begin(), t.orphanKeys.end()), t.orphanKeys.end());
        if (unlisted[i] && std::any_of(t.orphanKeys.begin(), t.orphanKeys.end(),
                                       [&](qint64 k) { return t.indexKeys.count(k) > 0; }))
            t.mayBeOld = true;
    }
    m_sink = nullptr;
    m_tables = nullptr;
    // Pages no tree, free list or overflow chain claims: lost keys may have stood on them.
    quint32 unclaimed = m_file.pagesExpected() - m_file.pageCount();
    for (quint32 p = 1; p <= m_file.pageCount(); ++p) {
        if (m_owner[p] == None && !m_free[p] && !m_file.overflowPage(p))
            ++unclaimed;
    }
    for (SalvageTable& t : tables)
        settle(t, unclaimed);
    m_catalogueDoubt = doubtCatalogue();
}

TreeSalvage::CatalogueDoubt TreeSalvage::doubtCatalogue() const
{
    // A page whose entries are lost is one the catalogue's parent names that gives none, or one nothing
    // claims: each is another tree's (its parent names it), a free or overflow page, or a page past the
    // end of a file its header says is whole (a damaged pointer).
    if (m_file.pagesExpected() != m_file.pageCount())
        return CatalogueDoubt::Cut;
    const auto explained = [&](quint32 p) {
        return p < 1 || p > m_file.pageCount() || m_owner[p] == Catalogue || m_owner[p] == Index ||
               m_owner[p] == Counters || m_tableNamed[p] || m_free[p] || m_file.overflowPage(p);
    };
    // A leaf below the catalogue's root whose first and last entries cannot be read lost entries (SQLite
    // leaves no page but a root empty).
    const auto emptyLeaf = [&](quint32 p) {
        qint64 first = 0;
        qint64 last = 0;
        return p != 1 && m_file.kind(p) == PageFile::TableLeaf && !m_file.edgeKeys(p, first, last);
    };
    if (!std::all_of(m_catalogueNamed.begin(), m_catalogueNamed.end(),
                     [&](quint32 p) { return explained(p) && !emptyLeaf(p); }))
        return CatalogueDoubt::NamedPage;
    for (quint32 p = 2; p <= m_file.pageCount(); ++p) {
        if (m_owner[p] == None && !explained(p))
            return CatalogueDoubt::UnclaimedPage;
    }
    return CatalogueDoubt::None;
}

// The holes made disjoint, orphans only within them, and the highest key the file shows.
void TreeSalvage::settle(SalvageTable& t, quint32 unclaimed) const
{
    t.holes = merged(std::move(t.holes));
    for (auto it = t.orphans.begin(); it != t.orphans.end();) {
        if (t.rows.count(it->first) || !inRanges(t.holes, it->first))
            it = t.orphans.erase(it);
        else
            ++it;
    }
    for (const std::map<qint64, PageRow>* rows : {&t.rows, &t.orphans}) {
        for (const auto& [key, r] : *rows) {
            if (r.sound)
                raiseTop(t, key);
        }
    }
    // Index keys left are in the tree or in its lost ranges.
    for (auto k = t.indexKeys.rbegin(); k != t.indexKeys.rend() && t.top < *k; ++k)
        raiseTop(t, *k);
    // Each page the file lost may have held as many rows as the fullest leaf of the table, their keys
    // apart by two at most.
    const qint64 perPage = std::max<qint64>(t.leafRows, 1);
    t.keyMargin = std::max<qint64>(std::min<qint64>(qint64(unclaimed) * perPage * 2, qint64(1) << 40), 1000);
}

void TreeSalvage::giveStray(SalvageTable& t, std::size_t id, const PageRow& r)
{
    t.orphanKeys.push_back(r.rowid);
    (*m_sink)(id, r, true);
}

std::vector<std::pair<QString, qint64>> TreeSalvage::counters(quint32 root, bool predicted, bool& whole)
{
    std::vector<std::pair<QString, qint64>> out;
    whole = false;
    const auto counter = [](const PageRow& r) {
        return r.readable && r.values.size() == 2 && r.values[0].kind == PageValue::Text &&
               r.values[1].kind == PageValue::Int;
    };
    // A root known only from the expected structure: a page of counters and nothing else.
    std::vector<PageRow> leaf;
    if (!root || (predicted && (m_file.kind(root) != PageFile::TableLeaf || !m_file.tableRows(root, leaf) ||
                                leaf.empty() || !std::all_of(leaf.begin(), leaf.end(), counter))))
        return out;
    countReached({root}, true);
    SalvageTable read;
    walkTable(read, Counters, root, counter);
    whole = !read.damaged;
    // A counter from a damaged page is not believed.
    for (const auto& [key, r] : read.rows) {
        if (r.sound)
            out.emplace_back(text(r.values[0]), r.values[1].i);
    }
    return out;
}

} // namespace jet::detail
