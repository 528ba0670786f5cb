#pragma once

#include <QLineEdit>
#include <QVariant>

// The suite's number box: `Value` is a number or Null when the box is empty. The value is kept as it was
// set or typed; the display format `maskpicture` ("#,##0" with thousands separators, "#0" plain,
// "#,##0.00" with two decimals, "General Number" as typed) only shapes the text shown while the box has
// no focus (12.7 under "#0" shows 13 and stays 12.7). With the focus the box shows the whole value for
// editing; typing accepts digits, a sign and the decimal separator of the user's locale. Changed is raised
// for every change of the value.
class VorNumber : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString maskpicture READ MaskPicture WRITE SetMaskPicture)
    Q_PROPERTY(bool DataChanged READ DataChanged WRITE SetDataChanged)

public:
    explicit VorNumber(QWidget* parent = nullptr);

    // A double, or Null (invalid QVariant) when the box is empty or holds no number.
    QVariant Value() const { return m_value; }
    void SetValue(const QVariant& value);
    // The text shown; setting it sets the value read from it.
    QString Text() const { return text(); }
    void SetText(const QString& text);

    QString MaskPicture() const { return m_mask; }
    void SetMaskPicture(const QString& mask);

    bool DataChanged() const { return m_dataChanged; }
    void SetDataChanged(bool on) { m_dataChanged = on; }

    // Reads a number typed in the user's locale (group separators ignored; "," or "." as decimal point).
    static bool ParseNumber(const QString& text, double& value);

signals:
    void Changed();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString format(double value, bool display) const;
    // Shows the value: in the display format (display) or whole, for editing.
    void showValue(bool display);
    // Takes a new value; a change marks DataChanged and raises Changed.
    void store(const QVariant& value);

    QVariant m_value;
    QString m_mask;
    bool m_dataChanged = false;
    bool m_formatting = false;
};
