#pragma once

#include <QDialog>

namespace Ui {
class frmInCmb;
}
class QLabel;
class QPushButton;
class VorCombo;

// The sister of frmInput that asks for a choice in a selector (`cmbInput`, whose empty value shows as
// the empty text). OK sets Ok and hides it, Anuluj clears Ok and hides it.
class frmInCmb : public QDialog
{
    Q_OBJECT
public:
    explicit frmInCmb(QWidget* parent = nullptr);
    ~frmInCmb() override;

    bool Ok = false;

    QLabel* labOpis() const;
    QLabel* labOpisCmb() const;
    VorCombo* cmbInput() const;
    QPushButton* cmdOk() const;
    QPushButton* cmdAnuluj() const;

private:
    Ui::frmInCmb* ui;
};
