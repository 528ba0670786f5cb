#include "JetSalvage.h"

#include "DzError.h"
#include "JetSqlInternal.h"
#include "JetSqlite.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace jet::detail {

namespace {

const QString kEngine = QStringLiteral("DAO.DBEngine");

// Consecutive keys without a row after which the walk past damaged pages takes growing strides.
constexpr int kWalkBeforeStrides = 4096;

// A statement on the damaged file: errors are results here, never exceptions.
class Read
{
public:
    Read(sqlite3* db, const QString& sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), -1, &m_st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_st);
            m_st = nullptr;
        }
    }
    ~Read() { sqlite3_finalize(m_st); }
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;

    bool ok() const { return m_st != nullptr; }
    sqlite3_stmt* get() const { return m_st; }
    void start(qint64 key)
    {
        sqlite3_reset(m_st);
        sqlite3_bind_int64(m_st, 1, key);
    }
    int step() { return sqlite3_step(m_st); }

private:
    sqlite3_stmt* m_st = nullptr;
};

// One table: its rows are read in key order and written to the new file.
class TableCopy
{
public:
    TableCopy(sqlite3* from, sqlite3* to, const QString& table, const QString& insertSql, int cols)
        : m_from(from), m_to(to), m_cols(cols),
          m_range(from, QStringLiteral("SELECT _rowid_, * FROM %1 WHERE _rowid_ > ?1 ORDER BY _rowid_")
                            .arg(quoteName(table))),
          m_key(from, QStringLiteral("SELECT _rowid_, * FROM %1 WHERE _rowid_ = ?1").arg(quoteName(table))),
          m_ins(to, insertSql, kEngine), m_table(table)
    {
    }

    RepairLoss run()
    {
        RepairLoss loss;
        loss.table = m_table;
        if (!m_range.ok() || !m_key.ok()) {
            loss.held = -1;
            return loss;
        }
        m_keysWhole = readIndexKeys();
        const qint64 hi = highestKey();
        qint64 last = std::numeric_limits<qint64>::min();
        while (!readRange(last))
            if (!walkPastDamage(last, hi))
                break;
        loss.saved = m_saved;
        if (m_keysWhole) {
            // Rows the indexes list that were never read.
            qint64 unread = 0;
            std::size_t s = 0;
            for (const qint64 k : m_indexKeys) {
                while (s < m_seen.size() && m_seen[s] < k)
                    ++s;
                if (s == m_seen.size() || m_seen[s] != k)
                    ++unread;
            }
            loss.held = qint64(m_seen.size()) + unread;
        } else {
            loss.held = qint64(m_seen.size()) + m_failedKeys;
        }
        return loss;
    }

private:
    // The keys every readable index holds (sorted, distinct); true when at least one index was read
    // whole.
    bool readIndexKeys()
    {
        QStringList names;
        {
            Read s(m_from,
                   QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                                  "?1"));
            if (!s.ok())
                return false;
            const QByteArray t = m_table.toUtf8();
            sqlite3_bind_text(s.get(), 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            while (s.step() == SQLITE_ROW)
                names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
        }
        bool whole = false;
        for (const QString& name : std::as_const(names)) {
            Read s(m_from, QStringLiteral("SELECT _rowid_ FROM %1 INDEXED BY %2")
                               .arg(quoteName(m_table), quoteName(name)));
            if (!s.ok())
                continue;
            int rc;
            while ((rc = s.step()) == SQLITE_ROW)
                m_indexKeys.push_back(sqlite3_column_int64(s.get(), 0));
            whole = whole || rc == SQLITE_DONE;
        }
        std::sort(m_indexKeys.begin(), m_indexKeys.end());
        m_indexKeys.erase(std::unique(m_indexKeys.begin(), m_indexKeys.end()), m_indexKeys.end());
        return whole;
    }

    qint64 highestKey()
    {
        qint64 hi = m_indexKeys.empty() ? std::numeric_limits<qint64>::min() : m_indexKeys.back();
        Read s(m_from, QStringLiteral("SELECT max(_rowid_) FROM %1").arg(quoteName(m_table)));
        if (s.ok() && s.step() == SQLITE_ROW && sqlite3_column_type(s.get(), 0) != SQLITE_NULL)
            hi = std::max(hi, qint64(sqlite3_column_int64(s.get(), 0)));
        else
            hi = std::numeric_limits<qint64>::max(); // not known: the walk ends by its strides
        return hi;
    }

    void take(sqlite3_stmt* row)
    {
        m_seen.push_back(sqlite3_column_int64(row, 0));
        m_ins.reset();
        for (int c = 0; c <= m_cols; ++c)
            sqlite3_bind_value(m_ins.get(), c + 1, sqlite3_column_value(row, c));
        try {
            m_ins.step();
            if (sqlite3_changes(m_to) > 0)
                ++m_saved;
        } catch (const DzError&) {
            ErrIgnore("repair: a damaged row that cannot be written is counted as lost");
        }
    }

    // Reads the rows after last in key order; true when the table's end was reached.
    bool readRange(qint64& last)
    {
        m_range.start(last);
        int rc;
        while ((rc = m_range.step()) == SQLITE_ROW) {
            take(m_range.get());
            last = m_seen.back();
        }
        return rc == SQLITE_DONE;
    }

    // After a read failed past last: tries the following keys one by one (the keys the indexes list
    // when there are any, else every key, with growing strides after a long run without rows) until
    // one is read. False when no key up to hi is left.
    bool walkPastDamage(qint64& last, qint64 hi)
    {
        qint64 k = last;
        qint64 stride = 1;
        int misses = 0;
        for (;;) {
            if (m_keysWhole) {
                const auto it = std::upper_bound(m_indexKeys.begin(), m_indexKeys.end(), k);
                if (it == m_indexKeys.end())
                    return false;
                k = *it;
            } else {
                if (k > hi - stride || k > std::numeric_limits<qint64>::max() - stride)
                    return false;
                k += stride;
            }
            m_key.start(k);
            const int rc = m_key.step();
            if (rc == SQLITE_ROW) {
                take(m_key.get());
                last = k;
                return true;
            }
            if (rc != SQLITE_DONE)
                ++m_failedKeys;
            if (++misses > kWalkBeforeStrides && stride < (qint64(1) << 62))
                stride *= 2;
        }
    }

    sqlite3* m_from;
    sqlite3* m_to;
    int m_cols;
    Read m_range;
    Read m_key;
    Stmt m_ins;
    QString m_table;
    std::vector<qint64> m_indexKeys;
    bool m_keysWhole = false;   // an index was read whole: its keys are every key the table held
    std::vector<qint64> m_seen; // keys read, ascending
    qint64 m_saved = 0;
    qint64 m_failedKeys = 0;
};

QString insertFor(sqlite3* to, const QString& table, int& cols)
{
    QStringList names;
    QStringList marks{QStringLiteral("?")};
    Stmt c(to, QStringLiteral("SELECT name FROM pragma_table_info(%1)").arg(quoteName(table)), kEngine);
    while (c.step()) {
        names << quoteName(c.text(0));
        marks << QStringLiteral("?");
    }
    cols = int(names.size());
    return QStringLiteral("INSERT OR IGNORE INTO %1 (_rowid_, %2) VALUES (%3)")
        .arg(quoteName(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

} // namespace

QList<RepairLoss> salvage(sqlite3* from, sqlite3* to)
{
    QStringList tables;
    QList<RepairLoss> losses;
    QList<QPair<QString, QString>> indexes;
    QStringList triggers; // the Yes/No rules, made once the rows are in
    {
        Stmt s(from, "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL", kEngine);
        while (true) {
            bool row = false;
            try {
                row = s.step();
            } catch (const DzError&) {
                ErrIgnore("repair: the structure is rebuilt from the part of the catalogue that can be read");
                break;
            }
            if (!row)
                break;
            const QString type = s.text(0);
            const QString name = s.text(1);
            if (name.startsWith(QLatin1String("sqlite_")))
                continue;
            if (type == QLatin1String("table")) {
                try {
                    exec(to, s.text(2), kEngine);
                    tables << name;
                } catch (const DzError&) {
                    ErrIgnore("repair: a table whose definition cannot be created is reported as lost");
                    losses.append({name, -1, 0});
                }
            } else if (type == QLatin1String("index")) {
                indexes.append({name, s.text(2)});
            } else if (type == QLatin1String("trigger")) {
                triggers << s.text(2);
            }
        }
    }
    exec(to, QStringLiteral("BEGIN"), kEngine);
    for (const QString& t : std::as_const(tables)) {
        int cols = 0;
        const QString insertSql = insertFor(to, t, cols);
        if (cols == 0)
            continue;
        const RepairLoss loss = TableCopy(from, to, t, insertSql, cols).run();
        if (loss.held < 0 || loss.lost() > 0)
            losses.append(loss);
    }
    // AutoNumber counters.
    try {
        Stmt seq(from, "SELECT name, seq FROM sqlite_sequence", kEngine);
        while (seq.step()) {
            Stmt u(to, "INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)", kEngine);
            u.bind(1, seq.text(0));
            u.bind(2, seq.int64(1));
            u.step();
        }
    } catch (const DzError&) {
        ErrIgnore("repair: unreadable AutoNumber counters start again from the rows");
    }
    for (const auto& idx : std::as_const(indexes)) {
        try {
            exec(to, idx.second, kEngine);
        } catch (const DzError&) {
            ErrIgnore(
                "repair: damaged data breaking a unique index; the index is dropped rather than the rows");
        }
    }
    for (const QString& trigger : std::as_const(triggers))
        exec(to, trigger, kEngine);
    exec(to, QStringLiteral("COMMIT"), kEngine);
    return losses;
}

} // namespace jet::detail
