#pragma once

#include <QString>
#include <QVariant>

class DataControl;
class GridRowSource;

// The cursor of a data control over its result, shaped like the recordset that code walks: moves, the
// past-the-end and before-the-first tests, bookmarks (row positions), fields by number or name. Every
// move is announced by the data control, so the grid bound to it follows the current row.
class DataRecordset
{
public:
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    // Past the last row, before the first one (both on an empty result).
    bool Eof() const;
    bool Bof() const;

    // Rows read so far, as the recordset counts them (all rows once MoveLast was called).
    int RecordCount() const;
    // Reads every row and gives their number.
    int FullCount();

    // Current row from 0; -1 when there is none (before the first or past the last row).
    int AbsolutePosition() const;
    void setAbsolutePosition(int row);

    // Bookmark of the current row (its position); -1 when there is none.
    int Bookmark() const;
    void setBookmark(int bookmark);

    int FieldCount() const;
    QString FieldName(int field) const;
    // Index of a field by name (ignoring letter case; a "table.field" name also matches its field part);
    // -1 when missing.
    int FieldIndex(const QString& name) const;
    // Value of a field of the current row; Null when there is no current row.
    QVariant Fields(int field) const;
    QVariant Fields(const QString& name) const;
    // Value of a field of any row read so far (or reachable by reading on).
    QVariant ValueAt(int row, int field) const;

    // Moves to the first row whose field equals the value (text compared ignoring case); NoMatch tells
    // whether none was found, and then the current row stays.
    void FindFirst(const QString& field, const QVariant& value);
    bool NoMatch() const { return m_noMatch; }
    // As FindFirst for a field whose value no two rows share (a key): the rows at hand first, then from
    // both ends towards the middle, so that a row near either end is found without reading those between
    // (a source that reaches its last rows directly counts the rows for it).
    void FindKey(const QString& field, const QVariant& value);

private:
    friend class DataControl;
    explicit DataRecordset(DataControl* control, GridRowSource* source) : m_control(control), m_source(source)
    {
    }
    bool ensureRow(int row) const;
    void moveTo(int pos);

    DataControl* m_control;
    GridRowSource* m_source;
    int m_pos = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_noMatch = false;
};
