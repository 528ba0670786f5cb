#pragma once

#include "VorListSource.h"

#include <QListWidget>

// The suite's list: entries (key, text) filled from a list source on a database (`Database`, `Sql`, or
// the dictionary `Slownik` when there is no SQL) or
// by the program (`Clear`, `AddEntry`). The selected entry is read and set through `SelectedKey` and
// `SelectedText` and its position through `ListIndex`. SelectionChanged is raised for the user's choice
// and for a selection made by the program, unless `BlockClick` is set.
class VorList : public QListWidget
{
    Q_OBJECT
    Q_PROPERTY(QString sql READ Sql WRITE SetSql)
    Q_PROPERTY(QString slownik READ Slownik WRITE SetSlownik)
    Q_PROPERTY(bool DataChanged READ DataChanged WRITE SetDataChanged)

public:
    explicit VorList(QWidget* parent = nullptr);

    jet::Database GetDatabase() const { return m_db; }
    void SetDatabase(const jet::Database& db) { m_db = db; }
    QString Sql() const { return m_sql; }
    void SetSql(const QString& sql) { m_sql = sql; }
    QString Slownik() const { return m_slownik; }
    void SetSlownik(const QString& tag) { m_slownik = tag; }

    // Reads the entries again from the list source; the selected key stays selected when still listed.
    void Refresh();
    void Clear();
    void AddEntry(const QVariant& key, const QString& text);

    bool HasSelection() const { return currentRow() >= 0; }
    QVariant SelectedKey() const;
    // Selects the entry with that key; a key not listed selects nothing.
    void SetSelectedKey(const QVariant& key);
    QString SelectedText() const;
    void SetSelectedText(const QString& text);
    // `Value` put selects by key, as SetSelectedKey.
    void SetValue(const QVariant& key) { SetSelectedKey(key); }
    QVariant Value() const { return SelectedKey(); }
    int ListIndex() const { return currentRow(); }
    void SetListIndex(int index);
    int ListCount() const { return count(); }
    bool HasValues() const { return count() > 0; }
    QVariant ItemKey(int index) const;
    QString ItemText(int index) const;

    bool BlockClick() const { return m_blockClick; }
    void SetBlockClick(bool on) { m_blockClick = on; }
    bool DataChanged() const { return m_dataChanged; }
    void SetDataChanged(bool on) { m_dataChanged = on; }

signals:
    void SelectionChanged();
    void DoubleClick();
    // A mouse button went down: button (1 left, 2 right, 4 middle), shift state, position in pixels.
    void MouseDown(int button, int shift, int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void select(int row);
    void onRowChanged(int row);

    jet::Database m_db;
    QString m_sql;
    QString m_slownik;
    bool m_blockClick = false;
    bool m_dataChanged = false;
    bool m_filling = false;
};
