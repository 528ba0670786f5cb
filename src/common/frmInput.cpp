/*
 * Builds the one-line input dialog from its designer form, wires OK and Anuluj as its answer
 * buttons through InputDialog, and hands out its widgets for callers to fill and read.
 */
#include "frmInput.h"

#include "ui_frmInput.h"

frmInput::frmInput(QWidget* parent) : InputDialog(parent), ui(new Ui::frmInput)
{
    ui->setupUi(this);
    setUpAnswer(ui->cmdOk, ui->cmdAnuluj);
}

frmInput::~frmInput()
{
    delete ui;
}

QLabel* frmInput::labOpis() const
{
    return ui->labOpis;
}

QLineEdit* frmInput::txtInput() const
{
    return ui->txtInput;
}

QPushButton* frmInput::cmdOk() const
{
    return ui->cmdOk;
}

QPushButton* frmInput::cmdAnuluj() const
{
    return ui->cmdAnuluj;
}
