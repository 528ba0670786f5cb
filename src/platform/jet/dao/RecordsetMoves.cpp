// Moves, positions, bookmarks and finding in a recordset.
#include "Recordset.h"

#include "DatabaseImpl.h"
#include "DzError.h"
#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetSchema.h"
#include "JetSql.h"
#include "JetSqlInternal.h"
#include "JetSqlite.h"
#include "RecordsetCells.h"
#include "RecordsetImpl.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace jet {

using namespace detail;

// ---- moves

void RecordsetImpl::cancelEdit()
{
    // Only an add restores the position and deleted flag saved in m_savedPos and m_savedDeleted;
    // an edit leaves the current record where it is.
    if (editMode == dbEditAdd) {
        m_pos = m_savedPos;
        m_deletedCurrent = m_savedDeleted;
    }
    editMode = dbEditNone;
    // The pending AutoNumber column of an abandoned new row is forgotten, so its value is never
    // taken from the table.
    m_autoPending = -1;
    m_buffer.clear();
    m_dirty.clear();
}

// A deleted current record counts as neither end, so a move from it is still allowed. With rows,
// m_pos of -1 is bof, not eof; eof holds once m_pos names no row.
bool RecordsetImpl::eof()
{
    ensureOpen();
    if (m_deletedCurrent)
        return false;
    if (!hasRow(0))
        return true;
    return m_pos >= 0 && !hasRow(m_pos);
}

// An empty recordset is at both ends; otherwise bof means m_pos is -1, before the first row.
bool RecordsetImpl::bof()
{
    ensureOpen();
    if (m_deletedCurrent)
        return false;
    if (!hasRow(0))
        return true;
    return m_pos < 0;
}

void RecordsetImpl::moveFirst()
{
    ensureOpen();
    cancelEdit();
    // The move counts as allowed for a forward-only recordset only while still at or before the
    // first row and not on a deleted one.
    checkForwardOnly(m_pos <= 0 && !m_deletedCurrent);
    if (!hasRow(0))
        raise(ErrNoCurrentRecord, kRs);
    m_pos = 0;
    m_deletedCurrent = false;
}

void RecordsetImpl::moveLast()
{
    ensureOpen();
    cancelEdit();
    // Every row is read first so the last index is known: with 10 rows, m_pos becomes 9.
    fetchAll();
    if (m_rows.empty())
        raise(ErrNoCurrentRecord, kRs);
    m_pos = qint64(m_rows.size()) - 1;
    m_deletedCurrent = false;
}

void RecordsetImpl::moveNext()
{
    ensureOpen();
    cancelEdit();
    // From a deleted record, m_pos is kept and only the flag is cleared; if no row stands there,
    // m_pos becomes m_rows.size(), the eof position.
    if (m_deletedCurrent) {
        m_deletedCurrent = false;
        if (!hasRow(m_pos))
            m_pos = qint64(m_rows.size());
        return;
    }
    if (eof())
        raise(ErrNoCurrentRecord, kRs);
    ++m_pos;
    // Stepping past the last row parks m_pos at m_rows.size(), where eof() is true.
    if (!hasRow(m_pos))
        m_pos = qint64(m_rows.size());
}

void RecordsetImpl::movePrevious()
{
    ensureOpen();
    // Moving back is never allowed on a forward-only recordset.
    checkForwardOnly(false);
    cancelEdit();
    if (m_deletedCurrent) {
        m_deletedCurrent = false;
        // From a deleted record, step back one, but not below -1 (bof).
        m_pos = std::max<qint64>(-1, m_pos - 1);
        return;
    }
    if (bof())
        raise(ErrNoCurrentRecord, kRs);
    // An eof position beyond the rows is pulled back first, so the decrement lands on the last
    // row: 5 rows with m_pos 7 gives 5, then 4.
    if (m_pos >= qint64(m_rows.size()))
        m_pos = qint64(m_rows.size());
    --m_pos;
}

void RecordsetImpl::move(qint64 rows)
{
    ensureOpen();
    // Negative moves are refused on a forward-only recordset; Move(0) then returns without
    // touching the edit buffer.
    checkForwardOnly(rows >= 0);
    if (rows == 0)
        return;
    if (!m_deletedCurrent && (rows > 0 ? eof() : bof()))
        raise(ErrNoCurrentRecord, kRs);
    cancelEdit();
    // From m_pos 2, Move(3) targets 5. From a deleted record, a forward move counts one less:
    // m_pos 2 with Move(1) stays at 2. Targets below 0 park at -1 (bof), targets past the rows at
    // m_rows.size() (eof).
    qint64 target = m_pos + rows;
    if (m_deletedCurrent && rows > 0)
        target = m_pos + rows - 1;
    m_deletedCurrent = false;
    if (target < 0)
        m_pos = -1;
    else if (!hasRow(target))
        m_pos = qint64(m_rows.size());
    else
        m_pos = target;
}

qint64 RecordsetImpl::absolutePosition()
{
    ensureOpen();
    // -1 when there is no valid current record, e.g. at bof, eof or on a deleted one.
    return validCurrent() ? m_pos : -1;
}

void RecordsetImpl::setAbsolutePosition(qint64 p)
{
    ensureOpen();
    checkForwardOnly(false);
    // p must name an existing row; the edit is cancelled only once it does.
    if (!hasRow(p))
        raise(ErrInvalidArgument, kRs);
    cancelEdit();
    m_pos = p;
    m_deletedCurrent = false;
}

Bookmark RecordsetImpl::bookmark()
{
    checkForwardOnly(false);
    // The bookmark is the current row's id; currentRow() raises when there is none.
    return Bookmark(currentRow().id);
}

qint64 RecordsetImpl::positionOf(const Bookmark& b) const
{
    if (!b.isValid())
        return -1;
    // lower_bound relies on m_rows being in ascending id order; an id not present returns -1.
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), b.id(),
                               [](const Row& r, qint64 id) { return r.id < id; });
    if (it == m_rows.end() || it->id != b.id())
        return -1;
    return qint64(it - m_rows.begin());
}

void RecordsetImpl::setBookmark(const Bookmark& b)
{
    ensureOpen();
    checkForwardOnly(false);
    const qint64 p = positionOf(b);
    if (p < 0)
        raise(ErrInvalidBookmark, kRs);
    cancelEdit();
    m_pos = p;
    m_deletedCurrent = false;
}

bool RecordsetImpl::find(const QString& criteria, bool forward, bool fromEnds)
{
    ensureOpen();
    if (type == dbOpenForwardOnly)
        raise(ErrNotSupported, kRs);
    // The compiled statement is reused while the criteria string is unchanged. m_criteria is
    // cleared first, so a failed compile leaves no statement that seems to match.
    if (!m_findSt || criteria != m_criteria) {
        sqlite3_finalize(m_findSt);
        m_findSt = nullptr;
        m_criteria.clear();
        QString expr;
        try {
            // Field names resolve through byName by their lower-case form, -1 when unknown; any
            // DzError while translating is reported as an expression syntax error.
            expr = detail::translateCriteria(
                criteria, [this](const QString& name) { return byName.value(name.toLower(), -1); });
        } catch (const DzError&) {
            raise(ErrExpressionSyntax, kRs);
        }
        // The criteria becomes a one-column SELECT, run once per row with that row's cells bound
        // as its parameters.
        const QByteArray sql = QStringLiteral("SELECT (%1)").arg(expr).toUtf8();
        m_db->settle(this);
        const int rc = sqlite3_prepare_v2(m_db->db, sql.constData(), int(sql.size()), &m_findSt, nullptr);
        if (rc != SQLITE_OK) {
            QString a1;
            const long n = JetNumberForSqlite(m_db->db, rc, &a1);
            sqlite3_finalize(m_findSt);
            m_findSt = nullptr;
            // Too few parameters is reported as an unknown name: the text after the first ':' of
            // SQLite's message, trimmed.
            if (n == ErrTooFewParameters) {
                const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db->db));
                raise(ErrUnknownName, kRs, msg.section(QLatin1Char(':'), 1).trimmed());
            }
            raise(n == ErrQuerySyntax ? ErrExpressionSyntax : n, kRs, a1);
        }
        m_criteria = criteria;
    }
    m_db->settle(this);
    const int params = sqlite3_bind_parameter_count(m_findSt);
    // fieldOf maps a parameter to a column: a parameter named "?3" binds column 2; any other name,
    // or a column outside the user columns, binds Null.
    std::vector<int> fieldOf(size_t(params + 1), -1);
    for (int k = 1; k <= params; ++k) {
        const char* name = sqlite3_bind_parameter_name(m_findSt, k);
        if (name && name[0] == '?')
            fieldOf[size_t(k)] = std::atoi(name + 1) - 1;
    }
    // A row matches when the single result is not Null and is nonzero as a double: 0.5 matches, 0
    // and Null do not. The statement is reset after each step so the next row can bind again,
    // before any error is raised.
    auto matches = [&](qint64 i) {
        const Row& r = m_rows[size_t(i)];
        for (int k = 1; k <= params; ++k) {
            const int f = fieldOf[size_t(k)];
            if (f >= 0 && f < m_userCols)
                bindCell(m_findSt, k, cellAt(r.data, f));
            else
                sqlite3_bind_null(m_findSt, k);
        }
        const int rc = sqlite3_step(m_findSt);
        bool hit = false;
        if (rc == SQLITE_ROW) {
            const int t = sqlite3_column_type(m_findSt, 0);
            hit = t != SQLITE_NULL && sqlite3_column_double(m_findSt, 0) != 0;
        }
        sqlite3_reset(m_findSt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            raiseSqlite(m_db->db, rc, kRs);
        return hit;
    };
    qint64 found = -1;
    if (forward) {
        // From a deleted record the search starts at m_pos itself, otherwise at the next row; the
        // max with 0 covers m_pos -1 at bof.
        qint64 i = fromEnds ? 0 : (m_deletedCurrent ? m_pos : m_pos + 1);
        for (i = std::max<qint64>(i, 0); hasRow(i); ++i) {
            if (matches(i)) {
                found = i;
                break;
            }
        }
    } else {
        // Backward needs all rows read; from the current record it starts one before it, clamped
        // to the last row: 5 rows with m_pos 5 starts at 4.
        fetchAll();
        qint64 i =
            fromEnds ? qint64(m_rows.size()) - 1 : std::min<qint64>(m_pos - 1, qint64(m_rows.size()) - 1);
        for (; i >= 0; --i) {
            if (matches(i)) {
                found = i;
                break;
            }
        }
    }
    // noMatch is set on every call; with no match the position and edit buffer stay as they were.
    noMatch = found < 0;
    if (found >= 0) {
        cancelEdit();
        m_pos = found;
        m_deletedCurrent = false;
    }
    return !noMatch;
}

} // namespace jet
