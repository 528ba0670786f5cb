// Editing a recordset: AddNew, Edit, Update, Delete and Requery.
#include "Recordset.h"

#include "DatabaseImpl.h"
#include "DzError.h"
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

// ---- editing

char* RecordsetImpl::allocate(qsizetype bytes)
{
    // Rounds the request up to a multiple of 8, for example 13 to 16, so every pointer handed out
    // keeps 8-byte spacing from its block's start.
    bytes = (bytes + 7) & ~qsizetype(7);
    if (bytes > m_left) {
        // A fresh block is at least 64 KiB; whatever was left in the previous block is abandoned,
        // but that block stays owned by m_blocks, so pointers already returned remain valid until
        // clearArena.
        const qsizetype size = std::max<qsizetype>(bytes, 64 * 1024);
        m_blocks.push_back(std::unique_ptr<char[]>(new char[size_t(size)])); // not zeroed
        m_free = m_blocks.back().get();
        m_left = size;
    }
    char* p = m_free;
    m_free += bytes;
    m_left -= bytes;
    return p;
}

// The copy lives in the arena, so the returned pointer stays usable for as long as the row cache
// may point at it, that is until clearArena.
const char* RecordsetImpl::store(const QByteArray& packed)
{
    char* p = allocate(packed.size());
    std::memcpy(p, packed.constData(), size_t(packed.size()));
    return p;
}

void RecordsetImpl::clearArena()
{
    // Freeing the blocks leaves every Row::data in m_rows dangling, which is why requery empties
    // m_rows before calling this.
    m_blocks.clear();
    m_free = nullptr;
    m_left = 0;
}

// Builds a packed row in which writable columns come fresh from the base table and non-writable
// ones are copied from keepFrom, or are null when keepFrom is null. When the rowid is gone, found
// is false and the result holds only those fallback cells.
QByteArray RecordsetImpl::readBaseRow(qint64 rowid, const char* keepFrom, bool* found)
{
    QStringList cols;
    std::vector<int> map;
    for (int c = 0; c < m_userCols; ++c) {
        if (columns[size_t(c)].writable) {
            cols << detail::quoteName(columns[size_t(c)].origin);
            map.push_back(c);
        }
    }
    std::vector<QByteArray> cells;
    cells.resize(size_t(m_userCols));
    for (int c = 0; c < m_userCols; ++c) {
        if (keepFrom)
            cells[size_t(c)] = cellBytes(keepFrom, c);
        else
            cells[size_t(c)] = QByteArray(1, char(TNull));
    }
    *found = false;
    // With no writable columns there is nothing to read back, so only the row's existence is
    // checked.
    if (!cols.isEmpty()) {
        Stmt s(m_db->db,
               QStringLiteral("SELECT %1 FROM %2 WHERE _rowid_ = ?1")
                   .arg(cols.join(QStringLiteral(", ")), detail::quoteName(m_table)),
               kRs);
        s.bind(1, rowid);
        if (s.step()) {
            *found = true;
            for (size_t k = 0; k < map.size(); ++k) {
                QByteArray cell;
                packCell(cell, s.get(), int(k));
                cells[size_t(map[k])] = cell;
            }
        }
    } else {
        Stmt s(m_db->db,
               QStringLiteral("SELECT 1 FROM %1 WHERE _rowid_ = ?1").arg(detail::quoteName(m_table)), kRs);
        s.bind(1, rowid);
        *found = s.step();
    }
    return packRow(cells);
}

void RecordsetImpl::addNew()
{
    checkWritable();
    cancelEdit();
    m_db->settle();
    std::vector<Value> buffer(size_t(m_userCols), Value::null());
    for (int c = 0; c < m_userCols; ++c) {
        const Column& col = columns[size_t(c)];
        if (!col.writable)
            continue;
        // AutoNumber columns get a number reserved at once, so the value is visible in the buffer
        // before Update inserts the row.
        if (col.def.AutoIncrement) {
            buffer[size_t(c)] = Value(m_db->reserveAutoNumber(m_table));
        } else if (!col.def.DefaultValue.trimmed().isEmpty()) {
            Stmt s(m_db->db,
                   QStringLiteral("SELECT (%1)").arg(detail::translateExpression(col.def.DefaultValue)), kRs);
            if (s.step()) {
                QByteArray cellData;
                packCell(cellData, s.get(), 0);
                Row tmp;
                // The one evaluated cell is packed into every column position so that cell(tmp, c)
                // decodes it at index c exactly as it would a stored cell; tmp.data points into
                // packed, which lives until the end of this branch.
                const QByteArray packed = packRow(std::vector<QByteArray>(size_t(m_userCols), cellData));
                tmp.data = packed.constData();
                buffer[size_t(c)] = cell(tmp, c);
            }
        }
    }
    m_buffer = std::move(buffer);
    m_dirty.assign(size_t(m_userCols), 0);
    // Add does not move the cursor: the position and deleted state are saved here and restored by
    // update.
    m_savedPos = m_pos;
    m_savedDeleted = m_deletedCurrent;
    editMode = dbEditAdd;
}

void RecordsetImpl::edit()
{
    checkWritable();
    currentRow();
    cancelEdit();
    m_db->settle(); // may grow the row cache: no references into it are held across
    Row& row = m_rows[size_t(m_pos)];
    bool found = false;
    // The edit starts from the row as it is in the table now, not as it was cached; a vanished row
    // raises 3167 before any edit state is set.
    const QByteArray fresh = readBaseRow(row.rowid, row.data, &found);
    if (!found)
        raise(3167, kRs);
    row.data = store(fresh);
    m_buffer.resize(size_t(m_userCols));
    for (int c = 0; c < m_userCols; ++c)
        m_buffer[size_t(c)] = cell(row, c);
    m_dirty.assign(size_t(m_userCols), 0);
    m_editRowid = row.rowid;
    editMode = dbEditInProgress;
}

void RecordsetImpl::update()
{
    ensureOpen();
    if (editMode == dbEditNone)
        raise(3020, kRs);
    checkWritable();
    m_db->settle();
    QStringList names;
    std::vector<int> cols;
    for (int c = 0; c < m_userCols; ++c) {
        const Column& col = columns[size_t(c)];
        if (!col.writable)
            continue;
        // In add mode every column holding a value is written even if untouched, which carries the
        // AutoNumber and default values filled in by addNew.
        if (m_dirty[size_t(c)] || (editMode == dbEditAdd && !m_buffer[size_t(c)].isNothing())) {
            names << detail::quoteName(col.origin);
            cols.push_back(c);
        }
    }
    if (editMode == dbEditAdd) {
        QString sql;
        if (names.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(detail::quoteName(m_table));
        } else {
            QStringList marks;
            for (size_t k = 0; k < cols.size(); ++k)
                marks << QStringLiteral("?%1").arg(k + 1);
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(detail::quoteName(m_table), names.join(QStringLiteral(", ")),
                           marks.join(QStringLiteral(", ")));
        }
        Stmt s(m_db->db, sql, kRs);
        for (size_t k = 0; k < cols.size(); ++k)
            s.bind(int(k + 1), m_buffer[size_t(cols[k])]);
        s.step();
        // The new row's rowid is taken from the connection, so it reflects the INSERT just
        // stepped.
        const qint64 rowid = sqlite3_last_insert_rowid(m_db->db);
        std::vector<QByteArray> cells;
        cells.reserve(size_t(m_userCols));
        for (int c = 0; c < m_userCols; ++c)
            cells.push_back(columns[size_t(c)].writable ? QByteArray(1, char(TNull))
                                                        : valueCell(m_buffer[size_t(c)]));
        bool found = false;
        Row r;
        r.id = m_nextId++;
        r.rowid = rowid;
        const QByteArray initial = packRow(cells);
        r.data = store(readBaseRow(rowid, initial.constData(), &found));
        // The added row is appended at the end of the cache with a fresh id, and its bookmark
        // becomes lastModified.
        m_rows.push_back(std::move(r));
        lastModified = Bookmark(m_rows.back().id);
        editMode = dbEditNone;
        m_pos = m_savedPos;
        m_deletedCurrent = m_savedDeleted;
    } else {
        const qint64 pos = positionOf(Bookmark(m_rows[size_t(m_pos)].id));
        if (!cols.empty()) {
            QStringList sets;
            for (size_t k = 0; k < cols.size(); ++k)
                sets << QStringLiteral("%1 = ?%2").arg(names[qsizetype(k)]).arg(k + 1);
            Stmt s(m_db->db,
                   QStringLiteral("UPDATE %1 SET %2 WHERE _rowid_ = ?%3")
                       .arg(detail::quoteName(m_table), sets.join(QStringLiteral(", ")))
                       .arg(cols.size() + 1),
                   kRs);
            for (size_t k = 0; k < cols.size(); ++k)
                s.bind(int(k + 1), m_buffer[size_t(cols[k])]);
            s.bind(int(cols.size() + 1), m_editRowid);
            s.step();
            // No row changed means the edited rowid no longer exists.
            if (sqlite3_changes(m_db->db) == 0)
                raise(3167, kRs);
        }
        Row& row = m_rows[size_t(pos)];
        bool found = false;
        // Re-reading picks up what the table itself did to the row, such as triggers or type
        // conversion.
        row.data = store(readBaseRow(row.rowid, row.data, &found));
        lastModified = Bookmark(row.id);
        editMode = dbEditNone;
    }
    m_buffer.clear();
    m_dirty.clear();
}

void RecordsetImpl::cancelUpdate()
{
    ensureOpen();
    if (editMode == dbEditNone)
        raise(3020, kRs);
    cancelEdit();
}

void RecordsetImpl::remove()
{
    checkWritable();
    currentRow();
    cancelEdit();
    m_db->settle();
    const qint64 rowid = m_rows[size_t(m_pos)].rowid;
    Stmt s(m_db->db, QStringLiteral("DELETE FROM %1 WHERE _rowid_ = ?1").arg(detail::quoteName(m_table)),
           kRs);
    s.bind(1, rowid);
    s.step();
    // After the erase m_pos indexes the following row; m_deletedCurrent records that the current
    // position has no record.
    m_rows.erase(m_rows.begin() + m_pos);
    m_deletedCurrent = true;
}

void RecordsetImpl::requery()
{
    ensureOpen();
    cancelEdit();
    m_db->settle(this);
    sqlite3_reset(m_st);
    // The rows go before the arena because their data pointers point into it; the statement is
    // then fetched again from its start and the first row becomes current when there is one.
    m_rows.clear();
    clearArena();
    m_done = false;
    m_pos = -1;
    m_deletedCurrent = false;
    noMatch = false;
    if (fetchOne())
        m_pos = 0;
}

} // namespace jet
