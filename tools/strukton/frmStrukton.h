#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The tool's own window, shown when it starts without arguments: a new database (its file through the
// save dialog, an optional password) and the upgrade and repair of an existing one. Every step ends with
// a message box through Desktop().
class frmStrukton : public QDialog
{
    Q_OBJECT
public:
    explicit frmStrukton(QWidget* parent = nullptr);

    // The commands of the buttons.
    void Utworz();
    void AktualizujNapraw();

private:
    // The file's name for messages.
    static QString nazwa(const QString& sciezka);

    QLineEdit* m_haslo = nullptr;
    QLineEdit* m_powtorz = nullptr;
};
