#include "frmInput.h"

#include "ui_frmInput.h"

frmInput::frmInput(QWidget* parent) : QDialog(parent), ui(new Ui::frmInput)
{
    ui->setupUi(this);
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
