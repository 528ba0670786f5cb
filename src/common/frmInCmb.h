#pragma once

#include "InputDialog.h"

namespace Ui {
class frmInCmb;
}
class QLabel;
class QPushButton;
class VorCombo;

// The sister of frmInput that asks for a choice in a selector (`cmbInput`, whose empty value shows as
// the empty text).
class frmInCmb : public InputDialog
{
    Q_OBJECT
public:
    explicit frmInCmb(QWidget* parent = nullptr);
    ~frmInCmb() override;

    QLabel* labOpis() const;
    QLabel* labOpisCmb() const;
    VorCombo* cmbInput() const;
    QPushButton* cmdOk() const;
    QPushButton* cmdAnuluj() const;

private:
    Ui::frmInCmb* ui;
};
