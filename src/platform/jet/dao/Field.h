#pragma once

#include "JetConstants.h"
#include "Value.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace jet {

class RecordsetImpl;

// One field of a recordset's current record, as Recordset::Fields hands it out. A light handle: it reads
// and writes through its recordset, so it follows the recordset's moves. Writing needs AddNew or Edit first.
class Field
{
public:
    Field() = default;
    Field(const Field&) = default;
    Field& operator=(const Field&) = delete; // assigning to a field writes its value: use SetValue

    jet::Value Value() const;           // the current record's value; error 3021 without a current record
    void SetValue(const jet::Value& v); // converted to the field's type; 3163, 3164, 3421, 3020
    Field& operator=(const jet::Value& v)
    {
        SetValue(v);
        return *this;
    }
    operator jet::Value() const { return Value(); }

    QString Name() const;
    int Type() const;  // DataTypeEnum
    long Size() const; // characters of a Text field, bytes of other types
    long Attributes() const;
    int OrdinalPosition() const;
    QString SourceTable() const; // the table the column comes from ("" for an expression)
    QString SourceField() const;
    bool Required() const;
    bool AllowZeroLength() const;
    QString ValidationRule() const;
    QString ValidationText() const;
    QString DefaultValue() const;

    // Binary and memo pieces: the bytes from offset, at most count of them; AppendChunk adds to the
    // value being edited. FieldSize is the value's length in bytes.
    QByteArray GetChunk(qint64 offset, qint64 count) const;
    void AppendChunk(const QByteArray& data);
    qint64 FieldSize() const;

private:
    friend class Recordset;
    Field(std::shared_ptr<RecordsetImpl> rs, int index) : m_rs(std::move(rs)), m_index(index) {}
    RecordsetImpl& rs() const;

    std::shared_ptr<RecordsetImpl> m_rs;
    int m_index = -1;
};

} // namespace jet
