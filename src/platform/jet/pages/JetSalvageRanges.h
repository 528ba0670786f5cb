#pragma once

// Key ranges and page kinds the repair's walks of the trees share.

#include "JetSalvageTrees.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace jet::detail::salvage {

constexpr qint64 kLowest = std::numeric_limits<qint64>::min();
constexpr qint64 kHighest = std::numeric_limits<qint64>::max();
constexpr int kGrouped = -5;                                    // a cut-off page taken into a group
constexpr qint64 kLongMax = std::numeric_limits<qint32>::max(); // the largest AutoNumber key

using Range = std::pair<qint64, qint64>;

// Raises a table's top by a key the file shows; a key an AutoNumber cannot hold is garbage.
inline void raiseTop(SalvageTable& t, qint64 key)
{
    if (key <= kLongMax)
        t.top = std::max(t.top, key);
}

// True when the table's AutoNumber counter, read whole, allows the key: it never gave a key above it.
inline bool underLimit(const SalvageTable& t, qint64 key)
{
    return t.limit < 0 || key <= t.limit;
}

inline bool isTablePage(PageFile::Kind k)
{
    return k == PageFile::TableLeaf || k == PageFile::TableInterior;
}

inline bool isIndexPage(PageFile::Kind k)
{
    return k == PageFile::IndexLeaf || k == PageFile::IndexInterior;
}

// The ranges (lo, hi] merged into disjoint ones in order.
inline std::vector<Range> merged(std::vector<Range> in)
{
    std::sort(in.begin(), in.end());
    std::vector<Range> out;
    for (const Range& r : in) {
        if (!out.empty() && r.first <= out.back().second)
            out.back().second = std::max(out.back().second, r.second);
        else
            out.push_back(r);
    }
    return out;
}

// True when key lies in one of the disjoint ranges, in order.
inline bool inRanges(const std::vector<Range>& ranges, qint64 key)
{
    auto it = std::upper_bound(ranges.begin(), ranges.end(), key,
                               [](qint64 k, const Range& r) { return k <= r.second; });
    return it != ranges.end() && key > it->first && key <= it->second;
}

} // namespace jet::detail::salvage
