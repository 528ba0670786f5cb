#pragma once

#include "VorListSource.h"

#include <QComboBox>

// The suite's selector: a drop-down list of entries (value, text) filled from a list source on a database
// (`Database`, `Sql`, or the dictionary `Slownik` when there is no SQL) or by the program (`Clear`,
// `AddEntry`). `Value` is the chosen entry's value, Null when nothing is chosen; the empty choice shows
// `NullString` (such as "(brak)"), and with `CanBeNull` it is offered as the first entry of the list. A value
// set by the program raises ValueChanged like a user's choice, unless `NoEvents` is set. `Slownik` is the
// dictionary tag by which ComboRefreshBySlownik finds it.
class VorCombo : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString sql READ Sql WRITE SetSql)
    Q_PROPERTY(QString slownik READ Slownik WRITE SetSlownik)
    Q_PROPERTY(QString nullstring READ NullString WRITE SetNullString)
    Q_PROPERTY(bool canbenull READ CanBeNull WRITE SetCanBeNull)
    Q_PROPERTY(bool DataChanged READ DataChanged WRITE SetDataChanged)

public:
    explicit VorCombo(QWidget* parent = nullptr);

    jet::Database GetDatabase() const { return m_db; }
    void SetDatabase(const jet::Database& db);
    QString Sql() const { return m_sql; }
    void SetSql(const QString& sql) { m_sql = sql; }
    QString Slownik() const { return m_slownik; }
    void SetSlownik(const QString& tag) { m_slownik = tag; }
    QString NullString() const { return m_nullString; }
    void SetNullString(const QString& text);
    bool CanBeNull() const { return m_canBeNull; }
    void SetCanBeNull(bool on);

    // Reads the entries again from the list source; a value still listed stays chosen.
    void Refresh();
    // Removes every entry (the empty choice of CanBeNull stays); nothing is chosen afterwards.
    void Clear();
    void AddEntry(const QVariant& value, const QString& text);
    // Replaces the entries by the program's own, at once; a value still listed stays chosen.
    void SetEntries(const QList<VorEntry>& entries);

    QVariant Value() const;
    // Chooses the entry with that value; Null or a value not listed chooses nothing.
    void SetValue(const QVariant& value);
    // The chosen entry's text ("" when nothing or the empty choice is chosen).
    QString Text() const;
    // Shows the text in the box in place of the chosen entry's, choosing nothing and raising no event (a
    // null text shows the chosen entry again); ShownText is what the box shows.
    void SetShownText(const QString& text);
    QString ShownText() const { return m_shown.isNull() ? currentText() : m_shown; }
    // Chooses the entry with that text (exact); another text chooses nothing.
    void SetText(const QString& text);
    int ListIndex() const { return currentIndex(); }
    void SetListIndex(int index);
    int ListCount() const { return count(); }
    // True when the list holds an entry besides the empty choice.
    bool HasRows() const;
    // The value and text of entry i.
    QVariant ItemValue(int index) const;
    QString ItemText(int index) const { return itemText(index); }

    bool NoEvents() const { return m_noEvents; }
    void SetNoEvents(bool on) { m_noEvents = on; }
    bool DataChanged() const { return m_dataChanged; }
    void SetDataChanged(bool on) { m_dataChanged = on; }

signals:
    // The chosen value changed (event 9).
    void ValueChanged();
    // A key went down (event 10): key code and shift state as VbKeys.h gives them.
    void KeyDown(int keyCode, int shift);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fill(const QList<VorEntry>& entries, const QVariant& keep);
    int findValue(const QVariant& value) const;
    void choose(int index);
    void onIndexChanged(int index);

    jet::Database m_db;
    QString m_sql;
    QString m_slownik;
    QString m_nullString;
    QString m_shown;
    bool m_canBeNull = false;
    bool m_noEvents = false;
    bool m_dataChanged = false;
    bool m_filling = false;
};
