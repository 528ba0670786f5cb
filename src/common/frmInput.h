#pragma once

#include <QDialog>

namespace Ui {
class frmInput;
}
class QLabel;
class QLineEdit;
class QPushButton;

// The small dialog that asks for one line of text. OK sets Ok and hides it, Anuluj (also Escape and the
// close box) clears Ok and hides it; the caller reads the answer and then unloads it.
class frmInput : public QDialog
{
    Q_OBJECT
public:
    explicit frmInput(QWidget* parent = nullptr);
    ~frmInput() override;

    bool Ok = false;

    QLabel* labOpis() const;
    QLineEdit* txtInput() const;
    QPushButton* cmdOk() const;
    QPushButton* cmdAnuluj() const;

private:
    Ui::frmInput* ui;
};
