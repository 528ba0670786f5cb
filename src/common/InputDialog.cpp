/*
 * Connects a dialog's OK and Anuluj buttons so that each sets Ok before closing it with accept or
 * reject.
 */
#include "InputDialog.h"

#include "DialogLook.h"

#include <QPushButton>

InputDialog::InputDialog(QWidget* parent) : QDialog(parent) {}

void InputDialog::setUpAnswer(QPushButton* cmdOk, QPushButton* cmdAnuluj)
{
    DialogLookSet(this);
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        Ok = true;
        accept();
    });
    connect(cmdAnuluj, &QPushButton::clicked, this, [this] {
        Ok = false;
        reject();
    });
}
