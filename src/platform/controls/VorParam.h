#pragma once

#include "VorListSource.h"

#include <QTableWidget>
#include <QVariant>

class QComboBox;

// The suite's parameter grid: one row per parameter with its label and a value editor. Row 0 is the
// header with the column titles; parameter rows are 1 to RowCount() - 1. A row's editor is a choice
// ("COMBO": a drop-down filled from the row's list source, an SQL text on `Database` or "LIST
// value;text|..."; the row's empty text, when given, is offered first as the empty choice) or free text
// (any other kind). `Row` is the current row, `Value`, `Text` and `Key` belong to it. Choices with an SQL
// source are read when the database is given (also after the rows were added) and again by CmbRefresh.
class VorParam : public QTableWidget
{
    Q_OBJECT
    Q_PROPERTY(QString slownik READ Slownik WRITE SetSlownik)

public:
    explicit VorParam(QWidget* parent = nullptr);

    jet::Database GetDatabase() const { return m_db; }
    // Gives the database and reads the SQL choices of the rows already added.
    void SetDatabase(const jet::Database& db);
    QString Slownik() const { return m_slownik; }
    void SetSlownik(const QString& tag) { m_slownik = tag; }

    // Removes every parameter row.
    void Clear();
    // The header row counts: an empty grid has RowCount 1. Setting it keeps that many rows (header
    // included); rows it adds are blank and the next AddRow calls fill them first.
    int RowCount() const { return rowCount() + 1; }
    void SetRowCount(int rows);

    // Adds a parameter row (or fills the first blank one). A value left out is an invalid QVariant.
    void AddRow(const QString& label, const QVariant& key = QVariant(), const QString& kind = QString(),
                const QVariant& value = QVariant(), const QString& valueType = QString(), int length = 0,
                const QVariant& group = QVariant(), const QString& listSource = QString(),
                const QString& emptyText = QString(), double number1 = 0, double number2 = 0);

    // Reads the SQL choices of the rows again; chosen values still listed stay, the others become Null
    // (with RowValueChanged).
    void CmbRefresh();

    // The current row (0 when none); setting it selects that row.
    int Row() const;
    void SetRow(int row);

    // The current row's value (Null for none or the empty choice), text, key and group.
    QVariant Value() const { return RowValue(Row()); }
    void SetValue(const QVariant& value) { SetRowValue(Row(), value); }
    QString Text() const { return RowText(Row()); }
    void SetText(const QString& text) { SetRowText(Row(), text); }
    QVariant Key() const { return RowKey(Row()); }

    QVariant RowKey(int row) const;
    QVariant RowGroup(int row) const;
    QString RowLabel(int row) const;
    QVariant RowValue(int row) const;
    QString RowText(int row) const;
    void SetRowValue(int row, const QVariant& value);
    // For a choice row: chooses the entry with that text; for a text row: sets the text.
    void SetRowText(int row, const QString& text);

    // Column titles (row 0) and widths in twips: column 0 the labels, column 1 the values.
    void SetColTitle(int col, const QString& title);
    QString ColTitle(int col) const;
    void SetColWidthTwips(int col, int twips);

signals:
    // A mouse button went down: 1 left, 2 right, 4 middle.
    void MouseDown(int button);
    // The value of a row changed (by the user or by the program).
    void RowValueChanged(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct ParamRow
    {
        bool blank = true;
        QString label;
        QVariant key;
        QString kind;
        QVariant value;
        QString valueType;
        int length = 0;
        QVariant group;
        QString listSource;
        QString emptyText;
        double number1 = 0;
        double number2 = 0;
        QList<VorEntry> entries;
        bool listed = false; // the entries were read; until then a chosen value waits for them
    };

    bool isCombo(const ParamRow& r) const;
    void loadEntries(int index, bool fromDatabase);
    // Shows a row; false when its value is no longer among its entries and became Null.
    bool showRow(int index);
    QComboBox* comboAt(int index) const;
    void onComboChanged(int index);
    void onCellChanged(int tableRow, int column);

    QList<ParamRow> m_rows;
    jet::Database m_db;
    QString m_slownik;
    bool m_updating = false;
};
