#include "JetSalvageTrees.h"

#include "JetSalvageNames.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace jet::detail {

namespace {

constexpr qint64 kLowest = std::numeric_limits<qint64>::min();
constexpr qint64 kHighest = std::numeric_limits<qint64>::max();
constexpr int kGrouped = -5; // a cut-off page taken into a group

bool isTablePage(PageFile::Kind k)
{
    return k == PageFile::TableLeaf || k == PageFile::TableInterior;
}

bool isIndexPage(PageFile::Kind k)
{
    return k == PageFile::IndexLeaf || k == PageFile::IndexInterior;
}

using Range = std::pair<qint64, qint64>;

// The ranges (lo, hi] merged into disjoint ones in order.
std::vector<Range> merged(std::vector<Range> in)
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

bool inRanges(const std::vector<Range>& ranges, qint64 key)
{
    auto it = std::upper_bound(ranges.begin(), ranges.end(), key,
                               [](qint64 k, const Range& r) { return k <= r.second; });
    return it != ranges.end() && key > it->first && key <= it->second;
}

QString decoded(const QByteArray& bytes, int encoding)
{
    switch (encoding) {
    case 2:
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    case 3: {
        QByteArray swapped = bytes;
        for (qsizetype i = 0; i + 1 < swapped.size(); i += 2)
            std::swap(swapped[i], swapped[i + 1]);
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(swapped.constData()), swapped.size() / 2);
    }
    default:
        return QString::fromUtf8(bytes);
    }
}

// A catalogue row read in the encoding: an entry of a known type whose text, when it has one, is a
// CREATE statement.
bool readsAsEntry(const PageRow& r, int encoding)
{
    const std::vector<PageValue>& v = r.values;
    return !knownType(decoded(v[0].bytes, encoding)).isEmpty() &&
           (v[4].kind == PageValue::Null || decoded(v[4].bytes, encoding)
                                                .trimmed()
                                                .startsWith(QLatin1String("CREATE "), Qt::CaseInsensitive));
}

// Keeps a row for its key; a row from a page whose every check held wins over one from a damaged page.
void keep(std::map<qint64, PageRow>& rows, PageRow&& r)
{
    auto [it, added] = rows.try_emplace(r.rowid);
    if (added || (r.sound && !it->second.sound))
        it->second = std::move(r);
}

} // namespace

TreeSalvage::TreeSalvage(const PageFile& file)
    : m_file(file), m_owner(file.pagesExpected() + 1, None), m_free(file.pagesExpected() + 1, false),
      m_reached(file.pagesExpected() + 1, 0), m_expanded(file.pagesExpected() + 1, false),
      m_encoding(file.textEncoding())
{
    for (const quint32 p : m_file.freelist())
        m_free[p] = true;
    for (const quint32 p : m_file.pointerMapPages())
        m_free[p] = true;
}

QString TreeSalvage::text(const PageValue& v) const
{
    return v.kind == PageValue::Text ? decoded(v.bytes, m_encoding) : QString();
}

void TreeSalvage::countReached(const std::vector<quint32>& roots, bool table)
{
    const auto family = [&](quint32 p) {
        const PageFile::Kind k = m_file.kind(p);
        return table ? isTablePage(k) : isIndexPage(k);
    };
    const auto reach = [&](quint32 p) {
        if (p >= 1 && p < m_reached.size() && family(p) && m_reached[p] < 2)
            ++m_reached[p];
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
        if (table && m_file.tableChildren(p, children)) {
            for (const PageFile::Child& c : children) {
                reach(c.page);
                stack.push_back(c.page);
            }
        } else if (!table && m_file.indexChildren(p, indexChildren)) {
            for (const quint32 c : indexChildren) {
                reach(c);
                stack.push_back(c);
            }
        }
    }
}

void TreeSalvage::walkTable(SalvageTable& t, int id, quint32 root, const Accept& accept)
{
    struct Item
    {
        quint32 page;
        qint64 lo;
        qint64 hi;
        bool sound; // every page above it read whole
    };
    std::vector<Item> stack{{root, kLowest, kHighest, true}};
    const bool stream = m_sink && id >= 0;
    std::vector<PageFile::Child> children;
    std::vector<PageRow> leaf;
    const auto lost = [&](const Item& it) {
        t.damaged = true;
        if (it.lo < it.hi)
            t.holes.push_back({it.lo, it.hi});
        // A bound read from a damaged page shows no key.
        if (it.sound && it.hi != kHighest)
            t.top = std::max(t.top, it.hi);
    };
    while (!stack.empty()) {
        const Item it = stack.back();
        stack.pop_back();
        const quint32 p = it.page;
        const bool inFile = p >= 1 && p < m_owner.size();
        const PageFile::Kind k = m_file.kind(p);
        // A leaf the free list or pointer map names is read when its parent alone reaches it (below).
        const bool listedFree = inFile && m_free[p];
        if (!inFile || m_owner[p] != None || (listedFree && k != PageFile::TableLeaf) || m_reached[p] > 1 ||
            !isTablePage(k) || it.lo >= it.hi) {
            lost(it);
            continue;
        }
        bool whole = it.sound;
        if (k == PageFile::TableLeaf) {
            m_file.tableRows(p, leaf, &whole);
            const auto fit = std::count_if(leaf.begin(), leaf.end(),
                                           [&](const PageRow& r) { return r.readable && accept(r); });
            const auto readable =
                std::count_if(leaf.begin(), leaf.end(), [](const PageRow& r) { return r.readable; });
            if (readable > 0 && fit == 0) {
                lost(it); // another table's page: left for the cut-off pages
                continue;
            }
            // A page with live rows that a parent reaches is never free: every row fits, within the range
            // the parent gives, on a page read whole. Else it is a free page a damaged parent points at.
            if (listedFree && !(whole && fit == qint64(leaf.size()) && fit > 0 &&
                                std::all_of(leaf.begin(), leaf.end(), [&](const PageRow& r) {
                                    return r.rowid > it.lo && r.rowid <= it.hi;
                                }))) {
                lost(it);
                continue;
            }
            m_owner[p] = id;
            std::vector<PageRow*> taken;
            for (PageRow& r : leaf) {
                const bool ok = r.readable && accept(r);
                const bool inRange = r.rowid > it.lo && r.rowid <= it.hi;
                if (!ok || !inRange)
                    whole = false;
                if (ok && inRange)
                    taken.push_back(&r);
                else if (ok && !stream)
                    keep(t.orphans, std::move(r));
                else if (ok && (t.strayLeaves.empty() || t.strayLeaves.back().page != p))
                    t.strayLeaves.push_back({p, it.lo, it.hi}); // read again once the holes are known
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
                    t.top = std::max(t.top, r->rowid);
                (*m_sink)(std::size_t(id), *r, false);
            }
        } else {
            m_file.tableChildren(p, children, &whole);
            m_owner[p] = id;
            qint64 lo = it.lo;
            for (const PageFile::Child& c : children) {
                // A key outside the range the parent gives is damage; the ranges below stay inside it.
                if (&c != &children.back() && (c.key <= it.lo || c.key > it.hi))
                    whole = false;
                const qint64 hi = std::clamp(c.key, it.lo, it.hi);
                stack.push_back({c.page, lo, hi, true});
                lo = std::max(lo, hi);
            }
            if (!whole) {
                for (std::size_t i = stack.size() - children.size(); i < stack.size(); ++i)
                    stack[i].sound = false;
            }
        }
        if (!whole)
            lost(it);
    }
}

bool TreeSalvage::walkIndex(quint32 root, std::set<qint64>& keys)
{
    bool whole = true;
    std::vector<quint32> stack{root};
    std::vector<quint32> children;
    std::vector<qint64> found;
    while (!stack.empty()) {
        const quint32 p = stack.back();
        stack.pop_back();
        const bool inFile = p >= 1 && p < m_owner.size();
        const PageFile::Kind k = m_file.kind(p);
        if (!inFile || m_owner[p] != None || m_free[p] || m_reached[p] > 1 || !isIndexPage(k)) {
            whole = false;
            continue;
        }
        m_owner[p] = Index;
        found.clear();
        bool pageWhole = true;
        m_file.indexKeys(p, found, &pageWhole);
        // Keys of a damaged page are not believed.
        if (pageWhole)
            keys.insert(found.begin(), found.end());
        if (k == PageFile::IndexInterior && m_file.indexChildren(p, children, &pageWhole))
            stack.insert(stack.end(), children.begin(), children.end());
        whole = whole && pageWhole;
    }
    return whole;
}

bool TreeSalvage::catalogueRow(const PageRow& r) const
{
    if (!r.readable || r.values.size() != 5)
        return false;
    const std::vector<PageValue>& v = r.values;
    // The type in any encoding and within a character or two of its word: the encoding and the words are
    // settled against the whole catalogue once it is read.
    const auto typed = [&] {
        for (int encoding = 1; encoding <= 3; ++encoding) {
            if (!knownType(decoded(v[0].bytes, encoding)).isEmpty())
                return true;
        }
        return false;
    };
    return v[0].kind == PageValue::Text && v[1].kind == PageValue::Text && v[2].kind == PageValue::Text &&
           (v[3].kind == PageValue::Int || v[3].kind == PageValue::Null) &&
           (v[4].kind == PageValue::Text || v[4].kind == PageValue::Null) && typed();
}

bool TreeSalvage::readCatalogue(std::vector<CatalogueEntry>& out)
{
    if (!m_catalogueCounted)
        countReached({1}, true);
    m_catalogueCounted = true;
    SalvageTable read;
    walkTable(read, Catalogue, 1, [this](const PageRow& r) { return catalogueRow(r); });
    bool whole = !read.damaged;
    std::map<qint64, PageRow>& rows = read.rows;
    if (!whole) {
        // Catalogue pages cut off from page 1.
        std::vector<PageRow> leaf;
        for (quint32 p = 2; p <= m_file.pageCount(); ++p) {
            if (m_owner[p] != None || m_free[p] || m_file.kind(p) != PageFile::TableLeaf ||
                !m_file.tableRows(p, leaf) || leaf.empty())
                continue;
            if (!std::all_of(leaf.begin(), leaf.end(), [this](const PageRow& r) { return catalogueRow(r); }))
                continue;
            m_owner[p] = Catalogue;
            for (PageRow& r : leaf)
                keep(rows, std::move(r));
        }
    }
    // The encoding in which the catalogue's texts read as entries; the header's unless another reads more.
    int most = -1;
    for (const int encoding : {m_file.textEncoding(), 1, 2, 3}) {
        const auto n = std::count_if(rows.begin(), rows.end(),
                                     [&](const auto& row) { return readsAsEntry(row.second, encoding); });
        if (n > most) {
            most = int(n);
            m_encoding = encoding;
        }
    }
    out.clear();
    QSet<QString> names;
    for (const auto& [key, r] : rows) {
        if (knownType(text(r.values[0])).isEmpty()) {
            whole = false; // not text of this file's encoding
            continue;
        }
        CatalogueEntry e;
        e.type = text(r.values[0]);
        e.name = text(r.values[1]);
        e.table = text(r.values[2]);
        const qint64 root = r.values[3].kind == PageValue::Int ? r.values[3].i : 0;
        e.root = root > 0 && root < qint64(m_owner.size()) ? quint32(root) : 0;
        e.sql = text(r.values[4]);
        const QString folded = e.name.toCaseFolded();
        if (names.contains(folded)) {
            whole = false; // one name twice: one of the two entries is damaged
            continue;
        }
        const QString type = knownType(e.type);
        if (type != QLatin1String("view") && type != QLatin1String("trigger") && !e.root && root != 0)
            whole = false;
        names.insert(folded);
        out.push_back(e);
    }
    return whole;
}

bool TreeSalvage::fits(const SalvageTable& t, const PageRow& r) const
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
    }
    return true;
}

void TreeSalvage::read(std::vector<SalvageTable>& tables, const RowSink& sink)
{
    m_sink = &sink;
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
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SalvageTable& t = tables[i];
        if (t.root)
            // A table whose columns are not known keeps its pages: its rows go nowhere else.
            walkTable(t, int(i), t.root, [&](const PageRow& r) { return t.affinity.empty() || fits(t, r); });
        for (const quint32 idx : t.indexRoots)
            t.indexWhole = walkIndex(idx, t.indexKeys) || t.indexWhole;
    }
    // Tables the catalogue no longer names: the root page the structure would have given, when it is a
    // leaf whose rows fit that table and no other (an older file may have its tables in another order).
    std::vector<PageRow> leaf;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SalvageTable& t = tables[i];
        const quint32 p = t.predicted;
        if (t.root || !p || p >= m_owner.size() || m_owner[p] != None || m_free[p] ||
            m_file.kind(p) != PageFile::TableLeaf || !m_file.tableRows(p, leaf))
            continue;
        const auto allFit = [&](const SalvageTable& o) {
            return std::all_of(leaf.begin(), leaf.end(), [&](const PageRow& r) { return fits(o, r); });
        };
        if (leaf.empty() || !allFit(t))
            continue;
        bool alone = true;
        for (std::size_t j = 0; j < tables.size() && alone; ++j)
            alone = j == i || !allFit(tables[j]);
        if (!alone)
            continue;
        t.root = p;
        walkTable(t, int(i), t.root, [&](const PageRow& r) { return fits(t, r); });
    }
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
        // Rows of the tree's leaves outside their range.
        for (const SalvageTable::Stray& s : t.strayLeaves) {
            m_file.tableRows(s.page, leaf);
            for (const PageRow& r : leaf) {
                if (r.readable && (t.affinity.empty() || fits(t, r)) && !(r.rowid > s.lo && r.rowid <= s.hi))
                    giveOrphan(t, i, r);
            }
        }
        t.strayLeaves.clear();
    }
    placeOrphans(tables);
    for (SalvageTable& t : tables) {
        std::sort(t.orphanKeys.begin(), t.orphanKeys.end());
        t.orphanKeys.erase(std::unique(t.orphanKeys.begin(), t.orphanKeys.end()), t.orphanKeys.end());
    }
    m_sink = nullptr;
    // Pages no tree, free list or overflow chain claims: lost keys may have stood on them.
    quint32 unclaimed = m_file.pagesExpected() - m_file.pageCount();
    for (quint32 p = 1; p <= m_file.pageCount(); ++p) {
        if (m_owner[p] == None && !m_free[p] && !m_file.overflowPage(p))
            ++unclaimed;
    }
    for (SalvageTable& t : tables)
        settle(t, unclaimed);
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
    qint64 top = t.top;
    for (const auto& [key, r] : t.rows) {
        if (r.sound)
            top = std::max(top, key);
    }
    for (const auto& [key, r] : t.orphans) {
        if (r.sound)
            top = std::max(top, key);
    }
    if (!t.indexKeys.empty())
        top = std::max(top, *t.indexKeys.rbegin());
    t.top = std::max(t.top, top);
    // Each page the file lost may have held as many rows as the fullest leaf of the table, their keys
    // apart by two at most.
    const qint64 perPage = std::max<qint64>(t.leafRows, 1);
    t.keyMargin = std::max<qint64>(std::min<qint64>(qint64(unclaimed) * perPage * 2, qint64(1) << 40), 1000);
}

void TreeSalvage::placeOrphans(std::vector<SalvageTable>& tables)
{
    const quint32 pages = m_file.pageCount();
    std::vector<quint32> parent(m_owner.size(), 0);
    std::vector<PageFile::Child> children;
    const auto loose = [&](quint32 p) {
        return p >= 1 && p <= pages && m_owner[p] == None && !m_free[p] && isTablePage(m_file.kind(p));
    };
    for (quint32 p = 1; p <= pages; ++p) {
        if (loose(p) && m_file.kind(p) == PageFile::TableInterior && m_file.tableChildren(p, children)) {
            for (const PageFile::Child& c : children) {
                if (c.page != p && loose(c.page) && !parent[c.page])
                    parent[c.page] = p;
            }
        }
    }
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
    std::vector<PageRow> leaf;
    for (std::size_t g = 0; g < tops.size(); ++g) {
        const quint32 top = tops[g];
        if (!loose(top) || (g >= topCount && m_file.kind(top) != PageFile::TableLeaf))
            continue;
        std::vector<PageRow> rows;
        std::vector<quint32> stack{top};
        while (!stack.empty()) {
            const quint32 p = stack.back();
            stack.pop_back();
            if (!loose(p))
                continue;
            m_owner[p] = kGrouped;
            if (m_file.kind(p) == PageFile::TableLeaf) {
                bool whole = true;
                m_file.tableRows(p, leaf, &whole);
                for (PageRow& r : leaf) {
                    r.sound = whole;
                    rows.push_back(std::move(r));
                }
            } else if (g < topCount && m_file.tableChildren(p, children)) {
                for (const PageFile::Child& c : children) {
                    if (c.page < parent.size() && parent[c.page] == p)
                        stack.push_back(c.page);
                }
            }
        }
        const auto readable =
            std::count_if(rows.begin(), rows.end(), [](const PageRow& r) { return r.readable; });
        if (readable == 0)
            continue;
        // The tables that may have lost these rows and whose shape every readable row has.
        std::vector<int> fitting;
        bool fitsAny = false;
        for (std::size_t i = 0; i < tables.size(); ++i) {
            const SalvageTable& t = tables[i];
            const bool all = std::all_of(rows.begin(), rows.end(),
                                         [&](const PageRow& r) { return !r.readable || fits(t, r); });
            fitsAny = fitsAny || all;
            // A whole tree lost nothing: pages like its own are old copies.
            if (all && t.damaged)
                fitting.push_back(int(i));
        }
        const auto narrow = [&](const auto& keepIf) {
            std::vector<int> kept;
            std::copy_if(fitting.begin(), fitting.end(), std::back_inserter(kept), keepIf);
            if (!kept.empty())
                fitting = kept;
        };
        if (fitting.size() > 1) {
            // Keys within the ranges of the table's lost pages.
            narrow([&](int i) {
                const std::vector<Range> holes = merged(tables[i].holes);
                return std::all_of(rows.begin(), rows.end(),
                                   [&](const PageRow& r) { return inRanges(holes, r.rowid); });
            });
        }
        if (fitting.size() > 1) {
            // Every column present, none added later.
            narrow([&](int i) {
                return std::all_of(rows.begin(), rows.end(), [&](const PageRow& r) {
                    return !r.readable || r.values.size() == tables[i].affinity.size();
                });
            });
        }
        if (!fitsAny)
            m_stray += readable;
        if (fitting.size() != 1) {
            for (const int i : fitting)
                tables[i].unplaced = true;
            continue;
        }
        SalvageTable& t = tables[fitting.front()];
        for (const PageRow& r : rows) {
            if (r.readable)
                giveOrphan(t, std::size_t(fitting.front()), r);
        }
    }
}

void TreeSalvage::giveOrphan(SalvageTable& t, std::size_t id, const PageRow& r)
{
    if (std::binary_search(t.treeKeys.begin(), t.treeKeys.end(), r.rowid) || !inRanges(t.holes, r.rowid))
        return;
    t.orphanKeys.push_back(r.rowid);
    if (r.sound)
        t.top = std::max(t.top, r.rowid);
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
