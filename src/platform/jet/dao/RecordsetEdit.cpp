// Editing a recordset: AddNew, Edit, Update, Delete and Requery.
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

// ---- editing

namespace {

// Blocks of closed recordsets kept for the next ones (up to 64 MB per thread): a list opened again
// (sorted, refreshed) reuses memory the system has already handed over.
constexpr qsizetype kBlockSize = 1024 * 1024;
// With kBlockSize this caps the per-thread pool at 64 blocks of 1 MB.
constexpr size_t kKeptBlocks = 64;

// The pool is thread_local, so blocks are handed only between recordsets on the same thread and
// need no locking.
std::vector<std::unique_ptr<char[]>>& keptBlocks()
{
    thread_local std::vector<std::unique_ptr<char[]>> kept;
    return kept;
}

} // namespace

// A bump allocator over blocks: each request is rounded up to a multiple of 8, so 13 bytes takes
// 16 and every allocation starts 8-aligned relative to its block.
char* RecordsetImpl::allocate(qsizetype bytes)
{
    bytes = (bytes + 7) & ~qsizetype(7);
    // When the current block lacks room its unused tail is abandoned, not freed, until clearArena.
    if (bytes > m_left) {
        auto& kept = keptBlocks();
        // Only requests that fit a standard block can reuse a pooled block. A larger request gets
        // a block of exactly its size, and clearArena never returns such a block to the pool.
        if (bytes <= kBlockSize && !kept.empty()) {
            m_blocks.push_back(std::move(kept.back()));
            kept.pop_back();
            m_left = kBlockSize;
        } else {
            const qsizetype size = std::max(bytes, kBlockSize);
            m_blocks.push_back(std::unique_ptr<char[]>(new char[size_t(size)])); // not zeroed
            m_left = size;
        }
        m_free = m_blocks.back().get();
        // m_blockSizes runs parallel to m_blocks so that clearArena can tell standard blocks from
        // oversized ones.
        m_blockSizes.push_back(m_left);
    }
    char* p = m_free;
    // Returned memory never moves, and stays valid until clearArena. Cached rows, GetUtf8 views
    // and keepFrom pointers all rely on this.
    m_free += bytes;
    m_left -= bytes;
    return p;
}

const char* RecordsetImpl::store(const QByteArray& packed)
{
    char* p = allocate(packed.size());
    std::memcpy(p, packed.constData(), size_t(packed.size()));
    return p;
}

// Hands standard-size blocks back to the thread's pool while it holds fewer than kKeptBlocks; the
// rest are freed with m_blocks. Every pointer obtained from allocate is invalid afterwards.
void RecordsetImpl::clearArena()
{
    auto& kept = keptBlocks();
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        if (m_blockSizes[i] == kBlockSize && kept.size() < kKeptBlocks)
            kept.push_back(std::move(m_blocks[i]));
    }
    m_blocks.clear();
    m_blockSizes.clear();
    m_free = nullptr;
    m_left = 0;
}

// The select list of the writable columns, in column order. storeStored later reads them back in
// that same order.
QString RecordsetImpl::storedColumns() const
{
    QStringList cols;
    for (int c = 0; c < m_userCols; ++c) {
        const Column& col = columns[size_t(c)];
        if (!col.writable)
            continue;
        const QString name = detail::quoteName(col.origin);
        // As the Yes/No triggers leave it (they run after a RETURNING clause is read).
        cols << (col.def.Type == dbBoolean
                     ? QStringLiteral("(CASE WHEN %1 = 0 OR %1 IS NULL THEN 0 ELSE -1 END)").arg(name)
                     : name);
    }
    // With no writable column, "1" keeps the SELECT and RETURNING clauses valid.
    return cols.isEmpty() ? QStringLiteral("1") : cols.join(QStringLiteral(", "));
}

// Builds a packed row of m_userCols cells. Writable columns take the statement's columns in
// sequence, starting at first. Every other column is copied from keepFrom, or is null without it.
// RETURNING passes first = 1 because column 0 there is _rowid_.
const char* RecordsetImpl::storeStored(sqlite3_stmt* st, const char* keepFrom, int first)
{
    // Sizes first, so that the row is packed straight into the arena.
    struct Piece
    {
        char tag;
        const char* p;
        int n;
        qint64 i;
        double d;
    };
    // The scratch vector is reused across calls on the thread, so packing a row does not allocate
    // it again.
    thread_local std::vector<Piece> pieces;
    pieces.resize(size_t(m_userCols));
    qsizetype total = (m_userCols + 1) * 4;
    int k = first;
    for (int c = 0; c < m_userCols; ++c) {
        Piece& pc = pieces[size_t(c)];
        pc = Piece{TNull, nullptr, 0, 0, 0};
        // When st is null (the row was not found), this branch is skipped for every column. The
        // result is then a copy of keepFrom.
        if (st && columns[size_t(c)].writable) {
            const int col = k++;
            switch (sqlite3_column_type(st, col)) {
            case SQLITE_INTEGER:
                pc.tag = TInt;
                pc.i = sqlite3_column_int64(st, col);
                pc.n = 8;
                break;
            case SQLITE_FLOAT:
                pc.tag = TDouble;
                pc.d = sqlite3_column_double(st, col);
                pc.n = 8;
                break;
            case SQLITE_TEXT:
                pc.tag = TText;
                pc.p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
                pc.n = sqlite3_column_bytes(st, col);
                break;
            case SQLITE_BLOB:
                pc.tag = TBlob;
                pc.p = static_cast<const char*>(sqlite3_column_blob(st, col));
                pc.n = sqlite3_column_bytes(st, col);
                break;
            default:
                break;
            }
        } else if (keepFrom) {
            // These pointers point into the arena or into the caller's buffer, and allocate below
            // never moves existing blocks, so they stay valid through the copy.
            const CellView v = cellAt(keepFrom, c);
            pc.tag = v.tag;
            pc.p = v.p;
            pc.n = v.n;
        }
        total += 1 + pc.n;
    }
    char* out = allocate(total);
    quint32 off = quint32((m_userCols + 1) * 4);
    for (int c = 0; c < m_userCols; ++c) {
        const Piece& pc = pieces[size_t(c)];
        std::memcpy(out + c * 4, &off, 4);
        char* cell = out + off;
        cell[0] = pc.tag;
        // Text and blob payloads, and any cell copied from keepFrom, are copied from their
        // pointers. Integers and doubles read from the statement are copied from the stored
        // values.
        if (pc.p && pc.n > 0)
            std::memcpy(cell + 1, pc.p, size_t(pc.n));
        else if (pc.tag == TInt)
            std::memcpy(cell + 1, &pc.i, 8);
        else if (pc.tag == TDouble)
            std::memcpy(cell + 1, &pc.d, 8);
        off += quint32(1 + pc.n);
    }
    std::memcpy(out + m_userCols * 4, &off, 4);
    return out;
}

// Reads a row of the base table again by rowid. found tells whether it still exists; when it does
// not, the result is a copy of keepFrom.
const char* RecordsetImpl::readBaseRow(qint64 rowid, const char* keepFrom, bool* found)
{
    // The statement is kept in m_stmts under the key "row"; the lambda gives its SQL text.
    Stmt s = m_stmts.use(
        m_db->db, "row",
        [&] {
            return QStringLiteral("SELECT %1 FROM %2 WHERE _rowid_ = ?1")
                .arg(storedColumns(), detail::quoteName(m_table));
        },
        kRs);
    s.bind(1, rowid);
    *found = s.step();
    return storeStored(*found ? s.get() : nullptr, keepFrom);
}

// Fills m_buffer with one Value per user column, null by default. Defaults are evaluated in SQL,
// while an AutoNumber is left to be reserved on first read or taken by the insert.
void RecordsetImpl::addNew()
{
    checkWritable();
    cancelEdit();
    m_db->settle();
    std::vector<Value>& buffer = m_buffer;
    buffer.assign(size_t(m_userCols), Value::null());
    for (int c = 0; c < m_userCols; ++c) {
        const Column& col = columns[size_t(c)];
        if (!col.writable)
            continue;
        if (col.def.AutoIncrement) {
            m_autoPending = c; // reserved when first read; else the insert takes the next number itself
        } else if (!col.def.DefaultValue.trimmed().isEmpty()) {
            Stmt s = m_stmts.use(
                m_db->db, "def:" + QByteArray::number(c),
                [&] {
                    return QStringLiteral("SELECT (%1)")
                        .arg(detail::translateExpression(col.def.DefaultValue));
                },
                kRs);
            // The default is packed into a throwaway row made of m_userCols copies of the same
            // cell, so cell(tmp, c) converts it by column c's type. When the query yields no row,
            // the buffer entry stays null.
            if (s.step()) {
                QByteArray cellData;
                packCell(cellData, s.get(), 0);
                Row tmp;
                const QByteArray packed = packRow(std::vector<QByteArray>(size_t(m_userCols), cellData));
                tmp.data = packed.constData();
                buffer[size_t(c)] = cell(tmp, c);
            }
        }
    }
    m_dirty.assign(size_t(m_userCols), 0);
    // Update restores these after the insert, so the record that was current before AddNew becomes
    // current again.
    m_savedPos = m_pos;
    m_savedDeleted = m_deletedCurrent;
    editMode = dbEditAdd;
}

// Called on the first read of the AutoNumber field during an edit. The reserved number is put in
// the buffer, where it is no longer Nothing, so the INSERT in update sends it.
void RecordsetImpl::takeAutoNumber()
{
    const int c = m_autoPending;
    m_autoPending = -1;
    m_buffer[size_t(c)] = Value(m_db->reserveAutoNumber(m_table));
}

// Reloads the current row from the table before editing and replaces the cached data with it. The
// buffer then starts from the table's present values.
void RecordsetImpl::edit()
{
    checkWritable();
    currentRow();
    cancelEdit();
    m_db->settle(); // may grow the row cache: no references into it are held across
    Row& row = m_rows[size_t(m_pos)];
    bool found = false;
    const char* fresh = readBaseRow(row.rowid, row.data, &found);
    // A row that is no longer in the table cannot be edited; the cached data is left as it was.
    if (!found)
        raise(ErrRecordDeleted, kRs);
    row.data = fresh;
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
        raise(ErrUpdateWithoutEdit, kRs);
    checkWritable();
    m_db->settle();
    // Statements for many column sets: start again (no kept statement is in use here).
    if (m_stmts.size() > 64)
        m_stmts.clear();
    std::vector<int> cols;
    QByteArray key(editMode == dbEditAdd ? "ins" : "upd");
    for (int c = 0; c < m_userCols; ++c) {
        const Column& col = columns[size_t(c)];
        if (!col.writable)
            continue;
        // In AddNew mode every column holding a value (a default or a reserved AutoNumber) goes
        // into the INSERT; in Edit mode only the columns set since Edit do.
        if (m_dirty[size_t(c)] || (editMode == dbEditAdd && !m_buffer[size_t(c)].isNothing())) {
            cols.push_back(c);
            // Each column index is appended as two bytes, so each column set gets its own cached
            // statement. Adding with columns 1 and 3 gives "ins" followed by bytes 1, 0, 3, 0.
            key += char(c & 0xff);
            key += char(c >> 8);
        }
    }
    auto names = [&] {
        QStringList out;
        for (int c : cols)
            out << detail::quoteName(columns[size_t(c)].origin);
        return out;
    };
    if (editMode == dbEditAdd) {
        // The row as stored comes back with the insert.
        Stmt s = m_stmts.use(
            m_db->db, key,
            [&] {
                const QString into = detail::quoteName(m_table);
                const QString back = QStringLiteral(" RETURNING _rowid_, ") + storedColumns();
                // With nothing to insert, the table's own defaults fill the row.
                if (cols.empty())
                    return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(into) + back;
                QStringList marks;
                for (size_t k = 0; k < cols.size(); ++k)
                    marks << QStringLiteral("?%1").arg(k + 1);
                return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(into, names().join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))) +
                       back;
            },
            kRs);
        for (size_t k = 0; k < cols.size(); ++k)
            s.bind(int(k + 1), m_buffer[size_t(cols[k])]);
        // An insert that returns no row is reported as ErrInvalidArgument.
        if (!s.step())
            raise(ErrInvalidArgument, kRs);
        // Columns the table does not keep (expressions) show what was given.
        QByteArray given;
        // Cells that are not table columns take the values given in the buffer, packed as
        // valueCell forms; storeStored copies them from given.
        if (!m_allWritable) {
            std::vector<QByteArray> cells;
            cells.reserve(size_t(m_userCols));
            for (int c = 0; c < m_userCols; ++c)
                cells.push_back(valueCell(m_buffer[size_t(c)]));
            given = packRow(cells);
        }
        Row r;
        r.id = m_nextId++;
        // The insert returns _rowid_ first, then the stored columns.
        r.rowid = s.int64(0);
        r.data = storeStored(s.get(), m_allWritable ? nullptr : given.constData(), 1);
        // The new row is appended to the end of the cache, and its bookmark becomes LastModified.
        m_rows.push_back(std::move(r));
        lastModified = Bookmark(m_rows.back().id);
        editMode = dbEditNone;
        m_autoPending = -1;
        // The saved position comes back, so the record current before AddNew is current again.
        m_pos = m_savedPos;
        m_deletedCurrent = m_savedDeleted;
    } else {
        // The row's position is found through its bookmark before any write takes place.
        const qint64 pos = positionOf(Bookmark(m_rows[size_t(m_pos)].id));
        if (!cols.empty()) {
            Stmt s = m_stmts.use(
                m_db->db, key,
                [&] {
                    const QStringList n = names();
                    QStringList sets;
                    for (size_t k = 0; k < cols.size(); ++k)
                        sets << QStringLiteral("%1 = ?%2").arg(n[qsizetype(k)]).arg(k + 1);
                    return QStringLiteral("UPDATE %1 SET %2 WHERE _rowid_ = ?%3")
                        .arg(detail::quoteName(m_table), sets.join(QStringLiteral(", ")))
                        .arg(cols.size() + 1);
                },
                kRs);
            for (size_t k = 0; k < cols.size(); ++k)
                s.bind(int(k + 1), m_buffer[size_t(cols[k])]);
            // The row is addressed by the rowid recorded at Edit time.
            s.bind(int(cols.size() + 1), m_editRowid);
            s.step();
            // No changed row means the record was deleted from the table after Edit.
            if (sqlite3_changes(m_db->db) == 0)
                raise(ErrRecordDeleted, kRs);
        }
        Row& row = m_rows[size_t(pos)];
        bool found = false;
        // Re-reads the row so the cache holds the table's stored form, including Yes/No values as
        // -1/0. If the row is gone, the old data is kept.
        row.data = readBaseRow(row.rowid, row.data, &found);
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
        raise(ErrUpdateWithoutEdit, kRs);
    cancelEdit();
}

// Deletes the row from the table and from the cache. m_pos then indexes the following row, but
// m_deletedCurrent blocks field reads until a move.
void RecordsetImpl::remove()
{
    checkWritable();
    currentRow();
    cancelEdit();
    m_db->settle();
    const qint64 rowid = m_rows[size_t(m_pos)].rowid;
    Stmt s = m_stmts.use(
        m_db->db, "del",
        [&] { return QStringLiteral("DELETE FROM %1 WHERE _rowid_ = ?1").arg(detail::quoteName(m_table)); },
        kRs);
    s.bind(1, rowid);
    s.step();
    // Erasing shifts every later cached row down by one position.
    m_rows.erase(m_rows.begin() + m_pos);
    m_deletedCurrent = true;
}

// Restarts the query on the same statement; sqlite3_reset keeps its bound parameters. The cache
// and the arena are dropped, so old GetUtf8 views become invalid, and the first row is read again.
void RecordsetImpl::requery()
{
    ensureOpen();
    cancelEdit();
    m_db->settle(this);
    sqlite3_reset(m_st);
    m_rows.clear();
    clearArena();
    m_done = false;
    m_paused = false;
    m_stepped = 0;
    m_pos = -1;
    m_deletedCurrent = false;
    noMatch = false;
    if (fetchOne())
        m_pos = 0;
}

} // namespace jet
