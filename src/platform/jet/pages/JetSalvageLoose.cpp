// The pages no tree reaches: free pages the freelist no longer names, and the table pages each goes to.
#include "JetSalvageRanges.h"
#include "JetSalvageTrees.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace jet::detail {

using namespace salvage;

std::vector<quint32> TreeSalvage::looseParents() const
{
    const quint32 pages = m_file.pageCount();
    std::vector<quint32> parent(m_owner.size(), 0);
    std::vector<PageFile::Child> children;
    for (quint32 p = 1; p <= pages; ++p) {
        if (loose(p) && m_file.kind(p) == PageFile::TableInterior && m_file.tableChildren(p, children)) {
            for (const PageFile::Child& c : children) {
                if (c.page != p && loose(c.page) && !parent[c.page])
                    parent[c.page] = p;
            }
        }
    }
    return parent;
}

qint64 TreeSalvage::gatherGroup(quint32 top, bool underTop, const std::vector<quint32>& parent,
                                std::vector<quint32>& leaves)
{
    leaves.clear();
    qint64 pages = 0;
    std::vector<PageFile::Child> children;
    std::vector<quint32> stack{top};
    while (!stack.empty()) {
        const quint32 p = stack.back();
        stack.pop_back();
        if (!loose(p))
            continue;
        m_owner[p] = kGrouped;
        ++pages;
        if (m_file.kind(p) == PageFile::TableLeaf) {
            leaves.push_back(p);
        } else if (underTop && m_file.tableChildren(p, children)) {
            for (const PageFile::Child& c : children) {
                if (c.page < parent.size() && parent[c.page] == p)
                    stack.push_back(c.page);
            }
        }
    }
    return pages;
}

TreeSalvage::GroupFit TreeSalvage::fitGroup(const std::vector<quint32>& leaves,
                                            const std::vector<SalvageTable>& tables,
                                            const std::vector<std::vector<Range>>& holes) const
{
    const std::size_t n = tables.size();
    GroupFit fit;
    fit.all.assign(n, 1);
    fit.inHoles.assign(n, 1);
    fit.full.assign(n, 1);
    fit.lacking.assign(n, 1);
    fit.held.assign(n, 1);
    fit.namedBy.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        for (const quint32 p : tables[i].foreignPages)
            fit.namedBy[i] = fit.namedBy[i] || (std::find(leaves.begin(), leaves.end(), p) != leaves.end() &&
                                                !m_swappedOut.count(p));
    }
    std::vector<PageRow> leaf;
    for (const quint32 p : leaves) {
        bool whole = true;
        m_file.tableRows(p, leaf, &whole);
        fit.named = fit.named || (m_reached[p] > 0 && !m_swappedOut.count(p));
        for (const PageRow& r : leaf) {
            if (!r.readable)
                continue;
            ++fit.readable;
            if (whole)
                fit.shown = std::max(fit.shown, r.rowid);
            for (std::size_t i = 0; i < n; ++i) {
                const SalvageTable& t = tables[i];
                fit.all[i] = fit.all[i] && fits(t, r) && underLimit(t, r.rowid);
                fit.inHoles[i] = fit.inHoles[i] && inRanges(holes[i], r.rowid);
                fit.full[i] = fit.full[i] && r.values.size() == t.affinity.size();
                const bool has = std::binary_search(t.treeKeys.begin(), t.treeKeys.end(), r.rowid);
                fit.lacking[i] = fit.lacking[i] && !has;
                fit.held[i] = fit.held[i] && has;
            }
        }
    }
    return fit;
}

std::vector<std::size_t> TreeSalvage::mayHaveLost(const std::vector<SalvageTable>& tables,
                                                  const GroupFit& fit, std::vector<std::size_t>& unsure) const
{
    // A tree that lost pages (its lost ranges may hold the rows), or one another witness doubts. A tree
    // read whole has no lost range: rows of its shape whose keys it lacks are old ones, or a table's the
    // catalogue no longer names, or its own where the freelist accounts for every free page (then no
    // page no tree reaches is free: its parent's pointer was aimed elsewhere).
    // A record short of a table's columns is one written before columns were added to it: never where
    // another table that may have lost it takes every value it gives as a row of its own columns.
    const bool fullFit = std::any_of(tables.begin(), tables.end(), [&](const SalvageTable& t) {
        const std::size_t i = std::size_t(&t - tables.data());
        return fit.all[i] && fit.full[i] && (t.damaged || t.doubted || fit.lacking[i]);
    });
    std::vector<std::size_t> fitting;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (!fit.all[i] || (fullFit && !fit.full[i]))
            continue;
        if (tables[i].damaged || tables[i].doubted || (fit.lacking[i] && m_catalogueWhole && !m_freeUnsure))
            fitting.push_back(i);
        else if (fit.lacking[i])
            unsure.push_back(i);
    }
    // The table whose parent names the page first: its bounds, or its pointer, are what is wrong.
    for (const std::vector<char>* keepIf : {&fit.namedBy, &fit.inHoles, &fit.lacking, &fit.full}) {
        if (fitting.size() <= 1)
            break;
        std::vector<std::size_t> kept;
        std::copy_if(fitting.begin(), fitting.end(), std::back_inserter(kept),
                     [&](std::size_t i) { return (*keepIf)[i] != 0; });
        if (!kept.empty())
            fitting = kept;
    }
    return fitting;
}

void TreeSalvage::placeOrphans(std::vector<SalvageTable>& tables)
{
    const quint32 pages = m_file.pageCount();
    const std::vector<quint32> parent = looseParents();
    // Groups: every loose page under a top; then each leaf that no top reaches (in a loop of pointers)
    // alone.
    std::vector<quint32> tops;
    for (quint32 p = 1; p <= pages; ++p) {
        if (loose(p) && !parent[p])
            tops.push_back(p);
    }
    const std::size_t topCount = tops.size();
    for (quint32 p = 1; p <= pages; ++p)
        tops.push_back(p);
    // Holes are final here.
    std::vector<std::vector<Range>> holes;
    for (const SalvageTable& t : tables)
        holes.push_back(merged(t.holes));
    std::vector<quint32> leaves;
    for (std::size_t g = 0; g < tops.size(); ++g) {
        const quint32 top = tops[g];
        if (!loose(top) || (g >= topCount && m_file.kind(top) != PageFile::TableLeaf))
            continue;
        const qint64 groupPages = gatherGroup(top, g < topCount, parent, leaves);
        const GroupFit fit = fitGroup(leaves, tables, holes);
        if (fit.readable > 0)
            placeGroup(tables, leaves, groupPages, fit);
        // A tree found to have lost rows anywhere takes the next groups' rows at any key.
        for (std::size_t i = 0; i < tables.size(); ++i) {
            if (tables[i].doubted && holes[i] != tables[i].holes)
                holes[i] = tables[i].holes;
        }
    }
}

void TreeSalvage::placeGroup(std::vector<SalvageTable>& tables, const std::vector<quint32>& leaves,
                             qint64 pages, const GroupFit& fit)
{
    std::vector<std::size_t> unsure;
    const std::vector<std::size_t> fitting = mayHaveLost(tables, fit, unsure);
    // Leaves a parent names that hold not what the parent says, each of the same bytes as a page the
    // freelist lists: copies of free pages, whose rows a tree read whole lacks as it lacks the free
    // pages' own.
    const auto copyOf = [this](quint32 p) { return copyOfFree(p); };
    const auto copied = fit.named ? std::count_if(leaves.begin(), leaves.end(), copyOf) : 0;
    const bool copies = copied > 0 && copied == std::ptrdiff_t(leaves.size());
    if (fitting.empty()) {
        // Rows that only trees read whole fit, whose keys they lack: where the freelist shows it lost
        // free pages, those pages (unless a parent names one), their rows deleted before the damage; on
        // copies of free pages, those pages' rows. Else such a table's count is not known (a pointer of
        // a parent read whole may have been aimed elsewhere), its rows not taken. Rows no table fits, or
        // whole trees fit where the catalogue lost entries, are counted.
        if (!unsure.empty() && copies) {
            for (const std::size_t i : unsure)
                raiseTop(tables[i], fit.shown);
            return;
        }
        // Rows of a tree read whole under keys it holds, where every table of the file is known: older
        // copies of its rows, nothing lost.
        for (std::size_t i = 0; i < tables.size() && m_catalogueWhole; ++i) {
            if (fit.all[i] && fit.held[i] && !tables[i].damaged && !tables[i].doubted)
                return;
        }
        if (!unsure.empty() && !fit.named && pages <= m_freeLost) {
            m_freeLost -= pages;
            for (const std::size_t i : unsure)
                raiseTop(tables[i], fit.shown);
            return;
        }
        if (unsure.empty() || !m_catalogueWhole)
            m_stray += fit.readable;
        for (const std::size_t i : unsure)
            tables[i].unplaced = true;
        return;
    }
    if (fitting.size() != 1) {
        // The keys they show may be any of these tables'.
        for (const std::size_t i : fitting) {
            tables[i].unplaced = true;
            raiseTop(tables[i], fit.shown);
        }
        return;
    }
    const std::size_t id = fitting.front();
    SalvageTable& t = tables[id];
    bool anyAge = false;
    if (!t.indexWhole && !fit.inHoles[id] && fit.lacking[id]) {
        // Rows outside its lost ranges that its tree lacks, while the freelist shows it lost free pages:
        // those pages, their rows deleted before the damage, unless a parent names one of them; or copies
        // of free pages.
        if (copies || (!fit.named && pages <= m_freeLost)) {
            if (!copies)
                m_freeLost -= pages;
            raiseTop(t, fit.shown);
            return;
        }
        // Else its tree does not tell where its rows are (a tree read whole lost them where no free page
        // is unlisted; a bound of a parent is wrong): rows may be lost at any key. Unless its own parent
        // names the page (its bound is what is wrong), these rows may be live or deleted ones.
        doubt(t);
        anyAge = !fit.namedBy[id];
    }
    // Rows go only into the tree's lost ranges; one outside them that its tree lacks leaves its count
    // open. Where the freelist may have lost pages, a row put into a lost range cannot be told from a
    // deleted one (unless an index read whole tells each row).
    bool given = false;
    bool outside = false;
    std::vector<PageRow> leaf;
    for (const quint32 p : leaves) {
        bool whole = true;
        m_file.tableRows(p, leaf, &whole);
        for (PageRow& r : leaf) {
            r.sound = whole;
            if (!r.readable)
                continue;
            if (giveOrphan(t, id, r))
                given = true;
            else if (!inRanges(t.holes, r.rowid) &&
                     !std::binary_search(t.treeKeys.begin(), t.treeKeys.end(), r.rowid))
                outside = true;
        }
    }
    if (outside && !t.indexWhole)
        t.unplaced = true;
    // A leaf a parent names that holds not what the parent says, of the same bytes as a page the freelist
    // lists: that page's rows, deleted or not.
    if (given && !t.indexWhole && (m_freeUnsure || m_freeLost > 0 || copied > 0 || anyAge))
        t.mayBeOld = true;
}

void TreeSalvage::recoverFreelist()
{
    const quint32 pages = m_file.pageCount();
    // A page no tree or chain of overflow pages reached; pages past the file's end are not known.
    const auto unreached = [&](quint32 p) {
        return p > pages || (p >= 2 && m_owner[p] == None && !m_file.overflowPage(p));
    };
    qint64 found = m_listedFree;
    std::vector<quint32> leaves;
    for (quint32 p = 2; p <= pages; ++p) {
        quint32 next = 0;
        if (m_free[p] || !unreached(p) || m_file.kind(p) != PageFile::Other ||
            !m_file.trunkLeaves(p, next, leaves) || (leaves.empty() && next == 0) ||
            (next != 0 && !unreached(next)) || !std::all_of(leaves.begin(), leaves.end(), unreached))
            continue;
        m_free[p] = true;
        ++found;
        for (const quint32 l : leaves) {
            if (l > pages || !m_free[l])
                ++found;
            if (l <= pages)
                m_free[l] = true;
        }
    }
    // Only a header counting more free pages than the pages show leaves one unlisted.
    m_freeUnsure = found < qint64(m_file.freeCount());
}

void TreeSalvage::listedLive(quint32 page)
{
    if (m_free[page]) {
        m_free[page] = false;
        if (!m_pastTotal.count(page))
            ++m_freeLost;
    }
}

void TreeSalvage::takeListedLive(std::vector<SalvageTable>& tables)
{
    // The ranges a parent gives to a page holding none of the table's rows there, and the pages: one
    // written over by a copy of a listed free page's bytes was swapped with no listed page (the listed
    // leaves in its range are older pages of its rows, taken back as rows of unknown age); one whose
    // range a loose leaf of the table's rows fits was swapped with that leaf (placeOrphans gives it).
    // Each such page is weighed once, each loose leaf read once.
    // A tree leaf holding rows outside the range its parent gives may be a free page in its place too: its
    // rows in that range are then of unknown age.
    struct Foreign
    {
        std::size_t table;
        Range range;
        quint32 page;
        bool open = true;
        bool stray = false;
        bool copy = false;           // the page holds a listed free page's bytes: written over, not swapped
        std::vector<quint32> listed; // the listed leaves that may have taken its place
    };
    std::vector<Foreign> foreign;
    std::unordered_multimap<std::size_t, quint32> named; // those pages by their bytes' hash
    for (std::size_t i = 0; i < tables.size(); ++i) {
        for (std::size_t f = 0; f < tables[i].foreign.size(); ++f) {
            const quint32 page = tables[i].foreignPages[f];
            foreign.push_back({i, tables[i].foreign[f], page, true, false, copyOfFree(page), {}});
            named.emplace(qHash(m_file.bytes(page)), page);
        }
        for (const SalvageTable::Stray& s : tables[i].strayLeaves) {
            if (s.lo != kLowest || s.hi != kHighest) {
                foreign.push_back({i, {s.lo, s.hi}, s.page, true, true, copyOfFree(s.page), {}});
                named.emplace(qHash(m_file.bytes(s.page)), s.page);
            }
        }
        tables[i].strayLeaves.clear();
    }
    std::vector<PageRow> leaf;
    const auto within = [&](const Foreign& f) {
        const SalvageTable& t = tables[f.table];
        return std::all_of(leaf.begin(), leaf.end(), [&](const PageRow& r) {
            return fits(t, r) && underLimit(t, r.rowid) && r.rowid > f.range.first &&
                   r.rowid <= f.range.second &&
                   !std::binary_search(t.treeKeys.begin(), t.treeKeys.end(), r.rowid);
        });
    };
    for (quint32 p = 2; p <= m_file.pageCount() && !foreign.empty(); ++p) {
        if (loose(p) && m_file.kind(p) == PageFile::TableLeaf && m_file.tableRows(p, leaf) && !leaf.empty()) {
            for (Foreign& f : foreign)
                f.open = f.open && !within(f);
        }
    }
    std::vector<std::size_t> indexed(m_file.pageCount() + 1, tables.size()); // by an index read whole
    std::vector<char> indexedInRange(m_file.pageCount() + 1, 0); // and fitting a range a foreign page left
    for (quint32 p = 2; p <= m_file.pageCount(); ++p) {
        bool whole = true;
        // A free page's stale cells take no overflow chain from a live row read later.
        if (!m_free[p] || m_owner[p] != None || m_file.kind(p) != PageFile::TableLeaf ||
            !m_file.tableRows(p, leaf, &whole, false) || !whole || leaf.empty())
            continue;
        // A listed leaf of the same bytes as such a page holds that page's rows, which go where they
        // fit: it took no page's place.
        const QByteArrayView bytes = m_file.bytes(p);
        const auto [from, to] = named.equal_range(qHash(bytes));
        if (std::any_of(from, to, [&](const auto& n) { return m_file.bytes(n.second) == bytes; }))
            continue;
        std::size_t chosen = tables.size();
        Foreign* range = nullptr;
        bool inRange = false;
        for (std::size_t i = 0; i < tables.size(); ++i) {
            const SalvageTable& t = tables[i];
            const auto open = [&](const Foreign& f) { return f.table == i && f.open && within(f); };
            const auto swapped = std::find_if(foreign.begin(), foreign.end(), open);
            // Or rows an index read whole lists, some of which the tree lacks: the live rows of a leaf whose
            // place a free page took.
            const auto lacked = [&](const PageRow& r) {
                return !std::binary_search(t.treeKeys.begin(), t.treeKeys.end(), r.rowid);
            };
            const bool listed = t.indexRead && std::any_of(leaf.begin(), leaf.end(), lacked) &&
                                std::all_of(leaf.begin(), leaf.end(), [&](const PageRow& r) {
                                    return fits(t, r) && t.indexKeys.count(r.rowid) > 0;
                                });
            if (swapped == foreign.end() && !listed)
                continue;
            if (chosen != tables.size()) { // two tables: neither
                chosen = tables.size();
                break;
            }
            chosen = i;
            range = listed ? nullptr : &*swapped;
            inRange = swapped != foreign.end();
        }
        if (chosen == tables.size())
            continue;
        if (range)
            range->listed.push_back(p);
        else
            indexed[p] = chosen;
        indexedInRange[p] = inRange;
    }
    // Where more than one listed leaf may have taken a page's place, which did is not known: the rows of
    // each are taken, said to be of unknown age. A leaf an index names took no page the freelist lost
    // unless it fits a range a foreign page left (then that page is the free one).
    const auto take = [&](quint32 p, std::size_t id, bool unsure, bool swapped) {
        SalvageTable& t = tables[id];
        if (swapped)
            listedLive(p);
        else
            m_free[p] = false;
        m_owner[p] = int(id);
        m_file.tableRows(p, leaf);
        bool given = false;
        for (PageRow& r : leaf) {
            r.sound = true;
            given = giveOrphan(t, id, r) || given;
        }
        t.mayBeOld = t.mayBeOld || (unsure && given);
    };
    for (const Foreign& f : foreign) {
        if (f.listed.empty())
            continue;
        // A page written over by a copy of a listed free page's bytes took no listed page's place: the
        // listed leaves in its range are older pages of its rows, live or deleted since.
        if (f.copy) {
            for (const quint32 p : f.listed)
                take(p, f.table, true, false);
            continue;
        }
        if (f.stray)
            tables[f.table].mayBeOld = true;
        else
            m_swappedOut.insert(f.page);
        // One leaf holding every key of the others: theirs are older copies of its rows (keys are not
        // given twice), and it is the page.
        const quint32 all = holdingAll(f.listed);
        if (all) {
            take(all, f.table, false, true);
            continue;
        }
        for (const quint32 p : f.listed)
            take(p, f.table, f.listed.size() > 1, true);
    }
    for (quint32 p = 2; p < indexed.size(); ++p) {
        if (indexed[p] < tables.size())
            take(p, indexed[p], false, indexedInRange[p] != 0);
    }
}

quint32 TreeSalvage::holdingAll(const std::vector<quint32>& pages) const
{
    if (pages.size() < 2)
        return pages.empty() ? 0 : pages.front();
    std::vector<std::vector<qint64>> keys(pages.size());
    std::vector<PageRow> leaf;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        m_file.tableRows(pages[i], leaf);
        for (const PageRow& r : leaf)
            keys[i].push_back(r.rowid);
        std::sort(keys[i].begin(), keys[i].end());
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const auto within = [&](const std::vector<qint64>& k) {
            return std::includes(keys[i].begin(), keys[i].end(), k.begin(), k.end());
        };
        if (std::all_of(keys.begin(), keys.end(), within))
            return pages[i];
    }
    return 0;
}

bool TreeSalvage::giveOrphan(SalvageTable& t, std::size_t id, const PageRow& r)
{
    if (std::binary_search(t.treeKeys.begin(), t.treeKeys.end(), r.rowid) || !inRanges(t.holes, r.rowid))
        return false;
    t.orphanKeys.push_back(r.rowid);
    if (r.sound)
        raiseTop(t, r.rowid);
    (*m_sink)(id, r, true);
    return true;
}

} // namespace jet::detail
