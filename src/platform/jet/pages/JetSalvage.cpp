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
                std::set_union(known.begin(), known.end(), keys->begin(), keys->end(),
                               std::back_inserter(both));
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

// The steps of rebuilding a damaged file's objects and rows in the new file, in the order salvage runs
// them.
class Rebuild
{
public:
    Rebuild(sqlite3* to, const QList<TableDef>& structure, TreeSalvage& trees, sqlite3* scratch)
        : m_to(to), m_structure(structure), m_trees(trees), m_scratch(scratch)
    {
    }

    // The file's own objects, then those of the expected structure the catalogue does not name. A
    // table a catalogue read whole does not name is made all the same, and dropped when nothing in the
    // file is its.
    void plan(const std::vector<CatalogueEntry>& catalogue, const std::vector<CatalogueEntry>& expected,
              bool catalogueWhole)
    {
        m_catalogue = &catalogue;
        m_expected = &expected;
        m_objects = catalogue;
        m_predicted.assign(m_objects.size(), 0);
        for (const CatalogueEntry& e : expected) {
            const std::size_t at = findEntry(m_objects, e.name);
            if (at < m_objects.size()) {
                m_predicted[at] = e.root;
                continue;
            }
            if (catalogueWhole && e.type == QLatin1String("table"))
                m_unnamed.insert(e.name.toCaseFolded());
            CatalogueEntry missing = e;
            missing.root = 0;
            m_objects.push_back(missing);
            m_predicted.push_back(e.root);
        }
    }

    // Each table: the program's from its structure, another from its text; one that cannot be made is
    // lost whole.
    void createTables()
    {
        for (std::size_t i = 0; i < m_objects.size(); ++i) {
            const CatalogueEntry& e = m_objects[i];
            if (e.type != QLatin1String("table"))
                continue;
            if (e.name.compare(QLatin1String("sqlite_sequence"), Qt::CaseInsensitive) == 0) {
                m_sequenceRoot = e.root ? e.root : m_predicted[i];
                m_sequencePredicted = e.root == 0;
            }
            if (e.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                continue;
            SalvageTable t;
            t.name = e.name;
            t.root = e.root;
            t.predicted = m_predicted[i];
            const CatalogueEntry* own = ownEntry(*m_expected, e);
            try {
                m_columns.push_back(createSalvageTable(m_to, m_scratch, e, own, t));
            } catch (const DzError&) {
                ErrIgnore("repair: a table that cannot be created is reported as lost");
                m_columns.push_back({});
            }
            if (m_columns.back().isEmpty())
                m_losses.append({e.name, -1, 0});
            else if (own)
                m_ownTables << e.name.toLower();
            m_tables.push_back(std::move(t));
        }
        // The file's indexes, views and triggers, but those of the program's tables, which the structure
        // gives; made once the rows are in.
        for (const char* kind : {"index", "view", "trigger"}) {
            for (const CatalogueEntry& e : m_objects) {
                if (e.type == QLatin1String(kind) && !e.sql.isEmpty() &&
                    !(ownEntry(*m_expected, e) && m_ownTables.contains(e.table.toLower())))
                    m_later.push_back(e);
            }
        }
        // The file's indexes that list every row give the keys each table held.
        QMultiHash<QString, std::size_t> tableAt;
        for (std::size_t i = 0; i < m_tables.size(); ++i)
            tableAt.insert(m_tables[i].name.toCaseFolded(), i);
        for (const CatalogueEntry& e : *m_catalogue) {
            if (e.type != QLatin1String("index") || !e.root || !indexListsEveryRow(e))
                continue;
            for (const std::size_t i : tableAt.values(e.table.toCaseFolded()))
                m_tables[i].indexRoots.push_back(e.root);
        }
    }

    // Every row read, written as it is read; then each table's loss.
    void writeRows()
    {
        m_counters = m_trees.counters(m_sequenceRoot, m_sequencePredicted, m_countersWhole);
        m_autoNumber = autoNumbered(m_to);
        std::vector<std::unique_ptr<TableWrite>> writers(m_tables.size());
        m_tops.assign(m_tables.size(), -1);
        for (std::size_t i = 0; i < m_tables.size(); ++i) {
            if (m_columns[i].isEmpty())
                continue;
            m_tops[i] = ceiling(m_autoNumber, m_tables[i], m_counters, m_countersWhole);
            m_tables[i].limit = m_tops[i] > 0 ? m_tops[i] : -1;
            writers[i] = std::make_unique<TableWrite>(m_to, m_tables[i], m_columns[i], m_trees,
                                                      m_trees.textEncoding() == 1, m_tables[i].limit);
        }
        m_trees.read(m_tables, [&writers](std::size_t i, const PageRow& row, bool orphan) {
            if (i < writers.size() && writers[i])
                writers[i]->take(row, orphan);
        });
        const bool entriesLost = unnamedHeld();
        for (std::size_t i = 0; i < m_tables.size(); ++i) {
            if (!writers[i])
                continue;
            writers[i]->finish();
            SalvageTable& t = m_tables[i];
            if (!entriesLost && m_unnamed.contains(t.name.toCaseFolded())) {
                writers[i].reset();
                dropTable(t.name);
                continue;
            }
            // A counter below a key the file shows is not the table's (its tree's root aimed elsewhere).
            if (m_tops[i] >= 0 && t.top > m_tops[i])
                m_tops[i] = -1;
            // A tree read whole that no index read whole vouches for: an AutoNumber counter far above
            // every key the file shows (more than two of its fullest leaves hold) says rows may be lost.
            if (!t.damaged && !t.indexWhole && m_tops[i] > 0 &&
                m_tops[i] - t.top > 2 * std::max<qint64>(t.leafRows, 1))
                doubt(t);
            const RepairLoss loss = writers[i]->loss(m_tops[i]);
            if (loss.table.compare(QLatin1String(kFieldsTable), Qt::CaseInsensitive) != 0 &&
                (!loss.exact || loss.lost() > 0))
                m_losses.append(loss);
        }
        writers.clear();
        // Rows of cut-off pages that fit no table are not put anywhere by guess.
        if (m_trees.strayRows() > 0)
            m_losses.append(
                {QStringLiteral("Wiersze nieprzypisane do żadnej tabeli"), m_trees.strayRows(), 0});
        // Entries of the catalogue no page gave back: objects of the file other than the program's may be
        // gone, and are not known by name; unless the keys lost are no more than the program's objects
        // the catalogue read lacks (each key holds one entry), which the structure gives again.
        if (m_trees.catalogueLost() && !ownFillGap()) {
            RepairLoss l{QStringLiteral("Katalog bazy (opisy tabel i innych elementów)"), 0, 0};
            l.exact = false;
            if (m_trees.catalogueGap() > 0)
                l.most = m_trees.catalogueGap() - ownMissing();
            l.why = catalogueWhy(m_trees.catalogueDoubt());
            m_losses.append(l);
        }
        writeCounters(m_to, m_tables, m_autoNumber, m_counters, m_countersWhole);
    }

    // Field properties of the program's tables: the structure's, where the file's lack a field.
    void fieldProperties()
    {
        if (!m_ownTables.contains(QString::fromLatin1(kFieldsTable)))
            return;
        Stmt n(m_to, "SELECT 1 FROM dzsys_fields WHERE tbl = ?1 AND fld = ?2", kEngine);
        for (const TableDef& t : m_structure) {
            if (!m_ownTables.contains(t.Name.toLower()))
                continue;
            const bool whole = std::all_of(t.Fields.begin(), t.Fields.end(), [&](const FieldDef& f) {
                n.reset();
                n.bind(1, t.Name);
                n.bind(2, f.Name);
                return n.step();
            });
            if (!whole)
                writeFieldMetadata(m_to, t);
        }
    }

    // The indexes and triggers of the program's tables from its structure, then the file's other objects
    // from their texts; each that cannot be made is named.
    void createObjects(QList<RepairOmission>& omitted)
    {
        for (const CatalogueEntry& e : *m_expected) {
            if ((e.type != QLatin1String("index") && e.type != QLatin1String("trigger")) || e.sql.isEmpty() ||
                !m_ownTables.contains(e.table.toLower()))
                continue;
            try {
                exec(m_to, e.sql, kEngine);
            } catch (const DzError&) {
                ErrIgnore("repair: damaged data breaking a unique index; the index is left out and named");
                omitted.append({e.type, e.name, e.table});
            }
        }
        for (const CatalogueEntry& e : m_later) {
            if (!createCatalogueObject(m_to, e))
                omitted.append({e.type, e.name, e.table});
        }
    }

    QList<RepairLoss> losses() const { return m_losses; }

private:
    // The program's objects the catalogue read lacks: the structure makes each again.
    qint64 ownMissing() const
    {
        const auto lacked = [&](const CatalogueEntry& e) {
            return findEntry(*m_catalogue, e.name) == m_catalogue->size();
        };
        return std::count_if(m_expected->begin(), m_expected->end(), lacked);
    }

    bool ownFillGap() const
    {
        const qint64 gap = m_trees.catalogueGap();
        return gap >= 0 && gap <= ownMissing();
    }

    static QString catalogueWhy(TreeSalvage::CatalogueDoubt doubt)
    {
        QString why;
        switch (doubt) {
        case TreeSalvage::CatalogueDoubt::Cut:
            why = QStringLiteral("plik jest ucięty, a jego brakujące strony mogły zawierać opisy");
            break;
        case TreeSalvage::CatalogueDoubt::NamedPage:
            why = QStringLiteral("strona katalogu jest nieczytelna albo zastąpiona inną");
            break;
        case TreeSalvage::CatalogueDoubt::UnclaimedPage:
        case TreeSalvage::CatalogueDoubt::None:
            why = QStringLiteral("w pliku są nieczytelne strony, na których mogły być opisy");
            break;
        }
        return why +
               QStringLiteral("; tabele programu odtworzono, ale mogły przepaść opisy obiektów dodanych "
                              "poza programem");
    }

    // A program table a catalogue read whole does not name has something in the file (then a page of
    // the catalogue's entries was lost, the others' with it).
    bool unnamedHeld() const
    {
        return std::any_of(m_tables.begin(), m_tables.end(), [&](const SalvageTable& t) {
            return m_unnamed.contains(t.name.toCaseFolded()) &&
                   (t.root || t.unplaced || !t.treeKeys.empty() || !t.orphanKeys.empty() ||
                    !t.indexKeys.empty());
        });
    }

    void dropTable(const QString& name)
    {
        exec(m_to, QStringLiteral("DROP TABLE %1").arg(quoteName(name)), kEngine);
        m_ownTables.removeAll(name.toLower());
        m_autoNumber.remove(name.toCaseFolded());
    }

    sqlite3* m_to;
    const QList<TableDef>& m_structure;
    TreeSalvage& m_trees;
    sqlite3* m_scratch;
    const std::vector<CatalogueEntry>* m_catalogue = nullptr;
    const std::vector<CatalogueEntry>* m_expected = nullptr;
    std::vector<CatalogueEntry> m_objects;
    std::vector<quint32> m_predicted; // per object: the root the expected structure gives
    QSet<QString> m_unnamed;          // tables a catalogue read whole does not name (case-folded)
    std::vector<SalvageTable> m_tables;
    std::vector<QStringList> m_columns;
    std::vector<CatalogueEntry> m_later;
    QStringList m_ownTables; // made from the program's structure
    quint32 m_sequenceRoot = 0;
    bool m_sequencePredicted = false;
    std::vector<std::pair<QString, qint64>> m_counters;
    bool m_countersWhole = false;
    QSet<QString> m_autoNumber;
    std::vector<qint64> m_tops;
    QList<RepairLoss> m_losses;
};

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
    Rebuild rebuild(to, structure, trees, scratch.db);
    rebuild.plan(catalogue, expected, catalogueWhole);
    // Everything goes into the new file in one transaction: its objects, then the rows as they are read.
    exec(to, QStringLiteral("BEGIN"), kEngine);
    rebuild.createTables();
    rebuild.writeRows();
    rebuild.fieldProperties();
    rebuild.createObjects(omitted);
    exec(to, QStringLiteral("COMMIT"), kEngine);
    return rebuild.losses();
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
