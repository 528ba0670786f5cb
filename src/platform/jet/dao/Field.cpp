/*
 * Field handles pass each read and write to their recordset by column index. Every member except
 * Value goes through rs(), which raises ErrObjectInvalid for a handle with no recordset and then
 * has the recordset confirm it is open. Value checks only that the recordset is there and asks it
 * for the current value directly.
 */
#include "Field.h"

#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "RecordsetImpl.h"

namespace jet {

RecordsetImpl& Field::rs() const
{
    if (!m_rs)
        raise(ErrObjectInvalid, QStringLiteral("DAO.Field"));
    m_rs->ensureOpen();
    return *m_rs;
}

jet::Value Field::Value() const
{
    if (!m_rs)
        raise(ErrObjectInvalid, QStringLiteral("DAO.Field"));
    return m_rs->fieldValue(m_index);
}

void Field::SetValue(const jet::Value& v)
{
    rs().setFieldValue(m_index, v);
}

QString Field::Name() const
{
    return rs().column(m_index).name;
}

int Field::Type() const
{
    return rs().columnType(m_index);
}

long Field::Size() const
{
    RecordsetImpl& r = rs();
    // columnType runs before def is read, and its result is discarded.
    r.columnType(m_index);
    return r.column(m_index).def.Size;
}

long Field::Attributes() const
{
    RecordsetImpl& r = rs();
    r.columnType(m_index);
    const auto& c = r.column(m_index);
    long a = c.def.Attributes();
    // The updatable bit comes from the column's definition and is cleared when either the column
    // or the whole recordset cannot be written. A writable column of a read-only recordset
    // therefore reports its attributes without dbUpdatableField.
    if (!c.writable || !r.updatable)
        a &= ~long(dbUpdatableField);
    return a;
}

int Field::OrdinalPosition() const
{
    // column is called only for its checks on the index. The position returned is the handle's own
    // index.
    rs().column(m_index);
    return m_index;
}

QString Field::SourceTable() const
{
    return rs().column(m_index).table;
}

QString Field::SourceField() const
{
    return rs().column(m_index).origin;
}

bool Field::Required() const
{
    return rs().column(m_index).def.Required;
}

bool Field::AllowZeroLength() const
{
    return rs().column(m_index).def.AllowZeroLength;
}

QString Field::ValidationRule() const
{
    return rs().column(m_index).def.ValidationRule;
}

QString Field::ValidationText() const
{
    return rs().column(m_index).def.ValidationText;
}

QString Field::DefaultValue() const
{
    return rs().column(m_index).def.DefaultValue;
}

QByteArray Field::GetChunk(qint64 offset, qint64 count) const
{
    return rs().chunk(m_index, offset, count);
}

void Field::AppendChunk(const QByteArray& data)
{
    rs().appendChunk(m_index, data);
}

qint64 Field::FieldSize() const
{
    return rs().fieldSize(m_index);
}

} // namespace jet
