#include "InputDialog.h"

#include <QPushButton>

InputDialog::InputDialog(QWidget* parent) : QDialog(parent) {}

void InputDialog::setUpAnswer(QPushButton* cmdOk, QPushButton* cmdAnuluj)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        Ok = true;
        accept();
    });
    connect(cmdAnuluj, &QPushButton::clicked, this, [this] {
        Ok = false;
        reject();
    });
}
