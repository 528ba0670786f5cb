#pragma once

#include <QToolButton>
#include <functional>

// The suite's colour picker: `Value` is a colour number (0x00BBGGRR, see OleColor.h); 1 stands for the
// system default colour. The button shows the colour; pressing it asks the chooser for another one.
// ValueChanged is raised for the user's choice and for a value put by the program.
class VorColor : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(qint64 Value READ Value WRITE SetValue)

public:
    // Asks the user for a colour, starting from the given one; False when the user cancelled.
    using Chooser = std::function<bool(QWidget* owner, QColor& color)>;

    explicit VorColor(QWidget* parent = nullptr);

    qint64 Value() const { return m_value; }
    void SetValue(qint64 value);

    // The colour shown for the value (the window background for 1).
    QColor Color() const;

    // Replaces the chooser of every colour picker (tests answer without a dialog); an empty chooser puts
    // the standard colour dialog back. Gives the previous one.
    static Chooser SetChooser(Chooser chooser);

signals:
    void ValueChanged();

private:
    void choose();
    void paintSwatch();

    qint64 m_value = 1;
};
