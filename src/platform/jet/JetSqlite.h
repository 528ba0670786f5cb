#pragma once

#include "Value.h"

#include <QString>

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
    Stmt(Stmt&& o) noexcept : m_db(o.m_db), m_st(o.m_st), m_source(std::move(o.m_source))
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
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_st = nullptr;
    QString m_source;
};

// Runs a statement without results (several may be separated by ';'); errors raise.
void exec(sqlite3* db, const QString& sql, const QString& source);

// Binds a value in its stored form: Yes/No -1/0, dates as text, Empty and Null as NULL.
void bindValue(sqlite3_stmt* st, int index, const Value& v);

} // namespace jet::detail
