#include "JetSalvage.h"

#include "DzError.h"
#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetSalvageNames.h"
#include "JetSalvageSchema.h"
#include "JetSalvageTrees.h"
#include "JetSchema.h"
#include "JetSqlInternal.h"
#include "JetSqlite.h"

#include <QMultiHash>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace jet::detail {

namespace {

const QString kEngine = QStringLiteral("DAO.DBEngine");

void bindPage(sqlite3_stmt* st, int at, const PageValue& v, const TreeSalvage& trees, bool utf8)
{
    switch (v.kind) {
    case PageValue::Int:
        sqlite3_bind_int64(st, at, v.i);
        break;
    case PageValue::Real:
        sqlite3_bind_double(st, at, v.r);
        break;
    case PageValue::Text:
        if (utf8) {
            sqlite3_bind_text(st, at, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
        } else {
            const QByteArray t = trees.text(v).toUtf8();
            sqlite3_bind_text(st, at, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        break;
    case PageValue::Blob:
        sqlite3_bind_blob(st, at, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
        break;
    case PageValue::Null:
        sqlite3_bind_null(st, at);
        break;
    }
}

// Writes a table's rows (those read from its tree first) and counts what it lost.
class TableWrite
{
public:
    // limit: the highest key the table can hold (its AutoNumber counter read whole), -1 when not known;
    // a row above it from a damaged or cut-off page is damage.
    TableWrite(sqlite3* to, const SalvageTable& t, const QStringList& columns, const TreeSalvage& trees,
               bool utf8, qint64 limit)
        : m_to(to), m_t(t), m_columns(columns), m_trees(trees), m_utf8(utf8), m_limit(limit)
    {
    }

    // A row as it is read: those of the tree first, then those cut off from it.
    void take(const PageRow& row, bool orphan)
    {
        const qint64 key = row.rowid;
        // With an index read whole, a cut-off row it does not list was deleted before the damage.
        if (orphan && m_t.indexWhole && !m_t.indexKeys.count(key))
            return;
        if ((orphan || !row.sound) && m_limit >= 0 && key > m_limit)
            return;
        // Each key once: a sound row replaces one written from a damaged page. The row that gives way,
        // unless it is the same row, is one the file held and this one cannot keep.
        const bool replace = row.sound && m_weak.erase(key) > 0;
        if (replace && !same(row))
            ++m_displaced;
        switch (write(row, replace)) {
        case Written:
            if (!row.sound)
                m_weak.insert(key);
            break;
        case Refused:
            if (!same(row))
                ++m_displaced;
            break;
        case Unreadable:
            break;
        }
    }

    // Once every row is written.
    void finish()
    {
        std::sort(m_saved.begin(), m_saved.end());
        m_saved.erase(std::unique(m_saved.begin(), m_saved.end()), m_saved.end());
        m_weak.clear();
    }

    // ceiling: the highest key the table can have held (its AutoNumber counter), -1 when not known.
    RepairLoss loss(qint64 ceiling) const
    {
        RepairLoss loss;
        loss.table = m_t.name;
        loss.saved = qint64(m_saved.size());
        // Rows known to have been there: read (whether or not they could be written) or listed by an
        // index where the tree agrees.
        std::vector<qint64> known;
        std::set_difference(m_t.indexKeys.begin(), m_t.indexKeys.end(), m_t.doubtKeys.begin(),
                            m_t.doubtKeys.end(), std::back_inserter(known));
        if (!m_t.indexWhole) {
            for (const std::vector<qint64>* keys : {&m_t.treeKeys, &m_t.orphanKeys}) {
                std::vector<qint64> both;
                both.reserve(known.size() + keys->size());
                std::set_union(known.begin(), known.end(), keys->begin(), keys->end(), std::back_inserter(both));
                known.swap(both);
            }
        }
        const auto has = [](const std::vector<qint64>& keys, qint64 k) {
            return std::binary_search(keys.begin(), keys.end(), k);
        };
        const auto after = [](const std::vector<qint64>& keys, qint64 k) {
            return std::upper_bound(keys.begin(), keys.end(), k);
        };
        qint64 missing = 0;
        for (const qint64 k : known)
            missing += has(m_saved, k) ? 0 : 1;
        // Rows that may be old leave the loss open.
        loss.mayBeOld = m_t.mayBeOld;
        loss.exact = !loss.mayBeOld;
        if (!m_t.doubted && (m_t.indexWhole || (!m_t.damaged && !m_t.unplaced))) {
            loss.held = loss.saved + std::max(missing, m_displaced);
            return loss;
        }
        // The tree lost pages (holes, disjoint). At least: a row for each lost range under a readable
        // page that holds no key known. At most: every key of the lost ranges that no row saved or known
        // has (AutoNumber keys start at 1 and stay under the counter); a key inside a lost range says
        // nothing of the others there.
        qint64 empty = 0;
        qint64 most = missing;
        bool bounded = !m_t.unplaced;
        for (auto [lo, hi] : m_t.holes) {
            const bool root =
                lo == std::numeric_limits<qint64>::min() && hi == std::numeric_limits<qint64>::max();
            const auto it = after(known, lo);
            const auto s = after(m_saved, lo);
            const bool none = (it == known.end() || *it > hi) && (s == m_saved.end() || *s > hi);
            if (ceiling >= 0) {
                lo = std::max<qint64>(lo, 0);
                hi = std::min(hi, ceiling);
            }
            // A range the counter leaves no key in held no row.
            if (!root && none && hi > lo)
                ++empty;
            if (lo == std::numeric_limits<qint64>::min() || hi == std::numeric_limits<qint64>::max()) {
                bounded = false;
                continue;
            }
            if (hi <= lo)
                continue;
            qint64 taken = 0;
            for (auto k = after(known, lo); k != known.end() && *k <= hi; ++k)
                ++taken;
            for (auto k = after(m_saved, lo); k != m_saved.end() && *k <= hi; ++k)
                taken += has(known, *k) ? 0 : 1;
            qint64 span = 0;
            if (__builtin_sub_overflow(hi, lo, &span) || __builtin_add_overflow(most, span - taken, &most))
                bounded = false;
        }
        loss.held = loss.saved + std::max(missing + empty, m_displaced);
        loss.exact = false;
        if (bounded)
            loss.most = std::max(most, loss.lost());
        loss.exact = loss.most >= 0 && loss.most == loss.lost();
        // Witnesses that disagree leave the loss open, however the bounds fall.
        if ((m_t.doubted || loss.mayBeOld) && loss.exact) {
            loss.exact = false;
            loss.most = -1;
        }
        return loss;
    }

private:
    enum Outcome { Written, Refused, Unreadable };

    // Binds the row's key and values from 1 on.
    void bindRow(sqlite3_stmt* st, const PageRow& row) const
    {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        sqlite3_bind_int64(st, 1, row.rowid);
        for (std::size_t i = 0; i < row.values.size(); ++i) {
            if (int(i) == m_t.keyColumn)
                sqlite3_bind_int64(st, int(i) + 2, row.rowid);
            else
                bindPage(st, int(i) + 2, row.values[i], m_trees, m_utf8);
        }
    }

    // Refused: a row of its key is there already, or the table's rules refuse it.
    Outcome write(const PageRow& row, bool replace)
    {
        if (!row.readable || row.values.size() > std::size_t(m_columns.size()))
            return Unreadable;
        sqlite3_stmt* st = statement(int(row.values.size()), replace);
        bindRow(st, row);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) {
            if (sqlite3_changes(m_to) > 0) {
                m_saved.push_back(row.rowid);
                return Written;
            }
        } else if (rc != SQLITE_CONSTRAINT && (rc & 0xff) != SQLITE_CONSTRAINT) {
            raiseSqlite(m_to, rc, kEngine);
        }
        return Refused;
    }

    // True when the row written under the row's key holds the row's values.
    bool same(const PageRow& row)
    {
        if (!row.readable || row.values.size() > std::size_t(m_columns.size()))
            return false;
        const int n = int(row.values.size());
        auto& st = m_same[n];
        if (!st) {
            QStringList equal{QStringLiteral("_rowid_ = ?1")};
            for (int i = 0; i < n; ++i)
                equal << QStringLiteral("%1 IS ?%2").arg(m_columns[i]).arg(i + 2);
            st = std::make_unique<Stmt>(m_to,
                                        QStringLiteral("SELECT 1 FROM %1 WHERE %2")
                                            .arg(quoteName(m_t.name), equal.join(QStringLiteral(" AND "))),
                                        kEngine);
        }
        bindRow(st->get(), row);
        const bool found = st->step();
        st->reset();
        return found;
    }

    // INSERT for the first n columns (a row older than a column added later has fewer).
    sqlite3_stmt* statement(int n, bool replace)
    {
        auto& st = m_statements[{n, replace}];
        if (!st) {
            QStringList marks{QStringLiteral("?")};
            for (int i = 0; i < n; ++i)
                marks << QStringLiteral("?");
            st = std::make_unique<Stmt>(
                m_to,
                QStringLiteral("INSERT OR %1 INTO %2 (_rowid_%3) VALUES (%4)")
                    .arg(replace ? QStringLiteral("REPLACE") : QStringLiteral("IGNORE"), quoteName(m_t.name),
                         n ? QStringLiteral(", ") + m_columns.mid(0, n).join(QStringLiteral(", "))
                           : QString(),
                         marks.join(QStringLiteral(", "))),
                kEngine);
        }
        return st->get();
    }

    sqlite3* m_to;
    const SalvageTable& m_t;
    QStringList m_columns;
    const TreeSalvage& m_trees;
    bool m_utf8;
    qint64 m_limit;
    std::map<std::pair<int, bool>, std::unique_ptr<Stmt>> m_statements;
    std::map<int, std::unique_ptr<Stmt>> m_same;
    std::vector<qint64> m_saved; // keys of the rows written, ascending after finish
    std::set<qint64> m_weak;     // keys written from damaged pages
    qint64 m_displaced = 0;      // rows of other values whose key another row kept
};

// The AutoNumber tables of the new file (case-folded names), read in one pass of its catalogue.
QSet<QString> autoNumbered(sqlite3* to)
{
    QSet<QString> out;
    Stmt a(to, "SELECT name, sql FROM sqlite_master WHERE type = 'table'", kEngine);
    while (a.step()) {
        if (a.text(1).contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive))
            out.insert(a.text(0).toCaseFolded());
    }
    return out;
}

constexpr qint64 kLongMax = std::numeric_limits<qint32>::max(); // the largest AutoNumber key

// The highest key other tables refer to: their integer values in a column named as the table's key.
qint64 referredTop(sqlite3* to, const SalvageTable& t, const std::vector<SalvageTable>& tables)
{
    Stmt k(to, "SELECT name FROM pragma_table_info(?1) WHERE pk = 1", kEngine);
    k.bind(1, t.name);
    if (!k.step())
        return 0;
    const QString key = k.text(0);
    qint64 top = 0;
    Stmt has(to, "SELECT name FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE", kEngine);
    for (const SalvageTable& o : tables) {
        if (&o == &t)
            continue;
        has.reset();
        has.bind(1, o.name);
        has.bind(2, key);
        if (!has.step())
            continue;
        const QString column = quoteName(has.text(0));
        Stmt m(to,
               QStringLiteral("SELECT max(%1) FROM %2 WHERE typeof(%1) = 'integer' AND %1 BETWEEN 1 AND ?1")
                   .arg(column, quoteName(o.name)),
               kEngine);
        m.bind(1, kLongMax);
        if (m.step())
            top = std::max(top, m.int64(0));
    }
    return top;
}

// Each AutoNumber counter: the larger of the old one and the highest key the file shows (its rows, bounds,
// index keys in lost ranges, keys other tables refer to), so that no key is given twice; where the old one
// is not known, a margin above for keys the file lost, short of the largest key a new row can take. A
// key past an AutoNumber's range is garbage, never a counter.
void writeCounters(sqlite3* to, const std::vector<SalvageTable>& tables, const QSet<QString>& autoNumber,
                   const std::vector<std::pair<QString, qint64>>& old, bool oldWhole)
{
    for (const SalvageTable& t : tables) {
        if (!autoNumber.contains(t.name.toCaseFolded()))
            continue;
        qint64 top = 0;
        bool known = oldWhole; // read whole without an entry: the table never gave a key
        for (const auto& [name, seq] : old) {
            if (name.compare(t.name, Qt::CaseInsensitive) == 0) {
                known = seq <= kLongMax;
                top = known ? std::max(top, seq) : top;
            }
        }
        top = std::max({top, t.top, referredTop(to, t, tables)});
        if (!known)
            top = std::max(top, std::min(top + std::min(t.keyMargin, kLongMax), kLongMax - 1));
        Stmt u(to, "UPDATE sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1", kEngine);
        u.bind(1, t.name);
        u.bind(2, top);
        u.step();
        if (sqlite3_changes(to) == 0 && top > 0) {
            Stmt i(to, "INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)", kEngine);
            i.bind(1, t.name);
            i.bind(2, top);
            i.step();
        }
    }
}

// The old AutoNumber counter of an AutoNumber table: 0 when the counters were read whole and it had
// none (it never gave a key), -1 when it is no such table or its counter is not known.
qint64 ceiling(const QSet<QString>& autoNumber, const SalvageTable& t,
               const std::vector<std::pair<QString, qint64>>& old, bool oldWhole)
{
    if (!autoNumber.contains(t.name.toCaseFolded()))
        return -1;
    for (const auto& [name, seq] : old) {
        if (name.compare(t.name, Qt::CaseInsensitive) == 0)
            return seq <= kLongMax ? seq : -1;
    }
    return oldWhole ? 0 : -1;
}

std::size_t findEntry(const std::vector<CatalogueEntry>& list, const QString& name)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return list.size();
}

// The program's own object of that kind and name, or nullptr.
const CatalogueEntry* ownEntry(const std::vector<CatalogueEntry>& expected, const CatalogueEntry& e)
{
    for (const CatalogueEntry& x : expected) {
        if (x.type == e.type && x.name.compare(e.name, Qt::CaseInsensitive) == 0 && !x.sql.isEmpty())
            return &x;
    }
    return nullptr;
}

QString encodingName(int encoding)
{
    return encoding == 2   ? QStringLiteral("UTF-16le")
           : encoding == 3 ? QStringLiteral("UTF-16be")
                           : QStringLiteral("UTF-8");
}

} // namespace

QList<RepairLoss> salvage(const QString& path, sqlite3* to, const QList<TableDef>& structure,
                          QList<RepairOmission>& omitted, QList<RepairCorrection>& corrected)
{
    PageFile file;
    if (!file.open(path))
        raise(ErrCannotOpenDatabase, kEngine, path);
    TreeSalvage trees(file);
    std::vector<CatalogueEntry> catalogue;
    const bool catalogueWhole = trees.readCatalogue(catalogue);
    const std::vector<CatalogueEntry> expected = expectedCatalogue(structure, file.pageSize());
    guardConnection(to);
    const ScratchDb scratch(true);
    // The file's words as what they describe: the header's encoding as the catalogue's texts read, the
    // entries' types, names and columns as their texts and the program's structure show.
    if (trees.textEncoding() != file.textEncoding())
        corrected.append({QStringLiteral("encoding"), QString(), encodingName(file.textEncoding()),
                          encodingName(trees.textEncoding())});
    corrected.append(reconcileCatalogue(catalogue, expected, scratch.db));
    // The file's own objects, then those of the expected structure the catalogue does not name. A
    // catalogue that reads whole may still lack a page of entries (a pointer aimed at another leaf): a
    // table it does not name is made all the same, and dropped when nothing in the file is its.
    std::vector<CatalogueEntry> objects = catalogue;
    std::vector<quint32> predicted(objects.size(), 0);
    QSet<QString> unnamed; // tables a catalogue read whole does not name (case-folded)
    for (const CatalogueEntry& e : expected) {
        const std::size_t at = findEntry(objects, e.name);
        if (at < objects.size()) {
            predicted[at] = e.root;
            continue;
        }
        if (catalogueWhole && e.type == QLatin1String("table"))
            unnamed.insert(e.name.toCaseFolded());
        CatalogueEntry missing = e;
        missing.root = 0;
        objects.push_back(missing);
        predicted.push_back(e.root);
    }

    // Everything goes into the new file in one transaction: its objects, then the rows as they are read.
    exec(to, QStringLiteral("BEGIN"), kEngine);
    QList<RepairLoss> losses;
    std::vector<SalvageTable> tables;
    std::vector<QStringList> columns;
    QStringList ownTables; // made from the program's structure
    quint32 sequenceRoot = 0;
    bool sequencePredicted = false;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const CatalogueEntry& e = objects[i];
        if (e.type != QLatin1String("table"))
            continue;
        if (e.name.compare(QLatin1String("sqlite_sequence"), Qt::CaseInsensitive) == 0) {
            sequenceRoot = e.root ? e.root : predicted[i];
            sequencePredicted = e.root == 0;
        }
        if (e.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue;
        SalvageTable t;
        t.name = e.name;
        t.root = e.root;
        t.predicted = predicted[i];
        const CatalogueEntry* own = ownEntry(expected, e);
        try {
            columns.push_back(createSalvageTable(to, scratch.db, e, own, t));
        } catch (const DzError&) {
            ErrIgnore("repair: a table that cannot be created is reported as lost");
            columns.push_back({});
        }
        if (columns.back().isEmpty())
            losses.append({e.name, -1, 0});
        else if (own)
            ownTables << e.name.toLower();
        tables.push_back(std::move(t));
    }
    // The file's indexes, views and triggers, but those of the program's tables, which the structure gives.
    std::vector<CatalogueEntry> later;
    for (const char* kind : {"index", "view", "trigger"}) {
        for (const CatalogueEntry& e : objects) {
            if (e.type == QLatin1String(kind) && !e.sql.isEmpty() &&
                !(ownEntry(expected, e) && ownTables.contains(e.table.toLower())))
                later.push_back(e);
        }
    }
    // The file's indexes that list every row give the keys each table held.
    QMultiHash<QString, std::size_t> tableAt;
    for (std::size_t i = 0; i < tables.size(); ++i)
        tableAt.insert(tables[i].name.toCaseFolded(), i);
    for (const CatalogueEntry& e : catalogue) {
        if (e.type != QLatin1String("index") || !e.root || !indexListsEveryRow(e))
            continue;
        for (const std::size_t i : tableAt.values(e.table.toCaseFolded()))
            tables[i].indexRoots.push_back(e.root);
    }
    bool countersWhole = false;
    const std::vector<std::pair<QString, qint64>> counters =
        trees.counters(sequenceRoot, sequencePredicted, countersWhole);
    QSet<QString> autoNumber = autoNumbered(to);
    std::vector<std::unique_ptr<TableWrite>> writers(tables.size());
    std::vector<qint64> tops(tables.size(), -1);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (columns[i].isEmpty())
            continue;
        tops[i] = ceiling(autoNumber, tables[i], counters, countersWhole);
        tables[i].limit = tops[i] > 0 ? tops[i] : -1;
        writers[i] = std::make_unique<TableWrite>(to, tables[i], columns[i], trees, trees.textEncoding() == 1,
                                                  tops[i] > 0 ? tops[i] : -1);
    }
    trees.read(tables, [&writers](std::size_t i, const PageRow& row, bool orphan) {
        if (i < writers.size() && writers[i])
            writers[i]->take(row, orphan);
    });
    // Program tables a catalogue read whole does not name: the file never had them, unless something in
    // the file is one of theirs (then a page of its entries was lost, the others' with it).
    const bool entriesLost = std::any_of(tables.begin(), tables.end(), [&](const SalvageTable& t) {
        return unnamed.contains(t.name.toCaseFolded()) &&
               (t.root || t.unplaced || !t.treeKeys.empty() || !t.orphanKeys.empty() || !t.indexKeys.empty());
    });
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (!writers[i])
            continue;
        writers[i]->finish();
        SalvageTable& t = tables[i];
        if (!entriesLost && unnamed.contains(t.name.toCaseFolded())) {
            writers[i].reset();
            exec(to, QStringLiteral("DROP TABLE %1").arg(quoteName(t.name)), kEngine);
            ownTables.removeAll(t.name.toLower());
            autoNumber.remove(t.name.toCaseFolded());
            continue;
        }
        // A tree read whole that no index read whole vouches for: an AutoNumber counter far above every key
        // the file shows (more than two of its fullest leaves hold) says rows may be lost.
        if (!t.damaged && !t.indexWhole && tops[i] > 0 &&
            tops[i] - t.top > 2 * std::max<qint64>(t.leafRows, 1))
            doubt(t);
        const RepairLoss loss = writers[i]->loss(tops[i]);
        if (loss.table.compare(QLatin1String(kFieldsTable), Qt::CaseInsensitive) != 0 &&
            (!loss.exact || loss.lost() > 0))
            losses.append(loss);
    }
    writers.clear();
    // Rows of cut-off pages that fit no table are not put anywhere by guess.
    if (trees.strayRows() > 0)
        losses.append({QStringLiteral("Wiersze nieprzypisane do żadnej tabeli"), trees.strayRows(), 0});
    writeCounters(to, tables, autoNumber, counters, countersWhole);
    // Field properties of the program's tables: the structure's, where the file's lack a field.
    if (ownTables.contains(QString::fromLatin1(kFieldsTable))) {
        Stmt n(to, "SELECT 1 FROM dzsys_fields WHERE tbl = ?1 AND fld = ?2", kEngine);
        for (const TableDef& t : structure) {
            if (!ownTables.contains(t.Name.toLower()))
                continue;
            const bool whole = std::all_of(t.Fields.begin(), t.Fields.end(), [&](const FieldDef& f) {
                n.reset();
                n.bind(1, t.Name);
                n.bind(2, f.Name);
                return n.step();
            });
            if (!whole)
                writeFieldMetadata(to, t);
        }
    }
    for (const CatalogueEntry& e : expected) {
        if ((e.type != QLatin1String("index") && e.type != QLatin1String("trigger")) || e.sql.isEmpty() ||
            !ownTables.contains(e.table.toLower()))
            continue;
        try {
            exec(to, e.sql, kEngine);
        } catch (const DzError&) {
            ErrIgnore("repair: damaged data breaking a unique index; the index is left out and named");
            omitted.append({e.type, e.name, e.table});
        }
    }
    for (const CatalogueEntry& e : later) {
        if (!createCatalogueObject(to, e))
            omitted.append({e.type, e.name, e.table});
    }
    exec(to, QStringLiteral("COMMIT"), kEngine);
    return losses;
}

bool salvageTableNames(const QString& path, QStringList& names)
{
    PageFile file;
    if (!file.open(path))
        return false;
    std::vector<CatalogueEntry> catalogue;
    TreeSalvage(file).readCatalogue(catalogue);
    for (const CatalogueEntry& e : catalogue) {
        if (knownType(e.type) == QLatin1String("table"))
            names << e.name;
    }
    return true;
}

} // namespace jet::detail
