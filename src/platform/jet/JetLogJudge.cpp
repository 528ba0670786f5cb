#include "JetLogJudge.h"

#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetFiles.h"
#include "JetPageFile.h"
#include "JetSalvageNames.h"
#include "JetSalvageSchema.h"
#include "JetSalvageTrees.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unordered_map>

namespace jet::detail {

namespace {

const QString kEngine = QStringLiteral("DAO.DBEngine");
const QString kMetadata = QStringLiteral("dzsys_props");

std::atomic<std::uint64_t> s_judged{0};

// A file's catalogue as its pages show it, and whether it is this layer's database.
struct Tables
{
    bool ours = false;
    int pageSize = 0;
    std::vector<CatalogueEntry> catalogue;
};

Tables readTables(const PageFile& file, const QStringList& structureTables)
{
    Tables t;
    t.pageSize = file.pageSize();
    TreeSalvage(file).readCatalogue(t.catalogue);
    for (const CatalogueEntry& e : t.catalogue)
        if (e.type == QLatin1String("table") &&
            (same(e.name, kMetadata) || structureTables.contains(e.name, Qt::CaseInsensitive)))
            t.ours = true;
    return t;
}

// A b-tree the catalogue names, and what its pages must show.
struct Tree
{
    quint32 root = 0;
    bool table = true; // keyed by rowid
    // The most values a row holds (a table), the values an entry holds (an index); 0: not known.
    int columns = 0;
    bool exact = false; // an entry holds exactly columns values
    // How the fields an entry is ordered by compare (descending, collation), in record order.
    std::vector<std::pair<bool, QByteArray>> order;
};

// Learns each tree's shape and order from the catalogue's texts, made in scratch.
std::vector<Tree> learnTrees(const std::vector<CatalogueEntry>& catalogue, sqlite3* scratch)
{
    std::vector<Tree> out;
    Tree master;
    master.root = 1;
    master.columns = 5;
    out.push_back(master);
    for (const bool tables : {true, false})
        for (const CatalogueEntry& e : catalogue)
            if (same(e.type, QStringLiteral("table")) == tables && !e.sql.isEmpty() &&
                (tables || same(e.type, QStringLiteral("index"))))
                createCatalogueObject(scratch, e); // an entry whose text makes nothing has no known shape
    sqlite3_stmt* info = nullptr;
    sqlite3_stmt* width = nullptr;
    if (sqlite3_prepare_v2(scratch, "SELECT \"desc\", coll, \"key\" FROM pragma_index_xinfo(?1)", -1, &info,
                           nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(scratch, "SELECT count(*) FROM pragma_table_info(?1)", -1, &width, nullptr) !=
            SQLITE_OK) {
        sqlite3_finalize(info);
        sqlite3_finalize(width);
        raise(ErrResources, kEngine);
    }
    for (const CatalogueEntry& e : catalogue) {
        const bool table = same(e.type, QStringLiteral("table"));
        if (!e.root || (!table && !same(e.type, QStringLiteral("index"))))
            continue;
        Tree t;
        t.root = e.root;
        const QByteArray name = e.name.toUtf8();
        std::vector<std::pair<bool, QByteArray>> fields;
        int keys = 0;
        sqlite3_bind_text(info, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(info) == SQLITE_ROW) {
            const auto* coll = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
            fields.emplace_back(sqlite3_column_int(info, 0) != 0, QByteArray(coll ? coll : "BINARY"));
            keys += sqlite3_column_int(info, 2) != 0;
        }
        sqlite3_reset(info);
        sqlite3_bind_text(width, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        const int columns = sqlite3_step(width) == SQLITE_ROW ? sqlite3_column_int(width, 0) : 0;
        sqlite3_reset(width);
        if (table && fields.empty()) {
            t.columns = columns;
        } else {
            // An index, or a table without rowid (ordered by its key's fields alone).
            t.table = false;
            t.columns = int(fields.size());
            t.exact = !table;
            if (table)
                fields.resize(std::size_t(keys));
            t.order = fields;
        }
        out.push_back(t);
    }
    sqlite3_finalize(info);
    sqlite3_finalize(width);
    return out;
}

// Compares records as SQLite orders an index's entries: storage class first (NULL, numbers, text,
// blobs), numbers by value, texts by the field's collation, blobs byte by byte, a descending field the
// other way round.
class RecordOrder
{
public:
    RecordOrder(sqlite3* scratch, int encoding) : m_db(scratch), m_encoding(encoding) {}
    ~RecordOrder()
    {
        for (auto& [name, st] : m_compare)
            sqlite3_finalize(st);
    }
    RecordOrder(const RecordOrder&) = delete;
    RecordOrder& operator=(const RecordOrder&) = delete;

    // ok is set false when a collation is not known to any connection of this layer.
    int compare(const Tree& t, const std::vector<PageValue>& a, const std::vector<PageValue>& b, bool& ok)
    {
        const std::size_t n = std::min({a.size(), b.size(), t.order.size()});
        for (std::size_t i = 0; i < n; ++i) {
            const int c = value(t.order[i].second, a[i], b[i], ok);
            if (c != 0)
                return t.order[i].first ? -c : c;
        }
        return 0;
    }

private:
    static int rank(PageValue::Kind k)
    {
        return k == PageValue::Null                          ? 0
               : k == PageValue::Int || k == PageValue::Real ? 1
               : k == PageValue::Text                        ? 2
                                                             : 3;
    }
    static int bytes(const QByteArray& a, const QByteArray& b)
    {
        const int c = std::memcmp(a.constData(), b.constData(), std::size_t(std::min(a.size(), b.size())));
        return c != 0 ? (c < 0 ? -1 : 1) : (a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0);
    }

    int value(const QByteArray& collation, const PageValue& a, const PageValue& b, bool& ok)
    {
        const int ra = rank(a.kind);
        const int rb = rank(b.kind);
        if (ra != rb)
            return ra < rb ? -1 : 1;
        if (ra == 0)
            return 0;
        if (ra == 1) {
            if (a.kind == PageValue::Int && b.kind == PageValue::Int)
                return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
            const long double x = a.kind == PageValue::Int ? (long double)(a.i) : (long double)(a.r);
            const long double y = b.kind == PageValue::Int ? (long double)(b.i) : (long double)(b.r);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        if (ra == 3 || collation.compare("BINARY", Qt::CaseInsensitive) == 0)
            return bytes(a.bytes, b.bytes);
        return text(collation, utf8(a.bytes), utf8(b.bytes), ok);
    }

    QByteArray utf8(const QByteArray& stored) const
    {
        if (m_encoding == 1)
            return stored;
        QString s(stored.size() / 2, Qt::Uninitialized);
        const auto* p = reinterpret_cast<const uchar*>(stored.constData());
        for (int i = 0; i < s.size(); ++i)
            s[i] = m_encoding == 2 ? QChar(ushort(p[2 * i] | (p[2 * i + 1] << 8)))
                                   : QChar(ushort((p[2 * i] << 8) | p[2 * i + 1]));
        return s.toUtf8();
    }

    // Texts compared by the collation the way every connection of this layer compares them.
    int text(const QByteArray& collation, const QByteArray& a, const QByteArray& b, bool& ok)
    {
        auto it = m_compare.find(collation);
        if (it == m_compare.end()) {
            QByteArray quoted = collation;
            quoted.replace('"', "\"\"");
            const QByteArray sql = "SELECT CASE WHEN ?1 < ?2 COLLATE \"" + quoted +
                                   "\" THEN -1 WHEN ?1 = ?2 COLLATE \"" + quoted + "\" THEN 0 ELSE 1 END";
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
                sqlite3_finalize(st);
                st = nullptr;
            }
            it = m_compare.emplace(collation, st).first;
        }
        sqlite3_stmt* st = it->second;
        if (!st) {
            ok = false;
            return 0;
        }
        sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, b.constData(), int(b.size()), SQLITE_STATIC);
        const int c = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
        if (sqlite3_errcode(m_db) != SQLITE_OK && sqlite3_errcode(m_db) != SQLITE_ROW)
            ok = false;
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return c;
    }

    sqlite3* m_db;
    int m_encoding;
    std::map<QByteArray, sqlite3_stmt*> m_compare;
};

// Walks from each page the log gives to where its keys lead from the roots, and checks it there.
class LogWalk
{
public:
    // file: read through the log; own: the file alone.
    LogWalk(const PageFile& file, const PageFile& own, const std::vector<Tree>& trees, RecordOrder& order)
        : m_file(file), m_own(own), m_trees(trees), m_order(order)
    {
    }

    bool holds(const SideLog& log)
    {
        std::vector<quint32> placed;
        std::vector<quint32> others;
        bool cutOff = false;
        for (const auto& entry : log.at) {
            const quint32 page = entry.first;
            if (!m_file.fromLog(page))
                continue; // past the pages the log gives the file
            const PageFile::Kind k = m_file.kind(page);
            if (k == PageFile::Other || k == PageFile::Missing) {
                others.push_back(page);
                continue;
            }
            const Placed where = place(page, k == PageFile::TableLeaf || k == PageFile::TableInterior);
            if (where == Placed::Against)
                return false;
            if (where == Placed::CutOff)
                cutOff = true;
            if (where != Placed::Free)
                placed.push_back(page);
        }
        std::set<quint32> chains;
        std::vector<quint32> chain;
        for (const quint32 page : placed) {
            chain.clear();
            m_file.overflowPages(page, chain);
            chains.insert(chain.begin(), chain.end());
        }
        for (const quint32 page : others)
            if (!chains.count(page) && !pointerMap(page) && !onFreelist(page) && !cutOff && !m_freeIncomplete)
                return false;
        return true;
    }

private:
    enum class Way { Reached, Elsewhere, CutOff };
    enum class Placed { Tree, Free, CutOff, Against };
    // The keys a page's parent gives it: rowids (lo, hi] or index entries (lo, hi).
    struct Bounds
    {
        bool hasLo = false;
        bool hasHi = false;
        qint64 lo = 0;
        qint64 hi = 0;
        std::vector<PageValue> loKey;
        std::vector<PageValue> hiKey;
        bool within(qint64 key) const { return (!hasLo || key > lo) && (!hasHi || key <= hi); }
    };

    Placed place(quint32 page, bool table)
    {
        qint64 first = 0;
        qint64 last = 0;
        std::vector<PageFile::Entry> entries;
        const std::vector<PageValue>* key = nullptr;
        bool hasKey = false;
        if (table) {
            hasKey = m_file.edgeKeys(page, first, last);
        } else if (m_file.indexEntries(page, entries)) {
            for (const PageFile::Entry& e : entries)
                if (e.readable && !key)
                    key = &e.values;
            hasKey = key != nullptr;
        }
        int reached = 0;
        bool cut = false;
        const Tree* where = nullptr;
        Bounds bounds;
        for (const Tree& t : m_trees) {
            if (t.table != table)
                continue;
            Bounds b;
            bool ok = true;
            Way w = Way::Elsewhere;
            if (t.root == page)
                w = Way::Reached;
            else if (hasKey)
                w = table ? descendTable(t.root, first, page, b) : descendIndex(t, *key, page, b, ok);
            if (!ok)
                return Placed::Against; // an order no connection knows
            if (w == Way::Reached) {
                ++reached;
                where = &t;
                bounds = std::move(b);
            }
            cut = cut || w == Way::CutOff;
        }
        if (reached > 1)
            return Placed::Against; // two trees share it
        if (reached == 1)
            return (table ? tablePageHolds(*where, page, bounds) : indexPageHolds(*where, page, bounds))
                       ? Placed::Tree
                       : Placed::Against;
        if (cut)
            return Placed::CutOff;
        return onFreelist(page) ? Placed::Free : Placed::Against;
    }

    const std::vector<PageFile::Child>& tableInterior(quint32 page, bool& whole)
    {
        auto it = m_tables.find(page);
        if (it == m_tables.end()) {
            Cached<PageFile::Child> c;
            m_file.tableChildren(page, c.items, &c.whole);
            it = m_tables.emplace(page, std::move(c)).first;
        }
        whole = it->second.whole;
        return it->second.items;
    }

    const std::vector<PageFile::Entry>& indexInterior(quint32 page, bool& whole)
    {
        auto it = m_indexes.find(page);
        if (it == m_indexes.end()) {
            Cached<PageFile::Entry> c;
            m_file.indexEntries(page, c.items, &c.whole);
            it = m_indexes.emplace(page, std::move(c)).first;
        }
        whole = it->second.whole;
        return it->second.items;
    }

    // Where the way down from a page that is not whole leads cannot be told: that is the file's own
    // damage when the page does not read whole in the file without the log either; else the log broke the
    // way (it gives the page, cuts the file short of it or gives a page it points to).
    Way unreadable(quint32 page) const
    {
        if (m_file.fromLog(page))
            return Way::Elsewhere;
        bool whole = true;
        std::vector<PageFile::Child> children;
        std::vector<PageRow> rows;
        std::vector<PageFile::Entry> entries;
        switch (m_own.kind(page)) {
        case PageFile::TableInterior:
            m_own.tableChildren(page, children, &whole);
            break;
        case PageFile::TableLeaf:
            m_own.tableRows(page, rows, &whole);
            break;
        case PageFile::IndexInterior:
        case PageFile::IndexLeaf:
            m_own.indexEntries(page, entries, &whole);
            break;
        default:
            whole = false;
        }
        return whole ? Way::Elsewhere : Way::CutOff;
    }

    Way descendTable(quint32 root, qint64 key, quint32 target, Bounds& b)
    {
        quint32 page = root;
        for (int depth = 0; depth < 64; ++depth) {
            if (page == target)
                return Way::Reached;
            const PageFile::Kind k = m_file.kind(page);
            if (k == PageFile::TableLeaf)
                return Way::Elsewhere;
            if (k != PageFile::TableInterior)
                return unreadable(page);
            bool whole = true;
            const std::vector<PageFile::Child>& children = tableInterior(page, whole);
            if (!whole || children.empty())
                return unreadable(page);
            std::size_t i = 0;
            while (i + 1 < children.size() && key > children[i].key)
                ++i;
            if (i > 0) {
                b.lo = children[i - 1].key;
                b.hasLo = true;
            }
            if (i + 1 < children.size()) {
                b.hi = children[i].key;
                b.hasHi = true;
            }
            page = children[i].page;
        }
        return Way::Elsewhere;
    }

    Way descendIndex(const Tree& t, const std::vector<PageValue>& key, quint32 target, Bounds& b, bool& ok)
    {
        quint32 page = t.root;
        for (int depth = 0; depth < 64; ++depth) {
            if (page == target)
                return Way::Reached;
            const PageFile::Kind k = m_file.kind(page);
            if (k == PageFile::IndexLeaf)
                return Way::Elsewhere;
            if (k != PageFile::IndexInterior)
                return unreadable(page);
            bool whole = true;
            const std::vector<PageFile::Entry>& entries = indexInterior(page, whole);
            if (!whole || entries.empty())
                return unreadable(page);
            // The first entry above the key heads the child it lies in; an entry equal to it holds it.
            std::size_t lo = 0;
            std::size_t hi = entries.size() - 1;
            while (lo < hi) {
                const std::size_t mid = (lo + hi) / 2;
                const int c = m_order.compare(t, key, entries[mid].values, ok);
                if (c == 0)
                    return Way::Elsewhere;
                if (c < 0)
                    hi = mid;
                else
                    lo = mid + 1;
            }
            if (!ok)
                return Way::Elsewhere;
            if (lo > 0) {
                b.loKey = entries[lo - 1].values;
                b.hasLo = true;
            }
            if (lo + 1 < entries.size()) {
                b.hiKey = entries[lo].values;
                b.hasHi = true;
            }
            page = entries[lo].child;
        }
        return Way::Elsewhere;
    }

    // A child of a page the log gives, that the log does not give, is of its parent's kind, and holds
    // keys within what the parent gives it where it can be read.
    bool childFits(quint32 child, bool table, const Bounds& b) const
    {
        if (m_file.fromLog(child))
            return true; // checked where its own keys lead
        const PageFile::Kind k = m_file.kind(child);
        if (k == PageFile::Missing)
            return false; // past the pages the log gives the file
        const bool tablePage = k == PageFile::TableLeaf || k == PageFile::TableInterior;
        const bool indexPage = k == PageFile::IndexLeaf || k == PageFile::IndexInterior;
        if ((table && indexPage) || (!table && tablePage))
            return false;
        qint64 first = 0;
        qint64 last = 0;
        if (table && tablePage && m_file.edgeKeys(child, first, last))
            return first <= last && b.within(first) && b.within(last);
        return true;
    }

    bool tablePageHolds(const Tree& t, quint32 page, const Bounds& b)
    {
        bool whole = true;
        if (m_file.kind(page) == PageFile::TableLeaf) {
            std::vector<PageRow> rows;
            m_file.tableRows(page, rows, &whole);
            return whole && std::all_of(rows.begin(), rows.end(), [&](const PageRow& r) {
                       return b.within(r.rowid) && !r.values.empty() &&
                              (t.columns <= 0 || int(r.values.size()) <= t.columns);
                   });
        }
        const std::vector<PageFile::Child>& children = tableInterior(page, whole);
        std::set<quint32> pointed;
        if (!whole)
            return false;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (!pointed.insert(children[i].page).second)
                return false; // a child given twice
            const bool last = i + 1 == children.size();
            if ((!last && !b.within(children[i].key)) || children[i].page == page)
                return false;
            Bounds c;
            c.hasLo = i > 0 || b.hasLo;
            c.lo = i > 0 ? children[i - 1].key : b.lo;
            c.hasHi = !last || b.hasHi;
            c.hi = last ? b.hi : children[i].key;
            if (!childFits(children[i].page, true, c))
                return false;
        }
        return true;
    }

    bool indexPageHolds(const Tree& t, quint32 page, const Bounds& b)
    {
        bool whole = true;
        std::vector<PageFile::Entry> entries;
        m_file.indexEntries(page, entries, &whole);
        if (!whole)
            return false;
        bool ok = true;
        const std::vector<PageValue>* previous = b.hasLo ? &b.loKey : nullptr;
        std::set<quint32> pointed;
        for (const PageFile::Entry& e : entries) {
            if (e.child &&
                (e.child == page || !pointed.insert(e.child).second || !childFits(e.child, false, b)))
                return false;
            if (!e.readable)
                continue; // the right child
            const int n = int(e.values.size());
            if (t.columns > 0 && (t.exact ? n != t.columns : n > t.columns))
                return false;
            if (previous && m_order.compare(t, *previous, e.values, ok) >= 0)
                return false;
            previous = &e.values;
        }
        return ok && !(previous && b.hasHi && m_order.compare(t, *previous, b.hiKey, ok) >= 0) && ok;
    }

    bool onFreelist(quint32 page)
    {
        if (!m_freeRead) {
            qint64 listed = 0;
            for (const quint32 p : m_file.freelist(&listed))
                m_free.insert(p);
            m_freeIncomplete = listed < qint64(m_file.freeCount());
            m_freeRead = true;
        }
        return m_free.count(page) > 0;
    }

    // A page an auto-vacuum file keeps pointers on (every usable / 5 + 1 pages from page 2).
    bool pointerMap(quint32 page) const
    {
        const QByteArrayView header = m_file.bytes(1);
        if (header.size() < 100 || (header[52] | header[53] | header[54] | header[55]) == 0 || page < 2)
            return false;
        const quint32 step = quint32((m_file.pageSize() - uchar(header[20])) / 5) + 1;
        return (page - 2) % step == 0;
    }

    template <typename T> struct Cached
    {
        bool whole = true;
        std::vector<T> items;
    };

    const PageFile& m_file;
    const PageFile& m_own;
    const std::vector<Tree>& m_trees;
    RecordOrder& m_order;
    std::unordered_map<quint32, Cached<PageFile::Child>> m_tables;
    std::unordered_map<quint32, Cached<PageFile::Entry>> m_indexes;
    bool m_freeRead = false;
    bool m_freeIncomplete = false;
    std::set<quint32> m_free;
};

// A log that leaves the file fewer pages than it has leaves no tree a page past the new end. In a log of
// the file the pages that pointed to what it took away are its own, checked where they stand; a page of
// the file alone that points past the end shows a log of another file. Only interior pages are read (and
// the first child of each, to tell a leaf's parent).
bool noPointerPastEnd(const PageFile& file, const PageFile& own, const std::vector<Tree>& trees)
{
    // A page the log does not give is read as the file alone has it: cut short, the file would take a
    // page pointing past its end for a damaged one.
    const auto at = [&file, &own](quint32 p) -> const PageFile& {
        return file.fromLog(p) || p > own.pageCount() ? file : own;
    };
    const quint32 end = file.pageCount();
    std::vector<bool> seen(std::size_t(end) + 1, false);
    std::vector<quint32> todo;
    for (const Tree& t : trees) {
        if (t.root > end)
            return false;
        if (t.root >= 1)
            todo.push_back(t.root);
    }
    std::vector<PageFile::Child> tableKids;
    std::vector<quint32> kids;
    while (!todo.empty()) {
        const quint32 p = todo.back();
        todo.pop_back();
        if (seen[p])
            continue;
        seen[p] = true;
        const PageFile& page = at(p);
        const PageFile::Kind k = page.kind(p);
        kids.clear();
        if (k == PageFile::TableInterior && page.tableChildren(p, tableKids)) {
            for (const PageFile::Child& c : tableKids)
                kids.push_back(c.page);
        } else if (k != PageFile::IndexInterior || !page.indexChildren(p, kids)) {
            continue; // a leaf, or the file's own damage
        }
        for (const quint32 c : kids)
            if (c > end)
                return false;
        if (kids.empty() || kids.front() < 1)
            continue;
        const PageFile::Kind first = at(kids.front()).kind(kids.front());
        if (first == PageFile::TableInterior || first == PageFile::IndexInterior)
            for (const quint32 c : kids)
                if (c >= 1)
                    todo.push_back(c);
    }
    return true;
}

// The file read through the log is this layer's consistent database that, through a -wal, keeps every
// table the file holds without it (a rolled back journal takes away what its unfinished transaction
// made).
LogVerdict throughLog(const QString& path, const QString& logPath, const SideLog& log, bool wal,
                      const QStringList& structureTables)
{
    PageFile own;
    const bool read = own.open(path);
    const Tables before = read ? readTables(own, structureTables) : Tables();
    if (!log.sound || (before.pageSize && log.pageSize != before.pageSize))
        return before.ours ? LogVerdict::Foreign : LogVerdict::NotOurs;
    PageFile through;
    if (!through.openThrough(path, logPath, log.at, log.pages, log.pageSize))
        return before.ours ? LogVerdict::Foreign : LogVerdict::NotOurs;
    const Tables after = readTables(through, structureTables);
    const LogVerdict against = before.ours || after.ours ? LogVerdict::Foreign : LogVerdict::NotOurs;
    if (!after.ours)
        return against;
    const auto kept = [&after](const CatalogueEntry& e) {
        return e.type != QLatin1String("table") ||
               std::any_of(after.catalogue.begin(), after.catalogue.end(), [&e](const CatalogueEntry& a) {
                   return a.type == QLatin1String("table") && same(a.name, e.name);
               });
    };
    if (wal && !std::all_of(before.catalogue.begin(), before.catalogue.end(), kept))
        return against;
    const ScratchDb scratch(true);
    const std::vector<Tree> trees = learnTrees(after.catalogue, scratch.db);
    if (read && through.pageCount() < own.pageCount() && !noPointerPastEnd(through, own, trees))
        return against;
    RecordOrder order(scratch.db, through.textEncoding());
    return LogWalk(through, read ? own : through, trees, order).holds(log) ? LogVerdict::Belongs : against;
}

// What identifies the file and its log for a verdict; empty when either cannot be looked at.
QByteArray identity(const QString& path, const QString& logPath, const QStringList& structureTables)
{
    struct stat f;
    struct stat l;
    if (::stat(QFile::encodeName(path).constData(), &f) != 0 ||
        ::stat(QFile::encodeName(logPath).constData(), &l) != 0)
        return QByteArray();
    const qint64 fields[] = {qint64(f.st_dev),          qint64(f.st_ino),          qint64(f.st_size),
                             qint64(f.st_mtim.tv_sec),  qint64(f.st_mtim.tv_nsec), qint64(l.st_dev),
                             qint64(l.st_ino),          qint64(l.st_size),         qint64(l.st_mtim.tv_sec),
                             qint64(l.st_mtim.tv_nsec), qint64(l.st_ctim.tv_sec),  qint64(l.st_ctim.tv_nsec)};
    QByteArray key(reinterpret_cast<const char*>(fields), int(sizeof fields));
    key += fileHead(logPath, 32);
    key += structureTables.join(QLatin1Char('\n')).toUtf8();
    key += QFile::encodeName(logPath);
    return key;
}

struct Remembered
{
    QMutex lock;
    QHash<QByteArray, LogVerdict> verdicts;
};

Remembered& remembered()
{
    static Remembered r;
    return r;
}

} // namespace

LogVerdict judgeLog(const QString& path, const QString& suffix, const SideLog& log,
                    const QStringList& structureTables)
{
    const QString logPath = path + suffix;
    const bool wal = suffix == QLatin1String("-wal");
    const QByteArray head = fileHead(logPath, 28);
    if (!log.sound && head.count('\0') == head.size())
        return LogVerdict::Nothing; // a journal whose header was zeroed once its transaction ended
    if (log.sound && log.at.empty() && (!log.pages || wal))
        return LogVerdict::Nothing; // nothing committed or written: SQLite passes over it
    const QByteArray key = identity(path, logPath, structureTables);
    Remembered& r = remembered();
    {
        const QMutexLocker hold(&r.lock);
        if (!key.isEmpty() && r.verdicts.contains(key))
            return r.verdicts.value(key);
    }
    s_judged.fetch_add(1, std::memory_order_relaxed);
    const LogVerdict verdict = throughLog(path, logPath, log, wal, structureTables);
    if (!key.isEmpty()) {
        const QMutexLocker hold(&r.lock);
        r.verdicts.insert(key, verdict);
    }
    return verdict;
}

std::uint64_t logsJudged()
{
    return s_judged.load(std::memory_order_relaxed);
}

} // namespace jet::detail
