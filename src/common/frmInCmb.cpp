#include "frmInCmb.h"

#include "ui_frmInCmb.h"

frmInCmb::frmInCmb(QWidget* parent) : QDialog(parent), ui(new Ui::frmInCmb)
{
    ui->setupUi(this);
    ui->cmbInput->SetNullString(QString());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    connect(ui->cmdOk, &QPushButton::clicked, this, [this] {
        Ok = true;
        accept();
    });
    connect(ui->cmdAnuluj, &QPushButton::clicked, this, [this] {
        Ok = false;
        reject();
    });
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
