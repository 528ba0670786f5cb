#pragma once

#include <QDialog>

class QPushButton;

// The base of the small dialogs that ask for one answer (frmInput, frmInCmb): a fixed-size dialog with
// a title and a close box. OK sets Ok and hides it, Anuluj (also Escape and the close box) clears Ok and
// hides it; the caller reads the answer and then unloads it.
class InputDialog : public QDialog
{
    Q_OBJECT
public:
    bool Ok = false;

protected:
    explicit InputDialog(QWidget* parent = nullptr);

    // Sets the window flags and connects the two buttons; called once the form is set up.
    void setUpAnswer(QPushButton* cmdOk, QPushButton* cmdAnuluj);
};
