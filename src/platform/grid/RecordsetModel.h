#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <vector>

class DataControl;

// A column of a data grid as the model sees it: the field it shows and how.
struct GridColumnSpec
{
    QString Caption;
    QString DataField;    // field name; empty = the field with the column's number
    QString NumberFormat; // "Short Date", "General Number", "#,##0.00", "Yes/No" or empty
    int Field = -1;       // resolved field index, -1 when the result has no such field
};

// Table model over the result of a data control: one row per row read, one column per grid column. Rows
// are read on demand (fetchMore), values are taken from the result when a cell is shown, never copied.
class RecordsetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RecordsetModel(QObject* parent = nullptr);

    void setDataControl(DataControl* control);
    DataControl* dataControl() const { return m_control; }

    int addColumn(const GridColumnSpec& column);
    void clearColumns();
    int columnSpecCount() const { return static_cast<int>(m_columns.size()); }
    const GridColumnSpec& columnSpec(int column) const { return m_columns[static_cast<size_t>(column)]; }
    void setCaption(int column, const QString& caption);
    void setDataField(int column, const QString& field);
    void setNumberFormat(int column, const QString& format);

    // The raw value of a cell (Null as an invalid QVariant).
    QVariant rawValue(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Reaches the last row (a source that counts its rows reads only the last ones), as fetchMore does.
    void fetchAll();

    // A value as the grid shows it in the given format (Polish forms: "Tak"/"Nie", "1 234,50", ...).
    static QString FormatValue(const QVariant& value, const QString& format);
    // A raw value as text (dates and numbers in the regional form; Null gives "").
    static QString ValueToText(const QVariant& value);

private:
    void resolveFields();
    void onReset();
    void onRowsAdded(int first, int last);
    // Reads count further rows (all when count < 0); an error goes to the event loop's guard afterwards.
    void read(int count);
    // A shown row that the source has not read yet: it is read after the view returns (never while it
    // paints), and the view is told when it is there.
    void want(int row) const;
    void readWanted();

    QPointer<DataControl> m_control;
    std::vector<GridColumnSpec> m_columns;
    int m_rows = 0;
    bool m_resetting = false; // a change is being announced: fetchMore waits
    mutable int m_wantFirst = -1; // rows asked for and not read yet (-1: none)
    mutable int m_wantLast = -1;
};
