#pragma once

#include "VorListSource.h"

#include <QListWidget>

// The suite's list with a tick box on every entry. The program clears it and adds entries (text, value),
// or fills it from a list source like VorList. `Checked` is the tick of the selected entry. TickChanged
// reports a changed tick, SelectionChanged a new selected entry; neither is raised while `BlockClick` is
// set.
class VorListCheck : public QListWidget
{
    Q_OBJECT
    Q_PROPERTY(QString sql READ Sql WRITE SetSql)
    Q_PROPERTY(QString slownik READ Slownik WRITE SetSlownik)

public:
    explicit VorListCheck(QWidget* parent = nullptr);

    jet::Database GetDatabase() const { return m_db; }
    void SetDatabase(const jet::Database& db) { m_db = db; }
    QString Sql() const { return m_sql; }
    void SetSql(const QString& sql) { m_sql = sql; }
    QString Slownik() const { return m_slownik; }
    void SetSlownik(const QString& tag) { m_slownik = tag; }

    // Reads the entries again from the list source; ticks of values still listed stay.
    void Refresh();
    void Clear();
    void AddItem(const QString& text, const QVariant& value);

    int ListIndex() const { return currentRow(); }
    void SetListIndex(int index);
    int ListCount() const { return count(); }
    QVariant Value() const { return ItemValue(currentRow()); }
    QString Text() const { return ItemText(currentRow()); }
    QVariant ItemValue(int index) const;
    QString ItemText(int index) const;

    // The tick of the selected entry (False when none is selected).
    bool Checked() const { return ItemChecked(currentRow()); }
    void SetChecked(bool on) { SetItemChecked(currentRow(), on); }
    bool ItemChecked(int index) const;
    void SetItemChecked(int index, bool on);

    bool BlockClick() const { return m_blockClick; }
    void SetBlockClick(bool on) { m_blockClick = on; }

signals:
    void TickChanged(int index);
    void SelectionChanged();

private:
    jet::Database m_db;
    QString m_sql;
    QString m_slownik;
    bool m_blockClick = false;
    bool m_filling = false;
};
