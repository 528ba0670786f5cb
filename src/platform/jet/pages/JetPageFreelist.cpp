#include "JetPageFile.h"

#include "JetBigEndian.h"

#include <algorithm>
#include <unordered_set>

// The pages a file's freelist and its pointer map take, read as SQLite's file format documents them.

namespace jet::detail {

bool PageFile::trunkLeaves(quint32 trunk, quint32& next, std::vector<quint32>& leaves, qint64* bad,
                           qint64 most, std::size_t* within) const
{
    // A trunk's shape: its next trunk and every page it lists within the file, each given once and none
    // itself, its count within what a trunk holds. A page of a b-tree gives a next trunk far past the file.
    // With bad given, a slot that breaks the shape is left out and counted there (a zero slot past the
    // true count is no slot), a next trunk of itself ends the list, and a count past most (the slots the
    // header's total of free pages leaves the trunk) is the header's word against the trunk's: the
    // trunk's stands only when it is within the trunk's room and every slot past most names a page of the
    // file that no other slot names. Else a slot past most is stale and names no free page.
    leaves.clear();
    if (bad)
        *bad = 0;
    const uchar* t = page(trunk);
    if (!t || trunk == 1)
        return false;
    next = be32(t);
    qint64 count = be32(t + 4);
    const qint64 room = (m_usable - 8) / 4;
    if (next > m_expected || ((next == trunk || count > room) && !bad))
        return false;
    const bool countBad = count > room;
    if (next == trunk)
        next = 0;
    count = std::min(count, room);
    const auto slot = [t](qint64 i) { return be32(t + 8 + 4 * i); };
    qint64 allowed = count;
    if (bad && most >= 0 && count > most) {
        allowed = most;
        std::vector<quint32> named;
        for (qint64 i = 0; i < count; ++i)
            named.push_back(slot(i));
        std::vector<quint32> sorted = named;
        std::sort(sorted.begin(), sorted.end());
        const bool believed = !countBad && std::all_of(named.begin() + most, named.end(), [&](quint32 leaf) {
            const auto [from, to] = std::equal_range(sorted.begin(), sorted.end(), leaf);
            return leaf >= 2 && leaf <= m_expected && leaf != trunk && to - from == 1;
        });
        if (!believed)
            count = most;
    }
    std::size_t before = 0;
    for (qint64 i = 0; i < count; ++i) {
        if (i == allowed)
            before = leaves.size();
        const quint32 leaf = slot(i);
        if (leaf < 2 || leaf > m_expected || leaf == trunk) {
            if (!bad) {
                leaves.clear();
                return false;
            }
            if (!(countBad && leaf == 0))
                ++*bad;
            continue;
        }
        leaves.push_back(leaf);
    }
    if (count <= allowed)
        before = leaves.size();
    if (within)
        *within = before;
    // Each page once, checked in n log n: every page of a file may be read for a trunk.
    std::vector<quint32> sorted = leaves;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
        return true;
    if (!bad) {
        leaves.clear();
        return false;
    }
    // A page given twice: the first slot stands, the others are lost slots (all before the slots past
    // most, which stand only when each names its page alone).
    std::vector<quint32> once;
    std::unordered_set<quint32> seen;
    for (const quint32 leaf : leaves) {
        if (seen.insert(leaf).second) {
            once.push_back(leaf);
        } else {
            ++*bad;
            if (within && *within > 0)
                --*within;
        }
    }
    leaves.swap(once);
    return true;
}

std::vector<quint32> PageFile::freelist(qint64* listed, std::vector<quint32>* beyond) const
{
    // Followed from the header's trunk field while each trunk has a trunk's shape; a slot that breaks it,
    // or lists a page given before, costs that slot alone (counted in listed, as a page past the end). A
    // trunk is held to the slots the header's total leaves after the pages before, unless its count is
    // sound and every slot past them names a page once.
    std::vector<quint32> out;
    std::unordered_set<quint32> seen;
    quint32 trunk = be32At(32);
    quint32 next = 0;
    qint64 count = 0;
    qint64 bad = 0;
    std::vector<quint32> leaves;
    std::size_t within = 0;
    const qint64 total = freeCount();
    while (trunk && !seen.count(trunk) &&
           trunkLeaves(trunk, next, leaves, &bad, std::max<qint64>(total - count - 1, 0), &within)) {
        seen.insert(trunk);
        out.push_back(trunk);
        count += 1 + bad;
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            const quint32 leaf = leaves[i];
            ++count;
            if (!seen.insert(leaf).second)
                continue;
            if (leaf <= m_pages) {
                out.push_back(leaf);
                if (beyond && i >= within)
                    beyond->push_back(leaf);
            }
        }
        trunk = next;
    }
    if (listed)
        *listed = count;
    return out;
}

std::vector<quint32> PageFile::pointerMapPages() const
{
    // The header's auto-vacuum field is believed page by page: a page is a pointer map only when each of
    // its entries names a kind of page (1 to 5) with a parent that kind has (none for a root or a free
    // page, a page of the file for the others).
    std::vector<quint32> out;
    if (be32At(52) == 0)
        return out;
    const quint32 step = quint32(m_usable / 5) + 1;
    const quint32 lockPage = quint32((qint64(1) << 30) / m_pageSize) + 1; // never used, its entry empty
    for (quint32 p = 2; p <= m_pages; p += step) {
        const uchar* map = page(p);
        bool fits = true;
        for (quint32 i = 0; fits && i + 1 < step && p + 1 + i <= m_pages; ++i) {
            const uchar type = map[5 * i];
            const quint32 parent = be32(map + 5 * i + 1);
            const quint32 self = p + 1 + i;
            fits = (type >= 1 && type <= 5 && (type <= 2) == (parent == 0) && parent <= m_expected &&
                    parent != self) ||
                   (self == lockPage && type == 0 && parent == 0);
        }
        if (fits)
            out.push_back(p);
    }
    return out;
}

} // namespace jet::detail
