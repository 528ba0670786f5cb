#pragma once

#include <QDate>
#include <QLineEdit>
#include <QVariant>

// The suite's date box: `Value` is a date, or Null when the box is empty or holds no date. Dates are
// shown in the short date format of the user's locale; typing also accepts "yyyy-MM-dd". With
// `currentdate` an empty box is filled with today's date. Changed is raised for every change of the text,
// LostFocus when the box loses the focus.
class VorDate : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(bool currentdate READ CurrentDate WRITE SetCurrentDate)
    Q_PROPERTY(bool DataChanged READ DataChanged WRITE SetDataChanged)

public:
    explicit VorDate(QWidget* parent = nullptr);

    // A QDate, or Null (invalid QVariant).
    QVariant Value() const;
    // Takes a QDate or QDateTime (its date part); Null or anything else empties the box.
    void SetValue(const QVariant& value);
    QString Text() const { return text(); }
    void SetText(const QString& text) { setText(text); }

    bool CurrentDate() const { return m_currentDate; }
    void SetCurrentDate(bool on);

    bool DataChanged() const { return m_dataChanged; }
    void SetDataChanged(bool on) { m_dataChanged = on; }

    // Reads a date in the locale's short format (day and month with one or two digits, two- or four-digit
    // year) or as "yyyy-MM-dd"; an invalid QDate when the text is no date.
    static QDate ParseDate(const QString& text);

signals:
    void Changed();
    void LostFocus();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_currentDate = false;
    bool m_dataChanged = false;
};
