// The rows of a recordset: fetching, the row cache and field values.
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

// ---------------------------------------------------------------------------------------------------
// RecordsetImpl

RecordsetImpl::RecordsetImpl(std::shared_ptr<DatabaseImpl> db, int t) : type(t), m_db(std::move(db)) {}

// Closing finalizes the statements and takes this recordset off the database's list.
RecordsetImpl::~RecordsetImpl()
{
    close();
}

// Takes over the statement, which close finalizes. With withRowid the last result column carries
// the rowid and is hidden from the fields. Writes are allowed only with a rowid and a base table.
void RecordsetImpl::start(sqlite3_stmt* st, bool withRowid, const QString& baseTable)
{
    m_st = st;
    m_done = false;
    const int n = sqlite3_column_count(st);
    m_userCols = withRowid ? n - 1 : n;
    m_rowidCol = withRowid ? n - 1 : -1;
    m_table = baseTable;
    updatable = withRowid && !baseTable.isEmpty();
    m_db->recordsets.push_back(this);

    // One look at the schema for all columns.
    const QList<TableDef>& defs = m_db->tableDefs();
    // Table names are compared ignoring case, as field names are.
    auto findTable = [&defs](const QString& name) -> const TableDef* {
        for (const TableDef& t : defs) {
            if (t.Name.compare(name, Qt::CaseInsensitive) == 0)
                return &t;
        }
        return nullptr;
    };
    const TableDef* base = updatable ? findTable(baseTable) : nullptr;
    QHash<QString, int> nameCount;
    columns.resize(size_t(m_userCols));
    // Expression columns whose names are not identifiers are numbered in order: Expr1000, Expr1001
    // and so on.
    int exprNo = 1000;
    for (int c = 0; c < m_userCols; ++c) {
        Column& col = columns[size_t(c)];
        col.name = QString::fromUtf8(sqlite3_column_name(st, c));
        const char* tbl = sqlite3_column_table_name(st, c);
        const char* org = sqlite3_column_origin_name(st, c);
        // Table and origin names are present only for columns that come straight from a table
        // column; expressions have neither.
        if (tbl && org) {
            col.table = QString::fromUtf8(tbl);
            col.origin = QString::fromUtf8(org);
            const TableDef* t = findTable(col.table);
            const FieldDef* f = t ? t->findField(col.origin) : nullptr;
            if (f) {
                col.def = *f;
                col.typeKnown = true;
            } else if (const char* decl = sqlite3_column_decltype(st, c)) {
                col.def = detail::inferField(QString::fromUtf8(decl));
                col.typeKnown = true;
            }
            // Only columns of the base table can be written; joined columns from other tables stay
            // read-only.
            col.writable = base && col.table.compare(base->Name, Qt::CaseInsensitive) == 0;
        } else if (!isIdentifier(col.name)) {
            col.name = QStringLiteral("Expr%1").arg(exprNo++);
        }
        col.def.Name = col.name;
        // Names are counted in lower case, so "Id" and "ID" count as duplicates.
        nameCount[col.name.toLower()]++;
    }
    m_allWritable = std::all_of(columns.begin(), columns.begin() + m_userCols,
                                [](const Column& col) { return col.writable; });
    for (int c = 0; c < m_userCols; ++c) {
        Column& col = columns[size_t(c)];
        // Duplicated names that come from a table get the "table.field" form; duplicated
        // expression names stay as they are.
        if (nameCount.value(col.name.toLower()) > 1 && !col.table.isEmpty())
            col.name = col.table + QLatin1Char('.') + col.name;
    }
    // When names still clash, the first column with that name wins the lookup.
    for (int c = 0; c < m_userCols; ++c) {
        const QString key = columns[size_t(c)].name.toLower();
        if (!byName.contains(key))
            byName.insert(key, c);
    }
    // Every table column can also be reached as "table.origin", even when its name is not
    // duplicated; an existing name is not replaced.
    for (int c = 0; c < m_userCols; ++c) {
        const Column& col = columns[size_t(c)];
        if (!col.table.isEmpty()) {
            const QString key = (col.table + QLatin1Char('.') + col.origin).toLower();
            if (!byName.contains(key))
                byName.insert(key, c);
        }
    }
    // The first row is read at once; m_pos becomes 0 only if there is one.
    if (fetchOne())
        m_pos = 0;
}

void RecordsetImpl::ensureOpen() const
{
    if (m_closed)
        raise(ErrObjectInvalid, kRs);
}

// Calling close again returns at once. Finalizing a null statement does nothing, so never-prepared
// statements are harmless here.
void RecordsetImpl::close()
{
    if (m_closed)
        return;
    m_closed = true;
    sqlite3_finalize(m_st);
    m_st = nullptr;
    sqlite3_finalize(m_findSt);
    m_findSt = nullptr;
    m_stmts.clear();
    m_done = true;
    if (m_db) {
        auto& list = m_db->recordsets;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    m_rows.clear();
    m_rows.shrink_to_fit();
    clearArena();
    m_buffer.clear();
    editMode = dbEditNone;
}

// Without pauseOnWrite, every remaining row is read so the statement is finished before a write.
// Otherwise the statement is reset and fetchOne later replays the m_stepped rows already read.
void RecordsetImpl::settle()
{
    if (!pauseOnWrite) {
        fetchAll();
        return;
    }
    if (m_done || !m_st || m_paused)
        return;
    sqlite3_reset(m_st);
    m_paused = true;
}

// Steps once and appends the row to the cache. It returns false at the end of the rows, and raises
// on a SQLite error.
bool RecordsetImpl::fetchOne()
{
    if (m_done || !m_st)
        return false;
    // Run again past the rows read before the pause (the bound values stay with the statement).
    if (m_paused) {
        m_paused = false;
        // Replaying skips as many rows as were read before; it counts them and does not compare
        // them with the cached ones. Fewer rows than before ends the recordset.
        for (qint64 i = 0; i < m_stepped; ++i) {
            const int rc = sqlite3_step(m_st);
            if (rc == SQLITE_ROW)
                continue;
            m_done = true;
            sqlite3_reset(m_st);
            if (rc != SQLITE_DONE)
                raiseSqlite(m_db->db, rc, kRs);
            return false;
        }
    }
    const int rc = sqlite3_step(m_st);
    if (rc == SQLITE_DONE) {
        m_done = true;
        sqlite3_reset(m_st);
        return false;
    }
    // m_done is set before raising, so later fetches return false instead of stepping a failed
    // statement.
    if (rc != SQLITE_ROW) {
        m_done = true;
        sqlite3_reset(m_st);
        raiseSqlite(m_db->db, rc, kRs);
    }
    // m_stepped counts the rows taken from the statement, for the replay after a pause.
    ++m_stepped;
    Row r;
    r.id = m_nextId++;
    // Without a rowid column the rowid is 0; such recordsets are never updatable.
    r.rowid = m_rowidCol >= 0 ? sqlite3_column_int64(m_st, m_rowidCol) : 0;
    // Sizes first, so that the row is packed into one allocation.
    const int cols = m_userCols;
    struct Piece
    {
        int type;
        const void* p;
        int n;
    };
    thread_local std::vector<Piece> pieces;
    pieces.resize(size_t(cols));
    qsizetype total = (cols + 1) * 4;
    for (int c = 0; c < cols; ++c) {
        Piece& pc = pieces[size_t(c)];
        // First pass: payload sizes only, 8 bytes for numbers, so the whole row gets one arena
        // allocation.
        pc.type = sqlite3_column_type(m_st, c);
        switch (pc.type) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            pc.n = 8;
            break;
        case SQLITE_TEXT:
            pc.p = sqlite3_column_text(m_st, c);
            pc.n = sqlite3_column_bytes(m_st, c);
            break;
        case SQLITE_BLOB:
            pc.p = sqlite3_column_blob(m_st, c);
            pc.n = sqlite3_column_bytes(m_st, c);
            break;
        default:
            pc.n = 0;
            break;
        }
        total += 1 + pc.n;
    }
    char* out = allocate(total);
    r.data = out;
    quint32 off = quint32((cols + 1) * 4);
    for (int c = 0; c < cols; ++c) {
        const Piece& pc = pieces[size_t(c)];
        std::memcpy(out + c * 4, &off, 4);
        char* cell = out + off;
        switch (pc.type) {
        // Second pass: numbers are read from the statement again, since the first pass kept only
        // their sizes.
        case SQLITE_INTEGER: {
            const qint64 v = sqlite3_column_int64(m_st, c);
            cell[0] = TInt;
            std::memcpy(cell + 1, &v, 8);
            break;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_column_double(m_st, c);
            cell[0] = TDouble;
            std::memcpy(cell + 1, &v, 8);
            break;
        }
        case SQLITE_TEXT:
            cell[0] = TText;
            // Empty text or blob may come with a null pointer, so the copy is skipped and the cell
            // is the tag alone.
            if (pc.n > 0)
                std::memcpy(cell + 1, pc.p, size_t(pc.n));
            break;
        case SQLITE_BLOB:
            cell[0] = TBlob;
            if (pc.n > 0)
                std::memcpy(cell + 1, pc.p, size_t(pc.n));
            break;
        default:
            cell[0] = TNull;
            break;
        }
        off += quint32(1 + pc.n);
    }
    std::memcpy(out + cols * 4, &off, 4);
    m_rows.push_back(std::move(r));
    // Expression column types are taken from the first row fetched, once.
    if (!m_typesResolved)
        resolveExpressionTypes();
    return true;
}

void RecordsetImpl::fetchAll()
{
    while (fetchOne()) {
    }
}

// Fetches on demand until the cache holds the index. With 3 rows cached, index 5 takes up to 3
// fetches. It returns false for a negative index or when the rows end first.
bool RecordsetImpl::hasRow(qint64 index)
{
    if (index < 0)
        return false;
    while (qint64(m_rows.size()) <= index) {
        if (!fetchOne())
            return false;
    }
    return true;
}

// Gives a type to columns that have neither a schema field nor a declared type, judging by their
// cell in the first row. Without any row they become Text.
void RecordsetImpl::resolveExpressionTypes()
{
    m_typesResolved = true;
    const Row* first = m_rows.empty() ? nullptr : &m_rows.front();
    for (int c = 0; c < m_userCols; ++c) {
        Column& col = columns[size_t(c)];
        if (col.typeKnown)
            continue;
        col.typeKnown = true;
        if (!first) {
            col.def.Type = dbText;
            continue;
        }
        const CellView v = cellAt(first->data, c);
        switch (v.tag) {
        case TInt: {
            const qint64 x = cellInt(v);
            // An integer outside the 32-bit range, such as 3000000000, makes the column Double
            // rather than Long.
            col.def.Type = (x >= INT32_MIN && x <= INT32_MAX) ? dbLong : dbDouble;
            break;
        }
        case TDouble:
            col.def.Type = dbDouble;
            break;
        case TText:
            // Text counts as a Date only when it has the date shape and also parses.
            col.def.Type = looksLikeDate(v.p, v.n) && DateFromStorage(QString::fromUtf8(v.p, v.n)).isValid()
                               ? dbDate
                               : dbText;
            break;
        case TBlob:
            col.def.Type = dbLongBinary;
            break;
        default:
            col.def.Type = dbText;
            break;
        }
        // Text columns guessed this way get size 255; every other guessed type gets size 0.
        col.def.Size = col.def.Type == dbText ? 255 : 0;
    }
}

// Turns a packed cell into a Value by the column's type. Nonzero numbers are True for Yes/No
// fields, numbers in Date fields are serials, and date text that fails to parse stays text.
Value RecordsetImpl::cell(const Row& r, int col) const
{
    if (!r.data)
        raise(ErrNoCurrentRecord, kRs);
    const CellView v = cellAt(r.data, col);
    const int t = columns[size_t(col)].def.Type;
    switch (v.tag) {
    case TNull:
        return Value::null();
    case TInt: {
        const qint64 x = cellInt(v);
        if (t == dbBoolean)
            return Value(x != 0);
        if (t == dbDate)
            return Value(detail::fromSerial(double(x)));
        if (t == dbCurrency || t == dbDouble || t == dbSingle)
            return Value(double(x));
        return Value(x);
    }
    case TDouble: {
        const double x = cellDouble(v);
        if (t == dbBoolean)
            return Value(x != 0);
        if (t == dbDate)
            return Value(detail::fromSerial(x));
        return Value(x);
    }
    case TText: {
        const QString s = QString::fromUtf8(v.p, v.n);
        if (t == dbDate) {
            QDate d;
            QTime tm;
            if (detail::parseStamp(s, &d, &tm))
                return Value(d, tm);
        }
        if (t == dbBinary || t == dbLongBinary)
            return Value(QByteArray(v.p, v.n));
        return Value(s);
    }
    case TBlob:
        if (t == dbText || t == dbMemo || t == dbChar)
            return Value(QString::fromUtf8(v.p, v.n));
        return Value(QByteArray(v.p, v.n));
    }
    // Tags other than the five known ones read as Null.
    return Value::null();
}

// Makes the same checks as fieldValue, but hands back a view into the packed row, or a pointer to
// the buffer entry during an edit, without building a Value.
RecordsetImpl::Typed RecordsetImpl::typedCell(int col)
{
    if (m_closed)
        raise(ErrObjectInvalid, kRs);
    // The unsigned cast turns a negative index into a large one, so one comparison rejects both
    // ends.
    if (unsigned(col) >= unsigned(m_userCols))
        raise(ErrItemNotFound, kRs);
    Typed t;
    if (editMode != dbEditNone) {
        if (col == m_autoPending)
            takeAutoNumber();
        t.value = &m_buffer[size_t(col)];
        return t;
    }
    if (m_deletedCurrent)
        raise(ErrRecordDeleted, kRs);
    // A position past the cached rows fetches on demand before it is refused.
    if (m_pos < 0 || (m_pos >= qint64(m_rows.size()) && !hasRow(m_pos)))
        raise(ErrNoCurrentRecord, kRs);
    t.cell = cellAt(m_rows[size_t(m_pos)].data, col);
    return t;
}

// Copies the bytes into the arena, so the view stays valid until Requery or Close clears it.
QByteArrayView RecordsetImpl::keepUtf8(const QByteArray& bytes)
{
    char* p = allocate(bytes.size());
    std::memcpy(p, bytes.constData(), size_t(bytes.size()));
    return QByteArrayView(p, bytes.size());
}

const RecordsetImpl::Column& RecordsetImpl::column(int col) const
{
    ensureOpen();
    if (col < 0 || col >= m_userCols)
        raise(ErrItemNotFound, kRs);
    return columns[size_t(col)];
}

// Expression types are settled only by the first row, so row 0 is fetched first if needed.
int RecordsetImpl::columnType(int col)
{
    const Column& c = column(col);
    if (!m_typesResolved)
        hasRow(0);
    return c.def.Type;
}

bool RecordsetImpl::validCurrent()
{
    return !m_closed && !m_deletedCurrent && m_pos >= 0 && hasRow(m_pos);
}

// A deleted current record raises ErrRecordDeleted before the general no-current-record check.
const RecordsetImpl::Row& RecordsetImpl::currentRow()
{
    ensureOpen();
    if (m_deletedCurrent)
        raise(ErrRecordDeleted, kRs);
    if (!validCurrent())
        raise(ErrNoCurrentRecord, kRs);
    return m_rows[size_t(m_pos)];
}

Value RecordsetImpl::fieldValue(int col)
{
    // The hot path of every grid and loop: checks without calls where possible.
    if (m_closed)
        raise(ErrObjectInvalid, kRs);
    if (unsigned(col) >= unsigned(m_userCols))
        raise(ErrItemNotFound, kRs);
    // During AddNew or Edit, reads return the edit buffer, so values not yet updated are visible.
    if (editMode != dbEditNone) {
        if (col == m_autoPending)
            takeAutoNumber();
        return m_buffer[size_t(col)];
    }
    if (m_deletedCurrent)
        raise(ErrRecordDeleted, kRs);
    if (m_pos < 0 || (m_pos >= qint64(m_rows.size()) && !hasRow(m_pos)))
        raise(ErrNoCurrentRecord, kRs);
    return cell(m_rows[size_t(m_pos)], col);
}

void RecordsetImpl::checkWritable() const
{
    ensureOpen();
    if (!updatable || m_db->readOnly)
        raise(ErrReadOnly, kRs);
}

void RecordsetImpl::checkForwardOnly(bool allowed) const
{
    if (type == dbOpenForwardOnly && !allowed)
        raise(ErrInvalidOperation, kRs);
}

// Checks and converts a value before it enters the edit buffer; Nothing becomes Null. Text and
// Binary fields longer than Size raise ErrFieldTooSmall (255 when Size is 0), while Memo and
// LongBinary have no limit.
Value RecordsetImpl::convertForColumn(int col, const Value& v) const
{
    const FieldDef& f = columns[size_t(col)].def;
    if (v.isNothing())
        return Value::null();
    bool ok = true;
    switch (f.Type) {
    case dbText:
    case dbChar:
    case dbMemo: {
        const QString s = v.toString();
        if (f.Type != dbMemo && s.size() > (f.Size > 0 ? f.Size : 255))
            raise(ErrFieldTooSmall, kField);
        return Value(s);
    }
    case dbBoolean: {
        const double d = v.toDouble(&ok);
        if (!ok)
            raise(ErrTypeConversion, kField);
        return Value(d != 0);
    }
    case dbByte:
    case dbInteger:
    case dbLong: {
        // A Date value converts to its serial number with no failure check.
        const double d = v.kind() == Value::Kind::Date ? v.toDouble() : v.toDouble(&ok);
        if (!ok)
            raise(ErrTypeConversion, kField);
        // Whole numbers use banker's rounding before the range check: 2.5 becomes 2, and 32767.6
        // becomes 32768, which overflows an Integer.
        const double r = detail::bankersRound(d, 0);
        const double lo = f.Type == dbByte ? 0 : (f.Type == dbInteger ? -32768.0 : -2147483648.0);
        const double hi = f.Type == dbByte ? 255 : (f.Type == dbInteger ? 32767.0 : 2147483647.0);
        if (r < lo || r > hi)
            raise(ErrNumericOverflow, kField);
        return Value(qint64(r));
    }
    case dbCurrency:
    case dbDouble:
    case dbSingle: {
        const double d = v.toDouble(&ok);
        if (!ok)
            raise(ErrTypeConversion, kField);
        // Currency is rounded to 4 decimal places.
        return Value(f.Type == dbCurrency ? detail::bankersRound(d, 4) : d);
    }
    case dbDate: {
        QDate date;
        QTime time;
        // A date value as it is: building a local QDateTime asks the system's zone rules every time.
        if (v.kind() == Value::Kind::Date && detail::parseStamp(v.toString(), &date, &time))
            return Value(date, time);
        QDateTime dt;
        if (v.kind() == Value::Kind::Text)
            dt = detail::parseUserDate(v.toString());
        else
            dt = v.toDateTime(&ok);
        if (!dt.isValid())
            raise(ErrTypeConversion, kField);
        const QTime t = dt.time();
        // Milliseconds are dropped; only hours, minutes and seconds are kept.
        return Value(dt.date(), QTime(t.hour(), t.minute(), t.second()));
    }
    case dbBinary:
    case dbLongBinary: {
        const QByteArray b = v.toByteArray();
        if (f.Type == dbBinary && b.size() > (f.Size > 0 ? f.Size : 255))
            raise(ErrFieldTooSmall, kField);
        return Value(b);
    }
    default:
        return v;
    }
}

void RecordsetImpl::setFieldValue(int col, const Value& v)
{
    const Column& c = column(col);
    checkWritable();
    if (editMode == dbEditNone)
        raise(ErrUpdateWithoutEdit, kField);
    // AutoNumber fields are refused even during AddNew; their number comes only from
    // takeAutoNumber or the insert.
    if (!c.writable || c.def.AutoIncrement)
        raise(ErrCannotUpdateField, kField);
    m_buffer[size_t(col)] = convertForColumn(col, v);
    m_dirty[size_t(col)] = 1;
}

// A null value gives an empty result before the arguments are checked. For text, offset and count
// are in characters while the result is UTF-8 bytes; for binary both are in bytes.
QByteArray RecordsetImpl::chunk(int col, qint64 offset, qint64 count)
{
    const Value v = fieldValue(col);
    if (v.isNothing())
        return QByteArray();
    if (offset < 0 || count < 0)
        raise(ErrInvalidArgument, kField);
    if (v.kind() == Value::Kind::Binary)
        return v.toByteArray().mid(offset, count);
    return v.toString().mid(offset, count).toUtf8();
}

void RecordsetImpl::appendChunk(int col, const QByteArray& data)
{
    const Column& c = column(col);
    checkWritable();
    if (editMode == dbEditNone)
        raise(ErrUpdateWithoutEdit, kField);
    if (!c.writable)
        raise(ErrCannotUpdateField, kField);
    const Value old = m_buffer[size_t(col)];
    Value joined;
    if (c.def.Type == dbBinary || c.def.Type == dbLongBinary)
        joined = Value(old.toByteArray() + data);
    else
        joined = Value(old.toString() + QString::fromUtf8(data));
    // The joined value goes through the same conversion, so Text and Binary size limits apply to
    // the whole result.
    m_buffer[size_t(col)] = convertForColumn(col, joined);
    m_dirty[size_t(col)] = 1;
}

// Text is measured as the QString length in UTF-16 units, binary in bytes, and Null gives 0.
qint64 RecordsetImpl::fieldSize(int col)
{
    const Value v = fieldValue(col);
    if (v.isNothing())
        return 0;
    if (v.kind() == Value::Kind::Binary)
        return v.toByteArray().size();
    return v.toString().size();
}

} // namespace jet
