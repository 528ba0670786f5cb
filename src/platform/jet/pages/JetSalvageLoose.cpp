// The pages no tree reaches: free pages the freelist no longer names, and the table pages each goes to.
#include "JetSalvageRanges.h"
#include "JetSalvageTrees.h"

#include <algorithm>
#include <iterator>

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

std::vector<std::size_t> TreeSalvage::mayHaveLost(const std::vector<SalvageTable>& tables, const GroupFit& fit,
                                                  std::vector<std::size_t>& unsure) const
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

void TreeSalvage::placeGroup(std::vector<SalvageTable>& tables, const std::vector<quint32>& leaves, qint64 pages,
                             const GroupFit& fit)
{
    std::vector<std::size_t> unsure;
    const std::vector<std::size_t> fitting = mayHaveLost(tables, fit, unsure);
    // Leaves a parent names that hold not what the parent says, each of the same bytes as a page the
    // freelist lists: copies of free pages, whose rows a tree read whole lacks as it lacks the free
    // pages' own.
    const auto copied = [this](quint32 p) { return copyOfFree(p); };
    const bool copies = fit.named && std::all_of(leaves.begin(), leaves.end(), copied);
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
        // is unlisted; a bound of a parent is wrong): rows may be lost at any key.
        doubt(t);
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
    const bool copy = fit.named && std::any_of(leaves.begin(), leaves.end(), copied);
    if (given && !t.indexWhole && (m_freeUnsure || m_freeLost > 0 || copy))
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
    // A page a parent names that holds a listed free page's bytes was written over by a copy: no listed
    // page was swapped with it. Each such page is weighed once.
    std::vector<std::vector<char>> copies(tables.size());
    for (std::size_t i = 0; i < tables.size(); ++i) {
        for (const quint32 page : tables[i].foreignPages)
            copies[i].push_back(copyOfFree(page));
    }
    std::vector<PageRow> leaf;
    for (quint32 p = 2; p <= m_file.pageCount(); ++p) {
        bool whole = true;
        // A free page's stale cells take no overflow chain from a live row read later.
        if (!m_free[p] || m_owner[p] != None || m_file.kind(p) != PageFile::TableLeaf ||
            !m_file.tableRows(p, leaf, &whole, false) || !whole || leaf.empty())
            continue;
        std::size_t chosen = tables.size();
        std::size_t took = 0;
        for (std::size_t i = 0; i < tables.size(); ++i) {
            const SalvageTable& t = tables[i];
            const auto swapped = std::find_if(t.foreign.begin(), t.foreign.end(), [&](const Range& range) {
                return !copies[i][std::size_t(&range - t.foreign.data())] &&
                       std::all_of(leaf.begin(), leaf.end(), [&](const PageRow& r) {
                           return fits(t, r) && underLimit(t, r.rowid) && r.rowid > range.first &&
                                  r.rowid <= range.second &&
                                  !std::binary_search(t.treeKeys.begin(), t.treeKeys.end(), r.rowid);
                       });
            });
            // Or rows an index read whole lists, some of which the tree lacks: the live rows of a leaf whose
            // place a free page took.
            const auto lacked = [&](const PageRow& r) {
                return !std::binary_search(t.treeKeys.begin(), t.treeKeys.end(), r.rowid);
            };
            const bool listed = t.indexRead && std::any_of(leaf.begin(), leaf.end(), lacked) &&
                                std::all_of(leaf.begin(), leaf.end(), [&](const PageRow& r) {
                                    return fits(t, r) && t.indexKeys.count(r.rowid) > 0;
                                });
            if (swapped == t.foreign.end() && !listed)
                continue;
            if (chosen != tables.size()) { // two tables: neither
                chosen = tables.size();
                break;
            }
            chosen = i;
            took = std::size_t(swapped - t.foreign.begin());
        }
        if (chosen == tables.size())
            continue;
        if (took < tables[chosen].foreignPages.size())
            m_swappedOut.insert(tables[chosen].foreignPages[took]);
        listedLive(p);
        m_owner[p] = int(chosen);
        m_file.tableRows(p, leaf);
        for (PageRow& r : leaf) {
            r.sound = true;
            giveOrphan(tables[chosen], chosen, r);
        }
    }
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
