// Pages two witnesses claim: a tree leaf whose bytes a free page or another leaf has too, and a page the
// freelist lists that a parent reaches.
#include "JetSalvageRanges.h"
#include "JetSalvageTrees.h"

#include <algorithm>
#include <set>

namespace jet::detail {

using namespace salvage;

bool TreeSalvage::copyOfFree(quint32 page) const
{
    if (m_freeLeaves.empty())
        return false;
    const QByteArrayView b = m_file.bytes(page);
    const auto [from, to] = m_freeLeaves.equal_range(qHash(b));
    return std::any_of(from, to,
                       [&](const auto& f) { return f.second != page && m_file.bytes(f.second) == b; });
}

void TreeSalvage::resolveListed(std::vector<SalvageTable>& tables)
{
    if (m_listedVisits.empty())
        return;
    // The loose leaves' key spans, read once.
    struct Span
    {
        qint64 lo;
        qint64 hi;
        quint32 page;
    };
    std::vector<Span> spans;
    std::vector<PageRow> leaf;
    for (quint32 p = 2; p <= m_file.pageCount(); ++p) {
        if (!loose(p) || m_file.kind(p) != PageFile::TableLeaf || !m_file.tableRows(p, leaf))
            continue;
        Span s{kHighest, kLowest, p};
        for (const PageRow& r : leaf) {
            if (r.readable) {
                s.lo = std::min(s.lo, r.rowid);
                s.hi = std::max(s.hi, r.rowid);
            }
        }
        if (s.lo <= s.hi)
            spans.push_back(s);
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
    for (const ListedVisit& lv : m_listedVisits) {
        SalvageTable& t = tables[std::size_t(lv.table)];
        const Visit& v = lv.visit;
        m_owner[lv.page] = None;
        // A loose leaf of the table's rows within the range the parent gives is the page the parent named
        // before its pointer went to a free one: the free page's rows are kept out.
        const Span* rival = nullptr;
        auto s = std::upper_bound(spans.begin(), spans.end(), v.lo,
                                  [](qint64 lo, const Span& x) { return lo < x.lo; });
        for (; s != spans.end() && s->lo <= v.hi && !rival; ++s) {
            bool whole = true;
            if (s->hi <= v.hi && m_file.tableRows(s->page, leaf, &whole) && whole &&
                std::all_of(leaf.begin(), leaf.end(), [&](const PageRow& r) { return fits(t, r); }))
                rival = &*s;
        }
        const auto take = [&] {
            takeLeaf(
                t, lv.table, v, [&](const PageRow& r) { return accepts(t, r); }, true);
        };
        if (!rival) {
            take();
            continue;
        }
        // The slot and the parent disagree. An index read whole lists the keys of the parent's page; else
        // the parent's bound is the last key of the page it named when the tree was balanced, so the page
        // that ends at it is the parent's.
        const auto listed = [&](const PageRow& r) { return t.indexKeys.count(r.rowid) > 0; };
        const auto indexed = [&](quint32 page) {
            return m_file.tableRows(page, leaf) && !leaf.empty() &&
                   std::all_of(leaf.begin(), leaf.end(), listed);
        };
        bool listedEnds = v.hi != kHighest && endsAtBound(t, v);
        bool rivalEnds = v.hi == kHighest ? t.limit > 0 && rival->hi == t.limit : rival->hi == v.hi;
        if (t.indexRead) {
            listedEnds = indexed(lv.page);
            rivalEnds = indexed(rival->page);
        }
        if (rivalEnds && !listedEnds) {
            lose(t, v);
        } else if (listedEnds) {
            // A stray slot named the live page: the page it stood for is the free one, its rows old.
            take();
            if (!m_free[lv.page]) {
                m_free[rival->page] = true;
                if (!m_pastTotal.count(lv.page))
                    --m_freeLost;
            }
        } else {
            // Neither bound tells: the page the parent reaches keeps its rows, and the other's go into
            // the range as rows of unknown age.
            take();
            t.damaged = true;
            t.holes.push_back({v.lo, v.hi});
        }
    }
    m_listedVisits.clear();
}

bool TreeSalvage::endsAtBound(const SalvageTable& t, const Visit& v) const
{
    qint64 first = 0;
    qint64 last = 0;
    if (!m_file.edgeKeys(v.page, first, last))
        return false;
    return v.hi == kHighest ? t.limit > 0 && last == t.limit : last == v.hi;
}

bool TreeSalvage::fillsRange(const SalvageTable& t, const Visit& v, bool pageWhole, bool allTaken) const
{
    qint64 first = 0;
    qint64 last = 0;
    if (!v.sound || !pageWhole || !allTaken || !m_file.edgeKeys(v.page, first, last))
        return false;
    return (v.lo == kLowest ? first == 1 : first == v.lo + 1) && endsAtBound(t, v);
}

bool TreeSalvage::freeLeafInPlace(const SalvageTable::Stray& s, const std::vector<PageRow>& leaf)
{
    if (s.hi == kHighest)
        return false;
    if (!m_freeLeafEndsRead) {
        m_freeLeafEndsRead = true;
        for (quint32 p = 2; p <= m_file.pageCount(); ++p) {
            qint64 first = 0;
            qint64 last = 0;
            if (m_free[p] && m_file.kind(p) == PageFile::TableLeaf && m_file.edgeKeys(p, first, last))
                m_freeLeafEnds.emplace_back(last, p);
        }
        std::sort(m_freeLeafEnds.begin(), m_freeLeafEnds.end());
    }
    auto f = std::lower_bound(m_freeLeafEnds.begin(), m_freeLeafEnds.end(), std::make_pair(s.hi, quint32(0)));
    if (f == m_freeLeafEnds.end() || f->first != s.hi)
        return false;
    std::set<qint64> keys;
    for (const PageRow& r : leaf) {
        if (r.readable && r.rowid > s.lo && r.rowid <= s.hi)
            keys.insert(r.rowid);
    }
    std::vector<PageRow> rows;
    for (; f != m_freeLeafEnds.end() && f->first == s.hi; ++f) {
        bool whole = true;
        if (f->second != s.page && m_file.tableRows(f->second, rows, &whole) && whole && !rows.empty() &&
            rows.size() < keys.size() && std::all_of(rows.begin(), rows.end(), [&](const PageRow& r) {
                return r.readable && keys.count(r.rowid);
            }))
            return true;
    }
    return false;
}

void TreeSalvage::findTwins()
{
    std::vector<std::pair<std::size_t, quint32>> hashes;
    for (quint32 p = 2; p <= m_file.pageCount(); ++p) {
        const QByteArrayView b = m_file.bytes(p);
        if (m_owner[p] == None && !m_free[p] && m_file.kind(p) == PageFile::TableLeaf && (b[3] || b[4]))
            hashes.emplace_back(qHash(b), p);
    }
    std::sort(hashes.begin(), hashes.end());
    for (std::size_t a = 0; a < hashes.size();) {
        std::size_t b = a + 1;
        while (b < hashes.size() && hashes[b].first == hashes[a].first)
            ++b;
        // Within one hash, the pages of the same bytes as each first one not yet grouped.
        for (std::size_t i = a; i < b; ++i) {
            const quint32 first = hashes[i].second;
            if (m_twin.count(first))
                continue;
            for (std::size_t j = i + 1; j < b; ++j) {
                const quint32 other = hashes[j].second;
                if (!m_twin.count(other) && m_file.bytes(first) == m_file.bytes(other)) {
                    m_twin[first] = first;
                    m_twin[other] = first;
                }
            }
        }
        a = b;
    }
}

void TreeSalvage::resolveTwins(std::vector<SalvageTable>& tables)
{
    std::stable_sort(m_twinVisits.begin(), m_twinVisits.end(),
                     [](const TwinVisit& a, const TwinVisit& b) { return a.group < b.group; });
    std::set<quint32> reached;
    std::vector<PageRow> leaf;
    for (std::size_t a = 0; a < m_twinVisits.size();) {
        std::size_t b = a;
        while (b < m_twinVisits.size() && m_twinVisits[b].group == m_twinVisits[a].group)
            ++b;
        bool whole = true;
        m_file.tableRows(m_twinVisits[a].visit.page, leaf, &whole);
        // Where the rows are the table's: every one fits it and its counter; in its place, when the
        // page lies in the range its parent gives, under pages read whole.
        std::vector<std::size_t> fitting;
        std::vector<std::size_t> inPlace;
        std::set<int> fittingTables;
        for (std::size_t i = a; i < b; ++i) {
            const TwinVisit& tv = m_twinVisits[i];
            const SalvageTable& t = tables[std::size_t(tv.table)];
            if (!std::all_of(leaf.begin(), leaf.end(), [&](const PageRow& r) {
                    return !r.readable || (accepts(t, r) && underLimit(t, r.rowid));
                }))
                continue;
            fitting.push_back(i);
            fittingTables.insert(tv.table);
            if (tv.visit.sound && whole && std::all_of(leaf.begin(), leaf.end(), [&](const PageRow& r) {
                    return r.rowid > tv.visit.lo && r.rowid <= tv.visit.hi;
                }))
                inPlace.push_back(i);
        }
        if (!fitting.empty())
            reached.insert(m_twinVisits[a].group);
        std::size_t chosen = b;
        if (inPlace.size() == 1)
            chosen = inPlace.front();
        else if (inPlace.empty() && fittingTables.size() == 1)
            chosen = fitting.front();
        for (std::size_t i = a; i < b; ++i) {
            TwinVisit& tv = m_twinVisits[i];
            SalvageTable& t = tables[std::size_t(tv.table)];
            if (i == chosen) {
                m_owner[tv.visit.page] = None;
                takeLeaf(t, tv.table, tv.visit, [&](const PageRow& r) { return accepts(t, r); });
                continue;
            }
            lose(t, tv.visit);
            // Rows that fit none of the tables reaching the page may be another's: left for the cut-off
            // pages.
            if (fitting.empty())
                m_owner[tv.visit.page] = None;
        }
        if (chosen == b && fittingTables.size() > 1)
            m_stray += std::count_if(leaf.begin(), leaf.end(), [](const PageRow& r) { return r.readable; });
        a = b;
    }
    m_twinVisits.clear();
    // A cut-off copy of a page a tree reached holds nothing more.
    for (const auto& [page, group] : m_twin) {
        if (reached.count(group) && m_owner[page] == None)
            m_owner[page] = kGrouped;
    }
}

} // namespace jet::detail
