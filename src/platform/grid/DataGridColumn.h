#pragma once

#include <QString>
#include <QVariant>

class DataGrid;

// One column of a data grid: caption, bound field, format, width in twips and visibility. A hidden column
// keeps its width for when it is shown again.
class DataGridColumn
{
public:
    int ColIndex() const { return m_index; }

    QString Caption() const;
    void setCaption(const QString& caption);
    QString DataField() const;
    void setDataField(const QString& field);
    QString NumberFormat() const;
    void setNumberFormat(const QString& format);

    int Width() const { return m_width; }
    void setWidth(int twips);
    bool Visible() const { return m_visible; }
    void setVisible(bool visible);

    // Left edge of the column in twips from the grid's left edge as the grid is now scrolled (the record
    // selectors included).
    int Left() const;

    // Raw value and shown text of the column in the row with the bookmark, or in the current row.
    QVariant CellValue(int bookmark) const;
    QString CellText(int bookmark) const;
    QVariant Value() const;
    QString Text() const;

private:
    friend class DataGrid;
    DataGridColumn(DataGrid* grid, int index) : m_grid(grid), m_index(index) {}

    DataGrid* m_grid;
    int m_index;
    int m_width = 0;
    bool m_visible = true;
};
