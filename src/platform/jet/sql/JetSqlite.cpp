/*
 * Wraps SQLite prepared statements so that each one is finalized when its Stmt goes away, or only
 * reset and unbound when it was lent by a StmtCache. Errors from preparing or stepping go through
 * raiseSqlite together with the caller's source text. StmtCache prepares each keyed statement
 * once, with the persistent flag, and keeps ownership of it until clear. exec runs a script one
 * statement at a time, and bindValue writes a Value in its stored form.
 */
#include "JetSqlite.h"

#include "JetErrors.h"
#include "JetSql.h"

#include <sqlite3.h>

namespace jet::detail {

Stmt::Stmt(sqlite3* db, const QString& sql, const QString& source)
    : Stmt(db, sql.toUtf8().constData(), source)
{
}

// sqlite3_prepare_v2 may return a handle even on failure; it is finalized and cleared before
// raising, so no handle is left behind.
Stmt::Stmt(sqlite3* db, const char* sql, const QString& source) : m_db(db), m_source(source)
{
    const int rc = sqlite3_prepare_v2(db, sql, -1, &m_st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_st);
        m_st = nullptr;
        raiseSqlite(db, rc, source);
    }
}

Stmt::~Stmt()
{
    release();
}

// A borrowed statement still belongs to the cache, so it is only reset and unbound for the next
// use; an owned one is finalized, which does nothing for a null handle. Clearing m_st makes a
// later release do nothing.
void Stmt::release()
{
    if (m_borrowed && m_st) {
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
    } else {
        sqlite3_finalize(m_st);
    }
    m_st = nullptr;
}

// The current statement is released first, and o is left with a null handle, so its destructor no
// longer touches the statement moved here.
Stmt& Stmt::operator=(Stmt&& o) noexcept
{
    if (this != &o) {
        release();
        m_db = o.m_db;
        m_st = o.m_st;
        m_source = std::move(o.m_source);
        m_borrowed = o.m_borrowed;
        o.m_st = nullptr;
    }
    return *this;
}

Stmt StmtCache::use(sqlite3* db, const QByteArray& key, const std::function<QString()>& sql,
                    const QString& source)
{
    // sql() is called only on a miss, so the text is built once per key. A failed prepare inserts
    // nothing, so the next use with that key tries again.
    sqlite3_stmt* st = m_stmts.value(key);
    if (!st) {
        const QByteArray utf8 = sql().toUtf8();
        const int rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                          &st, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(st);
            raiseSqlite(db, rc, source);
        }
        m_stmts.insert(key, st);
    }
    return Stmt(db, st, source);
}

// Any Stmt borrowed from the cache should be gone before this runs, because its release resets the
// same handle that is finalized here.
void StmtCache::clear()
{
    for (sqlite3_stmt* st : std::as_const(m_stmts))
        sqlite3_finalize(st);
    m_stmts.clear();
}

bool Stmt::step()
{
    const int rc = sqlite3_step(m_st);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The statement is reset before raising, so it can be stepped again later.
    sqlite3_reset(m_st);
    raiseSqlite(m_db, rc, m_source);
}

void Stmt::reset()
{
    sqlite3_reset(m_st);
    sqlite3_clear_bindings(m_st);
}

void Stmt::bind(int index, const Value& v)
{
    bindValue(m_st, index, v);
}

// A null QString binds SQL NULL, while an empty non-null one binds ''; the length passed is in
// bytes, two per UTF-16 unit.
void Stmt::bind(int index, const QString& text)
{
    if (text.isNull())
        sqlite3_bind_null(m_st, index);
    else
        sqlite3_bind_text16(m_st, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
}

void Stmt::bind(int index, qint64 n)
{
    sqlite3_bind_int64(m_st, index, n);
}

QString Stmt::text(int column) const
{
    const void* p = sqlite3_column_text16(m_st, column);
    // The byte count is halved to get UTF-16 units, and a NULL column gives a null QString.
    return p ? QString(static_cast<const QChar*>(p), sqlite3_column_bytes16(m_st, column) / 2) : QString();
}

qint64 Stmt::int64(int column) const
{
    return sqlite3_column_int64(m_st, column);
}

bool Stmt::isNull(int column) const
{
    return sqlite3_column_type(m_st, column) == SQLITE_NULL;
}

void exec(sqlite3* db, const QString& sql, const QString& source)
{
    const QByteArray utf8 = sql.toUtf8();
    const char* rest = utf8.constData();
    // Through tail, prepare hands back the text after the first statement. A null st means only
    // whitespace or comments were left, which ends the loop.
    while (rest && *rest) {
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db, rest, -1, &st, &tail);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(st);
            raiseSqlite(db, rc, source);
        }
        if (!st)
            break;
        // Any rows a statement returns are stepped through and discarded.
        do {
            rc = sqlite3_step(st);
        } while (rc == SQLITE_ROW);
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(st);
            raiseSqlite(db, rc, source);
        }
        sqlite3_finalize(st);
        rest = tail;
    }
}

void bindValue(sqlite3_stmt* st, int index, const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Empty:
    case Value::Kind::Null:
        sqlite3_bind_null(st, index);
        break;
    case Value::Kind::Bool:
        sqlite3_bind_int(st, index, v.toBool() ? -1 : 0);
        break;
    case Value::Kind::Int:
        sqlite3_bind_int64(st, index, v.toLongLong());
        break;
    case Value::Kind::Double:
        sqlite3_bind_double(st, index, v.toDouble());
        break;
    case Value::Kind::Date: {
        const QString s = v.toString();
        sqlite3_bind_text16(st, index, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
        break;
    }
    case Value::Kind::Text: {
        const QString s = v.toString();
        sqlite3_bind_text16(st, index, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
        break;
    }
    case Value::Kind::Binary: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

} // namespace jet::detail
