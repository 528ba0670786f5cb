#pragma once

#include <QSpinBox>

// The suite's number box with spin buttons: `Value` a whole number, `Text` its text. Changed is raised
// for every change of the value, by the user or by the program.
class VorUpDown : public QSpinBox
{
    Q_OBJECT

public:
    explicit VorUpDown(QWidget* parent = nullptr);

    int Value() const { return value(); }
    void SetValue(int v) { setValue(v); }
    QString Text() const { return text(); }
    void SetText(const QString& text);

signals:
    void Changed();
};
