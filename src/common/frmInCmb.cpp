/*
 * Builds the selector input dialog from its designer form, makes the selector's empty value show
 * as an empty text, and wires OK and Anuluj as its answer buttons through InputDialog; the
 * accessors hand out the form's widgets.
 */
#include "frmInCmb.h"

#include "ui_frmInCmb.h"

frmInCmb::frmInCmb(QWidget* parent) : InputDialog(parent), ui(new Ui::frmInCmb)
{
    ui->setupUi(this);
    ui->cmbInput->SetNullString(QString());
    setUpAnswer(ui->cmdOk, ui->cmdAnuluj);
}

frmInCmb::~frmInCmb()
{
    delete ui;
}

QLabel* frmInCmb::labOpis() const
{
    return ui->labOpis;
}

QLabel* frmInCmb::labOpisCmb() const
{
    return ui->labOpisCmb;
}

VorCombo* frmInCmb::cmbInput() const
{
    return ui->cmbInput;
}

QPushButton* frmInCmb::cmdOk() const
{
    return ui->cmdOk;
}

QPushButton* frmInCmb::cmdAnuluj() const
{
    return ui->cmdAnuluj;
}
