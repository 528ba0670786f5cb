#pragma once

#include <QLineEdit>
#include <QVariant>

// The suite's number box: `Value` is a number or Null when the box is empty. The text is shown in the
// display format `maskpicture` ("#,##0" with thousands separators, "#0" plain, "#,##0.00" with two
// decimals, "General Number" as typed) while the box has no focus; typing accepts digits, a sign and the
// decimal separator of the user's locale. Changed is raised for every change of the value.
class VorNumber : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString maskpicture READ MaskPicture WRITE SetMaskPicture)
    Q_PROPERTY(bool DataChanged READ DataChanged WRITE SetDataChanged)

public:
    explicit VorNumber(QWidget* parent = nullptr);

    // A double, or Null (invalid QVariant) when the box is empty or holds no number.
    QVariant Value() const;
    void SetValue(const QVariant& value);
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

    QString m_mask;
    bool m_dataChanged = false;
    bool m_formatting = false;
};
