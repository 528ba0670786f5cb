#include "JetSalvageTrees.h"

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

} // namespace

TreeSalvage::TreeSalvage(const PageFile& file)
    : m_file(file), m_owner(file.pagesExpected() + 1, None), m_free(file.pagesExpected() + 1, false),
      m_referenced(file.pagesExpected() + 1, false)
{
    for (const quint32 p : m_file.freelist())
        m_free[p] = true;
    for (const quint32 p : m_file.pointerMapPages())
        m_free[p] = true;
}

QString TreeSalvage::text(const PageValue& v) const
{
    if (v.kind != PageValue::Text)
        return QString();
    switch (m_file.textEncoding()) {
    case 2:
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(v.bytes.constData()), v.bytes.size() / 2);
    case 3: {
        QByteArray swapped = v.bytes;
        for (qsizetype i = 0; i + 1 < swapped.size(); i += 2)
            std::swap(swapped[i], swapped[i + 1]);
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(swapped.constData()), swapped.size() / 2);
    }
    default:
        return QString::fromUtf8(v.bytes);
    }
}

// Walks a table's tree from root; pages that cannot be read leave holes of their key ranges.
bool TreeSalvage::walkTable(SalvageTable* t, int id, quint32 root, std::map<qint64, PageRow>& rows)
{
    struct Item
    {
        quint32 page;
        qint64 lo;
        qint64 hi;
    };
    std::vector<Item> stack{{root, kLowest, kHighest}};
    std::vector<PageFile::Child> children;
    std::vector<PageRow> leaf;
    bool damaged = false;
    while (!stack.empty()) {
        const Item it = stack.back();
        stack.pop_back();
        const quint32 p = it.page;
        const bool inFile = p >= 1 && p < m_owner.size();
        if (inFile)
            m_referenced[p] = true;
        const PageFile::Kind k = m_file.kind(p);
        if (!inFile || m_owner[p] != None || !isTablePage(k)) {
            damaged = true;
            if (t)
                t->holes.push_back({it.lo, it.hi});
            continue;
        }
        m_owner[p] = id;
        if (k == PageFile::TableLeaf) {
            m_file.tableRows(p, leaf);
            for (PageRow& r : leaf)
                rows.emplace(r.rowid, std::move(r));
        } else {
            m_file.tableChildren(p, children);
            qint64 lo = it.lo;
            for (const PageFile::Child& c : children) {
                stack.push_back({c.page, lo, std::min(c.key, it.hi)});
                lo = c.key;
            }
        }
    }
    if (t)
        t->damaged = t->damaged || damaged;
    return !damaged;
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
        if (inFile)
            m_referenced[p] = true;
        const PageFile::Kind k = m_file.kind(p);
        if (!inFile || m_owner[p] != None || (k != PageFile::IndexLeaf && k != PageFile::IndexInterior)) {
            whole = false;
            continue;
        }
        m_owner[p] = Index;
        found.clear();
        m_file.indexKeys(p, found);
        keys.insert(found.begin(), found.end());
        if (k == PageFile::IndexInterior && m_file.indexChildren(p, children))
            stack.insert(stack.end(), children.begin(), children.end());
    }
    return whole;
}

bool TreeSalvage::catalogueRow(const PageRow& r) const
{
    if (!r.readable || r.values.size() != 5)
        return false;
    const std::vector<PageValue>& v = r.values;
    static const QStringList types{QStringLiteral("table"), QStringLiteral("index"), QStringLiteral("view"),
                                   QStringLiteral("trigger")};
    return v[0].kind == PageValue::Text && types.contains(text(v[0])) && v[1].kind == PageValue::Text &&
           v[2].kind == PageValue::Text && (v[3].kind == PageValue::Int || v[3].kind == PageValue::Null) &&
           (v[4].kind == PageValue::Text || v[4].kind == PageValue::Null);
}

bool TreeSalvage::readCatalogue(std::vector<CatalogueEntry>& out)
{
    std::map<qint64, PageRow> rows;
    const bool whole = walkTable(nullptr, Catalogue, 1, rows);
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
                rows.emplace(r.rowid, std::move(r));
        }
    }
    out.clear();
    QStringList names;
    for (const auto& [key, r] : rows) {
        if (!catalogueRow(r))
            continue;
        CatalogueEntry e;
        e.type = text(r.values[0]);
        e.name = text(r.values[1]);
        e.table = text(r.values[2]);
        const qint64 root = r.values[3].kind == PageValue::Int ? r.values[3].i : 0;
        e.root = root > 0 && root < qint64(m_owner.size()) ? quint32(root) : 0;
        e.sql = text(r.values[4]);
        if (names.contains(e.name, Qt::CaseInsensitive))
            continue;
        names << e.name;
        if (e.root)
            m_referenced[e.root] = true;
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

void TreeSalvage::read(std::vector<SalvageTable>& tables)
{
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SalvageTable& t = tables[i];
        if (t.root)
            walkTable(&t, int(i), t.root, t.rows);
        for (const quint32 idx : t.indexRoots)
            t.indexWhole = walkIndex(idx, t.indexKeys) || t.indexWhole;
    }
    // Tables the catalogue no longer names: the root page the structure would have given, when its
    // rows are the table's.
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SalvageTable& t = tables[i];
        if (t.root || !t.predicted || t.predicted >= m_owner.size() || m_owner[t.predicted] != None ||
            m_free[t.predicted] || !isTablePage(m_file.kind(t.predicted)))
            continue;
        std::vector<PageRow> leaf;
        if (m_file.kind(t.predicted) == PageFile::TableLeaf &&
            (!m_file.tableRows(t.predicted, leaf) ||
             !std::all_of(leaf.begin(), leaf.end(), [&](const PageRow& r) { return fits(t, r); })))
            continue;
        if (m_file.kind(t.predicted) == PageFile::TableInterior)
            continue; // a tree is placed by its rows below
        t.root = t.predicted;
        walkTable(&t, int(i), t.root, t.rows);
    }
    for (SalvageTable& t : tables) {
        if (!t.root) {
            t.damaged = true;
            t.holes.push_back({kLowest, kHighest});
        }
    }
    placeOrphans(tables);
    countUnaccounted();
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
    std::vector<quint32> tops;
    for (quint32 p = 1; p <= pages; ++p) {
        if (loose(p) && !parent[p])
            tops.push_back(p);
    }
    // Pages in a loop of pointers have parents but no top: each leaf of them stands alone.
    for (quint32 p = 1; p <= pages; ++p) {
        if (loose(p) && parent[p] && m_file.kind(p) == PageFile::TableLeaf) {
            quint32 up = parent[p];
            quint32 steps = 0;
            while (up && parent[up] && ++steps < pages)
                up = parent[up];
            if (steps >= pages)
                tops.push_back(p);
        }
    }
    std::vector<PageRow> leaf;
    for (const quint32 top : tops) {
        if (m_owner[top] != None)
            continue;
        // The group: every loose page under top.
        std::vector<PageRow> rows;
        std::vector<quint32> stack{top};
        while (!stack.empty()) {
            const quint32 p = stack.back();
            stack.pop_back();
            if (!loose(p))
                continue;
            m_owner[p] = kGrouped;
            if (m_file.kind(p) == PageFile::TableLeaf) {
                m_file.tableRows(p, leaf);
                std::move(leaf.begin(), leaf.end(), std::back_inserter(rows));
            } else if (m_file.tableChildren(p, children)) {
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
        for (std::size_t i = 0; i < tables.size(); ++i) {
            const SalvageTable& t = tables[i];
            if (!t.damaged)
                continue; // a whole tree lost nothing: pages like its own are old copies
            if (std::all_of(rows.begin(), rows.end(),
                            [&](const PageRow& r) { return !r.readable || fits(t, r); }))
                fitting.push_back(int(i));
        }
        const auto narrow = [&](const auto& keep) {
            std::vector<int> kept;
            std::copy_if(fitting.begin(), fitting.end(), std::back_inserter(kept), keep);
            if (!kept.empty())
                fitting = kept;
        };
        if (fitting.size() > 1)
            narrow([&](int i) { return !tables[i].root && tables[i].predicted == top; });
        if (fitting.size() > 1) {
            // Keys within the ranges of the table's lost pages.
            narrow([&](int i) {
                return std::all_of(rows.begin(), rows.end(), [&](const PageRow& r) {
                    return std::any_of(tables[i].holes.begin(), tables[i].holes.end(), [&](const auto& h) {
                        return r.rowid > h.first && r.rowid <= h.second;
                    });
                });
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
        if (fitting.size() != 1) {
            for (const int i : fitting)
                tables[i].unplaced = true;
            continue;
        }
        SalvageTable& t = tables[fitting.front()];
        for (PageRow& r : rows) {
            if (!t.rows.count(r.rowid))
                t.orphans.emplace(r.rowid, std::move(r));
        }
    }
}

void TreeSalvage::countUnaccounted()
{
    std::vector<bool> overflow(m_owner.size(), false);
    std::vector<quint32> chain;
    std::vector<PageFile::Child> children;
    std::vector<quint32> indexChildren;
    for (quint32 p = 1; p <= m_file.pageCount(); ++p) {
        const PageFile::Kind k = m_file.kind(p);
        if (k == PageFile::TableInterior && m_file.tableChildren(p, children)) {
            for (const PageFile::Child& c : children) {
                if (c.page >= 1 && c.page < m_referenced.size())
                    m_referenced[c.page] = true;
            }
        } else if (k == PageFile::IndexInterior && m_file.indexChildren(p, indexChildren)) {
            for (const quint32 c : indexChildren) {
                if (c >= 1 && c < m_referenced.size())
                    m_referenced[c] = true;
            }
        }
        chain.clear();
        m_file.overflowPages(p, chain);
        for (const quint32 o : chain)
            overflow[o] = true;
    }
    m_unaccounted = 0;
    for (quint32 p = 1; p < m_owner.size(); ++p) {
        const PageFile::Kind k = m_file.kind(p);
        if ((k == PageFile::Other || k == PageFile::Missing) && !m_free[p] && !m_referenced[p] &&
            !overflow[p])
            ++m_unaccounted;
    }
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
                                !std::all_of(leaf.begin(), leaf.end(), counter))))
        return out;
    std::map<qint64, PageRow> rows;
    whole = walkTable(nullptr, Counters, root, rows);
    for (const auto& [key, r] : rows) {
        if (counter(r))
            out.emplace_back(text(r.values[0]), r.values[1].i);
    }
    return out;
}

} // namespace jet::detail
