#pragma once

#include "InputDialog.h"

namespace Ui {
class frmInput;
}
class QLabel;
class QLineEdit;
class QPushButton;

// The small dialog that asks for one line of text.
class frmInput : public InputDialog
{
    Q_OBJECT
public:
    explicit frmInput(QWidget* parent = nullptr);
    ~frmInput() override;

    QLabel* labOpis() const;
    QLineEdit* txtInput() const;
    QPushButton* cmdOk() const;
    QPushButton* cmdAnuluj() const;

private:
    Ui::frmInput* ui;
};
