/*
 * Counts rows as read by asking the recordset for the bookmark of a target row, which reads ahead
 * without moving its current record; only SetCurrent moves that record.
 */
#include "JetRowSource.h"

#include "DzError.h"
#include "jet/sql/JetErrorNumbers.h"

JetRowSource::JetRowSource(jet::Recordset recordset) : m_rs(std::move(recordset))
{
    m_fields = m_rs.FieldNames();
    if (m_rs.Eof() && m_rs.Bof())
        m_allRead = true;
}

void JetRowSource::ReadMore(int count)
{
    if (m_allRead || count == 0)
        return;
    if (count < 0) {
        m_read = static_cast<int>(m_rs.RecordCount());
        m_allRead = true;
        return;
    }
    // Example: with 100 rows read, ReadMore(50) asks for row 149; with fewer rows the
    // no-current-record error sets the count from RecordCount and marks everything read, while any
    // other error propagates.
    const qint64 target = qint64(m_read) + count - 1;
    try {
        m_rs.BookmarkAt(target); // reads up to that row
        m_read = static_cast<int>(target + 1);
    } catch (const DzError& e) {
        if (e.number() != jet::ErrNoCurrentRecord)
            throw;
        m_read = static_cast<int>(m_rs.RecordCount());
        m_allRead = true;
    }
}

void JetRowSource::SetCurrent(int row)
{
    try {
        if (m_rs.Eof() && m_rs.Bof())
            return;
        if (row < 0) {
            // MoveFirst then MovePrevious leaves the recordset before its first record; MoveLast
            // then MoveNext below leaves it past its last.
            m_rs.MoveFirst();
            m_rs.MovePrevious();
        } else if (row >= m_read) {
            m_rs.MoveLast();
            m_rs.MoveNext();
        } else {
            m_rs.SetAbsolutePosition(row);
        }
    } catch (const DzError&) {
        ErrIgnore("the recordset stays where it was when the grid's row cannot be reached");
    }
}

QVariant JetRowSource::Value(int row, int field) const
{
    const jet::Value v = m_rs.ValueAt(row, field);
    if (v.isNothing())
        return {};
    return v.toVariant();
}
