#include "JetRowSource.h"

JetRowSource::JetRowSource(jet::Recordset recordset) : m_rs(std::move(recordset))
{
    m_fields = m_rs.FieldNames();
    if (m_rs.Eof() && m_rs.Bof())
        m_allRead = true;
}

void JetRowSource::ReadMore(int count)
{
    if (m_allRead)
        return;
    if (count < 0) {
        m_read = static_cast<int>(m_rs.RecordCount());
        m_allRead = true;
        return;
    }
    if (count == 0)
        return;
    const qint64 target = qint64(m_read) + count - 1;
    if (target > m_cursor) {
        m_rs.Move(target - m_cursor);
        m_cursor = target;
    }
    if (m_rs.Eof()) {
        m_read = static_cast<int>(m_rs.RecordCount());
        m_allRead = true;
    } else {
        m_read = static_cast<int>(target + 1);
    }
}

QVariant JetRowSource::Value(int row, int field) const
{
    const jet::Value v = m_rs.ValueAt(row, field);
    if (v.isNothing())
        return {};
    return v.toVariant();
}
