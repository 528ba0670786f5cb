#include "JetLogTouched.h"

#include "JetBigEndian.h"
#include "JetLogReading.h"
#include "JetTouchedPages.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace jet::detail {

namespace {

// A statement on a reading's connection; its rows as text and numbers.
class Query
{
public:
    Query(sqlite3* db, const QString& sql)
    {
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &m_st, nullptr) != SQLITE_OK)
            m_failed = true;
    }
    ~Query() { sqlite3_finalize(m_st); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool row()
    {
        if (m_failed || !m_st)
            return false;
        const int rc = sqlite3_step(m_st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            m_failed = true;
        return rc == SQLITE_ROW;
    }
    bool failed() const { return m_failed; }
    QString text(int c) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, c));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_st, c)) : QString();
    }
    qint64 number(int c) const { return sqlite3_column_int64(m_st, c); }
    bool isNull(int c) const { return sqlite3_column_type(m_st, c) == SQLITE_NULL; }

private:
    sqlite3_stmt* m_st = nullptr;
    bool m_failed = false;
};

QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// A row of the catalogue.
struct CatalogueRow
{
    QString type;
    QString name;
    QString table;
    qint64 root = 0;
    QString sql;
    bool operator==(const CatalogueRow& o) const
    {
        return type == o.type && name == o.name && table == o.table && root == o.root && sql == o.sql;
    }
};

bool readCatalogue(sqlite3* db, std::vector<CatalogueRow>& out)
{
    Query q(db,
            QStringLiteral("SELECT type, name, tbl_name, rootpage, sql FROM sqlite_master ORDER BY rowid"));
    while (q.row())
        out.push_back({q.text(0), q.text(1), q.text(2), q.number(3), q.text(4)});
    return !q.failed();
}

// A table as the checks of its rows need it.
struct TableShape
{
    QString name;
    QString sql;
    int tree = -1;
    int ipk = -1; // the column that is the row's key (stored as NULL)
    std::vector<bool> notNull;
    std::vector<bool> nullDefault; // a record short of the column reads it as NULL
    bool checks = false;
    std::vector<int> indexes; // trees
};

struct Schema
{
    std::vector<TouchedTree> trees;
    std::vector<TableShape> tables;
};

// The trees of the catalogue with what their checks need, as SQLite reads the catalogue; false (why) for
// what this check does not read.
bool readSchema(sqlite3* db, const std::vector<CatalogueRow>& catalogue, Schema& s, QString& why)
{
    static const QRegularExpression withoutRowid(QStringLiteral("\\bWITHOUT\\s+ROWID\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression check(QStringLiteral("\\bCHECK\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    std::vector<CatalogueRow> tables = {{QStringLiteral("table"), QStringLiteral("sqlite_master"),
                                         QStringLiteral("sqlite_master"), 1, QString()}};
    for (const CatalogueRow& e : catalogue)
        if (e.type == QLatin1String("table") && e.root > 0)
            tables.push_back(e);
    for (const CatalogueRow& e : tables) {
        if (withoutRowid.match(e.sql).hasMatch()) {
            why = QStringLiteral("tabela bez klucza wiersza: ") + e.name;
            return false;
        }
        TableShape t;
        t.name = e.name;
        t.sql = e.sql;
        t.checks = check.match(e.sql).hasMatch();
        Query cols(db, QStringLiteral("PRAGMA table_xinfo(%1)").arg(quoted(e.name)));
        int keys = 0;
        int integerKey = -1;
        while (cols.row()) {
            if (cols.number(6) != 0) {
                why = QStringLiteral("kolumny ukryte lub wyliczane: ") + e.name;
                return false;
            }
            t.notNull.push_back(cols.number(3) != 0);
            t.nullDefault.push_back(cols.isNull(4) ||
                                    cols.text(4).compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0);
            if (cols.number(5) > 0) {
                ++keys;
                if (cols.text(2).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                    integerKey = int(t.notNull.size()) - 1;
            }
        }
        if (cols.failed() || t.notNull.empty()) {
            why = QStringLiteral("kolumny tabeli: ") + e.name;
            return false;
        }
        t.ipk = keys == 1 ? integerKey : -1;
        TouchedTree tree;
        tree.name = tree.table = e.name;
        tree.root = quint32(e.root);
        t.tree = int(s.trees.size());
        s.trees.push_back(tree);
        s.tables.push_back(t);
    }
    for (const CatalogueRow& e : catalogue) {
        if (e.type != QLatin1String("index") || e.root <= 0)
            continue;
        const auto table = std::find_if(s.tables.begin(), s.tables.end(), [&](const TableShape& t) {
            return t.name.compare(e.table, Qt::CaseInsensitive) == 0;
        });
        if (table == s.tables.end()) {
            why = QStringLiteral("indeks bez tabeli: ") + e.name;
            return false;
        }
        TouchedTree tree;
        tree.name = e.name;
        tree.table = table->name;
        tree.root = quint32(e.root);
        tree.index = true;
        Query list(db, QStringLiteral("PRAGMA index_list(%1)").arg(quoted(e.table)));
        bool listed = false;
        while (list.row()) {
            if (list.text(1) != e.name)
                continue;
            listed = true;
            tree.unique = list.number(2) != 0;
            if (list.number(4) != 0) {
                why = QStringLiteral("indeks części tabeli: ") + e.name;
                return false;
            }
        }
        Query info(db, QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoted(e.name)));
        while (info.row()) {
            if (info.number(5) == 0)
                continue; // the row's key after the key fields
            FieldOrder o;
            o.descending = info.number(3) != 0;
            if (info.number(1) == -2 || !collationNamed(info.text(4), o.collation)) {
                why = QStringLiteral("indeks wyrażeń lub nieznanego porządku: ") + e.name;
                return false;
            }
            tree.order.push_back(o);
            tree.columns.push_back(int(info.number(1)));
        }
        if (!listed || list.failed() || info.failed() || tree.columns.empty()) {
            why = QStringLiteral("pola indeksu: ") + e.name;
            return false;
        }
        table->indexes.push_back(int(s.trees.size()));
        s.trees.push_back(tree);
    }
    return true;
}

qint64 pageCount(sqlite3* db)
{
    Query q(db, QStringLiteral("PRAGMA page_count"));
    return q.row() ? q.number(0) : -1;
}

// A record's values as bytes, for sets of entries compared exactly.
QByteArray valuesKey(const std::vector<PageValue>& values)
{
    QByteArray out;
    for (const PageValue& v : values) {
        out += char(v.kind);
        if (v.kind == PageValue::Int)
            out += QByteArray::number(v.i);
        else if (v.kind == PageValue::Real)
            out += QByteArray(reinterpret_cast<const char*>(&v.r), sizeof v.r);
        else
            out += QByteArray::number(v.bytes.size()) + ':' + v.bytes;
        out += ';';
    }
    return out;
}

bool sameRow(const PageRow& a, const PageRow& b)
{
    return valuesKey(a.values) == valuesKey(b.values);
}

// The pages placed in each reading, by their trees, but for those placed in the same tree in both with
// the same bytes: their rows and entries are the same in both.
using PagesByTree = std::map<int, std::vector<quint32>>;

void placedByTree(const TouchedReading& a, const TouchedReading& b, PagesByTree (&out)[2])
{
    const TouchedReading* sides[2] = {&a, &b};
    for (int s = 0; s < 2; ++s) {
        const TouchedReading& x = *sides[s];
        const TouchedReading& y = *sides[1 - s];
        for (const quint32 page : x.placed()) {
            const TreePlace* at = x.placeOf(page);
            const TreePlace* there = y.placeOf(page);
            if (!at || (there && there->tree == at->tree && x.file().bytes(page) == y.file().bytes(page)))
                continue;
            out[s][at->tree].push_back(page);
        }
    }
}

const std::vector<quint32>& pagesOf(const PagesByTree& pages, int tree)
{
    static const std::vector<quint32> none;
    const auto found = pages.find(tree);
    return found == pages.end() ? none : found->second;
}

// The rows a table's leaves placed in a reading hold, by key.
using RowsByKey = std::map<qint64, PageRow>;

RowsByKey placedRows(TouchedReading& r, const std::vector<quint32>& pages)
{
    RowsByKey out;
    for (const quint32 page : pages) {
        if (r.file().kind(page) != PageFile::TableLeaf)
            continue;
        const auto decoded = r.rowsOf(page);
        for (const PageRow& row : decoded->rows)
            if (row.readable)
                out.emplace(row.rowid, row);
    }
    return out;
}

// The entry an index holds for a row; false where a column the record lacks has a default other than NULL.
bool entryOf(const TouchedTree& index, const TableShape& t, const PageRow& row, std::vector<PageValue>& out)
{
    out.clear();
    PageValue key;
    key.kind = PageValue::Int;
    key.i = row.rowid;
    for (const int c : index.columns) {
        if (c < 0 || c == t.ipk)
            out.push_back(key);
        else if (std::size_t(c) < row.values.size())
            out.push_back(row.values[std::size_t(c)]);
        else if (std::size_t(c) < t.nullDefault.size() && t.nullDefault[std::size_t(c)])
            out.push_back(PageValue());
        else
            return false;
    }
    out.push_back(key);
    return true;
}

// The entries of an index on its pages placed in each reading that the other reading's pages placed in
// it lack: a page placed in both compared entry by entry in the index's order, the rest by their bytes.
using Entries = std::vector<std::vector<PageValue>>;

void differingEntries(TouchedReading* (&sides)[2], const std::vector<quint32> (&pages)[2],
                      const TouchedTree& index, Entries (&out)[2])
{
    std::unordered_map<QByteArray, std::vector<PageValue>> left[2];
    const auto leave = [&left](int s, const std::vector<PageValue>& e) { left[s].emplace(valuesKey(e), e); };
    const auto all = [&](int s, quint32 page) {
        const PageFile::Kind k = sides[s]->file().kind(page);
        if (k != PageFile::IndexLeaf && k != PageFile::IndexInterior)
            return;
        const auto decoded = sides[s]->entriesOf(page);
        for (const PageFile::Entry& e : decoded->cells)
            if (e.readable)
                leave(s, e.values);
    };
    const std::unordered_set<quint32> inWith(pages[1].begin(), pages[1].end());
    std::unordered_set<quint32> paired;
    for (const quint32 page : pages[0]) {
        if (!inWith.count(page)) {
            all(0, page);
            continue;
        }
        paired.insert(page);
        const auto x = sides[0]->entriesOf(page);
        const auto y = sides[1]->entriesOf(page);
        std::size_t i = 0;
        std::size_t j = 0;
        const auto skip = [](const std::vector<PageFile::Entry>& cells, std::size_t& at) {
            while (at < cells.size() && !cells[at].readable)
                ++at;
        };
        for (skip(x->cells, i), skip(y->cells, j); i < x->cells.size() || j < y->cells.size();
             skip(x->cells, i), skip(y->cells, j)) {
            const int c = i == x->cells.size() ? 1
                          : j == y->cells.size()
                              ? -1
                              : compareRecords(x->cells[i].values, y->cells[j].values, index.order);
            if (c < 0) {
                leave(0, x->cells[i++].values);
            } else if (c > 0) {
                leave(1, y->cells[j++].values);
            } else {
                ++i;
                ++j;
            }
        }
    }
    for (const quint32 page : pages[1])
        if (!paired.count(page))
            all(1, page);
    // An entry that moved to another page is in both.
    for (int s = 0; s < 2; ++s)
        for (const auto& [bytes, e] : left[s])
            if (!left[1 - s].count(bytes))
                out[s].push_back(e);
}

// True where the first n fields of both records are equal and none of them is NULL.
bool sameKey(const std::vector<PageValue>& a, const std::vector<PageValue>& b, const TouchedTree& index)
{
    const std::size_t n = index.columns.size();
    if (a.size() < n || b.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (a[i].kind == PageValue::Null)
            return false;
    const std::vector<PageValue> x(a.begin(), a.begin() + qsizetype(n));
    const std::vector<PageValue> y(b.begin(), b.begin() + qsizetype(n));
    return compareRecords(x, y, index.order) == 0;
}

// The constraints of a table (its CHECKs and NOT NULLs, as SQLite states them) on the rows with the keys,
// by SQLite copying each into a temporary table of the same definition on the reading's connection.
// Unknown where the definition cannot be copied so.
enum class Holds { Yes, No, Unknown };

Holds constraintsHold(sqlite3* db, const TableShape& t, const std::vector<qint64>& keys)
{
    static const QRegularExpression head(
        QStringLiteral(
            "^\\s*CREATE\\s+TABLE\\s+(\"(?:[^\"]|\"\")*\"|\\[[^\\]]*\\]|`[^`]*`|[A-Za-z_][A-Za-z0-9_$]*)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(t.sql);
    if (!m.hasMatch())
        return Holds::Unknown;
    const QString copy = QStringLiteral("dz_sprawdzenie_wierszy");
    const QByteArray create =
        QStringLiteral("CREATE TEMP TABLE %1").arg(copy).toUtf8() + t.sql.mid(m.capturedEnd()).toUtf8();
    if (sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return Holds::Unknown;
    Holds out = Holds::Yes;
    sqlite3_stmt* insert = nullptr;
    const QByteArray copyRow = QStringLiteral("INSERT INTO temp.%1 SELECT * FROM main.%2 WHERE rowid = ?")
                                   .arg(copy, quoted(t.name))
                                   .toUtf8();
    const QByteArray empty = QStringLiteral("DELETE FROM temp.%1").arg(copy).toUtf8();
    if (sqlite3_prepare_v2(db, copyRow.constData(), -1, &insert, nullptr) != SQLITE_OK)
        out = Holds::Unknown;
    for (std::size_t i = 0; out == Holds::Yes && i < keys.size(); ++i) {
        sqlite3_bind_int64(insert, 1, keys[i]);
        const int rc = sqlite3_step(insert);
        sqlite3_reset(insert);
        // A constraint refused, or the row cannot be read: either way the reading is not whole.
        if ((rc & 0xff) == SQLITE_CONSTRAINT || (rc & 0xff) == SQLITE_CORRUPT)
            out = Holds::No;
        else if (rc != SQLITE_DONE ||
                 sqlite3_exec(db, empty.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            out = Holds::Unknown;
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, QStringLiteral("DROP TABLE temp.%1").arg(copy).toUtf8().constData(), nullptr, nullptr,
                 nullptr);
    return out;
}

// The rows of a table in a reading where that reads no more leaves than most; -1 where the table's pages
// placed are damaged, kNotCounted where it is larger.
qint64 rowsCounted(const TouchedReading& r, const TableShape& t, quint32 root, std::size_t most)
{
    if (r.damagedTable(t.name))
        return -1;
    const PageFile& f = r.file();
    if (f.kind(root) == PageFile::TableLeaf)
        return f.cellCount(root);
    std::vector<PageFile::Child> kids;
    bool whole = true;
    if (!f.tableChildren(root, kids, &whole) || !whole || kids.size() > most)
        return LogTableRows::kNotCounted;
    qint64 n = 0;
    for (const PageFile::Child& k : kids) {
        if (f.kind(k.page) != PageFile::TableLeaf)
            return LogTableRows::kNotCounted;
        n += f.cellCount(k.page);
    }
    return n;
}

// The rows of a table that differ between the readings (alone, with the log): counted in found.
std::vector<qint64> rowsDiffer(const RowsByKey (&rows)[2], LogTableRows& found)
{
    std::vector<qint64> differ;
    auto i = rows[0].begin();
    auto j = rows[1].begin();
    while (i != rows[0].end() || j != rows[1].end()) {
        if (j == rows[1].end() || (i != rows[0].end() && i->first < j->first)) {
            ++found.removed;
            differ.push_back((i++)->first);
        } else if (i == rows[0].end() || j->first < i->first) {
            ++found.added;
            differ.push_back((j++)->first);
        } else {
            if (!sameRow(i->second, j->second)) {
                ++found.changed;
                differ.push_back(i->first);
            }
            ++i;
            ++j;
        }
    }
    return differ;
}

// The NOT NULL and CHECK constraints of the rows that differ, in one reading; false (unknown) where only
// a check of the whole file can tell.
bool checkConstraints(TouchedReading& x, sqlite3* db, const TableShape& t, const RowsByKey& mine,
                      const std::vector<qint64>& differ, QString& unknown)
{
    std::vector<qint64> present;
    for (const qint64 key : differ) {
        const auto r = mine.find(key);
        if (r == mine.end())
            continue;
        present.push_back(key);
        const std::vector<PageValue>& values = r->second.values;
        for (std::size_t c = 0; c < t.notNull.size(); ++c) {
            const bool null = c < values.size() ? values[c].kind == PageValue::Null : t.nullDefault[c];
            if (t.notNull[c] && int(c) != t.ipk && null)
                x.damage(
                    t.tree,
                    QStringLiteral("NULL w kolumnie NOT NULL, wiersz %1 tabeli %2").arg(key).arg(t.name));
        }
    }
    if (!t.checks || present.empty())
        return true;
    switch (constraintsHold(db, t, present)) {
    case Holds::Yes:
        return true;
    case Holds::No:
        x.damage(t.tree, QStringLiteral("ograniczenie CHECK tabeli ") + t.name);
        return true;
    case Holds::Unknown:
        break;
    }
    unknown = QStringLiteral("ograniczenia tabeli ") + t.name;
    return false;
}

// An index against its table in one reading (x; the other reading's rows theirs) where the two differ:
// each row that differs has its entry, unique where the index is, and the other reading's entry for it
// is gone; each entry on the index's pages placed in one reading only belongs to its row here. False
// (unknown) where only a check of the whole file can tell.
struct IndexReadings
{
    const TouchedTree& index;
    int tree;
    const TableShape& table;
    const Entries& mine;
    const Entries& theirs;
};

bool checkIndex(TouchedReading& x, const IndexReadings& ix, const RowsByKey& mine, const RowsByKey& theirs,
                const std::vector<qint64>& differ, QString& unknown)
{
    const TouchedTree& index = ix.index;
    const TableShape& t = ix.table;
    const auto fault = [&](const char* what, qint64 key) {
        x.damage(ix.tree,
                 QString::fromUtf8(what) + QStringLiteral(" %1, indeks %2").arg(key).arg(index.name));
    };
    // The row of an entry here, and the entry this reading's row gives it.
    PageRow found;
    std::vector<PageValue> entry;
    const auto entryHere = [&](const std::vector<PageValue>& e) {
        if (e.empty() || e.back().kind != PageValue::Int)
            return false;
        const auto r = mine.find(e.back().i);
        const PageRow* row =
            r != mine.end() ? &r->second : (x.findRow(t.tree, e.back().i, found) ? &found : nullptr);
        return row && entryOf(index, t, *row, entry);
    };
    std::vector<PageValue> old;
    for (const qint64 key : differ) {
        const auto r = mine.find(key);
        const auto o = theirs.find(key);
        const bool has = r != mine.end();
        if ((has && !entryOf(index, t, r->second, entry)) ||
            (o != theirs.end() && !entryOf(index, t, o->second, old))) {
            unknown = QStringLiteral("wartość domyślna kolumny tabeli ") + t.name;
            return false;
        }
        if (has) {
            const TouchedReading::Seek at = x.seek(ix.tree, entry);
            if (!at.found)
                fault("brak wpisu indeksu dla wiersza", key);
            else if (index.unique && ((at.hasBefore && sameKey(at.before, entry, index)) ||
                                      (at.hasAfter && sameKey(at.after, entry, index))))
                fault("powtórzony klucz indeksu unikatowego, wiersz", key);
        }
        if (o != theirs.end() && (!has || compareRecords(old, entry, index.order) != 0) &&
            x.seek(ix.tree, old).found)
            fault("wpis indeksu bez wiersza", key);
    }
    for (const std::vector<PageValue>& e : ix.mine)
        if (!entryHere(e) || compareRecords(entry, e, index.order) != 0)
            fault("wpis indeksu bez wiersza", e.empty() ? 0 : e.back().i);
    for (const std::vector<PageValue>& e : ix.theirs)
        if (entryHere(e) && compareRecords(entry, e, index.order) == 0 && !x.seek(ix.tree, e).found)
            fault("brak wpisu indeksu dla wiersza", e.back().i);
    return true;
}

// Places the pages that may differ in their trees in both readings, with every page on the way from the
// root, and each child whose place differs between the readings, until no page is left to place; the
// pages of neither kind in others. Empty, or what only a check of the whole file can tell.
QString placeAll(TouchedReading* (&sides)[2], const std::set<quint32>& region,
                 std::vector<quint32> (&others)[2], const std::function<bool(qint64)>& tell)
{
    std::set<quint32> queued(region.begin(), region.end());
    std::vector<quint32> todo(region.begin(), region.end());
    // The children found placed alike in both readings, and the parents whose children all are: placed
    // alike in both, with the same bytes.
    std::unordered_set<quint32> alike;
    std::unordered_map<quint32, bool> parentsAlike;
    const auto parentAlike = [&](quint32 parent) {
        const auto known = parentsAlike.find(parent);
        if (known != parentsAlike.end())
            return known->second;
        const TreePlace* x = sides[0]->placeOf(parent);
        const TreePlace* y = sides[1]->placeOf(parent);
        const bool same =
            x && y && samePlace(*x, *y) && sides[0]->file().bytes(parent) == sides[1]->file().bytes(parent);
        parentsAlike.emplace(parent, same);
        return same;
    };
    const std::size_t budget = 8 * region.size() + 256;
    while (!todo.empty()) {
        for (const quint32 p : todo) {
            for (int s = 0; s < 2; ++s) {
                TouchedReading& x = *sides[s];
                if (p > x.pages() || x.isFree(p))
                    continue;
                const TreePlace* there = sides[1 - s]->placeOf(p);
                const PageFile::Kind k = x.file().kind(p);
                switch (x.place(p, there ? there->tree : -1)) {
                case TouchedReading::Placed::Yes:
                    // Checked at once, while its cells are fresh.
                    x.checkPlaced();
                    break;
                case TouchedReading::Placed::Unknown:
                    return QStringLiteral("strona %1 bez klucza").arg(p);
                case TouchedReading::Placed::No:
                    if (k == PageFile::Other)
                        others[s].push_back(p);
                    else
                        x.damage(-1, QStringLiteral("strona %1 nie należy do żadnego drzewa").arg(p));
                    break;
                }
            }
        }
        if (!tell(qint64(todo.size())))
            return QStringLiteral("przerwano");
        todo.clear();
        for (int s = 0; s < 2; ++s) {
            for (const quint32 p : sides[s]->placed())
                if (queued.insert(p).second)
                    todo.push_back(p);
            TouchedReading& other = *sides[1 - s];
            TreePlace here;
            TreePlace there;
            for (const auto& [child, at] : sides[s]->children()) {
                if (queued.count(child) || alike.count(child))
                    continue;
                if (parentAlike(at.parent) || (sides[s]->placeIn(child, here) &&
                                               other.placeIn(child, there) && samePlace(here, there))) {
                    alike.insert(child);
                } else {
                    queued.insert(child);
                    todo.push_back(child);
                }
            }
        }
        if (queued.size() > budget)
            return QStringLiteral("zbyt wiele stron zależy od dziennika");
    }
    return QString();
}

} // namespace

TouchedCheck checkTouched(FileReading& alone, FileReading& with,
                          const std::function<bool(qint64, qint64)>& progress)
{
    TouchedCheck out;
    const auto undecided = [&out](const QString& why) {
        out.decided = false;
        out.why = why;
        return out;
    };
    std::vector<CatalogueRow> catalogueAlone;
    std::vector<CatalogueRow> catalogueWith;
    if (!alone.db() || !with.db() || !readCatalogue(alone.db(), catalogueAlone) ||
        !readCatalogue(with.db(), catalogueWith))
        return undecided(QStringLiteral("katalog się nie czyta"));
    if (!(catalogueAlone == catalogueWith))
        return undecided(QStringLiteral("dziennik zmienia katalog bazy"));
    Schema schema;
    QString why;
    if (!readSchema(with.db(), catalogueWith, schema, why))
        return undecided(why);
    const qint64 pagesAlone = pageCount(alone.db());
    const qint64 pagesWith = pageCount(with.db());
    TouchedReading a(alone, schema.trees);
    TouchedReading b(with, schema.trees);
    if (pagesAlone <= 0 || pagesWith <= 0 || pagesAlone > 0x7fffffff || pagesWith > 0x7fffffff ||
        !a.open(quint32(pagesAlone)) || !b.open(quint32(pagesWith)))
        return undecided(QStringLiteral("strona 1"));
    TouchedReading* sides[2] = {&a, &b};
    sqlite3* const dbs[2] = {alone.db(), with.db()};
    for (TouchedReading* s : sides) {
        const QByteArrayView head = s->file().bytes(1);
        if (s->file().textEncoding() != 1 || head.size() < 100 ||
            be32(reinterpret_cast<const uchar*>(head.data()) + 52) != 0)
            return undecided(QStringLiteral("kodowanie tekstu lub automatyczne odkurzanie"));
        s->readFreelist();
    }

    // The pages that may differ: those the log gives, those past the smaller size, those free in one
    // reading only. Every other page holds the same bytes in both and the same place on the freelist.
    std::set<quint32> region;
    for (const quint32 p : with.logPages())
        if (p <= quint32(pagesWith))
            region.insert(p);
    for (qint64 p = std::min(pagesAlone, pagesWith) + 1; p <= std::max(pagesAlone, pagesWith); ++p) {
        region.insert(quint32(p));
        if (qint64(region.size()) * 2 > std::max(pagesAlone, pagesWith))
            break;
    }
    for (int s = 0; s < 2; ++s)
        for (const quint32 p : sides[s]->freePages())
            if (!sides[1 - s]->isFree(p))
                region.insert(p);
    if (qint64(region.size()) * 2 > std::max(pagesAlone, pagesWith))
        return undecided(QStringLiteral("dziennik zmienia większość stron"));

    const std::vector<quint32> ahead(region.begin(), region.end());
    alone.prefetch(ahead);
    with.prefetch(ahead);

    const qint64 total = 2 * qint64(region.size()) + qint64(schema.tables.size()) + 2;
    qint64 done = 0;
    const auto tell = [&](qint64 step) {
        done = std::min(total - 1, done + step);
        return !progress || progress(done, total);
    };
    if (!tell(0))
        return undecided(QStringLiteral("przerwano"));
    std::vector<quint32> others[2];
    why = placeAll(sides, region, others, tell);
    if (!why.isEmpty())
        return undecided(why);
    // A page that may differ and is in no tree and on no freelist is a cell's overflow page, read with it.
    for (int s = 0; s < 2; ++s)
        for (const quint32 p : others[s])
            if (!sides[s]->file().overflowPage(p))
                return undecided(QStringLiteral("strona %1 nieznanego rodzaju").arg(p));

    // The rows each table gains, loses and changes; the constraints and index entries of each row that
    // differs, and each index entry that differs, in both readings.
    PagesByTree pages[2];
    placedByTree(a, b, pages);
    for (const TableShape& t : schema.tables) {
        const RowsByKey rows[2] = {placedRows(a, pagesOf(pages[0], t.tree)),
                                   placedRows(b, pagesOf(pages[1], t.tree))};
        LogTableRows found{t.name};
        const std::vector<qint64> differ = rowsDiffer(rows, found);
        for (int s = 0; s < 2; ++s)
            if (!checkConstraints(*sides[s], dbs[s], t, rows[s], differ, why))
                return undecided(why);
        for (const int ix : t.indexes) {
            if (differ.empty() && pagesOf(pages[0], ix).empty() && pagesOf(pages[1], ix).empty())
                continue;
            const std::vector<quint32> placed[2] = {pagesOf(pages[0], ix), pagesOf(pages[1], ix)};
            Entries entries[2];
            differingEntries(sides, placed, schema.trees[std::size_t(ix)], entries);
            for (int s = 0; s < 2; ++s) {
                const IndexReadings readings{schema.trees[std::size_t(ix)], ix, t, entries[s],
                                             entries[1 - s]};
                if (!checkIndex(*sides[s], readings, rows[s], rows[1 - s], differ, why))
                    return undecided(why);
            }
        }
        if (!tell(1))
            return undecided(QStringLiteral("przerwano"));
        if (t.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue;
        if (differ.empty()) {
            ++out.same;
            continue;
        }
        // Counted where that reads no more than the log's own pages.
        const std::size_t most = std::max<std::size_t>(16, region.size());
        found.without = rowsCounted(a, t, schema.trees[std::size_t(t.tree)].root, most);
        found.with = rowsCounted(b, t, schema.trees[std::size_t(t.tree)].root, most);
        out.changed << found;
    }
    std::sort(out.changed.begin(), out.changed.end(), [](const LogTableRows& x, const LogTableRows& y) {
        return x.table.compare(y.table, Qt::CaseInsensitive) < 0;
    });
    out.decided = true;
    out.aloneWhole = !a.damaged();
    out.withWhole = !b.damaged();
    out.aloneDamage = a.firstDamage();
    out.withDamage = b.firstDamage();
    return out;
}

} // namespace jet::detail
