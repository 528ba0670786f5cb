#pragma once

#include "GridRowSource.h"

#include "jet/Recordset.h"

#include <QStringList>

// The rows of a database recordset for a data control. The recordset's own cursor runs ahead to read rows
// in chunks; values are taken from the recordset by position when they are shown, never copied.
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

private:
    mutable jet::Recordset m_rs;
    QStringList m_fields;
    int m_read = 0;
    qint64 m_cursor = 0;
    bool m_allRead = false;
};
