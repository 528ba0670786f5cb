/*
 * Serves a GridRowSource whose cell values come from a function called per cell, while a read
 * counter imitates chunked fetching. ReadMore advances the counter, capped at the total, and Value
 * may only touch rows already counted. makeRows builds such a source over a fixed list of rows,
 * which the lambda captures by value.
 */
#pragma once

#include "GridRowSource.h"

#include <QStringList>
#include <QVector>
#include <functional>

// Rows made by a function, read in chunks as a database result would be; counts the rows read.
class TestRowSource : public GridRowSource
{
public:
    using RowMaker = std::function<QVariant(int row, int field)>;

    TestRowSource(QStringList fields, int rows, RowMaker maker)
        : m_fields(std::move(fields)), m_total(rows), m_maker(std::move(maker))
    {
    }

    int FieldCount() const override { return m_fields.size(); }
    QString FieldName(int field) const override { return m_fields.value(field); }
    int RowsRead() const override { return m_read; }
    bool AllRead() const override { return m_read >= m_total; }
    // A negative count reads everything at once. Otherwise the counter is capped at the total, so
    // with 10 rows and 8 read, ReadMore(5) leaves 10.
    void ReadMore(int count) override { m_read = count < 0 ? m_total : std::min(m_total, m_read + count); }
    QVariant Value(int row, int field) const override
    {
        Q_ASSERT(row < m_read);
        return m_maker(row, field);
    }

private:
    QStringList m_fields;
    int m_total;
    int m_read = 0;
    RowMaker m_maker;
};

// A source over fixed rows.
inline std::unique_ptr<TestRowSource> makeRows(const QStringList& fields, const QVector<QVariantList>& rows)
{
    return std::make_unique<TestRowSource>(fields, rows.size(),
                                           [rows](int r, int f) { return rows[r].value(f); });
}
