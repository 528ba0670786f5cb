// Packing the cells of recordset rows.
#include "RecordsetCells.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <cstring>

namespace jet::detail {

// Checks only the length and where the separators sit, not that the other bytes are digits. A
// 10-byte text with '-' at offsets 4 and 7 passes, so callers still parse it, as
// resolveExpressionTypes does with DateFromStorage.
bool looksLikeDate(const char* p, int n)
{
    if (n != 10 && n != 19)
        return false;
    return p[4] == '-' && p[7] == '-' && (n == 10 || (p[10] == ' ' && p[13] == ':' && p[16] == ':'));
}

void packCell(QByteArray& data, sqlite3_stmt* st, int c)
{
    // Each cell is one tag byte followed by its payload. Integers and doubles take 8 raw bytes in
    // host byte order, text is its UTF-8 bytes with no terminator, and a null is the tag alone.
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
        // The text pointer is taken before the byte count, so the count measures the text in its
        // UTF-8 form.
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        data.append(char(RecordsetImpl::TText));
        data.append(p, sqlite3_column_bytes(st, c));
        break;
    }
    case SQLITE_BLOB: {
        const char* p = static_cast<const char*>(sqlite3_column_blob(st, c));
        const int n = sqlite3_column_bytes(st, c);
        data.append(char(RecordsetImpl::TBlob));
        // A zero-length blob can come back as a null pointer, so nothing is appended and the cell
        // is the tag alone, with n = 0 in cellAt.
        if (n > 0)
            data.append(p, n);
        break;
    }
    default:
        data.append(char(RecordsetImpl::TNull));
        break;
    }
}

// Reads offsets col and col + 1 from the row header; the payload length is their distance less the
// tag byte. With two columns the header is 12 bytes, so an integer in column 0 has offsets 12 and
// 21, giving n = 8.
CellView cellAt(const char* data, int col)
{
    quint32 from, to;
    std::memcpy(&from, data + col * 4, 4);
    std::memcpy(&to, data + col * 4 + 4, 4);
    CellView v;
    v.tag = data[from];
    v.p = data + from + 1;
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

// The header holds cols + 1 offsets, and the last one is the end of the row, so every cell's
// length is the next offset minus its own. Cells of 9 and 1 bytes give a 12-byte header with
// offsets 12, 21 and 22.
QByteArray packRow(const std::vector<QByteArray>& cells)
{
    const int cols = int(cells.size());
    QByteArray data;
    qsizetype total = (cols + 1) * 4;
    for (const QByteArray& c : cells)
        total += c.size();
    data.reserve(total);
    // The header is resized in place with placeholder bytes; the loop overwrites each slot as the
    // offsets become known.
    data.resize((cols + 1) * 4);
    quint32 off = quint32((cols + 1) * 4);
    for (int c = 0; c < cols; ++c) {
        std::memcpy(data.data() + c * 4, &off, 4);
        data.append(cells[c]);
        off += quint32(cells[c].size());
    }
    std::memcpy(data.data() + cols * 4, &off, 4);
    return data;
}

// Unlike cellAt, the result keeps the tag byte, so it can be passed back to packRow as a whole
// cell.
QByteArray cellBytes(const char* row, int col)
{
    quint32 from, to;
    std::memcpy(&from, row + col * 4, 4);
    std::memcpy(&to, row + col * 4 + 4, 4);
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
        // Yes/No values are stored as -1 for True and 0 for False.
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

// SQLITE_STATIC makes SQLite use the bytes without copying them, so the packed row behind the view
// must outlive the statement's use of this binding.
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

// Accepts a letter or underscore followed by letters, digits, underscores, spaces or '$'. start
// uses it to decide whether an expression column keeps its own name or gets an ExprN name.
bool isIdentifier(const QString& s)
{
    static const QRegularExpression re(QStringLiteral(R"(^[\p{L}_][\p{L}\p{N}_ $]*$)"));
    return re.match(s).hasMatch();
}

} // namespace jet::detail
