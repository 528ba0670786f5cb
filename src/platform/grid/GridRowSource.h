#pragma once

#include <QString>
#include <QVariant>

// The rows of one opened result as a data control reads them: fields by number, rows by position, read
// lazily in order. A row's position is its bookmark for as long as the result stays open.
class GridRowSource
{
public:
    virtual ~GridRowSource() = default;

    virtual int FieldCount() const = 0;
    virtual QString FieldName(int field) const = 0;

    // Rows read so far; further rows follow until AllRead().
    virtual int RowsRead() const = 0;
    virtual bool AllRead() const = 0;
    // Reads up to count further rows (every remaining row when count < 0).
    virtual void ReadMore(int count) = 0;

    // A value of a row already read (row < RowsRead()); Null is an invalid QVariant.
    virtual QVariant Value(int row, int field) const = 0;

    // Whether Value answers for the row without reading from the database (a source that reaches its
    // rows from both ends reads a row between them when asked for it).
    virtual bool Ready(int row) const
    {
        Q_UNUSED(row);
        return true;
    }
    // Reads what rows first to last need, so that they are Ready; throws when the reading fails. A view
    // calls it outside painting for the rows it was asked to show.
    virtual void Prepare(int first, int last)
    {
        Q_UNUSED(first);
        Q_UNUSED(last);
    }

    // Whether the result can still be read: one whose recordset was closed with its connection cannot, and
    // its rows show nothing.
    virtual bool Open() const { return true; }

    // The data control's current row moved (-1: before the first row; RowsRead() with AllRead(): past the
    // last); a source over a database recordset keeps that recordset's current record in step.
    virtual void SetCurrent(int row) { Q_UNUSED(row); }
};
