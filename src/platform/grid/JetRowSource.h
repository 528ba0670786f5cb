#pragma once

#include "GridRowSource.h"

#include "jet/dao/Recordset.h"

#include <QStringList>

// The rows of a database recordset for a data control. Rows are read ahead by position without moving the
// recordset; values are taken from it by position when they are shown, never copied. The recordset's
// current record follows the data control's current row, so that procedures reading the current record
// of a recordset work on it.
class JetRowSource : public GridRowSource
{
public:
    explicit JetRowSource(jet::Recordset recordset);

    int FieldCount() const override { return m_fields.size(); }
    QString FieldName(int field) const override { return m_fields.value(field); }
    int RowsRead() const override { return m_read; }
    bool AllRead() const override { return m_allRead; }
    void ReadMore(int count) override;
    QVariant Value(int row, int field) const override;
    void SetCurrent(int row) override;
    bool Open() const override { return m_rs.IsOpen(); }

    jet::Recordset recordset() const { return m_rs; }

private:
    mutable jet::Recordset m_rs;
    QStringList m_fields;
    int m_read = 0;
    bool m_allRead = false;
};
