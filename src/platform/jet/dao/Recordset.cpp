// The DAO Recordset over its RecordsetImpl.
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
// Recordset

RecordsetImpl& Recordset::d() const
{
    // Every member that goes through d() raises ErrObjectInvalid on a recordset with no
    // implementation. IsOpen and Close test m_d themselves and never raise.
    if (!m_d)
        raise(ErrObjectInvalid, kRs);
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
    // ensureOpen runs before updatable is read, as in the other members that report what the open
    // recordset holds.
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
    // A forward-only recordset is counted as fetched so far. Every other type fetches all rows
    // first, so its count is the total.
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
    // The first flag is true for FindFirst and FindNext, and the second is true for FindFirst and
    // FindLast.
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
    // This overload checks isOpen and raises, instead of calling ensureOpen.
    if (!r.isOpen())
        raise(ErrObjectInvalid, kRs);
    // The unsigned casts catch negatives too. Index -1 becomes the largest unsigned value and
    // fails the same test as an index past the last column.
    if (unsigned(index) >= unsigned(r.columns.size()))
        raise(ErrItemNotFound, kRs);
    return Field(m_d, index);
}

Field Recordset::Fields(const QString& name) const
{
    RecordsetImpl& r = d();
    r.ensureOpen();
    // byName is looked up by the lowercased name, so names match regardless of case. FieldIndex
    // uses the same lookup but gives -1 instead of raising.
    const int i = r.byName.value(name.toLower(), -1);
    if (i < 0)
        raise(ErrItemNotFound, kRs);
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

bool Recordset::IsNull(int field) const
{
    // typedCell gives either a value from the edit buffer (value set) or a raw cell with its tag,
    // and each getter handles both.
    const RecordsetImpl::Typed t = d().typedCell(field);
    return t.value ? t.value->isNull() : t.cell.tag == RecordsetImpl::TNull;
}

qint64 Recordset::GetInt64(int field) const
{
    const RecordsetImpl::Typed t = d().typedCell(field);
    // A null gives 0 here and in GetDouble, and an empty QString in GetText.
    if (t.value)
        return t.value->isNull() ? 0 : t.value->toLongLong();
    switch (t.cell.tag) {
    case RecordsetImpl::TInt:
        return cellInt(t.cell);
    case RecordsetImpl::TNull:
        return 0;
    default:
        // A tag with no direct reading is converted through the current row's full cell value.
        return d().cell(d().currentRow(), field).toLongLong();
    }
}

double Recordset::GetDouble(int field) const
{
    const RecordsetImpl::Typed t = d().typedCell(field);
    if (t.value)
        return t.value->isNull() ? 0 : t.value->toDouble();
    switch (t.cell.tag) {
    case RecordsetImpl::TInt:
        return double(cellInt(t.cell));
    case RecordsetImpl::TDouble:
        return cellDouble(t.cell);
    case RecordsetImpl::TNull:
        return 0;
    default:
        return d().cell(d().currentRow(), field).toDouble();
    }
}

QString Recordset::GetText(int field) const
{
    const RecordsetImpl::Typed t = d().typedCell(field);
    if (t.value)
        return t.value->isNull() ? QString() : t.value->toString();
    switch (t.cell.tag) {
    case RecordsetImpl::TText:
        // A text cell is decoded straight from its UTF-8 bytes, without building a Value.
        return QString::fromUtf8(t.cell.p, t.cell.n);
    case RecordsetImpl::TInt:
        return QString::number(cellInt(t.cell));
    case RecordsetImpl::TNull:
        return QString();
    default:
        return d().cell(d().currentRow(), field).toString();
    }
}

QByteArrayView Recordset::GetUtf8(int field) const
{
    const RecordsetImpl::Typed t = d().typedCell(field);
    if (t.value) {
        // The edit buffer holds values: keep the text in the recordset's arena.
        return d().keepUtf8(t.value->isNull() ? QByteArray() : t.value->toString().toUtf8());
    }
    // Text and blob cells give a view of the cell's own bytes with no copy, and a null gives an
    // empty view.
    if (t.cell.tag == RecordsetImpl::TText || t.cell.tag == RecordsetImpl::TBlob)
        return QByteArrayView(t.cell.p, t.cell.n);
    if (t.cell.tag == RecordsetImpl::TNull)
        return QByteArrayView();
    // Any other tag is formatted by GetText, and the result is kept in the arena.
    return d().keepUtf8(GetText(field).toUtf8());
}

jet::Value Recordset::ValueAt(qint64 position, int field)
{
    RecordsetImpl& r = d();
    // The field goes through column before the position is checked; a position with no row raises
    // ErrNoCurrentRecord.
    r.column(field);
    if (!r.hasRow(position))
        raise(ErrNoCurrentRecord, kRs);
    return r.cell(r.rowAt(position), field);
}

Bookmark Recordset::BookmarkAt(qint64 position)
{
    RecordsetImpl& r = d();
    r.ensureOpen();
    if (!r.hasRow(position))
        raise(ErrNoCurrentRecord, kRs);
    // The bookmark is built from the row's id, not from its position.
    return Bookmark(r.rowAt(position).id);
}

qint64 Recordset::PositionOf(const Bookmark& b)
{
    RecordsetImpl& r = d();
    r.ensureOpen();
    return r.positionOf(b);
}

} // namespace jet
