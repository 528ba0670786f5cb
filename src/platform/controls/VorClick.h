#pragma once

#include <QVariant>
#include <QWidget>

class QLineEdit;
class QToolButton;

// The suite's text box with a button: `Text` and `Value` hold the text (Null gives the empty text).
// TextChanged is raised for every change of the text, ButtonClick when the button is pressed.
class VorClick : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int maxlength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(bool DataChanged READ DataChanged WRITE SetDataChanged)

public:
    explicit VorClick(QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    QVariant Value() const;
    void SetValue(const QVariant& value);
    int MaxLength() const;
    void SetMaxLength(int length);
    bool DataChanged() const { return m_dataChanged; }
    void SetDataChanged(bool on) { m_dataChanged = on; }

    QLineEdit* Edit() const { return m_edit; }
    QToolButton* Button() const { return m_button; }

signals:
    void TextChanged();
    void ButtonClick();

private:
    QLineEdit* m_edit;
    QToolButton* m_button;
    bool m_dataChanged = false;
};
