/*
 * Gives Recordset its cursor over one prepared SQLite query. RecordsetImpl steps the statement
 * only as far as a call needs. Each row is packed into arena memory as an offset table followed by
 * tagged cells, and kept in m_rows in fetch order with a rising id that serves as its bookmark.
 * m_pos is the current row: -1 before the first, m_rows.size() past the last, and still the same
 * index after Delete, flagged by m_deletedCurrent. Edits collect in m_buffer and m_dirty, are
 * written by rowid into the base table, and the row is then reread. Recordset forwards each call
 * through d(), which raises when there is no impl.
 */
#include "Recordset.h"

#include "DatabaseImpl.h"
#include "DzError.h"
#include "JetErrors.h"
#include "JetSchema.h"
#include "JetSql.h"
#include "JetSqlInternal.h"
#include "JetSqlite.h"
#include "RecordsetImpl.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace jet {

using detail::Stmt;

namespace {

const QString kRs = QStringLiteral("DAO.Recordset");
const QString kField = QStringLiteral("DAO.Field");

// Checks only the separator positions; the caller still parses the text before treating it as a
// date.
bool looksLikeDate(const char* p, int n)
{
    // yyyy-MM-dd or yyyy-MM-dd HH:mm:ss
    if (n != 10 && n != 19)
        return false;
    return p[4] == '-' && p[7] == '-' && (n == 10 || (p[10] == ' ' && p[13] == ':' && p[16] == ':'));
}

// Appends the cell of column c of the statement's current row.
void packCell(QByteArray& data, sqlite3_stmt* st, int c)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(st, c);
        data.append(char(RecordsetImpl::TInt));
        data.append(reinterpret_cast<const char*>(&v), sizeof v);
        break;
    }
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(st, c);
        data.append(char(RecordsetImpl::TDouble));
        data.append(reinterpret_cast<const char*>(&v), sizeof v);
        break;
    }
    case SQLITE_TEXT: {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        data.append(char(RecordsetImpl::TText));
        data.append(p, sqlite3_column_bytes(st, c));
        break;
    }
    case SQLITE_BLOB: {
        const char* p = static_cast<const char*>(sqlite3_column_blob(st, c));
        const int n = sqlite3_column_bytes(st, c);
        data.append(char(RecordsetImpl::TBlob));
        // An empty blob may come back as a null pointer, so nothing is appended after the tag.
        if (n > 0)
            data.append(p, n);
        break;
    }
    default:
        data.append(char(RecordsetImpl::TNull));
        break;
    }
}

struct CellView
{
    char tag = RecordsetImpl::TNull;
    const char* p = nullptr;
    int n = 0;
};

// Layout of a packed row: (cols + 1) offsets (quint32), then the cells; a cell is its tag and bytes.
CellView cellAt(const char* data, int col)
{
    // For example, two columns holding an integer and the text "ab": the header is 12 bytes, and
    // the offsets 12, 21 and 24 give cells of 9 and 3 bytes. col must be below the row's column
    // count.
    quint32 from, to;
    std::memcpy(&from, data + col * 4, 4);
    std::memcpy(&to, data + col * 4 + 4, 4);
    CellView v;
    v.tag = data[from];
    v.p = data + from + 1;
    // n counts the payload only; the tag byte is excluded.
    v.n = int(to - from - 1);
    return v;
}

qint64 cellInt(const CellView& v)
{
    qint64 x;
    std::memcpy(&x, v.p, sizeof x);
    return x;
}

double cellDouble(const CellView& v)
{
    double x;
    std::memcpy(&x, v.p, sizeof x);
    return x;
}

// Packs cells given as (tag, bytes) in column order.
QByteArray packRow(const std::vector<QByteArray>& cells)
{
    const int cols = int(cells.size());
    QByteArray data;
    // Sizes are summed first so that the reserve makes a single allocation; the header is then
    // resized in place and its offsets are filled as each cell is appended.
    qsizetype total = (cols + 1) * 4;
    for (const QByteArray& c : cells)
        total += c.size();
    data.reserve(total);
    data.resize((cols + 1) * 4);
    quint32 off = quint32((cols + 1) * 4);
    for (int c = 0; c < cols; ++c) {
        std::memcpy(data.data() + c * 4, &off, 4);
        data.append(cells[c]);
        off += quint32(cells[c].size());
    }
    // The closing offset lets cellAt and cellBytes find the end of the last cell.
    std::memcpy(data.data() + cols * 4, &off, 4);
    return data;
}

QByteArray cellBytes(const char* row, int col)
{
    quint32 from, to;
    std::memcpy(&from, row + col * 4, 4);
    std::memcpy(&to, row + col * 4 + 4, 4);
    // Unlike cellAt, this keeps the tag byte, so the result can be fed to packRow unchanged.
    return QByteArray(row + from, qsizetype(to - from));
}

QByteArray valueCell(const Value& v)
{
    QByteArray c;
    switch (v.kind()) {
    case Value::Kind::Empty:
    case Value::Kind::Null:
        c.append(char(RecordsetImpl::TNull));
        break;
    case Value::Kind::Bool:
    case Value::Kind::Int: {
        // Yes/No is stored as -1/0, matching bindValue.
        const qint64 x = v.kind() == Value::Kind::Bool ? (v.toBool() ? -1 : 0) : v.toLongLong();
        c.append(char(RecordsetImpl::TInt));
        c.append(reinterpret_cast<const char*>(&x), sizeof x);
        break;
    }
    case Value::Kind::Double: {
        const double x = v.toDouble();
        c.append(char(RecordsetImpl::TDouble));
        c.append(reinterpret_cast<const char*>(&x), sizeof x);
        break;
    }
    case Value::Kind::Date:
        c.append(char(RecordsetImpl::TText));
        c.append(v.toString().toUtf8());
        break;
    case Value::Kind::Text:
        c.append(char(RecordsetImpl::TText));
        c.append(v.toString().toUtf8());
        break;
    case Value::Kind::Binary:
        c.append(char(RecordsetImpl::TBlob));
        c.append(v.toByteArray());
        break;
    }
    return c;
}

void bindCell(sqlite3_stmt* st, int index, const CellView& v)
{
    switch (v.tag) {
    case RecordsetImpl::TInt:
        sqlite3_bind_int64(st, index, cellInt(v));
        break;
    case RecordsetImpl::TDouble:
        sqlite3_bind_double(st, index, cellDouble(v));
        break;
    case RecordsetImpl::TText:
        // SQLITE_STATIC makes SQLite use the bytes without copying them, so the row data must stay
        // alive until the statement is stepped and reset.
        sqlite3_bind_text(st, index, v.p, v.n, SQLITE_STATIC);
        break;
    case RecordsetImpl::TBlob:
        sqlite3_bind_blob(st, index, v.p, v.n, SQLITE_STATIC);
        break;
    default:
        sqlite3_bind_null(st, index);
        break;
    }
}

bool isIdentifier(const QString& s)
{
    // Names that start with a letter or underscore and then hold only letters, digits,
    // underscores, spaces or '$' are kept; other computed column names are replaced.
    static const QRegularExpression re(QStringLiteral(R"(^[\p{L}_][\p{L}\p{N}_ $]*$)"));
    return re.match(s).hasMatch();
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// RecordsetImpl

RecordsetImpl::RecordsetImpl(std::shared_ptr<DatabaseImpl> db, int t) : type(t), m_db(std::move(db)) {}

RecordsetImpl::~RecordsetImpl()
{
    close();
}

void RecordsetImpl::start(sqlite3_stmt* st, bool withRowid, const QString& baseTable)
{
    // When withRowid is set, the query's last column carries the rowid; it is hidden from the user
    // columns and read in fetchOne.
    m_st = st;
    m_done = false;
    const int n = sqlite3_column_count(st);
    m_userCols = withRowid ? n - 1 : n;
    m_rowidCol = withRowid ? n - 1 : -1;
    m_table = baseTable;
    // Writes need both the rowid column and a base table. The recordset is listed on the database
    // so the database can reach open recordsets.
    updatable = withRowid && !baseTable.isEmpty();
    m_db->recordsets.push_back(this);

    // One look at the schema for all columns.
    const QList<TableDef>& defs = m_db->tableDefs();
    auto findTable = [&defs](const QString& name) -> const TableDef* {
        for (const TableDef& t : defs) {
            if (t.Name.compare(name, Qt::CaseInsensitive) == 0)
                return &t;
        }
        return nullptr;
    };
    // Only columns that come from the base table are marked writable below.
    const TableDef* base = updatable ? findTable(baseTable) : nullptr;
    QHash<QString, int> nameCount;
    columns.resize(size_t(m_userCols));
    int exprNo = 1000;
    for (int c = 0; c < m_userCols; ++c) {
        Column& col = columns[size_t(c)];
        col.name = QString::fromUtf8(sqlite3_column_name(st, c));
        const char* tbl = sqlite3_column_table_name(st, c);
        const char* org = sqlite3_column_origin_name(st, c);
        // A column with a source table takes its field definition from the schema, or infers one
        // from the declared type. Without either, typeKnown stays false and the type is guessed
        // from the first row.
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
            col.writable = base && col.table.compare(base->Name, Qt::CaseInsensitive) == 0;
        } else if (!isIdentifier(col.name)) {
            // Computed columns with unusable names are numbered Expr1000, Expr1001 and so on, in
            // column order.
            col.name = QStringLiteral("Expr%1").arg(exprNo++);
        }
        col.def.Name = col.name;
        nameCount[col.name.toLower()]++;
    }
    for (int c = 0; c < m_userCols; ++c) {
        Column& col = columns[size_t(c)];
        // Only duplicated names that have a table are qualified: two "ID" columns from Orders and
        // Customers become "Orders.ID" and "Customers.ID". A duplicated expression name stays as
        // it is.
        if (nameCount.value(col.name.toLower()) > 1 && !col.table.isEmpty())
            col.name = col.table + QLatin1Char('.') + col.name;
    }
    for (int c = 0; c < m_userCols; ++c) {
        const QString key = columns[size_t(c)].name.toLower();
        // For duplicate keys the first column wins; then table.origin keys are added so a
        // qualified name also finds a column whose displayed name was not qualified.
        if (!byName.contains(key))
            byName.insert(key, c);
    }
    for (int c = 0; c < m_userCols; ++c) {
        const Column& col = columns[size_t(c)];
        if (!col.table.isEmpty()) {
            const QString key = (col.table + QLatin1Char('.') + col.origin).toLower();
            if (!byName.contains(key))
                byName.insert(key, c);
        }
    }
    // The first row is fetched now, so a non-empty recordset starts on position 0 and expression
    // types are settled early.
    if (fetchOne())
        m_pos = 0;
}

void RecordsetImpl::ensureOpen() const
{
    if (m_closed)
        raise(3420, kRs);
}

void RecordsetImpl::close()
{
    // Repeated calls do nothing. sqlite3_finalize accepts a null statement, so a find statement
    // that was never prepared needs no check.
    if (m_closed)
        return;
    m_closed = true;
    sqlite3_finalize(m_st);
    m_st = nullptr;
    sqlite3_finalize(m_findSt);
    m_findSt = nullptr;
    m_done = true;
    if (m_db) {
        auto& list = m_db->recordsets;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    // The rows hold pointers into the arena, so they are dropped before the arena is freed.
    m_rows.clear();
    m_rows.shrink_to_fit();
    clearArena();
    m_buffer.clear();
    editMode = dbEditNone;
}

bool RecordsetImpl::fetchOne()
{
    if (m_done || !m_st)
        return false;
    // Reaching the end or an error both mark the cursor done and reset the statement, so later
    // calls return false without stepping it again.
    const int rc = sqlite3_step(m_st);
    if (rc == SQLITE_DONE) {
        m_done = true;
        sqlite3_reset(m_st);
        return false;
    }
    if (rc != SQLITE_ROW) {
        m_done = true;
        sqlite3_reset(m_st);
        raiseSqlite(m_db->db, rc, kRs);
    }
    Row r;
    r.id = m_nextId++;
    r.rowid = m_rowidCol >= 0 ? sqlite3_column_int64(m_st, m_rowidCol) : 0;
    // Sizes first, so that the row is packed into one allocation.
    const int cols = m_userCols;
    struct Piece
    {
        int type;
        const void* p;
        int n;
    };
    // thread_local keeps the buffer between rows, so fetching a row allocates only the arena
    // space.
    thread_local std::vector<Piece> pieces;
    pieces.resize(size_t(cols));
    qsizetype total = (cols + 1) * 4;
    for (int c = 0; c < cols; ++c) {
        Piece& pc = pieces[size_t(c)];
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
    // Example: columns with an integer, a 3-byte text and a NULL give 16 + 9 + 4 + 1 = 30 bytes,
    // which allocate rounds up to 32.
    char* out = allocate(total);
    r.data = out;
    quint32 off = quint32((cols + 1) * 4);
    for (int c = 0; c < cols; ++c) {
        const Piece& pc = pieces[size_t(c)];
        std::memcpy(out + c * 4, &off, 4);
        char* cell = out + off;
        switch (pc.type) {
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
    // Runs once, after the first row has been stored, so expression columns take their type from
    // that row.
    if (!m_typesResolved)
        resolveExpressionTypes();
    return true;
}

void RecordsetImpl::fetchAll()
{
    while (fetchOne()) {
    }
}

bool RecordsetImpl::hasRow(qint64 index)
{
    // Rows are fetched lazily until index exists; when the query is exhausted, false is returned
    // and the rows fetched so far stay cached.
    if (index < 0)
        return false;
    while (qint64(m_rows.size()) <= index) {
        if (!fetchOne())
            return false;
    }
    return true;
}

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
            // An integer that fits 32 bits gives dbLong; 3000000000 gives dbDouble.
            col.def.Type = (x >= INT32_MIN && x <= INT32_MAX) ? dbLong : dbDouble;
            break;
        }
        case TDouble:
            col.def.Type = dbDouble;
            break;
        case TText:
            // Text becomes a date only when it has the date shape and DateFromStorage accepts it,
            // so "2024-13-99" stays text.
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
        // Text columns get 255 as their size, which is also the default length limit that
        // convertForColumn applies.
        col.def.Size = col.def.Type == dbText ? 255 : 0;
    }
}

Value RecordsetImpl::cell(const Row& r, int col) const
{
    // A row with no packed data raises instead of being read.
    if (!r.data)
        raise(3021, kRs);
    const CellView v = cellAt(r.data, col);
    const int t = columns[size_t(col)].def.Type;
    // The stored cell is converted by the column's declared type: an integer in a date column is a
    // serial date, text in a date column falls back to plain text when parseStamp fails, and a
    // blob in a text column is decoded as UTF-8.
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
    return Value::null();
}

const RecordsetImpl::Column& RecordsetImpl::column(int col) const
{
    ensureOpen();
    if (col < 0 || col >= m_userCols)
        raise(3265, kRs);
    return columns[size_t(col)];
}

int RecordsetImpl::columnType(int col)
{
    const Column& c = column(col);
    // Asking for a type may fetch the first row, because expression types are settled only when a
    // row arrives.
    if (!m_typesResolved)
        hasRow(0);
    return c.def.Type;
}

bool RecordsetImpl::validCurrent()
{
    return !m_closed && !m_deletedCurrent && m_pos >= 0 && hasRow(m_pos);
}

const RecordsetImpl::Row& RecordsetImpl::currentRow()
{
    ensureOpen();
    if (m_deletedCurrent)
        raise(3167, kRs);
    if (!validCurrent())
        raise(3021, kRs);
    return m_rows[size_t(m_pos)];
}

Value RecordsetImpl::fieldValue(int col)
{
    // The hot path of every grid and loop: checks without calls where possible.
    if (m_closed)
        raise(3420, kRs);
    // The unsigned cast makes a negative index wrap to a large value, so one comparison rejects
    // both ends.
    if (unsigned(col) >= unsigned(m_userCols))
        raise(3265, kRs);
    // While an edit is open, reads return the pending buffer, so a value set by setFieldValue is
    // read back before Update.
    if (editMode != dbEditNone)
        return m_buffer[size_t(col)];
    if (m_deletedCurrent)
        raise(3167, kRs);
    // A row already cached skips the call to hasRow.
    if (m_pos < 0 || (m_pos >= qint64(m_rows.size()) && !hasRow(m_pos)))
        raise(3021, kRs);
    return cell(m_rows[size_t(m_pos)], col);
}

void RecordsetImpl::checkWritable() const
{
    ensureOpen();
    if (!updatable || m_db->readOnly)
        raise(3027, kRs);
}

void RecordsetImpl::checkForwardOnly(bool allowed) const
{
    // On a forward-only recordset, each caller says whether its move keeps going forward; anything
    // else raises.
    if (type == dbOpenForwardOnly && !allowed)
        raise(3219, kRs);
}

Value RecordsetImpl::convertForColumn(int col, const Value& v) const
{
    const FieldDef& f = columns[size_t(col)].def;
    // Empty and Null both become Null before any type check.
    if (v.isNothing())
        return Value::null();
    bool ok = true;
    switch (f.Type) {
    case dbText:
    case dbChar:
    case dbMemo: {
        const QString s = v.toString();
        // Memo has no length limit; other text uses Size or, when Size is 0, 255 characters.
        if (f.Type != dbMemo && s.size() > (f.Size > 0 ? f.Size : 255))
            raise(3163, kField);
        return Value(s);
    }
    case dbBoolean: {
        const double d = v.toDouble(&ok);
        if (!ok)
            raise(3421, kField);
        return Value(d != 0);
    }
    case dbByte:
    case dbInteger:
    case dbLong: {
        // Dates are turned into numbers without the ok check; other input must convert.
        const double d = v.kind() == Value::Kind::Date ? v.toDouble() : v.toDouble(&ok);
        if (!ok)
            raise(3421, kField);
        // Banker's rounding comes before the range test: 2.5 gives 2 and 3.5 gives 4, and 255.4
        // fits a Byte while 255.6 rounds to 256 and raises.
        const double r = detail::bankersRound(d, 0);
        const double lo = f.Type == dbByte ? 0 : (f.Type == dbInteger ? -32768.0 : -2147483648.0);
        const double hi = f.Type == dbByte ? 255 : (f.Type == dbInteger ? 32767.0 : 2147483647.0);
        if (r < lo || r > hi)
            raise(3349, kField);
        return Value(qint64(r));
    }
    case dbCurrency:
    case dbDouble:
    case dbSingle: {
        const double d = v.toDouble(&ok);
        if (!ok)
            raise(3421, kField);
        return Value(f.Type == dbCurrency ? detail::bankersRound(d, 4) : d);
    }
    case dbDate: {
        QDateTime dt;
        if (v.kind() == Value::Kind::Text)
            dt = detail::parseUserDate(v.toString());
        else
            dt = v.toDateTime(&ok);
        if (!dt.isValid())
            raise(3421, kField);
        const QTime t = dt.time();
        // Fractions of a second are dropped.
        return Value(dt.date(), QTime(t.hour(), t.minute(), t.second()));
    }
    case dbBinary:
    case dbLongBinary: {
        const QByteArray b = v.toByteArray();
        if (f.Type == dbBinary && b.size() > (f.Size > 0 ? f.Size : 255))
            raise(3163, kField);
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
        raise(3020, kField);
    // Only base-table columns that are not AutoIncrement can be set; the dirty flag makes update
    // write the column.
    if (!c.writable || c.def.AutoIncrement)
        raise(3164, kField);
    m_buffer[size_t(col)] = convertForColumn(col, v);
    m_dirty[size_t(col)] = 1;
}

QByteArray RecordsetImpl::chunk(int col, qint64 offset, qint64 count)
{
    const Value v = fieldValue(col);
    // A null value gives an empty result before the offset checks are made.
    if (v.isNothing())
        return QByteArray();
    if (offset < 0 || count < 0)
        raise(3001, kField);
    if (v.kind() == Value::Kind::Binary)
        return v.toByteArray().mid(offset, count);
    // For text, offset and count are in QString characters, not in the bytes returned.
    return v.toString().mid(offset, count).toUtf8();
}

void RecordsetImpl::appendChunk(int col, const QByteArray& data)
{
    const Column& c = column(col);
    checkWritable();
    if (editMode == dbEditNone)
        raise(3020, kField);
    if (!c.writable)
        raise(3164, kField);
    const Value old = m_buffer[size_t(col)];
    Value joined;
    if (c.def.Type == dbBinary || c.def.Type == dbLongBinary)
        joined = Value(old.toByteArray() + data);
    else
        joined = Value(old.toString() + QString::fromUtf8(data));
    // The joined value is checked again, so the length limits apply to the whole value, not to
    // each chunk.
    m_buffer[size_t(col)] = convertForColumn(col, joined);
    m_dirty[size_t(col)] = 1;
}

qint64 RecordsetImpl::fieldSize(int col)
{
    const Value v = fieldValue(col);
    if (v.isNothing())
        return 0;
    if (v.kind() == Value::Kind::Binary)
        return v.toByteArray().size();
    // Binary values give a byte count; others give the QString length of their text form.
    return v.toString().size();
}

// ---- moves

void RecordsetImpl::cancelEdit()
{
    // Only addNew saves the position, so only an add restores it; an edit keeps the position it
    // had.
    if (editMode == dbEditAdd) {
        m_pos = m_savedPos;
        m_deletedCurrent = m_savedDeleted;
    }
    editMode = dbEditNone;
    m_buffer.clear();
    m_dirty.clear();
}

bool RecordsetImpl::eof()
{
    ensureOpen();
    // Right after a delete, neither eof nor bof is true; an empty result makes both true.
    if (m_deletedCurrent)
        return false;
    if (!hasRow(0))
        return true;
    return m_pos >= 0 && !hasRow(m_pos);
}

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
    // A forward-only recordset may go back to the first row only while it is still at or before
    // it.
    checkForwardOnly(m_pos <= 0 && !m_deletedCurrent);
    if (!hasRow(0))
        raise(3021, kRs);
    m_pos = 0;
    m_deletedCurrent = false;
}

void RecordsetImpl::moveLast()
{
    ensureOpen();
    cancelEdit();
    // Every row must be fetched to find the last one.
    fetchAll();
    if (m_rows.empty())
        raise(3021, kRs);
    m_pos = qint64(m_rows.size()) - 1;
    m_deletedCurrent = false;
}

void RecordsetImpl::moveNext()
{
    ensureOpen();
    cancelEdit();
    // After a delete, m_pos already holds the row that followed the deleted one, because erase
    // shifted it down. So deleting row 2 of 5 and moving next lands on the former row 3 at index
    // 2.
    if (m_deletedCurrent) {
        m_deletedCurrent = false;
        if (!hasRow(m_pos))
            m_pos = qint64(m_rows.size());
        return;
    }
    if (eof())
        raise(3021, kRs);
    ++m_pos;
    if (!hasRow(m_pos))
        m_pos = qint64(m_rows.size());
}

void RecordsetImpl::movePrevious()
{
    ensureOpen();
    checkForwardOnly(false);
    cancelEdit();
    if (m_deletedCurrent) {
        m_deletedCurrent = false;
        // After a delete, the previous row is m_pos - 1, with -1 as the floor.
        m_pos = std::max<qint64>(-1, m_pos - 1);
        return;
    }
    if (bof())
        raise(3021, kRs);
    // A position past the cached end is brought back to the end first, so stepping back lands on
    // the last cached row.
    if (m_pos >= qint64(m_rows.size()))
        m_pos = qint64(m_rows.size());
    --m_pos;
}

void RecordsetImpl::move(qint64 rows)
{
    ensureOpen();
    checkForwardOnly(rows >= 0);
    // A zero move returns before any edit is cancelled.
    if (rows == 0)
        return;
    if (!m_deletedCurrent && (rows > 0 ? eof() : bof()))
        raise(3021, kRs);
    cancelEdit();
    qint64 target = m_pos + rows;
    // After a delete, the current index already holds the next row, so a forward move counts one
    // fewer: deleting at 2 and calling Move 1 lands on index 2.
    if (m_deletedCurrent && rows > 0)
        target = m_pos + rows - 1;
    m_deletedCurrent = false;
    // Targets before the start clamp to -1 (bof); targets past the last row clamp to the row count
    // (eof).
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
    return validCurrent() ? m_pos : -1;
}

void RecordsetImpl::setAbsolutePosition(qint64 p)
{
    ensureOpen();
    checkForwardOnly(false);
    if (!hasRow(p))
        raise(3001, kRs);
    cancelEdit();
    m_pos = p;
    m_deletedCurrent = false;
}

Bookmark RecordsetImpl::bookmark()
{
    checkForwardOnly(false);
    return Bookmark(currentRow().id);
}

qint64 RecordsetImpl::positionOf(const Bookmark& b) const
{
    if (!b.isValid())
        return -1;
    // Ids rise in m_rows order, since fetched and added rows both take m_nextId++ and are
    // appended. That allows a binary search. Deleted rows are erased, and requery clears the cache
    // without resetting m_nextId, so their bookmarks return -1.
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
        raise(3159, kRs);
    cancelEdit();
    m_pos = p;
    m_deletedCurrent = false;
}

bool RecordsetImpl::find(const QString& criteria, bool forward, bool fromEnds)
{
    ensureOpen();
    if (type == dbOpenForwardOnly)
        raise(3251, kRs);
    // The translated statement is kept while the same criteria are used again. Field references
    // are resolved through byName, so the same names as Fields(name) work.
    if (!m_findSt || criteria != m_criteria) {
        sqlite3_finalize(m_findSt);
        m_findSt = nullptr;
        m_criteria.clear();
        QString expr;
        try {
            expr = detail::translateCriteria(
                criteria, [this](const QString& name) { return byName.value(name.toLower(), -1); });
        } catch (const DzError&) {
            raise(3077, kRs);
        }
        const QByteArray sql = QStringLiteral("SELECT (%1)").arg(expr).toUtf8();
        // settle is called before the statement is prepared and again before it is stepped.
        m_db->settle(this);
        const int rc = sqlite3_prepare_v2(m_db->db, sql.constData(), int(sql.size()), &m_findSt, nullptr);
        if (rc != SQLITE_OK) {
            QString a1;
            const long n = JetNumberForSqlite(m_db->db, rc, &a1);
            sqlite3_finalize(m_findSt);
            m_findSt = nullptr;
            // A 3061 becomes 3070, with the text after the first ':' of the SQLite message; a 3075
            // becomes 3077; other numbers pass through.
            if (n == 3061) {
                const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db->db));
                raise(3070, kRs, msg.section(QLatin1Char(':'), 1).trimmed());
            }
            raise(n == 3075 ? 3077 : n, kRs, a1);
        }
        m_criteria = criteria;
    }
    m_db->settle(this);
    const int params = sqlite3_bind_parameter_count(m_findSt);
    std::vector<int> fieldOf(size_t(params + 1), -1);
    for (int k = 1; k <= params; ++k) {
        const char* name = sqlite3_bind_parameter_name(m_findSt, k);
        // A parameter named "?N" refers to user column N - 1; any other parameter, or one out of
        // range, is bound as NULL.
        if (name && name[0] == '?')
            fieldOf[size_t(k)] = std::atoi(name + 1) - 1;
    }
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
            // A row matches only when the expression gives a non-NULL value that is non-zero as a
            // number.
            hit = t != SQLITE_NULL && sqlite3_column_double(m_findSt, 0) != 0;
        }
        sqlite3_reset(m_findSt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            raiseSqlite(m_db->db, rc, kRs);
        return hit;
    };
    qint64 found = -1;
    if (forward) {
        // FindNext starts after the current row, or at the current index after a delete because
        // that index already holds the next row; rows are fetched only as far as needed.
        qint64 i = fromEnds ? 0 : (m_deletedCurrent ? m_pos : m_pos + 1);
        for (i = std::max<qint64>(i, 0); hasRow(i); ++i) {
            if (matches(i)) {
                found = i;
                break;
            }
        }
    } else {
        // Searching backward needs every row. FindPrevious starts at m_pos - 1, clamped to the
        // last row.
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
    // On a miss the position and any open edit stay as they were.
    noMatch = found < 0;
    if (found >= 0) {
        cancelEdit();
        m_pos = found;
        m_deletedCurrent = false;
    }
    return !noMatch;
}

// ---- editing

char* RecordsetImpl::allocate(qsizetype bytes)
{
    // Sizes are rounded up to 8, so 13 bytes take 16. A new block holds at least 64 KiB, and
    // whatever was left in the previous block is not used again.
    bytes = (bytes + 7) & ~qsizetype(7);
    if (bytes > m_left) {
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

const char* RecordsetImpl::store(const QByteArray& packed)
{
    // Row data never moves or is freed before clearArena, so a row replaced by store keeps its old
    // bytes in the arena.
    char* p = allocate(packed.size());
    std::memcpy(p, packed.constData(), size_t(packed.size()));
    return p;
}

void RecordsetImpl::clearArena()
{
    m_blocks.clear();
    m_free = nullptr;
    m_left = 0;
}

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
    // Cells start from keepFrom, or as NULL; only writable columns are then replaced from the
    // table, so computed and joined columns keep the values they had.
    for (int c = 0; c < m_userCols; ++c) {
        if (keepFrom)
            cells[size_t(c)] = cellBytes(keepFrom, c);
        else
            cells[size_t(c)] = QByteArray(1, char(TNull));
    }
    *found = false;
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
        if (col.def.AutoIncrement) {
            // The AutoNumber is reserved when AddNew is called, so cancelling still uses up a
            // number.
            buffer[size_t(c)] = Value(m_db->reserveAutoNumber(m_table));
        } else if (!col.def.DefaultValue.trimmed().isEmpty()) {
            Stmt s(m_db->db,
                   QStringLiteral("SELECT (%1)").arg(detail::translateExpression(col.def.DefaultValue)), kRs);
            if (s.step()) {
                QByteArray cellData;
                packCell(cellData, s.get(), 0);
                Row tmp;
                // The default's cell fills every column of a scratch row so that cell(tmp, c)
                // reads it at index c and converts it by the column's type. tmp points into
                // packed, which lives to the end of this block.
                const QByteArray packed = packRow(std::vector<QByteArray>(size_t(m_userCols), cellData));
                tmp.data = packed.constData();
                buffer[size_t(c)] = cell(tmp, c);
            }
        }
    }
    m_buffer = std::move(buffer);
    m_dirty.assign(size_t(m_userCols), 0);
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
    // The base row is reread so the edit starts from the stored values; a row deleted since it was
    // fetched raises.
    const QByteArray fresh = readBaseRow(row.rowid, row.data, &found);
    if (!found)
        raise(3167, kRs);
    // The cached row is replaced with the fresh data, and the buffer is filled from it.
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
        // On an add, every non-null buffered value is written as well, including defaults and
        // reserved AutoNumbers that were never set by hand.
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
        // Stmt::step raises on failure, so the rowid read below is only taken after a successful
        // insert.
        s.step();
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
        // The new row is appended at the end of the cache and the position is restored, so the
        // added row does not become current; LastModified finds it.
        m_rows.push_back(std::move(r));
        lastModified = Bookmark(m_rows.back().id);
        editMode = dbEditNone;
        m_pos = m_savedPos;
        m_deletedCurrent = m_savedDeleted;
    } else {
        // The cached row is found again by its id before it is reread.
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
            // Zero changed rows means the row is gone, which raises.
            if (sqlite3_changes(m_db->db) == 0)
                raise(3167, kRs);
        }
        Row& row = m_rows[size_t(pos)];
        bool found = false;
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
    // m_pos is not changed, so it now names the row after the deleted one, which is how moveNext,
    // move and find treat it.
    m_rows.erase(m_rows.begin() + m_pos);
    m_deletedCurrent = true;
}

void RecordsetImpl::requery()
{
    ensureOpen();
    cancelEdit();
    m_db->settle(this);
    // The reset statement runs the query again from the start; the cache and arena are dropped
    // before the first row is fetched again.
    sqlite3_reset(m_st);
    m_rows.clear();
    clearArena();
    m_done = false;
    m_pos = -1;
    m_deletedCurrent = false;
    noMatch = false;
    if (fetchOne())
        m_pos = 0;
}

// ---------------------------------------------------------------------------------------------------
// Recordset

RecordsetImpl& Recordset::d() const
{
    // A handle with no impl raises the same error as a closed recordset.
    if (!m_d)
        raise(3420, kRs);
    return *m_d;
}

bool Recordset::IsOpen() const
{
    return m_d && m_d->isOpen();
}

void Recordset::Close()
{
    if (m_d)
        m_d->close();
}

int Recordset::Type() const
{
    return d().type;
}

bool Recordset::Updatable() const
{
    RecordsetImpl& r = d();
    r.ensureOpen();
    return r.updatable;
}

void Recordset::MoveFirst()
{
    d().moveFirst();
}

void Recordset::MoveLast()
{
    d().moveLast();
}

void Recordset::MoveNext()
{
    d().moveNext();
}

void Recordset::MovePrevious()
{
    d().movePrevious();
}

void Recordset::Move(qint64 rows)
{
    d().move(rows);
}

bool Recordset::Eof() const
{
    return d().eof();
}

bool Recordset::Bof() const
{
    return d().bof();
}

qint64 Recordset::RecordCount()
{
    RecordsetImpl& r = d();
    r.ensureOpen();
    // A forward-only recordset counts only the rows fetched so far; other types fetch every row
    // first.
    if (r.type != dbOpenForwardOnly)
        r.fetchAll();
    return r.rowCount();
}

qint64 Recordset::AbsolutePosition() const
{
    return d().absolutePosition();
}

void Recordset::SetAbsolutePosition(qint64 position)
{
    d().setAbsolutePosition(position);
}

Bookmark Recordset::GetBookmark() const
{
    return d().bookmark();
}

void Recordset::SetBookmark(const Bookmark& b)
{
    d().setBookmark(b);
}

Bookmark Recordset::LastModified() const
{
    RecordsetImpl& r = d();
    r.ensureOpen();
    return r.lastModified;
}

bool Recordset::FindFirst(const QString& criteria)
{
    return d().find(criteria, true, true);
}

bool Recordset::FindNext(const QString& criteria)
{
    return d().find(criteria, true, false);
}

bool Recordset::FindLast(const QString& criteria)
{
    return d().find(criteria, false, true);
}

bool Recordset::FindPrevious(const QString& criteria)
{
    return d().find(criteria, false, false);
}

bool Recordset::NoMatch() const
{
    return d().noMatch;
}

int Recordset::FieldCount() const
{
    RecordsetImpl& r = d();
    r.ensureOpen();
    return int(r.columns.size());
}

Field Recordset::Fields(int index) const
{
    RecordsetImpl& r = d();
    if (!r.isOpen())
        raise(3420, kRs);
    // The unsigned cast rejects a negative index in the same comparison.
    if (unsigned(index) >= unsigned(r.columns.size()))
        raise(3265, kRs);
    return Field(m_d, index);
}

Field Recordset::Fields(const QString& name) const
{
    RecordsetImpl& r = d();
    r.ensureOpen();
    const int i = r.byName.value(name.toLower(), -1);
    if (i < 0)
        raise(3265, kRs);
    return Field(m_d, i);
}

QStringList Recordset::FieldNames() const
{
    RecordsetImpl& r = d();
    r.ensureOpen();
    QStringList out;
    for (const auto& c : r.columns)
        out << c.name;
    return out;
}

int Recordset::FieldIndex(const QString& name) const
{
    RecordsetImpl& r = d();
    r.ensureOpen();
    return r.byName.value(name.toLower(), -1);
}

void Recordset::AddNew()
{
    d().addNew();
}

void Recordset::Edit()
{
    d().edit();
}

void Recordset::Update()
{
    d().update();
}

void Recordset::CancelUpdate()
{
    d().cancelUpdate();
}

void Recordset::Delete()
{
    d().remove();
}

int Recordset::EditMode() const
{
    return d().editMode;
}

void Recordset::Requery()
{
    d().requery();
}

jet::Value Recordset::ValueAt(qint64 position, int field)
{
    RecordsetImpl& r = d();
    // column() checks that the recordset is open and that the field index is valid. Reading by
    // position fetches as needed but does not move the cursor.
    r.column(field);
    if (!r.hasRow(position))
        raise(3021, kRs);
    return r.cell(r.rowAt(position), field);
}

Bookmark Recordset::BookmarkAt(qint64 position)
{
    RecordsetImpl& r = d();
    r.ensureOpen();
    if (!r.hasRow(position))
        raise(3021, kRs);
    // Gives the bookmark of any fetched position without changing the current row.
    return Bookmark(r.rowAt(position).id);
}

qint64 Recordset::PositionOf(const Bookmark& b)
{
    RecordsetImpl& r = d();
    r.ensureOpen();
    return r.positionOf(b);
}

} // namespace jet
