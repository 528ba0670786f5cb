#include "JetSalvageTrees.h"

#include "JetSalvageNames.h"
#include "JetSalvageRanges.h"

#include <QSet>

#include <algorithm>
#include <limits>
#include <set>
#include <tuple>

namespace jet::detail {

namespace {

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

} // namespace

QString TreeSalvage::text(const PageValue& v) const
{
    return v.kind == PageValue::Text ? decoded(v.bytes, m_encoding) : QString();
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

void TreeSalvage::emptyCatalogueLeaves(std::vector<std::pair<qint64, qint64>>& lost) const
{
    std::vector<std::tuple<quint32, qint64, qint64>> stack{
        {1, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}};
    std::vector<PageFile::Child> children;
    while (!stack.empty()) {
        const auto [p, lo, hi] = stack.back();
        stack.pop_back();
        if (m_file.kind(p) != PageFile::TableInterior || m_owner[p] != Catalogue ||
            !m_file.tableChildren(p, children))
            continue;
        qint64 from = lo;
        for (const PageFile::Child& c : children) {
            const qint64 to = std::clamp(c.key, lo, hi);
            const bool inFile = c.page >= 2 && c.page < m_owner.size();
            if (inFile && m_owner[c.page] == Catalogue && m_file.kind(c.page) == PageFile::TableLeaf) {
                const QByteArrayView b = m_file.bytes(c.page);
                if (b.size() > 4 && !b[3] && !b[4] && from < to)
                    lost.emplace_back(from, to);
            } else if (inFile) {
                stack.emplace_back(c.page, from, to);
            }
            from = std::max(from, to);
        }
    }
}

bool TreeSalvage::cutOffCatalogue(std::map<qint64, PageRow>& rows,
                                  const std::vector<std::pair<qint64, qint64>>& lost, qint64& gap)
{
    const auto inLost = [&](qint64 key) {
        return std::any_of(lost.begin(), lost.end(),
                           [key](const auto& r) { return key > r.first && key <= r.second; });
    };
    std::vector<PageRow> leaf;
    for (quint32 p = 2; p <= m_file.pageCount(); ++p) {
        if (m_owner[p] != None || m_free[p] || m_file.kind(p) != PageFile::TableLeaf ||
            !m_file.tableRows(p, leaf) || leaf.empty())
            continue;
        if (!std::all_of(leaf.begin(), leaf.end(), [this](const PageRow& r) { return catalogueRow(r); }))
            continue;
        // A page of catalogue rows is no other table's, whether or not its keys are those lost.
        m_owner[p] = Catalogue;
        for (PageRow& r : leaf) {
            if (inLost(r.rowid))
                keep(rows, std::move(r));
        }
    }
    // The lost ranges some page gave entries for: a cut-off page, or a leaf read whole outside the range
    // a wrong bound of its parent gives.
    std::set<std::size_t> found;
    for (const auto& [key, r] : rows) {
        for (std::size_t i = 0; i < lost.size(); ++i) {
            if (key > lost[i].first && key <= lost[i].second)
                found.insert(i);
        }
    }
    // Keys of entries start at 1.
    gap = 0;
    for (std::size_t i = 0; i < lost.size() && gap >= 0; ++i) {
        const qint64 lo = std::max<qint64>(lost[i].first, 0);
        if (found.count(i) || lost[i].second <= lo)
            continue;
        gap = lost[i].second == std::numeric_limits<qint64>::max() || lost[i].second - lo > (qint64(1) << 40)
                  ? -1
                  : gap + lost[i].second - lo;
    }
    return found.size() == lost.size();
}

bool TreeSalvage::readCatalogue(std::vector<CatalogueEntry>& out)
{
    if (!m_catalogueCounted)
        countReached({1}, true);
    m_catalogueCounted = true;
    SalvageTable read;
    walkTable(read, Catalogue, 1, [this](const PageRow& r) { return catalogueRow(r); });
    std::vector<std::pair<qint64, qint64>> lost = read.holes;
    emptyCatalogueLeaves(lost);
    bool whole = !read.damaged && lost.empty();
    std::map<qint64, PageRow>& rows = read.rows;
    for (auto& [key, r] : read.orphans)
        keep(rows, std::move(r));
    m_catalogueLost = false;
    m_catalogueGap = 0;
    if (!whole)
        m_catalogueLost = !cutOffCatalogue(rows, lost, m_catalogueGap);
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
    m_catalogueWhole = whole;
    return whole;
}

void TreeSalvage::readPredictedRoots(std::vector<SalvageTable>& tables)
{
    // The file keeps the program's order of pages where every root the catalogue gives is the one the
    // structure gives, two at least.
    const auto same = std::count_if(tables.begin(), tables.end(),
                                    [](const SalvageTable& t) { return t.root && t.root == t.predicted; });
    const bool inOrder = same >= 2 && std::all_of(tables.begin(), tables.end(), [](const SalvageTable& t) {
                             return !t.root || !t.predicted || t.root == t.predicted;
                         });
    // A page a table that lost its root may stand on: its own root the structure gives, unclaimed.
    const auto unclaimed = [&](quint32 p) {
        return p && p < m_owner.size() && m_owner[p] == None && !m_free[p];
    };
    std::vector<PageRow> leaf;
    std::vector<PageFile::Child> children;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SalvageTable& t = tables[i];
        const quint32 p = t.predicted;
        if (t.root || !unclaimed(p))
            continue;
        // An interior page is judged by its first leaf.
        quint32 first = p;
        for (int depth = 0; depth < 20 && m_file.kind(first) == PageFile::TableInterior &&
                            m_file.tableChildren(first, children) && unclaimed(children.front().page);
             ++depth)
            first = children.front().page;
        if (m_file.kind(first) != PageFile::TableLeaf || !m_file.tableRows(first, leaf))
            continue;
        const auto allFit = [&](const SalvageTable& o) {
            return std::all_of(leaf.begin(), leaf.end(), [&](const PageRow& r) {
                return fits(o, r) && salvage::underLimit(o, r.rowid);
            });
        };
        // SQLite leaves no page but a root empty: in the program's order, the table's root with no row.
        const bool empty = leaf.empty() && first == p && inOrder;
        if (!empty && (leaf.empty() || !allFit(t)))
            continue;
        // No other table that may have lost the rows: a tree read whole has no room for them, and in the
        // program's order a table whose own root the structure gives is unclaimed stands there.
        bool alone = true;
        for (std::size_t j = 0; j < tables.size() && alone && !empty; ++j) {
            const SalvageTable& o = tables[j];
            alone = j == i || (o.root && !o.damaged) ||
                    (inOrder && !o.root && o.predicted != p && unclaimed(o.predicted)) || !allFit(o);
        }
        if (!alone)
            continue;
        t.root = p;
        walkTable(t, int(i), t.root, [&](const PageRow& r) { return fits(t, r); });
    }
}

} // namespace jet::detail
