#pragma once

#include "Value.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

// Small helpers over the SQLite C API used inside the layer.
namespace jet::detail {

// A prepared statement that finalizes itself. Preparing failures raise the mapped Jet error.
class Stmt
{
public:
    Stmt() = default;
    Stmt(sqlite3* db, const QString& sql, const QString& source);
    Stmt(sqlite3* db, const char* sql, const QString& source);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    Stmt(Stmt&& o) noexcept
        : m_db(o.m_db), m_st(o.m_st), m_source(std::move(o.m_source)), m_borrowed(o.m_borrowed)
    {
        o.m_st = nullptr;
    }
    Stmt& operator=(Stmt&& o) noexcept;

    sqlite3_stmt* get() const { return m_st; }
    // Steps; true for a row, false when done. Errors raise.
    bool step();
    void reset();
    void bind(int index, const Value& v);
    void bind(int index, const QString& text);
    void bind(int index, qint64 n);
    QString text(int column) const;
    qint64 int64(int column) const;
    bool isNull(int column) const;

private:
    friend class StmtCache;
    // A statement kept by a StmtCache: reset and unbound, not finalized, when this goes.
    Stmt(sqlite3* db, sqlite3_stmt* borrowed, const QString& source)
        : m_db(db), m_st(borrowed), m_source(source), m_borrowed(true)
    {
    }
    void release();

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_st = nullptr;
    QString m_source;
    bool m_borrowed = false;
};

// Statements prepared once and kept by a key, for work that runs the same statements row after row.
// The cache must be cleared before its connection closes.
class StmtCache
{
public:
    StmtCache() = default;
    ~StmtCache() { clear(); }
    StmtCache(const StmtCache&) = delete;
    StmtCache& operator=(const StmtCache&) = delete;

    // The statement kept for key, prepared from sql() the first time.
    Stmt use(sqlite3* db, const QByteArray& key, const std::function<QString()>& sql, const QString& source);
    void clear();
    qsizetype size() const { return m_stmts.size(); }

private:
    QHash<QByteArray, sqlite3_stmt*> m_stmts;
};

// Runs a statement without results (several may be separated by ';'); errors raise.
void exec(sqlite3* db, const QString& sql, const QString& source);

// Binds a value in its stored form: Yes/No -1/0, dates as text, Empty and Null as NULL.
void bindValue(sqlite3_stmt* st, int index, const Value& v);

} // namespace jet::detail
