#pragma once

#include <QToolButton>

// The suite's colour picker: `Value` is a colour number (0x00BBGGRR, see OleColor.h); 1 stands for the
// system default colour. The button shows the colour; pressing it opens the desktop's colour dialog.
// ValueChanged is raised for the user's choice and for a value put by the program.
class VorColor : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(qint64 Value READ Value WRITE SetValue)

public:
    explicit VorColor(QWidget* parent = nullptr);

    qint64 Value() const { return m_value; }
    void SetValue(qint64 value);

    // The colour shown for the value (the window background for 1).
    QColor Color() const;

signals:
    void ValueChanged();

private:
    void choose();
    void paintSwatch();

    qint64 m_value = 1;
};
