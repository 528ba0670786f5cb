/*
 * Gives a cursor over the rows a data control's row source has read, reading more on demand
 * through ensureRow. Every move goes through moveTo, which sets the position and BOF/EOF flags,
 * updates the source's current row and emits the control's Reposition. Fields are found by name,
 * and FindFirst and FindKey compare values loosely.
 */
#include "DataRecordset.h"

#include "DataControl.h"
#include "GridRowSource.h"

#include <QDate>
#include <QDateTime>

// Reads at least ReadChunk rows per call until the row is read or the control has read all. For
// example, with 10 rows read and row 50 asked for, it requests max(ReadChunk, 41) rows.
bool DataRecordset::ensureRow(int row) const
{
    if (row < 0)
        return false;
    while (row >= m_source->RowsRead() && !m_control->allRead())
        m_control->readMore(std::max(DataControl::ReadChunk, row + 1 - m_source->RowsRead()));
    return row < m_source->RowsRead();
}

void DataRecordset::moveTo(int pos)
{
    const int count = m_source->RowsRead();
    // Before the start: EOF is set as well only when the result is empty and fully read.
    if (pos < 0) {
        m_pos = -1;
        m_bof = true;
        m_eof = count == 0 && m_control->allRead();
    } else if (!ensureRow(pos)) {
        m_pos = m_source->RowsRead();
        m_eof = true;
        m_bof = m_pos == 0;
    } else {
        m_pos = pos;
        m_eof = false;
        m_bof = false;
    }
    // The source's current row is RowsRead at EOF and -1 at BOF.
    m_source->SetCurrent(m_eof ? m_source->RowsRead() : (m_bof ? -1 : m_pos));
    emit m_control->Reposition();
}

void DataRecordset::MoveFirst()
{
    moveTo(0);
}

void DataRecordset::MoveLast()
{
    m_control->readMore(-1);
    const int count = m_source->RowsRead();
    // With no rows, moveTo(0) fails and leaves EOF and BOF set.
    moveTo(count > 0 ? count - 1 : 0);
}

void DataRecordset::MoveNext()
{
    if (m_eof)
        return;
    moveTo(m_pos + 1);
}

void DataRecordset::MovePrevious()
{
    if (m_bof)
        return;
    moveTo(m_pos - 1);
}

bool DataRecordset::Eof() const
{
    return m_eof;
}

bool DataRecordset::Bof() const
{
    return m_bof;
}

int DataRecordset::RecordCount() const
{
    return m_source->RowsRead();
}

int DataRecordset::FullCount()
{
    m_control->readMore(-1);
    return m_source->RowsRead();
}

int DataRecordset::AbsolutePosition() const
{
    // The bookmark is this same position, so both are -1 at BOF or EOF.
    return (m_eof || m_bof) ? -1 : m_pos;
}

void DataRecordset::setAbsolutePosition(int row)
{
    moveTo(row);
}

int DataRecordset::Bookmark() const
{
    return AbsolutePosition();
}

void DataRecordset::setBookmark(int bookmark)
{
    // An out-of-range bookmark leaves the position unchanged, whereas setAbsolutePosition moves to
    // EOF.
    if (bookmark < 0 || !ensureRow(bookmark))
        return;
    moveTo(bookmark);
}

int DataRecordset::FieldCount() const
{
    return m_source->FieldCount();
}

QString DataRecordset::FieldName(int field) const
{
    return m_source->FieldName(field);
}

int DataRecordset::FieldIndex(const QString& name) const
{
    const int n = m_source->FieldCount();
    for (int i = 0; i < n; ++i)
        if (m_source->FieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    // The suffix match is tried only after no exact case-insensitive match. For example, "Name"
    // matches "Customers.Name", and the first such field wins.
    if (!name.contains(QLatin1Char('.'))) {
        for (int i = 0; i < n; ++i) {
            const QString f = m_source->FieldName(i);
            const int dot = f.lastIndexOf(QLatin1Char('.'));
            if (dot >= 0 && f.mid(dot + 1).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
    }
    return -1;
}

QVariant DataRecordset::Fields(int field) const
{
    const int row = AbsolutePosition();
    if (row < 0 || field < 0 || field >= m_source->FieldCount())
        return {};
    return m_source->Value(row, field);
}

QVariant DataRecordset::Fields(const QString& name) const
{
    return Fields(FieldIndex(name));
}

QVariant DataRecordset::ValueAt(int row, int field) const
{
    if (field < 0 || field >= m_source->FieldCount() || !ensureRow(row))
        return {};
    return m_source->Value(row, field);
}

static bool sameValue(const QVariant& a, const QVariant& b)
{
    // A null never matches, strings compare as case-insensitive text, and two numeric values
    // compare as doubles.
    if (a.isNull() || b.isNull())
        return false;
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
    bool okA = false;
    bool okB = false;
    const double da = a.toDouble(&okA);
    const double db = b.toDouble(&okB);
    if (okA && okB)
        return da == db;
    return a == b;
}

void DataRecordset::FindFirst(const QString& field, const QVariant& value)
{
    const int f = FieldIndex(field);
    // Set before the search, so an unknown field or no hit leaves it true with the position
    // unchanged.
    m_noMatch = true;
    if (f < 0)
        return;
    for (int row = 0; ensureRow(row); ++row) {
        if (sameValue(m_source->Value(row, f), value)) {
            m_noMatch = false;
            moveTo(row);
            return;
        }
    }
}

void DataRecordset::FindKey(const QString& field, const QVariant& value)
{
    const int f = FieldIndex(field);
    m_noMatch = true;
    if (f < 0)
        return;
    const auto found = [&](int row) {
        if (!sameValue(m_source->Value(row, f), value))
            return false;
        m_noMatch = false;
        moveTo(row);
        return true;
    };
    // First scans the read rows while Ready holds. It then reads all rows and checks both ends
    // inward, so for 5 rows the order is 0, 4, 1, 3, 2, and the hit may not be the first match.
    for (int row = 0; row < m_source->RowsRead() && m_source->Ready(row); ++row)
        if (found(row))
            return;
    if (!m_control->allRead())
        m_control->readMore(-1);
    for (int lo = 0, hi = m_source->RowsRead() - 1; lo <= hi; ++lo, --hi)
        if (found(lo) || (hi > lo && found(hi)))
            return;
}
